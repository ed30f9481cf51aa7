/*
 * Copies the arguments, program name included, as undecoded bytes into a list that owns them.
 */
#include "runtime/ProgramArguments.h"

namespace runtime {

QList<QByteArray> ProgramArguments(int argc, char *argv[]) {
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    return arguments;
}

} // namespace runtime
