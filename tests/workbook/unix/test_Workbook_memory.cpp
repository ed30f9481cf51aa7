// What making a workbook of passwords leaves behind in memory it frees: no
// password, though zlib held them all in its window as it deflated them.
#include "support/FreedMemory.h"
#include "workbook/Sheet.h"
#include "workbook/Workbook.h"

#include <QRandomGenerator>
#include <QtTest>

class TestWorkbookMemory : public QObject {
    Q_OBJECT

private slots:
    void noPasswordInFreedMemory() {
        if (!FreedMemory::Available())
            QSKIP("Freed memory cannot be seen under AddressSanitizer");
        // 20000 passwords of 32 letters and their rows, made before
        // anything is recorded and kept until the end, so that only the
        // workbook's own blocks count.
        constexpr int kPasswords = 20000;
        constexpr int kLetters = 32;
        QStringList passwords;
        passwords.reserve(kPasswords);
        QByteArray rows;
        rows.reserve(kPasswords * (kLetters + 64));
        for (int i = 0; i < kPasswords; ++i) {
            char password[kLetters];
            for (char &letter : password)
                letter = char('a' + QRandomGenerator::global()->bounded(26));
            passwords.append(QString::fromLatin1(password, kLetters));
            workbook::AppendRowStart(rows);
            workbook::AppendTextCell(rows, QByteArrayView(password, kLetters));
            workbook::AppendRowEnd(rows);
        }
        QByteArray book;
        book.reserve(rows.size());
        {
            const FreedMemory::TRecording recording;
            workbook::TWorkbookWriter writer(
                [&book](QByteArrayView bytes) {
                    book.append(bytes);
                    return true;
                },
                std::uint64_t(rows.size()));
            for (qsizetype at = 0; at < rows.size(); at += 4096)
                QVERIFY(writer.Write(
                    QByteArrayView(rows).sliced(at, std::min<qsizetype>(4096, rows.size() - at))));
            QVERIFY(writer.Finish());
        }
        QVERIFY(!FreedMemory::overflowed);
        QVERIFY(book.size() > 0);
        const QStringList found = FreedMemory::FoundIn(passwords);
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 passwords in freed blocks, as %2")
                                                 .arg(found.size())
                                                 .arg(found.value(0))));
    }
};

QTEST_GUILESS_MAIN(TestWorkbookMemory)
#include "test_Workbook_memory.moc"
