#pragma once

// A workbook's sheet read back as a spreadsheet program reads it: through an
// XML reader, each cell's text with ECMA-376's escapes read as characters.

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

// A cell's text as a spreadsheet program shows it: ECMA-376's escapes of
// characters ("_x0041_") read as those characters, left to right.
inline QString Shown(const QString &text) {
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString shown;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = escape.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        shown += text.sliced(at, match.capturedStart() - at);
        shown += QChar(char16_t(match.captured(1).toUInt(nullptr, 16)));
        at = match.capturedEnd();
    }
    return shown + text.sliced(at);
}

// What an XML reader reads of the sheet: the text of every cell as shown,
// row by row, and the fault of any cell that is not an inline string of
// style 1.
struct TReadSheet {
    QList<QStringList> rows;
    QString fault;
};

inline TReadSheet ReadSheet(const QByteArray &sheet) {
    TReadSheet read;
    QXmlStreamReader xml(sheet);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"row") {
            read.rows.append(QStringList());
        } else if (xml.name() == u"c") {
            if (xml.attributes().value(QLatin1String("t")) != u"inlineStr" ||
                xml.attributes().value(QLatin1String("s")) != u"1")
                read.fault = QStringLiteral("a cell is not an inline string formatted as text");
        } else if (xml.name() == u"t") {
            read.rows.last().append(Shown(xml.readElementText()));
        }
    }
    if (xml.hasError())
        read.fault = xml.errorString();
    return read;
}
