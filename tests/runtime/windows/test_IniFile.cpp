// The settings file's bytes are those of the system's profile functions:
// the ten keys written through WritePrivateProfileStringW and through the
// program's INI writer, into a new file, a UTF-16 file and a file with other
// sections and comments, give the same bytes, in the ANSI code page that
// the system reports.
#include "runtime/CodePage.h"
#include "runtime/IniFile.h"

#include <QtTest>

#include <windows.h>

namespace {

const QList<std::pair<QString, QString>> kTenKeys = {
    {QStringLiteral("Char1"), QStringLiteral("1")},
    {QStringLiteral("Char2"), QStringLiteral("1")},
    {QStringLiteral("Char3"), QStringLiteral("0")},
    {QStringLiteral("Char4"), QStringLiteral("1")},
    {QStringLiteral("ExclusionChar"), QStringLiteral("lI1O0")},
    {QStringLiteral("LengthKind"), QStringLiteral("1")},
    {QStringLiteral("PasswordLengthFixed"), QStringLiteral("12")},
    {QStringLiteral("PasswordLengthStart"), QStringLiteral("8")},
    {QStringLiteral("PasswordLengthEnd"), QStringLiteral("20")},
    {QStringLiteral("Output"), QStringLiteral("100")},
};

QByteArray Utf16(const QString &text) {
    QByteArray bytes("\xFF\xFE");
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes;
}

QByteArray ReadAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// Bytes as C escapes, for a readable failure.
QByteArray Escaped(const QByteArray &bytes) {
    QByteArray out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n')
            out += "\\n\n";
        else if (u >= 0x20 && u < 0x7F)
            out += c;
        else
            out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
    }
    return out;
}

// Whether the system is wine, whose profile functions are the reference
// here but for the rows that say where it differs from Windows.
bool UnderWine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

} // namespace

class TestProfileBytes : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    // The code page the run is for (SORTENA_EXPECT_ACP), as the system has it.
    void initTestCase() {
        qInfo("ANSI code page %u", ::GetACP());
        if (qEnvironmentVariableIsSet("SORTENA_EXPECT_ACP"))
            QCOMPARE(::GetACP(), qEnvironmentVariable("SORTENA_EXPECT_ACP").toUInt());
    }

    void sameBytesAsTheSystem_data() {
        QTest::addColumn<QByteArray>("initial"); // none: no file
        QTest::addColumn<QString>("exclusions");
        // Where wine's profile functions rewrite lines that the file's other
        // keys own, which Windows and the program leave as they are.
        QTest::addColumn<QString>("wineDiffers");
        QTest::newRow("new file") << QByteArray() << QStringLiteral("lI1O0") << QString();
        QTest::newRow("UTF-16 file with another section")
            << Utf16(QStringLiteral("[Window]\r\nLeft=10\r\n")) << QStringLiteral("ソルテナ")
            << QString();
        QTest::newRow("existing values")
            << QByteArray("[Setting]\r\nChar1=0\r\nOutput=5\r\nExclusionChar=x\r\n")
            << QStringLiteral("lI1O0") << QString();
        QTest::newRow("comments and other sections")
            << QByteArray("; kept by hand\r\n[Other]\r\nKey=Value\r\n\r\n[Setting]\r\n"
                          "; the count\r\nOutput=5\r\n\r\n[Last]\r\nA=B\r\n")
            << QStringLiteral("abc")
            << QStringLiteral("wine drops the blank lines between sections; the settings file's "
                              "other lines stay as they are");
        QTest::newRow("LF lines") << QByteArray("[Setting]\nChar1=0\n") << QStringLiteral("abc")
                                  << QStringLiteral("wine ends every line it rewrites with CR LF; "
                                                    "the lines the write does not touch stay as "
                                                    "they are");
    }
    void sameBytesAsTheSystem() {
        QFETCH(QByteArray, initial);
        QFETCH(QString, exclusions);
        QFETCH(QString, wineDiffers);
        const QString system = dir_.filePath(QStringLiteral("system.ini"));
        const QString program = dir_.filePath(QStringLiteral("program.ini"));
        QFile::remove(system);
        QFile::remove(program);
        if (!initial.isEmpty()) {
            WriteAll(system, initial);
            WriteAll(program, initial);
        }
        QList<std::pair<QString, QString>> values = kTenKeys;
        values[4].second = exclusions;
        for (const auto &[key, value] : values)
            QVERIFY(::WritePrivateProfileStringW(
                L"Setting", key.toStdWString().c_str(), value.toStdWString().c_str(),
                QDir::toNativeSeparators(system).toStdWString().c_str()));
        try {
            runtime::TIniFile(program).WriteStrings(u"Setting", values);
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        const QByteArray expected = ReadAll(system);
        const QByteArray actual = ReadAll(program);
        if (!wineDiffers.isEmpty() && UnderWine())
            QEXPECT_FAIL("", qPrintable(wineDiffers), Continue);
        else if (actual != expected)
            qWarning("the system wrote:\n%s\nthe program wrote:\n%s", Escaped(expected).constData(),
                     Escaped(actual).constData());
        QCOMPARE(actual, expected);
        // And each reads the other's file back.
        for (const auto &[key, value] : values) {
            wchar_t buffer[2048];
            ::GetPrivateProfileStringW(L"Setting", key.toStdWString().c_str(), L"", buffer, 2048,
                                       QDir::toNativeSeparators(program).toStdWString().c_str());
            QCOMPARE(QString::fromWCharArray(buffer), value);
        }
    }

    // A value that the file's code page has no bytes for: the system's
    // functions would write "?" in its place; the program refuses the write
    // and keeps the file as it was.
    void valueOutsideTheCodePageIsRefused() {
        const QString path = dir_.filePath(QStringLiteral("ansi.ini"));
        WriteAll(path, "[Setting]\r\nExclusionChar=abc\r\n");
        const QString outside = ::GetACP() == 932 ? QStringLiteral("😀") : QStringLiteral("ソ");
        runtime::TIniFile file(path);
        QVERIFY_THROWS_EXCEPTION(runtime::EIniFileException,
                                 file.WriteString(u"Setting", u"ExclusionChar", outside));
        QCOMPARE(ReadAll(path), QByteArray("[Setting]\r\nExclusionChar=abc\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestProfileBytes)

#include "test_IniFile.moc"
