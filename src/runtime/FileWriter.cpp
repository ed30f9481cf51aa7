#include "runtime/FileWriter.h"

namespace runtime {

bool WriteFileContent(const TFilePlace &place, QByteArrayView content, const TWriteRules &rules) {
    return TFileWriter(place, rules).Commit(content);
}

bool WriteFileContent(const QString &path, QByteArrayView content, const TWriteRules &rules) {
    return WriteFileContent(TFilePlace::FromPath(path), content, rules);
}

} // namespace runtime
