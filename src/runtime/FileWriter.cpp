/*
 * Wraps TFileWriter in one-call helpers and holds the process-wide test switch that refuses
 * temporary files.
 */
#include "runtime/FileWriter.h"

namespace runtime {

namespace {

bool temporaryFilesRefused = false;

} // namespace

void SetTemporaryFilesRefusedForTesting(bool refused) {
    temporaryFilesRefused = refused;
}

bool TemporaryFilesRefused() {
    return temporaryFilesRefused;
}

bool WriteFileContent(const TFilePlace &place, QByteArrayView content, const TWriteRules &rules) {
    // The writer dies with this statement, so callers needing Damaged() or Error() must hold their
    // own.
    return TFileWriter(place, rules).Commit(content);
}

bool WriteFileContent(const QString &path, QByteArrayView content, const TWriteRules &rules) {
    return WriteFileContent(TFilePlace::FromPath(path), content, rules);
}

} // namespace runtime
