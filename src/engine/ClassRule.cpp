#include "engine/ClassRule.h"

#include "engine/ClassOdds.h"

#include <algorithm>
#include <numeric>

bool TClassRule::IsDrawAlone() const {
    return std::all_of(atLeast.begin(), atLeast.end(), [](std::int32_t n) { return n == 0; });
}

std::int64_t TClassRule::Characters() const {
    return std::accumulate(atLeast.begin(), atLeast.end(), std::int64_t(0));
}

TClassRule EveryChosenClass(const TPassSettings &settings) {
    const TChosenClasses chosen = ChosenClasses(settings);
    TClassRule rule;
    for (std::size_t c = 0; c < chosen.size(); ++c)
        rule.atLeast[c] = chosen[c] ? 1 : 0;
    return rule;
}

std::optional<TRuleRefusal> WhyRuleCannotHold(const TPassSettings &settings,
                                              const TClassRule &rule) {
    const TChosenClasses chosen = ChosenClasses(settings);
    for (std::size_t c = 0; c < chosen.size(); ++c)
        if (rule.atLeast[c] > 0 && !chosen[c])
            return TRuleRefusal{TRuleRefusal::TKind::ClassNotChosen, c};
    const TChosenClasses usable = UsableClasses(settings);
    for (std::size_t c = 0; c < usable.size(); ++c)
        if (rule.atLeast[c] > 0 && !usable[c])
            return TRuleRefusal{TRuleRefusal::TKind::ClassUnusable, c};
    if (rule.Characters() > DrawnLengths(settings).first)
        return TRuleRefusal{TRuleRefusal::TKind::TooManyCharacters};
    return std::nullopt;
}
