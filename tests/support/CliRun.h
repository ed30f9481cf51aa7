#pragma once

// Runs the built command-line program as a script runs it: a copy of it in
// a folder of its own, where the window's settings file may lie beside it.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct TRun {
    int status = -1; // -1: it did not end by itself within a minute
    QByteArray out;
    QString error;
};

class TCliCopy {
public:
    // Copies the built program into the folder; false where that cannot be
    // done. The program is the one beside the test where there is one (the
    // Windows test bundle), else the build's (SORTENA_CLI).
    bool Make() {
        const QString name = QFileInfo(QStringLiteral(SORTENA_CLI)).fileName();
        QString built = QDir(QCoreApplication::applicationDirPath()).filePath(name);
        if (!QFileInfo::exists(built))
            built = QStringLiteral(SORTENA_CLI);
        program = folder.filePath(name);
        settings = folder.filePath(QStringLiteral("sortena.ini"));
        return folder.isValid() && QFile::copy(built, program);
    }

    // Runs the program (or `other`) in a C.UTF-8 locale, English, or with
    // `language` as LANGUAGE; `input` is its standard input.
    TRun Run(const QStringList &arguments, const QString &other = {}, const QString &language = {},
             const QByteArray &input = {}) const {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        if (!language.isEmpty())
            environment.insert(QStringLiteral("LANGUAGE"), language);
        process.setProcessEnvironment(environment);
        process.start(other.isEmpty() ? program : other, arguments);
        process.write(input);
        process.closeWriteChannel();
        TRun run;
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return run;
        run.status = process.exitCode();
        run.out = process.readAllStandardOutput();
        // Its messages in the encoding it writes them to a pipe in: UTF-8,
        // or on Windows the ANSI code page (a user folder's name in them).
        run.error = QString::fromLocal8Bit(process.readAllStandardError());
        return run;
    }

    // Runs bash with `script`, the program's path as $1 and `more` after it.
    TRun Shell(const QString &script, const QString &language = {},
               const QStringList &more = {}) const {
        return Run(QStringList{QStringLiteral("-c"), script, QStringLiteral("sh"), program} + more,
                   QStringLiteral("bash"), language);
    }

    QTemporaryDir folder;
    QString program;
    QString settings;
};
