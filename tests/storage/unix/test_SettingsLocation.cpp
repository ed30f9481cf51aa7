// A portable program whose folder its user may not write: the settings go
// to the user's own folder. Root may write every folder, so as root the
// checks run in a child that is the user nobody.
#include "runtime/IniFile.h"
#include "storage/SettingsLocation.h"
#include "storage/settings.h"
#include "support/ChildProcess.h"
#include "support/Files.h"

#include <QtTest>

#include <sys/stat.h>

namespace {

TPassSettings Changed() {
    TPassSettings s;
    s.Char2 = true;
    s.Output = 123;
    return s;
}

TPassSettings Preset() {
    TPassSettings s;
    s.Char3 = true;
    s.PasswordLengthFixed = 20;
    return s;
}

mode_t ModeOf(const QString &path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777
                                                                     : mode_t(-1);
}

} // namespace

class TestSettingsLocationUnix : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString At(const QString &name) const { return dir_.filePath(name); }

    // The places of a program in `folder`, with the user's settings folder
    // in home/, which the child may write.
    TSettingsPlaces Places() const {
        return {runtime::TIniFile(At(QStringLiteral("program/sortena.ini"))),
                QFile::encodeName(At(QStringLiteral("home/.config/sortena")))};
    }

    bool ChangeMode(const QString &name, mode_t mode) const {
        return ::chmod(QFile::encodeName(At(name)).constData(), mode) == 0;
    }

    // Whether a store into `files` is what the next start reads.
    bool StoresForTheNextStart(const TSettingsFiles &files) const {
        runtime::TIniFile store = files.store;
        StoreSettings(store, Changed());
        return LoadSettings(SettingsFilesAt(TInstallKind::Portable, Places()).read) == Changed();
    }

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        QVERIFY(::chmod(QFile::encodeName(dir_.path()).constData(), 0755) == 0);
        QVERIFY(QDir().mkpath(At(QStringLiteral("program"))));
        QVERIFY(QDir().mkpath(At(QStringLiteral("home"))));
        QVERIFY(ChangeMode(QStringLiteral("home"), 0777));
    }
    void cleanup() {
        ChangeMode(QStringLiteral("program"), 0755);
        QDir(At(QStringLiteral("program"))).removeRecursively();
        QDir(At(QStringLiteral("home"))).removeRecursively();
    }

    // Nothing beside the program: the user's folder from the first store
    // on, made with its folders, the user's alone.
    void fallsBackToTheUsersFolder() {
        QVERIFY(ChangeMode(QStringLiteral("program"), 0555));
        const QString user = At(QStringLiteral("home/.config/sortena/sortena.ini"));
        const std::optional<int> result = RunInChild(true, [&] {
            const TSettingsFiles files = SettingsFilesAt(TInstallKind::Portable, Places());
            if (files.store.FileName() != user || files.read.FileName() != user)
                return 1;
            return StoresForTheNextStart(files) ? 0 : 2;
        });
        QVERIFY2(result, "the child could not be run as the user nobody");
        QCOMPARE(*result, 0);
        QCOMPARE(ModeOf(user), mode_t(0600));
        for (const char *folder : {"home/.config", "home/.config/sortena"})
            QCOMPARE(ModeOf(At(QString::fromLatin1(folder))), mode_t(0700));
        QVERIFY(!QFileInfo::exists(At(QStringLiteral("program/sortena.ini"))));
    }

    // A file beside the program that may not be written (a team's presets
    // in a shared folder): read until the user's own file exists, never
    // written.
    void readsPresetsUntilTheUsersOwn() {
        runtime::TIniFile preset(At(QStringLiteral("program/sortena.ini")));
        StoreSettings(preset, Preset());
        const QByteArray presetBytes = ReadAll(At(QStringLiteral("program/sortena.ini")));
        QVERIFY(ChangeMode(QStringLiteral("program/sortena.ini"), 0444));
        QVERIFY(ChangeMode(QStringLiteral("program"), 0555));
        const std::optional<int> result = RunInChild(true, [&] {
            const TSettingsFiles first = SettingsFilesAt(TInstallKind::Portable, Places());
            if (LoadSettings(first.read) != Preset())
                return 1;
            return StoresForTheNextStart(first) ? 0 : 2;
        });
        QVERIFY2(result, "the child could not be run as the user nobody");
        QCOMPARE(*result, 0);
        QCOMPARE(ReadAll(At(QStringLiteral("program/sortena.ini"))), presetBytes);
    }

    // Neither beside the program nor in a home that may not be written: the
    // store fails for good (the window then ends after its message), and
    // nothing is made.
    void failsForGoodWhereTheHomeIsReadOnly() {
        QVERIFY(ChangeMode(QStringLiteral("program"), 0555));
        QVERIFY(ChangeMode(QStringLiteral("home"), 0555));
        const std::optional<int> result = RunInChild(true, [&] {
            runtime::TIniFile store = SettingsFilesAt(TInstallKind::Portable, Places()).store;
            try {
                StoreSettings(store, Changed());
            } catch (const runtime::EIniFileException &e) {
                return e.Permanent() ? 0 : 2;
            }
            return 1;
        });
        ChangeMode(QStringLiteral("home"), 0777);
        QVERIFY2(result, "the child could not be run as the user nobody");
        QCOMPARE(*result, 0);
        QVERIFY(!QFileInfo::exists(At(QStringLiteral("home/.config"))));
    }
};

QTEST_GUILESS_MAIN(TestSettingsLocationUnix)
#include "test_SettingsLocation.moc"
