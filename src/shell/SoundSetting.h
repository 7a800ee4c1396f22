#pragma once

namespace shell {
// The player's sound choice, stored under "soundz" (0 sound on, 1 muted), and the one rule
// by which every screen applies it: 0 resumes the audio listener, 1 pauses it, and any
// other value leaves the listener as it is.

struct SoundSetting {
    /// Sound is on ("soundz" is 0): the interface sounds play.
    static bool isOn();
    /// Pauses or resumes the audio listener by "soundz".
    static void applyToListener();
    /// The same, and switches the main camera's listener component on (0) or off (1), which
    /// silences the music too. The chase camera hears the world from a child of its own, so
    /// a listener below the camera counts; a disabled one too.
    static void applyToListenerAndCamera();
    /// What applyToListenerAndCamera does for a choice just made: sound on or muted.
    static void applyChoice(bool soundOn);
};

}  // namespace shell
