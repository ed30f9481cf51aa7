#pragma once

#include "runtime/CodePage.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

// The whole content of a file, or nothing when it cannot be read.
inline QByteArray ReadAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces a file's content; a test that cannot do so fails.
inline void WriteAll(const QString &path, const QByteArray &content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// Text with the system's line breaks in place of "\n" (CR LF on Windows),
// as the settings file has them.
inline QByteArray Lines(QByteArray text) {
    return text.replace("\n", runtime::SystemLineBreak().toUtf8());
}

// A settings file of about 4000 bytes, in the system's line breaks, with
// lines after the keys that the program does not write.
inline QByteArray OldSettings() {
    QByteArray text = Lines("[Setting]\nChar1=1\nExclusionChar=abc\nOutput=5\n\n[Other]\n");
    for (int i = 0; text.size() < 3990; ++i)
        text += Lines("Line" + QByteArray::number(i) + "=something the program never writes\n");
    return text;
}
