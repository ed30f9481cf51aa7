// sortena-cli: the window's passwords from a script. The same run, settings
// file and file writing as the window; its defaults are the settings the
// window stores beside it (sortena.ini), each overridden by an option. It
// never writes the settings file.
#include "CharClasses.h"
#include "PasswordList.h"
#include "generator.h"
#include "runtime/IniFile.h"
#include "runtime/IntegerRule.h"
#include "runtime/Process.h"
#include "runtime/SaveFile.h"
#include "runtime/Wipe.h"
#include "settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace {

constexpr std::int32_t kMostPasswords = 10'000'000;
// The text made and written at a time: the memory stays the same however
// many passwords are asked for, the writes are large, and the buffers stay
// small enough for the processor's cache (larger blocks are slower).
constexpr std::int32_t kBlockBytes = 256 * 1024;

constexpr char kHelp[] =
    "使い方: sortena-cli [オプション]\n"
    "ソルテナのパスワードを作り、1 行に 1 つずつ標準出力かファイルに出力します。\n"
    "既定値は、このプログラムと同じフォルダーの sortena.ini（ソルテナのウィンドウが\n"
    "保存する設定）です。オプションはその設定より優先されます。\n"
    "\n"
    "オプション:\n"
    "  -n, --count N          出力件数（1 から 10000000 まで）\n"
    "  -l, --length N         固定の長さ（8 から 128 文字まで）\n"
    "  -r, --range MIN-MAX    長さの範囲（8 から 128 文字まで）。各パスワードの長さは\n"
    "                         小さいほうの値から、大きいほうの値の 1 つ手前まで。\n"
    "                         両端が同じならその長さ\n"
    "  -c, --classes SET      使う文字: l 英小文字、u 英大文字、d 数字、s 記号\n"
    "                         （例: -c lud）\n"
    "  -x, --exclude CHARS    パスワードに含めない文字\n"
    "  -s, --no-similar       似通った文字（l i I O 0 1 ; : \" '）も含めない\n"
    "  -o, --output FILE      ファイルに保存する（ウィンドウの保存と同じく各行 CR LF、\n"
    "                         本人だけが読めるファイル。書き終えてから置き換える）\n"
    "      --crlf             標準出力でも各行を CR LF で終える\n"
    "      --settings FILE    既定値をこの設定ファイルから読む\n"
    "  -h, --help             この説明を表示する\n"
    "      --version          バージョンを表示する\n"
    "\n"
    "終了ステータス: 0 成功、1 書き込みの失敗、2 指定の誤り\n";

enum TExit { kDone = 0, kWriteFailed = 1, kUsage = 2 };

void Say(const QString &text) {
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, bytes.constData(), bytes.size());
}

// A usage error: what is wrong, and where to read how it goes.
[[noreturn]] void Usage(const QString &text) {
    Say(QStringLiteral("sortena-cli: ") + text);
    Say(QStringLiteral("使い方は sortena-cli --help で表示されます。"));
    std::exit(kUsage);
}

std::int32_t Number(const QString &text, std::int32_t low, std::int32_t high, const QString &what) {
    const std::optional<std::int32_t> value = runtime::ParseInteger(text);
    if (!value || *value < low || *value > high)
        Usage(QStringLiteral("%1は %2 から %3 までの数で指定してください: %4")
                  .arg(what)
                  .arg(low)
                  .arg(high)
                  .arg(text));
    return *value;
}

// The parser's error in the program's words.
QString ParseError(const QCommandLineParser &parser) {
    if (!parser.unknownOptionNames().isEmpty())
        return QStringLiteral("不明なオプションです: %1")
            .arg(parser.unknownOptionNames().join(QStringLiteral(", ")));
    static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'"));
    static const QRegularExpression unexpected(QStringLiteral("^Unexpected value after '(.*)'"));
    const QString error = parser.errorText();
    if (const QRegularExpressionMatch m = missing.match(error); m.hasMatch())
        return QStringLiteral("%1 には値を指定してください。").arg(m.captured(1));
    if (const QRegularExpressionMatch m = unexpected.match(error); m.hasMatch())
        return QStringLiteral("%1 は値を取りません。").arg(m.captured(1));
    return QStringLiteral("オプションを解釈できません: %1").arg(error);
}

// The settings as the window would show them after loading them: every
// number within its field's limits.
TPassSettings AsTheWindowShowsThem(TPassSettings s) {
    s.PasswordLengthFixed =
        std::clamp(s.PasswordLengthFixed, kPasswordLengthLow, kPasswordLengthHigh);
    s.PasswordLengthStart =
        std::clamp(s.PasswordLengthStart, kPasswordLengthLow, kPasswordLengthHigh);
    s.PasswordLengthEnd = std::clamp(s.PasswordLengthEnd, kPasswordLengthLow, kPasswordLengthHigh);
    s.Output = std::clamp(s.Output, kOutputLow, kOutputHigh);
    return s;
}

// Where the passwords go: standard output, a write at a time; a reader
// that went away (a pipe closed by head) ends the program quietly.
class TStandardOutput {
public:
    bool Write(QByteArrayView bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::write(STDOUT_FILENO, bytes.data() + done, std::size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EPIPE)
                std::exit(kDone);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }
};

// Makes `count` passwords and hands their text to `write` a block at a
// time, each line ending with `lineEnd`.
template <class Write>
bool MakePasswords(TPassSettings settings, std::int64_t count, QByteArrayView lineEnd,
                   Write &&write) {
    const std::int32_t longest = LongestPassword(settings);
    const auto block = std::int32_t(kBlockBytes / (longest + lineEnd.size()));
    TPasswordList list;
    QByteArray text;
    // Room for the longest block at once, so the text never moves.
    text.reserve(block * (longest + lineEnd.size()));
    const runtime::TWipeOnExit wipe(text);
    for (std::int64_t left = count; left > 0;) {
        const auto now = std::int32_t(std::min<std::int64_t>(left, block));
        list.Clear();
        settings.Output = now;
        CreatePasswords(settings, list);
        text.resize(0);
        list.AppendLines(text, lineEnd);
        if (!write(QByteArrayView(text)))
            return false;
        runtime::Wipe(text.data(), std::size_t(text.size()));
        left -= now;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[]) {
    // Before any password exists: no core file, no dumping of the process.
    runtime::ProtectProcessMemory();
    // A closed pipe and a file size limit are errors of write(), not
    // signals that end the program before it can clean up.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sortena-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SORTENA_VERSION));

    QCommandLineParser parser;
    // The parser's own help and errors are English: these are the program's.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption count({QStringLiteral("n"), QStringLiteral("count")}, QString(),
                                   QStringLiteral("N"));
    const QCommandLineOption length({QStringLiteral("l"), QStringLiteral("length")}, QString(),
                                    QStringLiteral("N"));
    const QCommandLineOption range({QStringLiteral("r"), QStringLiteral("range")}, QString(),
                                   QStringLiteral("MIN-MAX"));
    const QCommandLineOption classes({QStringLiteral("c"), QStringLiteral("classes")}, QString(),
                                     QStringLiteral("SET"));
    const QCommandLineOption exclude({QStringLiteral("x"), QStringLiteral("exclude")}, QString(),
                                     QStringLiteral("CHARS"));
    const QCommandLineOption noSimilar(
        QStringList{QStringLiteral("s"), QStringLiteral("no-similar")});
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")}, QString(),
                                    QStringLiteral("FILE"));
    const QCommandLineOption crlf(QStringLiteral("crlf"));
    const QCommandLineOption settingsFile(QStringLiteral("settings"), QString(),
                                          QStringLiteral("FILE"));
    parser.addOptions({help, version, count, length, range, classes, exclude, noSimilar, output,
                       crlf, settingsFile});
    if (!parser.parse(QCoreApplication::arguments()))
        Usage(ParseError(parser));
    if (!parser.positionalArguments().isEmpty())
        Usage(QStringLiteral("余分な引数があります: %1")
                  .arg(parser.positionalArguments().join(u' ')));
    if (parser.isSet(help)) {
        TStandardOutput().Write(QString::fromUtf8(kHelp).toLocal8Bit());
        return kDone;
    }
    if (parser.isSet(version)) {
        TStandardOutput().Write("sortena-cli " SORTENA_VERSION "\n");
        return kDone;
    }

    // The window's settings, then the options over them.
    std::optional<runtime::TIniFile> ini;
    if (parser.isSet(settingsFile)) {
        // A file asked for by name must be there: its absence would quietly
        // give other passwords than those asked for.
        const QString path = parser.value(settingsFile);
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            Usage(QStringLiteral("設定ファイルを読めません: %1").arg(path));
        ini.emplace(path);
    } else {
        // The settings file the window stores beside the program.
        ini.emplace(SettingsFileBesideProgram("sortena.ini"));
    }
    TPassSettings s = AsTheWindowShowsThem(LoadSettings(*ini));
    std::int64_t passwords = s.Output;
    if (parser.isSet(count))
        passwords = Number(parser.value(count), 1, kMostPasswords, QStringLiteral("出力件数"));
    if (parser.isSet(length) && parser.isSet(range))
        Usage(QStringLiteral("-l と -r は一緒には指定できません。"));
    if (parser.isSet(length)) {
        s.LengthKind = 0;
        s.PasswordLengthFixed = Number(parser.value(length), kPasswordLengthLow,
                                       kPasswordLengthHigh, QStringLiteral("長さ"));
    }
    if (parser.isSet(range)) {
        static const QRegularExpression bounds(QStringLiteral("^([^-]+)-([^-]+)$"));
        const QRegularExpressionMatch match = bounds.match(parser.value(range));
        if (!match.hasMatch())
            Usage(QStringLiteral("長さの範囲は MIN-MAX の形で指定してください: %1")
                      .arg(parser.value(range)));
        s.LengthKind = 1;
        s.PasswordLengthStart = Number(match.captured(1), kPasswordLengthLow, kPasswordLengthHigh,
                                       QStringLiteral("長さの範囲"));
        s.PasswordLengthEnd = Number(match.captured(2), kPasswordLengthLow, kPasswordLengthHigh,
                                     QStringLiteral("長さの範囲"));
    }
    if (parser.isSet(classes)) {
        const QString set = parser.value(classes);
        if (set.isEmpty())
            Usage(QStringLiteral("使う文字を l u d s から 1 つ以上指定してください。"));
        for (const QChar c : set)
            if (!QStringLiteral("luds").contains(c))
                Usage(QStringLiteral("使う文字は l u d s で指定してください: %1").arg(set));
        s.Char1 = set.contains(u'l');
        s.Char2 = set.contains(u'u');
        s.Char3 = set.contains(u'd');
        s.Char4 = set.contains(u's');
    }
    if (parser.isSet(exclude))
        s.ExclusionChar = parser.value(exclude);
    if (parser.isSet(noSimilar))
        s.ExclusionChar.append(QStringView(SimilarChars));
    if (!s.Char1 && !s.Char2 && !s.Char3 && !s.Char4)
        Usage(QStringLiteral("パスワードに使う文字を選択してください（-c luds など）。"));
    if (!HasUsableChars(s))
        Usage(QStringLiteral(
            "パスワードに使える文字がありません。パスワードに含めない文字を見直してください。"));

    if (parser.isSet(output)) {
        // As the window saves: CR LF, private, replaced at once or not at all.
        runtime::TFileWriter file(runtime::TFilePlace::FromPath(parser.value(output)),
                                  runtime::TWriteRules::Private());
        const bool saved =
            MakePasswords(s, passwords, "\r\n",
                          [&file](QByteArrayView text) { return file.Write(text); }) &&
            file.Commit();
        if (!saved) {
            Say(QStringLiteral("sortena-cli: 出力結果の保存に失敗しました: %1")
                    .arg(parser.value(output)));
            return kWriteFailed;
        }
        return kDone;
    }
    TStandardOutput out;
    if (!MakePasswords(s, passwords, parser.isSet(crlf) ? "\r\n" : "\n",
                       [&out](QByteArrayView text) { return out.Write(text); })) {
        Say(QStringLiteral("sortena-cli: 標準出力に書き込めません。"));
        return kWriteFailed;
    }
    return kDone;
}
