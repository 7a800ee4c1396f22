#pragma once
// The five texts of each level's description: title, time or health line, distance,
// recommended car and the description itself, as the level list shows them.

namespace menus {
struct LevelText {
    const char* title;
    const char* timeOrHealth;
    const char* distance;
    const char* recommendedCar;
    const char* description;
};

/// The texts of level 1 to 12; a single space five times for any other number.
const LevelText& levelText(int level);

}  // namespace menus
