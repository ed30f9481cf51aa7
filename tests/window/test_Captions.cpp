// Every caption of the two windows is drawn with glyphs: each character has
// one in the window's font or in the font that the font system falls back
// to for it, so no caption shows boxes (on a system without Tahoma, or
// without a font for Japanese in the window's list, the system's fallback
// must have them).
#include "support/RecordingMessageBoxes.h"
#include "toolkit/Controls.h"
#include "window/MainForm.h"
#include "window/VersionInfoDialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QGlyphRun>
#include <QGroupBox>
#include <QLabel>
#include <QTextLayout>
#include <QtTest>

namespace {

// The captions of a window and its controls, with the font each is drawn in.
QList<std::pair<QString, QFont>> CaptionsOf(QWidget *window) {
    QList<std::pair<QString, QFont>> captions = {{window->windowTitle(), window->font()}};
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (const auto *label = qobject_cast<QLabel *>(widget))
            captions.append({label->text(), label->font()});
        else if (const auto *button = qobject_cast<QAbstractButton *>(widget))
            captions.append({button->text(), button->font()});
        else if (const auto *group = qobject_cast<QGroupBox *>(widget))
            captions.append({group->title(), group->font()});
        if (const auto *view = qobject_cast<QAbstractItemView *>(widget); view && view->model())
            for (int row = 0; row < view->model()->rowCount(); ++row)
                captions.append({view->model()->index(row, 0).data().toString(), view->font()});
    }
    return captions;
}

// The characters of `text` that get no glyph (glyph 0) in any font.
QString MissingGlyphs(const QString &text, const QFont &font) {
    QTextLayout layout(toolkit::CaptionText(text), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QString missing;
    for (const QGlyphRun &run : layout.glyphRuns())
        for (const quint32 glyph : run.glyphIndexes())
            if (glyph == 0)
                missing += QStringLiteral("[%1 in %2]").arg(text, run.rawFont().familyName());
    return missing;
}

} // namespace

class TestCaptions : public QObject {
    Q_OBJECT

private slots:
    void everyCaptionHasItsGlyphs() {
        QTemporaryDir dir;
        TRecordingMessageBoxes boxes;
        TMainOptions options;
        options.settingsPath = dir.filePath(QStringLiteral("sortena.ini"));
        options.messageBoxes = &boxes;
        TMain main(options);
        TVersionInfo about(&main, [](const QUrl &) {});
        QList<std::pair<QString, QFont>> captions = CaptionsOf(&main) + CaptionsOf(&about);
        QVERIFY(captions.size() > 20);
        QString missing;
        for (const auto &[text, font] : captions)
            if (!text.isEmpty())
                missing += MissingGlyphs(text, font);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no glyph: ") + missing));
    }
};

QTEST_MAIN(TestCaptions)

#include "test_Captions.moc"
