/*
 * Both paths clamp the level before it reaches the engine, but only choose writes the preference.
 */
#include "shell/QualitySetting.h"

#include <algorithm>

#include "platform/prefs.h"
#include "platform/rendering.h"

namespace shell {
using namespace engine;

namespace {
// With six levels the range is 0 to 5, so 9 becomes 5 and -2 becomes 0.
int clampLevel(int level) { return std::clamp(level, 0, static_cast<int>(Quality::levels().size()) - 1); }
}  // namespace

void QualitySetting::choose(int level) {
    level = clampLevel(level);
    Quality::setLevel(level, true);
    Prefs::setInt(kKey, level);
}

void QualitySetting::applyStored() {
    if (Prefs::hasKey(kKey)) Quality::setLevel(clampLevel(Prefs::getInt(kKey)), true);
}

}  // namespace shell
