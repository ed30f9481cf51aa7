#include "workbook/Sheet.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace workbook {

namespace {

constexpr QByteArrayView kDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
constexpr QByteArrayView kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr QByteArrayView kRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The one style a cell of text has (cellXfs index 1): the built-in number
// format 49, which is "@".
constexpr QByteArrayView kCellOpen = "<c t=\"inlineStr\" s=\"1\"><is><t>";
constexpr QByteArrayView kCellOpenKeepingSpaces =
    "<c t=\"inlineStr\" s=\"1\"><is><t xml:space=\"preserve\">";
constexpr QByteArrayView kCellClose = "</t></is></c>";
constexpr QByteArrayView kRowOpen = "<row>";
constexpr QByteArrayView kRowClose = "</row>";

// Spaces and tabs at either end of a text, or tabs in it, which XML
// readers may drop unless told to keep them.
bool NeedsKeeping(QByteArrayView text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return !text.isEmpty() && (blank(text.front()) || blank(text.back()) || text.contains('\t'));
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Spreadsheet programs read "_x" with hex digits and "_" ("_x000D_") as the
// character of that number (ECMA-376's escape for what XML cannot hold;
// Excel takes four digits, LibreOffice from one), so an underscore that
// starts such a run is written as that escape itself, "_x005F_".
bool StartsCharacterEscape(QByteArrayView text, qsizetype at) {
    if (text[at] != '_' || at + 1 >= text.size() || text[at + 1] != 'x')
        return false;
    qsizetype digits = 0;
    while (digits < 4 && at + 2 + digits < text.size() && IsHexDigit(text[at + 2 + digits]))
        ++digits;
    return digits > 0 && at + 2 + digits < text.size() && text[at + 2 + digits] == '_';
}

// What the byte at `at` becomes in a cell: nothing for a byte written as
// it is.
QByteArrayView Escape(QByteArrayView text, qsizetype at) {
    switch (text[at]) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '_':
        return StartsCharacterEscape(text, at) ? "_x005F_" : QByteArrayView();
    default:
        return {};
    }
}

QByteArray Part(QByteArrayView body) {
    return kDeclaration.toByteArray().append(body);
}

// The content type of every part.
QByteArray ContentTypes() {
    return Part("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"rels\" "
                "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                "<Override PartName=\"/xl/workbook.xml\" "
                "ContentType=\"application/"
                "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
                "ContentType=\"application/"
                "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                "<Override PartName=\"/xl/styles.xml\" "
                "ContentType=\"application/"
                "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                "</Types>");
}

// The package's one relationship: to the workbook.
QByteArray PackageRelationships() {
    return Part("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                "relationships\">"
                "<Relationship Id=\"rId1\" Type=\"" +
                kRelationships.toByteArray() +
                "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                "</Relationships>");
}

// The workbook: its one sheet.
QByteArray WorkbookPart() {
    return Part("<workbook xmlns=\"" + kMain.toByteArray() + "\" xmlns:r=\"" +
                kRelationships.toByteArray() +
                "\">"
                "<bookViews><workbookView/></bookViews>"
                "<sheets><sheet name=\"passwords\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                "</workbook>");
}

// The workbook's relationships: to its sheet and its styles.
QByteArray WorkbookRelationships() {
    const QByteArray relationships = kRelationships.toByteArray();
    return Part("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                "relationships\">"
                "<Relationship Id=\"rId1\" Type=\"" +
                relationships +
                "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                "<Relationship Id=\"rId2\" Type=\"" +
                relationships +
                "/styles\" Target=\"styles.xml\"/>"
                "</Relationships>");
}

// The styles: the cells' default one and the text one (number format 49).
QByteArray Styles() {
    return Part("<styleSheet xmlns=\"" + kMain.toByteArray() +
                "\">"
                "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/>"
                "<family val=\"2\"/></font></fonts>"
                "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
                "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
                "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/>"
                "</border></borders>"
                "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                "borderId=\"0\"/></cellStyleXfs>"
                "<cellXfs count=\"2\">"
                "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
                "<xf numFmtId=\"49\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                "applyNumberFormat=\"1\"/>"
                "</cellXfs>"
                "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
                "</cellStyles>"
                "</styleSheet>");
}

// A UTF-8 sequence's code point; `at` moves past it. The text is valid UTF-8.
char32_t Next(const unsigned char *&at) {
    const unsigned char lead = *at++;
    if (lead < 0x80)
        return lead;
    const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    char32_t code = lead & (0x3F >> more);
    for (int i = 0; i < more; ++i)
        code = (code << 6) | (*at++ & 0x3F);
    return code;
}

bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

} // namespace

std::vector<std::pair<QByteArray, QByteArray>> PackageParts() {
    return {
        {"[Content_Types].xml", ContentTypes()},
        {"_rels/.rels", PackageRelationships()},
        {"xl/workbook.xml", WorkbookPart()},
        {"xl/_rels/workbook.xml.rels", WorkbookRelationships()},
        {"xl/styles.xml", Styles()},
    };
}

QByteArray SheetStart(const std::vector<TSheetColumn> &columns) {
    QByteArray start = Part("<worksheet xmlns=\"" + kMain.toByteArray() +
                            "\">"
                            "<sheetViews><sheetView workbookViewId=\"0\">"
                            "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" "
                            "state=\"frozen\"/>"
                            "<selection pane=\"bottomLeft\" activeCell=\"A2\" sqref=\"A2\"/>"
                            "</sheetView></sheetViews>"
                            "<sheetFormatPr defaultRowHeight=\"15\"/>"
                            "<cols>");
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const QByteArray number = QByteArray::number(qulonglong(i) + 1);
        start += "<col min=\"" + number + "\" max=\"" + number + "\" width=\"" +
                 QByteArray::number(columns[i].width) + "\" style=\"1\" customWidth=\"1\"/>";
    }
    start += "</cols><sheetData>";
    AppendRowStart(start);
    for (const TSheetColumn &column : columns)
        AppendTextCell(start, column.title);
    AppendRowEnd(start);
    return start;
}

QByteArrayView SheetEnd() {
    return "</sheetData></worksheet>";
}

void AppendRowStart(QByteArray &out) {
    out.append(kRowOpen);
}

void AppendRowEnd(QByteArray &out) {
    out.append(kRowClose);
}

qsizetype RowBytes() {
    return kRowOpen.size() + kRowClose.size();
}

// The bytes that may need more than themselves in a cell (or say that its
// spaces must be kept).
constexpr std::array<bool, 256> kNoted = [] {
    std::array<bool, 256> noted{};
    for (const unsigned char c : {'&', '<', '>', '_', '\t'})
        noted[c] = true;
    return noted;
}();

void AppendTextCell(QByteArray &out, QByteArrayView text) {
    const auto noted = [](char c) { return kNoted[static_cast<unsigned char>(c)]; };
    if (std::none_of(text.begin(), text.end(), noted)) {
        // Most cells: the text as it is between the tags, in one go.
        const QByteArrayView open = NeedsKeeping(text) ? kCellOpenKeepingSpaces : kCellOpen;
        const qsizetype at = out.size();
        out.resize(at + open.size() + text.size() + kCellClose.size());
        char *to = out.data() + at;
        std::memcpy(to, open.data(), std::size_t(open.size()));
        std::memcpy(to + open.size(), text.data(), std::size_t(text.size()));
        std::memcpy(to + open.size() + text.size(), kCellClose.data(),
                    std::size_t(kCellClose.size()));
        return;
    }
    out.append(NeedsKeeping(text) ? kCellOpenKeepingSpaces : kCellOpen);
    qsizetype plain = 0; // the start of what needs no escape
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QByteArrayView escape = Escape(text, i);
        if (escape.isEmpty())
            continue;
        out.append(text.sliced(plain, i - plain)).append(escape);
        plain = i + 1;
    }
    out.append(text.sliced(plain)).append(kCellClose);
}

qsizetype TextCellBytes(QByteArrayView text) {
    qsizetype bytes = (NeedsKeeping(text) ? kCellOpenKeepingSpaces : kCellOpen).size() +
                      text.size() + kCellClose.size();
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes += std::max<qsizetype>(Escape(text, i).size() - 1, 0);
    return bytes;
}

qsizetype TextCellMostBytes(qsizetype size) {
    // "&amp;" for every byte (an escaped underscore takes three bytes more
    // after it).
    return kCellOpenKeepingSpaces.size() + 5 * size + kCellClose.size();
}

int TextWidth(QByteArrayView text) {
    int width = 0;
    const auto *at = reinterpret_cast<const unsigned char *>(text.data());
    const auto *const end = at + text.size();
    while (at < end)
        width += IsWide(Next(at)) ? 2 : 1;
    return width;
}

} // namespace workbook
