/*
 * Turns the names option of a request into a checked list, or into a usage error in the user's
 * words. ReadRequestNames picks the format's rules and the highest count, feeds the input piece by
 * piece to one TNameReader, and only then asks it for its result. Failures of the input come back
 * from ReadListInput, while faults in the names stay in the reader until Finish and are worded by
 * FaultText. The count given by the user is compared last, since the number of names is known only
 * at the end.
 */
#include "cli/NamesInput.h"

#include "cli/CliText.h"
#include "cli/ListInput.h"
#include "workbook/Sheet.h"

namespace {

// A character as Unicode names it: U+202E.
QString CodeText(char32_t code) {
    // Padded on the left to at least four digits, never cut: 0x61C gives U+061C, and a five-digit
    // code keeps all five.
    return QStringLiteral("U+") + QString::number(uint(code), 16).toUpper().rightJustified(4, u'0');
}

// In these messages the source goes in with the last arg call, or together with the other values
// in one. It may be a path that itself holds text like %1, which a later arg call would take for a
// place to fill.
QString FaultText(const TNamesFault &fault, const QString &source, TListFormat format,
                  std::int64_t most) {
    switch (fault.kind) {
    case TNamesFault::TKind::NotUtf8:
        return SortenaCli::tr("Line %1 of %2 is not UTF-8 text.").arg(fault.line).arg(source);
    case TNamesFault::TKind::ControlCharacter:
        return SortenaCli::tr("Line %1 of %2 holds a control character.")
            .arg(fault.line)
            .arg(source);
    case TNamesFault::TKind::Tab:
        return SortenaCli::tr("Line %1 of %2 holds a tab, which a TSV field cannot hold.")
            .arg(fault.line)
            .arg(source);
    case TNamesFault::TKind::Misleading:
        return SortenaCli::tr("Line %1 of %2 holds %3, which makes a list show something other "
                              "than it holds.")
            .arg(fault.line)
            .arg(source, CodeText(fault.character));
    case TNamesFault::TKind::NotText:
        return SortenaCli::tr("Line %1 of %2 holds %3, which is not a character of text.")
            .arg(fault.line)
            .arg(source, CodeText(fault.character));
    case TNamesFault::TKind::Invisible:
        return SortenaCli::tr("Line %1 of %2 holds nothing visible, only spaces or invisible "
                              "characters.")
            .arg(fault.line)
            .arg(source);
    case TNamesFault::TKind::FormulaStart:
        return SortenaCli::tr("Line %1 of %2 starts as a spreadsheet formula does (=, +, -, @, "
                              "in full width too, or a tab): use --format xlsx or --format json, "
                              "where no spreadsheet evaluates it.")
            .arg(fault.line)
            .arg(source);
    case TNamesFault::TKind::TooLong:
        return SortenaCli::tr("Line %1 of %2 is longer than %3 UTF-16 units, the most a "
                              "spreadsheet cell holds.")
            .arg(QString::number(fault.line), source, QString::number(kLongestName));
    case TNamesFault::TKind::NoNames:
        return SortenaCli::tr("%1 holds no names.").arg(source);
    case TNamesFault::TKind::TooMany:
        // `most` must be the limit the reader was given, as the text quotes it. For a workbook it
        // comes from the sheet's rows, so the message explains it that way.
        if (format == TListFormat::Xlsx)
            return SortenaCli::tr("%1 holds more names than the %2 rows that a worksheet holds "
                                  "beside its header row.")
                .arg(source, QString::number(most));
        return SortenaCli::tr("%1 holds more than %2 names.").arg(source, QString::number(most));
    }
    // Reached only by a value that is none of the kinds. The switch has no default, so a compiler
    // can warn when a new kind has no text here.
    return {};
}

// Where fields are separated by tabs a name holds none; a spreadsheet that
// opens a CSV or a TSV runs a field that starts as a formula does.
TNameRules RulesOf(TListFormat format) {
    // The two flags come out as tabs, then formula starts: CSV gives true and false, TSV false and
    // false, and the other formats true and true.
    const bool fields = format == TListFormat::Csv || format == TListFormat::Tsv;
    return TNameRules{format != TListFormat::Tsv, !fields};
}

// What cannot be read, in the user's words: a folder, or the system's reason.
constexpr TListInputTexts kInputTexts = {
    QT_TRANSLATE_NOOP("SortenaCli", "The names cannot be read from standard input: %1"),
    QT_TRANSLATE_NOOP("SortenaCli",
                      "%1 is a folder: the names are read from a file, or - for standard input."),
    QT_TRANSLATE_NOOP("SortenaCli", "The names cannot be read from %1: %2"),
};

} // namespace

// Three outcomes: an empty optional where the request has no names, a list, or an error. An empty
// optional is therefore not a fault, and the caller can go on without names.
std::variant<std::optional<TNameList>, TUsageError>
ReadRequestNames(const TCliRequest &request, std::optional<std::int64_t> countGiven) {
    if (!request.names)
        return std::optional<TNameList>();
    // Used in messages only; the input itself is opened by namesPath.
    const QString source =
        request.namesPath == "-" ? SortenaCli::tr("standard input") : *request.names;
    // A piece at a time, each line checked as it comes: what is past the
    // limits is refused before more of it is read.
    // No more names than passwords, nor than a workbook has rows.
    const std::int64_t most =
        request.format == TListFormat::Xlsx ? workbook::kSheetRows - 1 : kMostPasswords;
    TNameReader reader(RulesOf(request.format), most);
    const auto reserve = [&reader](qint64 size) { reader.Reserve(qsizetype(size)); };
    if (std::optional<TUsageError> error =
            ReadListInput(request.namesPath, source, kInputTexts, reserve,
                          [&reader](QByteArrayView piece) { return reader.Take(piece); }))
        return *error;
    // Asked only once the input has been read without an error of its own. Some faults show only
    // at the end, such as a text with nothing but empty lines.
    auto read = reader.Finish();
    if (const auto *fault = std::get_if<TNamesFault>(&read))
        return TUsageError{FaultText(*fault, source, request.format, most)};
    TNameList &names = std::get<TNameList>(read);
    // Empty lines are not names: with -n 3, a file of two names and an empty line between them is
    // refused, as its count is 2.
    if (countGiven && *countGiven != names.Count())
        return TUsageError{SortenaCli::tr("-n %1 does not match the %2 names in %3.")
                               .arg(*countGiven)
                               .arg(names.Count())
                               .arg(source)};
    // `names` is a reference into `read`, so without the explicit move the whole list would be
    // copied.
    return std::optional<TNameList>(std::move(names));
}
