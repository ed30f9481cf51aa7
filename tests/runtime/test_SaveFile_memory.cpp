// What writing a list leaves behind in memory it frees: no line of it,
// whether the file is replaced (the pieces go straight to the disk) or
// written in place (the pieces are gathered first, in a buffer that grows).
#include "runtime/SaveFile.h"
#include "support/Files.h"
#include "support/FreedMemory.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class TestSaveFileMemory : public QObject {
    Q_OBJECT

private slots:
    void noLineInFreedMemory_data() {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("replaced") << false;
        QTest::newRow("in place") << true;
    }
    void noLineInFreedMemory() {
        QFETCH(bool, inPlace);
        if (!FreedMemory::Available())
            QSKIP("Freed memory cannot be seen under AddressSanitizer");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("list.txt"));
        WriteAll(path, "old\r\n");
        if (inPlace)
            QVERIFY(::link(QFile::encodeName(path).constData(),
                           QFile::encodeName(path + QStringLiteral(".2")).constData()) == 0);

        // 20000 lines of 32 letters, made before anything is recorded and
        // kept until the end, so that only the writer's own blocks count.
        QStringList lines;
        QByteArray text;
        for (int i = 0; i < 20000; ++i) {
            QString line;
            for (int c = 0; c < 32; ++c)
                line += QChar(u'a' + QRandomGenerator::global()->bounded(26));
            lines.append(line);
            text += line.toLatin1() + "\r\n";
        }
        {
            const FreedMemory::TRecording recording;
            runtime::TFileWriter writer(runtime::TFilePlace::FromPath(path),
                                        runtime::TWriteRules::Private());
            for (qsizetype at = 0; at < text.size(); at += 34 * 100)
                QVERIFY(writer.Write(QByteArrayView(text).sliced(at, 34 * 100)));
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

QTEST_GUILESS_MAIN(TestSaveFileMemory)
#include "test_SaveFile_memory.moc"
