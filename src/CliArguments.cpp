/*
 * Turns the command line into a run in two steps. ParseCommandLine checks the options and leaves
 * values that were not given unset in a TCliCommand; MakeRequest then lays the given ones over the
 * stored settings and asks whether the result can run. Between the two the caller loads the
 * settings, since the command may name their file. Both return either their result or a
 * TUsageError with a message, and leave printing and the exit status to the caller.
 */
#include "CliArguments.h"

#include "CharClasses.h"
#include "generator.h"
#include "runtime/IntegerRule.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

// The limits in this text are typed by hand: a change to kMostPasswords, kPasswordLengthLow or
// kPasswordLengthHigh has to be repeated here.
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

// A number within [low, high], or what is wrong with it.
std::variant<std::int32_t, TUsageError> Number(const QString &text, std::int64_t low,
                                               std::int64_t high, const QString &what) {
    const std::optional<std::int32_t> value = runtime::ParseInteger(text);
    // Text that gives no number and a number out of range get the same message; with 8 to 128,
    // both 8 and 128 pass. The user's text is filled in last, so a %2 typed in it is not taken for
    // a place marker by a later arg.
    if (!value || *value < low || *value > high)
        return TUsageError{QStringLiteral("%1は %2 から %3 までの数で指定してください: %4")
                               .arg(what)
                               .arg(low)
                               .arg(high)
                               .arg(text)};
    return *value;
}

// The parser's error in the program's words.
QString ParseError(const QCommandLineParser &parser) {
    if (!parser.unknownOptionNames().isEmpty())
        return QStringLiteral("不明なオプションです: %1")
            .arg(parser.unknownOptionNames().join(QStringLiteral(", ")));
    // These patterns rest on Qt's English wording and take the option's name from between the
    // quotes. An error worded otherwise falls through to the last return, which shows Qt's text as
    // it is.
    static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'"));
    static const QRegularExpression unexpected(QStringLiteral("^Unexpected value after '(.*)'"));
    const QString error = parser.errorText();
    if (const QRegularExpressionMatch m = missing.match(error); m.hasMatch())
        return QStringLiteral("%1 には値を指定してください。").arg(m.captured(1));
    if (const QRegularExpressionMatch m = unexpected.match(error); m.hasMatch())
        return QStringLiteral("%1 は値を取りません。").arg(m.captured(1));
    return QStringLiteral("オプションを解釈できません: %1").arg(error);
}

// An empty shortName leaves the long name alone; an empty value name makes a switch that takes no
// value.
QCommandLineOption Option(const char *shortName, const char *longName, const char *value = "") {
    QStringList names;
    if (*shortName)
        names << QString::fromLatin1(shortName);
    names << QString::fromLatin1(longName);
    return QCommandLineOption(names, QString(), QString::fromLatin1(value));
}

} // namespace

QString HelpText() {
    return QString::fromUtf8(kHelp);
}

std::variant<TCliCommand, TUsageError> ParseCommandLine(const QStringList &arguments) {
    QCommandLineParser parser;
    // The parser's own help and errors are English: these are the program's.
    const QCommandLineOption help = Option("h", "help");
    const QCommandLineOption version = Option("", "version");
    const QCommandLineOption count = Option("n", "count", "N");
    const QCommandLineOption length = Option("l", "length", "N");
    const QCommandLineOption range = Option("r", "range", "MIN-MAX");
    const QCommandLineOption classes = Option("c", "classes", "SET");
    const QCommandLineOption exclude = Option("x", "exclude", "CHARS");
    const QCommandLineOption noSimilar = Option("s", "no-similar");
    const QCommandLineOption output = Option("o", "output", "FILE");
    const QCommandLineOption crlf = Option("", "crlf");
    const QCommandLineOption settingsFile = Option("", "settings", "FILE");
    parser.addOptions({help, version, count, length, range, classes, exclude, noSimilar, output,
                       crlf, settingsFile});
    // parse() only reports failure, where process() would print Qt's own message and exit.
    if (!parser.parse(arguments))
        return TUsageError{ParseError(parser)};
    if (!parser.positionalArguments().isEmpty())
        return TUsageError{QStringLiteral("余分な引数があります: %1")
                               .arg(parser.positionalArguments().join(u' '))};

    TCliCommand command;
    // Help comes before version, and both before any value is checked: --help -n 0 shows the help.
    // An unknown option or a stray argument has already been refused by then.
    if (parser.isSet(help)) {
        command.action = TCliCommand::TAction::Help;
        return command;
    }
    if (parser.isSet(version)) {
        command.action = TCliCommand::TAction::Version;
        return command;
    }
    // For an option given twice value() returns the last one, so -n 5 -n 9 asks for 9.
    if (parser.isSet(settingsFile))
        command.settingsFile = parser.value(settingsFile);
    if (parser.isSet(count)) {
        const auto n = Number(parser.value(count), 1, kMostPasswords, QStringLiteral("出力件数"));
        if (const auto *error = std::get_if<TUsageError>(&n))
            return *error;
        command.count = std::get<std::int32_t>(n);
    }
    // Without this refusal -r would silently win, as MakeRequest applies it after -l.
    if (parser.isSet(length) && parser.isSet(range))
        return TUsageError{QStringLiteral("-l と -r は一緒には指定できません。")};
    if (parser.isSet(length)) {
        const auto n = Number(parser.value(length), kPasswordLengthLow, kPasswordLengthHigh,
                              QStringLiteral("長さ"));
        if (const auto *error = std::get_if<TUsageError>(&n))
            return *error;
        command.length = std::get<std::int32_t>(n);
    }
    if (parser.isSet(range)) {
        // Exactly one hyphen with something on both sides: 8-16 splits into 8 and 16, while 8, 8-
        // and -8-16 do not match. Whether the sides are numbers is left to Number.
        static const QRegularExpression bounds(QStringLiteral("^([^-]+)-([^-]+)$"));
        const QRegularExpressionMatch match = bounds.match(parser.value(range));
        if (!match.hasMatch())
            return TUsageError{QStringLiteral("長さの範囲は MIN-MAX の形で指定してください: %1")
                                   .arg(parser.value(range))};
        std::int32_t ends[2] = {};
        for (int i = 0; i < 2; ++i) {
            const auto n = Number(match.captured(i + 1), kPasswordLengthLow, kPasswordLengthHigh,
                                  QStringLiteral("長さの範囲"));
            if (const auto *error = std::get_if<TUsageError>(&n))
                return *error;
            ends[i] = std::get<std::int32_t>(n);
        }
        // The ends stay in the order typed: 16-8 is stored as 16 and 8.
        command.range = {ends[0], ends[1]};
    }
    if (parser.isSet(classes)) {
        const QString set = parser.value(classes);
        // An empty set would pass the loop below and switch off all four classes.
        if (set.isEmpty())
            return TUsageError{
                QStringLiteral("使う文字を l u d s から 1 つ以上指定してください。")};
        // Case matters, so L is refused. Repeats do no harm, because MakeRequest only asks whether
        // a letter occurs.
        for (const QChar c : set)
            if (!QStringLiteral("luds").contains(c))
                return TUsageError{
                    QStringLiteral("使う文字は l u d s で指定してください: %1").arg(set)};
        command.classes = set;
    }
    // An empty -x still counts as given: it clears the stored exclusions instead of leaving them.
    if (parser.isSet(exclude))
        command.exclude = parser.value(exclude);
    command.noSimilar = parser.isSet(noSimilar);
    if (parser.isSet(output))
        command.output = parser.value(output);
    command.crlf = parser.isSet(crlf);
    return command;
}

std::variant<TCliRequest, TUsageError> MakeRequest(const TCliCommand &command,
                                                   const TPassSettings &stored) {
    TCliRequest request;
    TPassSettings &s = request.settings;
    // The stored values are brought within limits before the options go over them; s refers into
    // request, so each change below lands in the result.
    s = WithinFieldLimits(stored);
    // The total goes into request.count alone; s.Output keeps the stored value until the caller
    // sets it for each block.
    request.count = command.count.value_or(s.Output);
    // The kind is set with the length, so that -l works even where the stored settings use a
    // range; -r does the reverse.
    if (command.length) {
        s.LengthKind = 0;
        s.PasswordLengthFixed = *command.length;
    }
    if (command.range) {
        s.LengthKind = 1;
        s.PasswordLengthStart = command.range->first;
        s.PasswordLengthEnd = command.range->second;
    }
    // All four are assigned, so -c l also turns off classes that the stored settings had on.
    if (command.classes) {
        s.Char1 = command.classes->contains(u'l');
        s.Char2 = command.classes->contains(u'u');
        s.Char3 = command.classes->contains(u'd');
        s.Char4 = command.classes->contains(u's');
    }
    if (command.exclude)
        s.ExclusionChar = *command.exclude;
    // Has to follow -x, which replaces the whole text: -x ab -s excludes a, b and the similar
    // characters, and -s alone adds to the stored exclusions.
    if (command.noSimilar)
        s.ExclusionChar.append(QStringView(SimilarChars));
    // Asked last, because only the merged settings show whether a run can start.
    if (const std::optional<TRunRefusal> refusal = WhyRunCannotStart(s)) {
        QString message = RefusalMessage(*refusal);
        // The window's wording gains a hint at the option, put in before the full stop.
        if (*refusal == TRunRefusal::NoClassChosen)
            message.replace(u'。', QStringLiteral("（-c luds など）。"));
        return TUsageError{message};
    }
    request.output = command.output;
    // Only standard output uses this; WriteFile does not read it.
    request.lineEnd = command.crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    return request;
}
