/*
 * Checks the path that UserSettingsFolder builds from the environment, and the modes and results
 * of MakeFolders on a real temporary tree. Qt Test runs settingsFolder once for each row of
 * settingsFolder_data, and each run puts the row's two variables in place through TEnvironment
 * before it asks for the path. Environment and umask belong to the whole process, so each test
 * puts back what it changed before the next one runs.
 */
#include "runtime/UserFolders.h"

#include <QtTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets or unsets an environment variable for the test's time.
class TEnvironment {
public:
    // The old value is read in the initializer list, before Set overwrites it. An empty optional
    // means unset, which is distinct from a variable set to an empty string.
    TEnvironment(const char *name, const std::optional<QByteArray> &value)
        : name_(name),
          old_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
        Set(value);
    }
    ~TEnvironment() { Set(old_); }
    TEnvironment(const TEnvironment &) = delete;
    TEnvironment &operator=(const TEnvironment &) = delete;

private:
    void Set(const std::optional<QByteArray> &value) {
        if (value)
            qputenv(name_, *value);
        else
            qunsetenv(name_);
    }
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char *name_;
    std::optional<QByteArray> old_;
};

// A failed stat gives mode_t(-1), which no mode masked with 07777 can equal, so a missing folder
// fails the comparison.
mode_t ModeOf(const QByteArray &path) {
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 ? status.st_mode & 07777 : mode_t(-1);
}

} // namespace

class TestUserFolders : public QObject {
    Q_OBJECT

private slots:
    // The XDG rules: an absolute XDG_CONFIG_HOME, else ~/.config, the home
    // from HOME, else from the user database; relative paths count as
    // unset.
    void settingsFolder_data() {
        QTest::addColumn<std::optional<QByteArray>>("xdg");
        QTest::addColumn<std::optional<QByteArray>>("home");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray database = ::getpwuid(::getuid())->pw_dir;
        using O = std::optional<QByteArray>;
        QTest::newRow("XDG_CONFIG_HOME")
            << O("/xdg/config") << O("/home/u") << QByteArray("/xdg/config/sortena");
        QTest::newRow("XDG_CONFIG_HOME relative")
            << O("config") << O("/home/u") << QByteArray("/home/u/.config/sortena");
        // The slash that ends this HOME must not be doubled in the result.
        QTest::newRow("XDG_CONFIG_HOME empty")
            << O("") << O("/home/u/") << QByteArray("/home/u/.config/sortena");
        QTest::newRow("XDG_CONFIG_HOME unset")
            << O() << O("/home/u") << QByteArray("/home/u/.config/sortena");
        QTest::newRow("no HOME either") << O() << O() << database + "/.config/sortena";
        QTest::newRow("HOME relative") << O() << O("u") << database + "/.config/sortena";
    }
    void settingsFolder() {
        QFETCH(std::optional<QByteArray>, xdg);
        QFETCH(std::optional<QByteArray>, home);
        QFETCH(QByteArray, expected);
        // QCOMPARE returns from the function on failure; the destructors restore both variables
        // even then.
        const TEnvironment setXdg("XDG_CONFIG_HOME", xdg);
        const TEnvironment setHome("HOME", home);
        QCOMPARE(runtime::UserSettingsFolder("sortena"), std::optional(expected));
    }

    // Every folder made is the user's alone whatever the umask; those that
    // were there keep their mode; a way through a regular file fails.
    void makeFolders() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray top = QFile::encodeName(dir.path());
        // QTemporaryDir makes its folder 0700, so 0755 is set to tell a kept mode from one forced
        // to 0700.
        QVERIFY(::chmod(top.constData(), 0755) == 0);
        // With no umask bits to help, 0700 can come only from MakeFolders. The old mask is put
        // back before the first check, which could return early.
        const mode_t umask = ::umask(0);
        const QByteArray deep = top + "/a/b/c";
        const bool made = runtime::MakeFolders(deep);
        ::umask(umask);
        QVERIFY(made);
        for (const QByteArray &folder : {top + "/a", top + "/a/b", deep})
            QCOMPARE(ModeOf(folder), mode_t(0700));
        QCOMPARE(ModeOf(top), mode_t(0755));
        QVERIFY(runtime::MakeFolders(deep));
        QVERIFY(runtime::MakeFolders(deep + "/"));

        QFile file(dir.filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The regular file stands first as the last part of the path, then in its middle.
        QVERIFY(!runtime::MakeFolders(top + "/file"));
        QVERIFY(!runtime::MakeFolders(top + "/file/d"));
        QVERIFY(!runtime::MakeFolders(""));
    }
};

QTEST_GUILESS_MAIN(TestUserFolders)
#include "test_UserFolders.moc"
