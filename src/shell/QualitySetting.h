#pragma once
// The picture quality the player chose, one of the engine's six levels ("Low" to
// "Extreme"), kept in the saved game under "QualityLevel" so a restart starts with it.
// Without a stored choice the engine's own start level holds; a stored value outside the
// levels is left in the saved game and the nearest level is used.

namespace shell {

struct QualitySetting {
    static constexpr const char* kKey = "QualityLevel";

    /// Sets the engine's quality level and stores it.
    static void choose(int level);
    /// Applies the stored level, as at start; nothing when none is stored.
    static void applyStored();
};

}  // namespace shell
