/*
 * Keeps the level descriptions in a constant table and hands them out by level number. levelText
 * turns the one-based level into an array position and returns a reference to static storage, so a
 * caller may hold on to it. A number outside the table gets a shared blank entry instead of an
 * error. A row's position alone decides which level it belongs to; the number in its title is not
 * checked.
 */
#include "menus/LevelTexts.h"

namespace menus {
namespace {
// As the game has always shown them, spelling and spacing included; level 10 has a "/n"
// where the others break the line.
constexpr LevelText kTexts[] = {
    {"Level 1  : Time Trail", "* Time Frame : 3.5 mints", "* Distance  : 6km", "* Recommended Car : Car 1", "* Dirve your car between lite traffic. \n* Cover six kilometer distance in three and half mints to win. \n* Avoid lite traffic."},
    {"Level 2 : Rush Race", "", "* Distance  : 10km", "* Recommended Car : Car 2", "* Race between player and one opponent car. \n* Cover ten kilometer distance with ist position to win. \n* Avoid opponent car and road cones."},
    {"Level 3 : Stunt Master", "* Time Frame : 6 mints", "* Distance  : 10km", "* Recommended Car : Car 3", "* Drive your car between lite traffic. \n* Cover ten kilometer distance in six mints to win. \n* Also complete 20 stunts to win. \n* On each successful stunt you will get $200 virtual cash. Avoid lite traffic"},
    {"Level 4 : Knockout Race", "", "* Distance  : 10km", "* Recommended Car : Car 4", "* Race between player and four opponent cars. \n* Cover ten kilometer distance with Ist,2nd,3rd  position to win. \n* Avoid opponent cars."},
    {"Level 5 : Survival Drive", "* Car Life :  Health of Car", "* Distance  : 10km", "* Recommended Car : Car 5", "* Drive your car between lite traffic. \n* Cover ten kilometer distance to win \n* Use Truck to save life of car. \n* Avoid lite traffic."},
    {"Level 6 : Traffic Racer", "* Car Life  : Health of Car", "* Distance  : 15km", "* Recommended Car : Car 6", "* Drive your car between lite and heavy traffic. \n* Cover fifteen kilometer distance to win. \n* Use Truck to save life of car. \n* Avoid colliding traffic car."},
    {"Level 7 : Stunt Race", "", "* Distance  : 15km", "* Recommended Car : Car 7", "* Race between player and one opponent car. \n* Cover fifteen kilometer distance with ist position to win. \n* Avoid opponent car and hurdles."},
    {"Level 8 : Speed Race", "", "* Distance  : 20km", "* Recommended Car : Car 8", "* Race between player and four opponent cars. \n* Cover twenty kilometer distance with Ist  position to win. \n* Avoid opponent cars."},
    {"Level 9 : Race in Car", "* Time Frame : 8 mints & Life (Health) of Car", "* Distance  : 15km", "* Recommended Car : Car 9", "* Drive your car between lite and heavy traffic. \n* Cover fifteen kilometer distance in eight mints to win. \n* Use Truck to save life of car. \n* Save health of car to avoid opponent cars."},
    {"Level 10 : Police Escape", "", "* Distance  : 15km", "* Recommended Car : Car 10", "* Police car wants to chase your car in traffic /n* Avoid Chasing by high speed and cover fifteen kilometer distance to win."},
    {"Level 11 : Turbo Racing", "", "* Distance  : 20km", "* Recommended Car : Car 11", "* Race between player and one opponent car. \n* Cover twenty kilometer distance with ist position to win. \n* On each successful stunt you will get $500 virtual cash. \n* avoid opponent car and hurdles."},
    {"Level 12 : Endless Race", "", "* Distance  : Endless distance", "* Recommended Car : Car 12", "* Dirve your car between two way lite and heavy traffic with no limit of time and distance. \n* Avoid by colliding traffic cars."},
};
// Spaces rather than null pointers, so a caller can put each field on a label without testing it
// first.
constexpr LevelText kBlank{" ", " ", " ", " ", " "};
// Counted from the table at compile time, so a row added at the end widens the range levelText
// accepts without another edit here.
constexpr int kLevels = static_cast<int>(sizeof kTexts / sizeof kTexts[0]);
}  // namespace

// The range is tested before the subtraction, so level 1 reads row 0 and level 12 reads row 11,
// while 0, 13 and negative numbers get kBlank. Both branches name constants of the same type, so
// the result refers to the constant itself and not to a temporary that would dangle.
const LevelText& levelText(int level) { return level >= 1 && level <= kLevels ? kTexts[level - 1] : kBlank; }

}  // namespace menus
