/*
 * Turns the request's choice of names into a checked list or into one usage error worded for the
 * user. ReadRequestNames fetches the whole text first, from standard input or a regular file, then
 * hands it to ReadNames. A fault found there comes back as a kind and a line number, which
 * FaultText puts into words. The count is compared last, since it is known only once the whole
 * text has been accepted.
 */
#include "cli/NamesInput.h"

#include "cli/CliText.h"
#include "runtime/FilePlace.h"
#include "runtime/StandardStreams.h"

#include <cerrno>

namespace {

QString FaultText(const TNamesFault &fault, const QString &source) {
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
    case TNamesFault::TKind::NoNames:
        return SortenaCli::tr("%1 holds no names.").arg(source);
    case TNamesFault::TKind::TooMany:
        return SortenaCli::tr("%1 holds more than %2 names.").arg(source).arg(kMostPasswords);
    }
    // Reached only by a value outside the enumerators; each of them returns above.
    return {};
}

} // namespace

std::variant<std::optional<TNameList>, TUsageError>
ReadRequestNames(const TCliRequest &request, std::optional<std::int64_t> countGiven) {
    if (!request.names)
        return std::optional<TNameList>();
    const bool standardInput = request.namesPath == "-";
    const QString source = standardInput ? SortenaCli::tr("standard input") : *request.names;
    std::optional<QByteArray> text;
    if (standardInput) {
        text = runtime::ReadStandardInput();
        if (!text)
            return TUsageError{SortenaCli::tr("The names cannot be read from standard input: %1")
                                   .arg(Reason(errno))};
    } else {
        text = runtime::ReadRegularFile(runtime::TFilePlace::FromNativePath(request.namesPath));
        if (!text)
            return TUsageError{SortenaCli::tr("The names cannot be read from %1: a file is "
                                              "needed, or - for standard input.")
                                   .arg(source)};
    }
    // Tabs are refused only for TSV, where one inside a name would split its field in two. The
    // bytes are moved in because ReadNames builds the list inside that same buffer.
    auto read = ReadNames(std::move(*text), request.format != TListFormat::Tsv, kMostPasswords);
    if (const auto *fault = std::get_if<TNamesFault>(&read))
        return TUsageError{FaultText(*fault, source)};
    TNameList &names = std::get<TNameList>(read);
    // With -n 3 and four names the run stops here; without -n, Run takes the count from the list.
    if (countGiven && *countGiven != names.Count())
        return TUsageError{SortenaCli::tr("-n %1 does not match the %2 names in %3.")
                               .arg(*countGiven)
                               .arg(names.Count())
                               .arg(source)};
    return std::optional<TNameList>(std::move(names));
}
