/*
 * Checks that InstallToolkitTranslations, called for Japanese, replaces the English in Qt's own
 * widgets. The test installs the translations first, then builds a file dialog and a line edit and
 * looks for the English words in their texts. It skips itself where Qt's Japanese catalogue is not
 * on disk.
 */
#include "toolkit/Application.h"

#include <QtTest>

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    // On a Japanese desktop the toolkit's own dialogs and menus speak
    // Japanese: the save dialog, its overwrite question, the edits' menus.
    void toolkitTextsInTheLocalesLanguage() {
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (!QFile::exists(QDir(folder).filePath(QStringLiteral("qtbase_ja.qm"))))
            QSKIP("Qt's translations are not installed (apt-get install qt6-translations-l10n)");
        QVERIFY(toolkit::InstallToolkitTranslations(QLocale(QLocale::Japanese, QLocale::Japan)));

        QFileDialog dialog(nullptr, QStringLiteral("出力結果の保存"));
        // The label looked up below belongs to Qt's own dialog, so a native one must not take its
        // place.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        auto *lookIn = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
        QVERIFY(lookIn);
        QVERIFY2(!lookIn->text().contains(QLatin1String("Look in")), qPrintable(lookIn->text()));
        // translate() hands back the source text when it finds no translation, so English here
        // means the lookup failed.
        const QString question = QCoreApplication::translate(
            "QFileDialog", "%1 already exists.\nDo you want to replace it?");
        QVERIFY2(!question.contains(QLatin1String("already exists")), qPrintable(question));

        QLineEdit edit;
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QVERIFY(!menu->actions().isEmpty());
        QVERIFY2(!menu->actions().front()->text().startsWith(QLatin1String("&Undo")),
                 qPrintable(menu->actions().front()->text()));
    }
};

QTEST_MAIN(TestApplication)
#include "test_Application.moc"
