#include "runtime/FilePath.h"
#include "runtime/IniFile.h"
#include "storage/SettingsLocation.h"
#include "storage/settings.h"
#include "support/FileAccess.h"
#include "support/Files.h"

#include <QtTest>

using enum TSettingsWhere;
Q_DECLARE_METATYPE(TSettingsFacts)

namespace {

// The settings file beside a program in `folder`.
runtime::TIniFile BesideIn(const QString &folder) {
    return runtime::TIniFile(folder + QStringLiteral("/sortena.ini"));
}

TPassSettings Changed() {
    TPassSettings s;
    s.Char2 = true;
    s.Output = 123;
    return s;
}

} // namespace

class TestSettingsLocation : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString At(const QString &name) const { return dir_.filePath(name); }

    TSettingsPlaces Places(const QString &programFolder) const {
        return {BesideIn(programFolder),
                runtime::NativePath(At(QStringLiteral("home/.config/sortena")))};
    }

private slots:
    void rule_data() {
        QTest::addColumn<TSettingsFacts>("facts");
        QTest::addColumn<TSettingsWhere>("store");
        QTest::addColumn<TSettingsWhere>("read");
        const auto P = TInstallKind::Portable;
        const auto K = TInstallKind::Package;
        // install, program's folder known, a file there, writing refused
        // there, the user's folder known, a file there
        QTest::newRow("portable, its folder writable")
            << TSettingsFacts{P, true, false, false, true, false} << Beside << Beside;
        QTest::newRow("portable, its file writable")
            << TSettingsFacts{P, true, true, false, true, false} << Beside << Beside;
        QTest::newRow("portable, writable again, a user file left from before")
            << TSettingsFacts{P, true, true, false, true, true} << Beside << Beside;
        QTest::newRow("portable, nothing writable beside it")
            << TSettingsFacts{P, true, false, true, true, false} << User << User;
        QTest::newRow("portable, a read-only file beside it: read until the user's own")
            << TSettingsFacts{P, true, true, true, true, false} << User << Beside;
        QTest::newRow("portable, a read-only file beside it and the user's own")
            << TSettingsFacts{P, true, true, true, true, true} << User << User;
        QTest::newRow("portable, not writable, no user folder: the message at close")
            << TSettingsFacts{P, true, true, true, false, false} << Beside << Beside;
        QTest::newRow("portable, its own folder unknown")
            << TSettingsFacts{P, false, false, false, true, false} << User << User;
        QTest::newRow("portable, neither folder known")
            << TSettingsFacts{P, false, false, false, false, false} << Nowhere << Nowhere;
        QTest::newRow("package, a user's first start")
            << TSettingsFacts{K, true, false, true, true, false} << User << User;
        QTest::newRow("package, the user's file there")
            << TSettingsFacts{K, true, false, true, true, true} << User << User;
        // Root (or an administrator) may write the package's folder and
        // even a file someone left there: the settings stay the user's.
        QTest::newRow("package run by root")
            << TSettingsFacts{K, true, true, false, true, false} << User << User;
        QTest::newRow("package, no user folder")
            << TSettingsFacts{K, true, false, true, false, false} << Nowhere << Nowhere;
    }
    void rule() {
        QFETCH(TSettingsFacts, facts);
        QFETCH(TSettingsWhere, store);
        QFETCH(TSettingsWhere, read);
        QCOMPARE(ChooseSettingsFiles(facts), (TSettingsChoice{store, read}));
    }

    void init() { QVERIFY(dir_.isValid()); }

    // A portable program in a folder its user may write keeps the file
    // there, and makes nothing in the user's folder.
    void portableKeepsItsOwnFolder() {
        const QString program = At(QStringLiteral("portable"));
        QVERIFY(QDir().mkpath(program));
        const TSettingsFiles files = SettingsFilesAt(TInstallKind::Portable, Places(program));
        QCOMPARE(files.store.FileName(), BesideIn(program).FileName());
        QCOMPARE(files.read.FileName(), BesideIn(program).FileName());
        runtime::TIniFile store = files.store;
        StoreSettings(store, Changed());
        QCOMPARE(LoadSettings(BesideIn(program)), Changed());
        QVERIFY(!QFileInfo::exists(At(QStringLiteral("home"))));
    }

    // Installed by a package, the program keeps the user's settings in the
    // user's folder even where its own folder and a file there could be
    // written, and reads nothing from beside itself.
    void packageUsesTheUsersFolderAlways() {
        const QString program = At(QStringLiteral("usr/bin"));
        QVERIFY(QDir().mkpath(program));
        runtime::TIniFile beside = BesideIn(program);
        StoreSettings(beside, Changed());
        const TSettingsFiles files = SettingsFilesAt(TInstallKind::Package, Places(program));
        QCOMPARE(LoadSettings(files.read), TPassSettings());
        // The first store makes the folders on the way and the file, the
        // user's alone; the next start reads it.
        runtime::TIniFile store = files.store;
        StoreSettings(store, Changed());
        const QString user = At(QStringLiteral("home/.config/sortena/sortena.ini"));
        QCOMPARE(files.store.FileName(), QDir::toNativeSeparators(user));
        QCOMPARE(LoadSettings(SettingsFilesAt(TInstallKind::Package, Places(program)).read),
                 Changed());
        const TPrivacy privacy = PrivacyOf(user);
        if (privacy.known)
            QVERIFY2(privacy.isPrivate, qPrintable(privacy.shown));
        StoreSettings(store, TPassSettings());
        QCOMPARE(LoadSettings(BesideIn(program)), Changed());
    }
};

QTEST_GUILESS_MAIN(TestSettingsLocation)
#include "test_SettingsLocation.moc"
