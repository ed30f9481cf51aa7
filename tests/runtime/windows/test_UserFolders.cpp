#include "runtime/ProgramFile.h"
#include "runtime/UserFolders.h"

#include <QtTest>

#include <windows.h>

namespace {

// The key the installer of a program named "sortenatest" would write.
const wchar_t *const kKey = L"Software\\Sortenatest";

// Records `folder` as the test program's install folder; false where the
// user may not write HKEY_LOCAL_MACHINE.
bool Record(const QString &folder) {
    const std::wstring value = folder.toStdWString();
    return ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, kKey, L"InstallFolder", REG_SZ, value.c_str(),
                             DWORD((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

} // namespace

class TestUserFolders : public QObject {
    Q_OBJECT

private slots:
    // The roaming application data, where Windows keeps a user's settings
    // that follow the user; the folder named as Windows names folders.
    void settingsFolder() {
        QByteArray roaming = qgetenv("APPDATA");
        roaming.replace('\\', '/');
        QVERIFY(!roaming.isEmpty());
        QCOMPARE(runtime::UserSettingsFolder("sortena"), std::optional(roaming + "/Sortena"));
    }

    void makeFolders() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray deep = dir.path().toUtf8() + "/a/b/c";
        QVERIFY(runtime::MakeFolders(deep));
        QVERIFY(QFileInfo(QString::fromUtf8(deep)).isDir());
        QVERIFY(runtime::MakeFolders(deep));
        QFile file(dir.filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!runtime::MakeFolders(dir.path().toUtf8() + "/file"));
        QVERIFY(!runtime::MakeFolders(dir.path().toUtf8() + "/file/d"));
    }

    // The installer's record names the program's folder, however spelt
    // (case, separators, a closing backslash); another folder or no record
    // is no install.
    void installedBySystemInstaller_data() {
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<bool>("installed");
        const QString own = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
        QTest::newRow("its folder") << QDir::toNativeSeparators(own) << true;
        QTest::newRow("with a closing backslash") << QDir::toNativeSeparators(own) + u'\\' << true;
        QTest::newRow("in other case") << QDir::toNativeSeparators(own).toUpper() << true;
        QTest::newRow("with slashes") << own << true;
        QTest::newRow("another folder") << QDir::toNativeSeparators(own + QStringLiteral("/sub")) << false;
        QTest::newRow("its parent") << QDir::toNativeSeparators(QFileInfo(own).path()) << false;
    }
    void installedBySystemInstaller() {
        QFETCH(QString, recorded);
        QFETCH(bool, installed);
        QVERIFY(!runtime::InstalledBySystemInstaller("sortenatest"));
        if (!Record(recorded))
            QSKIP("HKEY_LOCAL_MACHINE cannot be written by this user (not an administrator)");
        const bool found = runtime::InstalledBySystemInstaller("sortenatest");
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey);
        QCOMPARE(found, installed);
    }
};

QTEST_GUILESS_MAIN(TestUserFolders)
#include "test_UserFolders.moc"
