/*
 * Translates between SDL key codes and Key, in both directions. Letters, digits and function keys
 * go by their distance from the start of their range, which needs those ranges to be consecutive
 * in Key too; other keys are looked up in one shared table.
 */
#include "engine/input/InputSystem.h"

namespace engine {

namespace {
struct Pair {
    SDL_Keycode sdl;
    Key key;
};
// Searched from the top, and the first match wins. Key::Escape appears twice: both SDL codes lead
// to it, but sdlFromKey() gives SDLK_ESCAPE because that row comes first.
constexpr Pair kSpecial[] = {
    {SDLK_SPACE, Key::Space},          {SDLK_RETURN, Key::Return},     {SDLK_ESCAPE, Key::Escape},
    {SDLK_AC_BACK, Key::Escape},       {SDLK_BACKSPACE, Key::Backspace}, {SDLK_TAB, Key::Tab},
    {SDLK_LEFT, Key::LeftArrow},       {SDLK_RIGHT, Key::RightArrow},  {SDLK_UP, Key::UpArrow},
    {SDLK_DOWN, Key::DownArrow},       {SDLK_LSHIFT, Key::LeftShift},  {SDLK_RSHIFT, Key::RightShift},
    {SDLK_LCTRL, Key::LeftControl},    {SDLK_RCTRL, Key::RightControl}, {SDLK_LALT, Key::LeftAlt},
    {SDLK_RALT, Key::RightAlt},
};
}  // namespace

Key keyFromSdl(SDL_Keycode code) {
    // SDLK_d lies 3 after SDLK_a, so it gives the Key 3 after Key::A.
    if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    if (code >= SDLK_0 && code <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (code - SDLK_0));
    if (code >= SDLK_F1 && code <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
    for (const Pair& p : kSpecial)
        if (p.sdl == code) return p.key;
    return Key::None;
}

SDL_Keycode sdlFromKey(Key key) {
    int k = static_cast<int>(key);
    if (key >= Key::A && key <= Key::Z) return SDLK_a + (k - static_cast<int>(Key::A));
    if (key >= Key::Alpha0 && key <= Key::Alpha9) return SDLK_0 + (k - static_cast<int>(Key::Alpha0));
    if (key >= Key::F1 && key <= Key::F12) return SDLK_F1 + (k - static_cast<int>(Key::F1));
    for (const Pair& p : kSpecial)
        if (p.key == key) return p.sdl;
    // Reached for Key::None and any key without a row.
    return SDLK_UNKNOWN;
}

}  // namespace engine
