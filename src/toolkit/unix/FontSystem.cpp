/*
 * Makes fontconfig load its configuration and fonts; once they are loaded, further calls change
 * nothing.
 */
#include "toolkit/FontSystem.h"

#include <fontconfig/fontconfig.h>

namespace toolkit {

void ReadFontConfiguration() {
    FcInit();
}

} // namespace toolkit
