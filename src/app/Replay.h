#pragma once
// A recorded level run: its seed, the build and content it ran on, the saved game it began
// with, and its input frame by frame, enough to run it again to the same result; beside
// them the player car's poses, for drawing the run without running it.
//
// The file is little-endian binary:
//   "HWREPLAY", u32 format version,
//   then sections, each a u32 byte count and its bytes: the header (JSON), the frame times
//   (f64 seconds each; none for a run at the fixed frame time), the input frames (the
//   engine's InputRecording bytes), the poses (7 f32 each: position, rotation x y z w),
//   then a u64 FNV-1a checksum of every byte before it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prefs.h"

namespace app {

struct Replay {
    static constexpr uint32_t kFormatVersion = 1;

    int level = 1;
    uint64_t seed = 1;
    std::string build;    // buildId() of the executable that recorded it
    std::string content;  // contentFingerprint() of the content it ran on
    /// The autopilot drove; it is part of the game, so playing back runs it again.
    bool autopilot = false;
    /// Pixels of the screen its touches were made on.
    int width = 1280, height = 720;
    /// Frames run, and the real seconds of each one; empty when every frame took the
    /// engine's fixed frame time (a headless run).
    int64_t frames = 0;
    std::vector<double> frameTimes;
    /// How the run came out ("won", "lost", "running", "stopped"), its game seconds and its
    /// distance (km), for telling the best run of a level.
    std::string result;
    double gameSeconds = 0;
    double distance = 0;
    /// The saved game when the run began: played back against a copy of it, the run finds
    /// the same car and money, and the player's own saved game is left alone.
    std::vector<engine::Prefs::Entry> savedGame;
    /// The engine's input frames (InputRecording).
    std::string input;

    /// Where the player car was, every `poseInterval` game seconds from the level's start.
    struct Pose {
        float x = 0, y = 0, z = 0;
        float qx = 0, qy = 0, qz = 0, qw = 1;
    };
    static constexpr double kPoseInterval = 0.1;  // s
    std::vector<Pose> poses;

    std::string encode() const;
    /// The replay in `bytes`; empty with `error` saying what is wrong ("ends early", "is
    /// corrupt", "is not a replay", a bad header field) when it cannot be read.
    static std::optional<Replay> decode(std::string_view bytes, std::string& error);
    /// Why this executable cannot play the replay back (another build, other content);
    /// empty when it can.
    std::string mismatch() const;

    /// Reads and decodes a file; errors name the file.
    static std::optional<Replay> read(const std::string& path, std::string& error);
    /// Writes the file whole or not at all; returns why it failed, empty when it was written.
    std::string write(const std::string& path) const;
};

}  // namespace app
