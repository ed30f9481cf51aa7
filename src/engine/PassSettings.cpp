#include "engine/PassSettings.h"

#include <algorithm>

TPassSettings WithinFieldLimits(TPassSettings s) {
    s.PasswordLengthFixed =
        std::clamp(s.PasswordLengthFixed, kPasswordLengthLow, kPasswordLengthHigh);
    s.PasswordLengthStart =
        std::clamp(s.PasswordLengthStart, kPasswordLengthLow, kPasswordLengthHigh);
    s.PasswordLengthEnd = std::clamp(s.PasswordLengthEnd, kPasswordLengthLow, kPasswordLengthHigh);
    s.Output = std::clamp(s.Output, kOutputLow, kOutputHigh);
    return s;
}
