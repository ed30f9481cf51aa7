#include "runtime/ProgramArguments.h"

namespace runtime {

QList<QByteArray> ProgramArguments(int argc, char *argv[]) {
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    return arguments;
}

QString ArgumentText(QByteArrayView argument) {
    return QString::fromLocal8Bit(argument);
}

} // namespace runtime
