#pragma once

// Things other than regular files, where Unix has them.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// Something other than a regular file at `path`: a named pipe ("pipe") or a
// link to /dev/zero ("zero"); the test's data rows name them.
inline void NonRegularFileData() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe") << QStringLiteral("pipe");
    QTest::newRow("link to /dev/zero") << QStringLiteral("zero");
}
inline bool MakeNonRegularFile(const QString &kind, const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    return kind == QLatin1String("pipe") ? ::mkfifo(native.constData(), 0600) == 0
                                         : ::symlink("/dev/zero", native.constData()) == 0;
}
