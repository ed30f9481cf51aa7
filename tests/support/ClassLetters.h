#pragma once

#include "engine/PassSettings.h"

#include <QString>

#include <cstring>

// Settings that choose the classes named by sortena-cli's letters (l u d s)
// and leave out `excluded`; the rest are the defaults.
inline TPassSettings ClassLetters(const char *letters, const QString &excluded) {
    TPassSettings s;
    s.Char1 = std::strchr(letters, 'l') != nullptr;
    s.Char2 = std::strchr(letters, 'u') != nullptr;
    s.Char3 = std::strchr(letters, 'd') != nullptr;
    s.Char4 = std::strchr(letters, 's') != nullptr;
    s.ExclusionChar = excluded;
    return s;
}
