// The workbook of sortena-cli's xlsx, read back: its archive by an unzip
// program's rules (support/ZipReader.h), its parts by Qt's XML reader.
#include "support/SheetReading.h"
#include "support/ZipReader.h"
#include "workbook/Deflate.h"
#include "workbook/Sheet.h"
#include "workbook/Workbook.h"
#include "workbook/ZipWriter.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <numeric>

namespace {

// A workbook made in memory from the sheet's text, given a piece at a time.
QByteArray Book(const QList<QByteArray> &sheet) {
    QByteArray book;
    const auto most = std::accumulate(sheet.begin(), sheet.end(), std::uint64_t(0),
                                      [](std::uint64_t sum, const QByteArray &piece) {
                                          return sum + std::uint64_t(piece.size());
                                      });
    workbook::TWorkbookWriter writer(
        [&book](QByteArrayView bytes) {
            book.append(bytes);
            return true;
        },
        most);
    const bool written =
        std::all_of(sheet.begin(), sheet.end(),
                    [&writer](const QByteArray &piece) { return writer.Write(piece); });
    return written && writer.Finish() ? book : QByteArray();
}

// A sheet of two columns, a row of the two texts for each pair.
QList<QByteArray> Sheet(const QList<std::pair<QByteArray, QByteArray>> &rows) {
    QList<QByteArray> sheet{workbook::SheetStart({{"name", 12}, {"password", 10}})};
    for (const auto &[name, password] : rows) {
        QByteArray row;
        workbook::AppendRowStart(row);
        workbook::AppendTextCell(row, name);
        workbook::AppendTextCell(row, password);
        workbook::AppendRowEnd(row);
        sheet.append(row);
    }
    sheet.append(workbook::SheetEnd().toByteArray());
    return sheet;
}

const QList<QByteArray> kPartNames{"[Content_Types].xml", "_rels/.rels",
                                   "xl/workbook.xml",     "xl/_rels/workbook.xml.rels",
                                   "xl/styles.xml",       "xl/worksheets/sheet1.xml"};

} // namespace

class TestWorkbook : public QObject {
    Q_OBJECT

private slots:
    // Each text comes back from the sheet as it went in, whatever XML makes
    // of its characters, in a package whose every part is well-formed.
    void cellsReadBackAsWritten_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("plain") << QByteArray("Tanaka Taro");
        QTest::newRow("XML's own characters") << QByteArray("<a href=\"x\">&amp;</a> 'q' ]]>");
        QTest::newRow("spaces at the ends") << QByteArray("  two either side  ");
        QTest::newRow("tabs") << QByteArray("\ta\tb");
        QTest::newRow("Japanese") << QByteArray("山田 花子（ヤマダ）");
        QTest::newRow("a formula") << QByteArray("=HYPERLINK(\"http://x\",\"x\")");
        QTest::newRow("numbers, dates, truth") << QByteArray("0012 1/2 12:30 TRUE 1e5");
        QTest::newRow("four-byte characters") << QByteArray("\xF0\x9F\x98\x80 \xF0\xA0\x80\x8B");
        QTest::newRow("character escapes") << QByteArray("_x0041_ _x1_ _x005F_ _x12345_ _xG_ x_x");
    }
    void cellsReadBackAsWritten() {
        QFETCH(QByteArray, text);
        QByteArray cell;
        workbook::AppendTextCell(cell, text);
        QCOMPARE(cell.size(), workbook::TextCellBytes(text));
        QVERIFY(cell.size() <= workbook::TextCellMostBytes(text.size()));

        const TZipArchive archive = ReadZip(Book(Sheet({{text, "q;7Rz}V'"}, {"x", "&<>"}})));
        QVERIFY2(archive.fault.isEmpty(), qPrintable(archive.fault));
        QVERIFY(!archive.zip64);
        QList<QByteArray> names;
        for (const TZipEntry &entry : archive.entries) {
            names << entry.name;
            QXmlStreamReader xml(entry.content);
            while (!xml.atEnd())
                xml.readNext();
            QVERIFY2(!xml.hasError(), qPrintable(entry.name + ": " + xml.errorString().toUtf8()));
        }
        QCOMPARE(names, kPartNames);
        const TReadSheet sheet = ReadSheet(archive.entries.last().content);
        QVERIFY2(sheet.fault.isEmpty(), qPrintable(sheet.fault));
        const QList<QStringList> expected{
            {"name", "password"}, {QString::fromUtf8(text), "q;7Rz}V'"}, {"x", "&<>"}};
        QCOMPARE(sheet.rows, expected);
    }

    // The sheet's view keeps the header row in place, its columns are
    // formatted as text (the style its cells have), as wide as asked.
    void headerFrozenColumnsAsText() {
        const TZipArchive archive = ReadZip(Book(Sheet({{"a", "b"}})));
        QVERIFY2(archive.fault.isEmpty(), qPrintable(archive.fault));
        QXmlStreamReader sheet(archive.entries.last().content);
        QStringList found;
        while (!sheet.atEnd()) {
            if (sheet.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = sheet.attributes();
            if (sheet.name() == u"pane")
                found << QStringLiteral("pane %1 %2 %3")
                             .arg(a.value(QLatin1String("ySplit")),
                                  a.value(QLatin1String("topLeftCell")),
                                  a.value(QLatin1String("state")));
            if (sheet.name() == u"col")
                found << QStringLiteral("col %1 %2 %3")
                             .arg(a.value(QLatin1String("min")), a.value(QLatin1String("width")),
                                  a.value(QLatin1String("style")));
        }
        QCOMPARE(found, (QStringList{"pane 1 A2 frozen", "col 1 12 1", "col 2 10 1"}));
        QXmlStreamReader styles(archive.entries[4].content);
        QStringList formats;
        bool inCellFormats = false;
        while (!styles.atEnd()) {
            styles.readNext();
            if (styles.isStartElement() && styles.name() == u"cellXfs")
                inCellFormats = true;
            if (styles.isEndElement() && styles.name() == u"cellXfs")
                inCellFormats = false;
            if (inCellFormats && styles.isStartElement() && styles.name() == u"xf")
                formats << styles.attributes().value(QLatin1String("numFmtId")).toString();
        }
        // Style 1 is the built-in format 49: "@", text.
        QCOMPARE(formats, (QStringList{"0", "49"}));
    }

    // The same content makes the same bytes, on every system and however
    // many processors deflate its chunks: no time, no system of its own, one
    // zlib source. (Its sheet spans several chunks.)
    void sameBytesEverywhere_data() {
        QTest::addColumn<unsigned>("processors");
        QTest::newRow("the machine's processors") << 0U;
        QTest::newRow("one") << 1U;
        QTest::newRow("three") << 3U;
    }
    void sameBytesEverywhere() {
        QFETCH(unsigned, processors);
        workbook::TDeflate::SetProcessorsForTesting(processors);
        QList<std::pair<QByteArray, QByteArray>> rows;
        for (int i = 0; i < 30000; ++i)
            rows.append({"名前 " + QByteArray::number(i), QByteArray::number(i * 7919, 36)});
        const QByteArray book = Book(Sheet(rows));
        workbook::TDeflate::SetProcessorsForTesting(0);
        QCOMPARE(QCryptographicHash::hash(book, QCryptographicHash::Sha256).toHex(),
                 QByteArray("5cc9219ad3bf394b6448ee15720bd31d9619c9099aed8964400ce6af2348b220"));
    }

    // A sheet that may pass 4 GiB gets ZIP64's records, and one that does
    // is read back whole: by our reader, and by Python's zipfile where it
    // is installed.
    void zip64PastFourGiB() {
        const QByteArray row = QByteArray(1 << 20, 'x');
        constexpr std::uint64_t kRows = 4200; // 4.1 GiB
        QByteArray zip;
        workbook::TZipWriter writer([&zip](QByteArrayView bytes) {
            zip.append(bytes);
            return true;
        });
        QVERIFY(writer.Add("small.txt", "small"));
        QVERIFY(writer.Begin("big.txt", kRows * std::uint64_t(row.size())));
        for (std::uint64_t i = 0; i < kRows; ++i)
            QVERIFY(writer.Write(row));
        QVERIFY(writer.End());
        QVERIFY(writer.Finish());
        const TZipArchive archive = ReadZip(zip);
        QVERIFY2(archive.fault.isEmpty(), qPrintable(archive.fault));
        QCOMPARE(archive.entries.size(), 2);
        QVERIFY(!archive.entries[0].zip64);
        QCOMPARE(archive.entries[0].content, QByteArray("small"));
        QVERIFY(archive.entries[1].zip64 && archive.entries[1].described);
        QCOMPARE(archive.entries[1].size, kRows * std::uint64_t(row.size()));

        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is not installed: the archive was read back by our reader alone");
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("big.zip")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(zip) == zip.size());
        file.close();
        QProcess unzip;
        unzip.start(python, {QStringLiteral("-c"),
                             QStringLiteral("import sys, zipfile\n"
                                            "z = zipfile.ZipFile(sys.argv[1])\n"
                                            "assert z.testzip() is None\n"
                                            "print(*[i.file_size for i in z.infolist()])\n"),
                             file.fileName()});
        QVERIFY(unzip.waitForFinished(300'000));
        QCOMPARE(unzip.exitCode(), 0);
        QCOMPARE(unzip.readAllStandardOutput().trimmed(),
                 "5 " + QByteArray::number(kRows * std::uint64_t(row.size())));
    }

    // A sheet that grows past the most it was begun with, and a sink that
    // takes nothing more, end the workbook: every later call fails.
    void failuresEndIt() {
        QByteArray book;
        workbook::TWorkbookWriter pastItsMost(
            [&book](QByteArrayView bytes) {
                book.append(bytes);
                return true;
            },
            10);
        QVERIFY(pastItsMost.Write("0123456789"));
        QVERIFY(!pastItsMost.Write("a"));
        QVERIFY(!pastItsMost.Finish());

        qsizetype room = 200;
        workbook::TWorkbookWriter full(
            [&room](QByteArrayView bytes) {
                room -= bytes.size();
                return room >= 0;
            },
            1000);
        QVERIFY(!full.Write("row"));
        QVERIFY(!full.Finish());
    }
};

QTEST_GUILESS_MAIN(TestWorkbook)
#include "test_Workbook.moc"
