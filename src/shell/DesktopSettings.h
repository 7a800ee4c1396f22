#pragma once
// The settings a desktop player expects beside the phone's: the master volume ("MasterVolume",
// 0 to 100 percent, 100 by default) and full screen ("Fullscreen", 0 or 1, off by default).
// Each is stored the moment it changes and applied at once; the game applies both again
// when it starts. The desktop's own full-screen keys store their switch too. A stored value out of range is left in the saved game as it is and the
// nearest valid one is used.

namespace shell {

struct DesktopSettings {
    static constexpr int kDefaultVolumePercent = 100;

    /// The stored master volume in percent, clamped to 0..100.
    static int masterVolumePercent();
    /// Stores and applies the master volume (clamped to 0..100).
    static void setMasterVolumePercent(int percent);
    static bool fullscreen();
    /// Stores and applies full screen (nothing is drawn differently without a window).
    static void setFullscreen(bool on);
    /// Applies both stored settings, as at start, and from then on stores the switches the
    /// player makes with the desktop's own full-screen keys (F11, Alt+Enter).
    static void applyStored();
};

}  // namespace shell
