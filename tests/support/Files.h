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
