// What writing a list leaves behind in memory it frees: no line of it,
// whether the file is replaced (the pieces go straight to the disk) or
// written directly (the pieces are gathered first, in a buffer that grows).
#include "runtime/FileWriter.h"
#include "support/Files.h"
#include "support/FreedMemory.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class TestFileWriterMemory : public QObject {
    Q_OBJECT

private slots:
    void noLineInFreedMemory_data() {
        QTest::addColumn<bool>("direct");
        QTest::newRow("replaced") << false;
        QTest::newRow("direct write") << true;
    }
    void noLineInFreedMemory() {
        QFETCH(bool, direct);
        if (!FreedMemory::Available())
            QSKIP("Freed memory cannot be seen under AddressSanitizer");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("list.txt"));
        WriteAll(path, "old\r\n");
        if (direct)
            QVERIFY(::link(QFile::encodeName(path).constData(),
                           QFile::encodeName(path + QStringLiteral(".2")).constData()) == 0);

        // 20000 lines of 32 letters, made before anything is recorded and
        // kept until the end, so that only the writer's own blocks count.
        // Each is made where it stays: a line in a block freed now would
        // lie stale in the heap, and a block the writer takes from there
        // (a folder's read buffer) would show it when freed.
        constexpr int kLines = 20000;
        constexpr int kLetters = 32;
        QStringList lines;
        lines.reserve(kLines);
        QByteArray text;
        text.reserve(kLines * (kLetters + 2));
        for (int i = 0; i < kLines; ++i) {
            char line[kLetters];
            for (char &letter : line)
                letter = char('a' + QRandomGenerator::global()->bounded(26));
            lines.append(QString::fromLatin1(line, kLetters));
            text.append(line, kLetters).append("\r\n");
        }
        {
            const FreedMemory::TRecording recording;
            runtime::TFileWriter writer(runtime::TFilePath::FromPath(path),
                                        runtime::TWriteRules::Private("\r\n"));
            for (qsizetype at = 0; at < text.size(); at += (kLetters + 2) * 100)
                QVERIFY(writer.Write(QByteArrayView(text).sliced(at, (kLetters + 2) * 100)));
            QVERIFY(writer.Commit());
        }
        QVERIFY(!FreedMemory::overflowed);
        QCOMPARE(ReadAll(path), text);
        const QStringList found = FreedMemory::FoundIn(lines);
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 lines in freed blocks, as %2")
                                                 .arg(found.size())
                                                 .arg(found.value(0))));
    }
};

QTEST_GUILESS_MAIN(TestFileWriterMemory)
#include "test_FileWriter_memory.moc"
