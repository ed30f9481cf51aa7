#include "toolkit/FontSystem.h"

namespace toolkit {

void ReadFontConfiguration() {
    // Windows' font system keeps its configuration loaded for every
    // program: there is nothing to read ahead.
}

} // namespace toolkit
