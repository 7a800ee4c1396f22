#pragma once
// Sound: clips, audio sources, the listener and filters, through OpenAL Soft.
//
// A source's state (playing, paused, its time in the clip) is the engine's own and
// advances with real frame time (the time scale does not stop sound), so a headless
// run gives the same states at the same frames as a windowed one. OpenAL plays what
// that state says: a sound card with a window, a loopback device headless.
//
// The listener's pause silences and holds every source that does not ignore it; its
// volume scales every source that does not ignore it. With no enabled AudioListener
// in the scene nothing is heard at all.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/math.h"

namespace engine {

/// Decoded sound: 16-bit samples, mono or stereo. Loaded from WAV (PCM 8/16-bit) or Ogg
/// Vorbis by content path (the shipped content folder, then the build's generated one).
/// An Ogg clip is decoded only when its samples are first asked for (by a device that
/// plays it): a run that mixes nothing knows its clips' lengths without paying for them.
class AudioClip {
public:
    /// The clip at a path, decoded once and kept; nullptr (and a log line) when missing or broken.
    static std::shared_ptr<AudioClip> load(std::string_view path);
    /// A clip from samples (interleaved when stereo).
    static std::shared_ptr<AudioClip> fromSamples(std::string name, int channels, int sampleRate,
                                                  std::vector<int16_t> samples);

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    int channels() const { return channels_; }
    int frequency() const { return rate_; }
    /// Sample frames (one per channel set).
    int64_t samples() const { return frames_; }
    /// Length, s.
    double length() const { return rate_ ? static_cast<double>(samples()) / rate_ : 0.0; }
    /// The samples, interleaved when stereo; decodes the clip on first use.
    const std::vector<int16_t>& data() const;

private:
    friend struct AudioClipAccess;
    std::string name_, path_;
    int channels_ = 1, rate_ = 44100;
    int64_t frames_ = 0;
    mutable std::vector<int16_t> data_;
    mutable std::vector<unsigned char> encoded_;  // an Ogg Vorbis stream not decoded yet
    mutable std::once_flag decoded_;
};

template <>
struct FieldCodec<std::shared_ptr<AudioClip>> {
    static void read(const nlohmann::json& v, std::shared_ptr<AudioClip>& m, FieldReader& r);
    static void write(nlohmann::json& v, const std::shared_ptr<AudioClip>& m, FieldWriter& w);
};

/// Which part of the mix a source belongs to. Each has its own gain under the master, so
/// the world's sounds, the music and the interface sounds add up with headroom, and the
/// music steps back while the world is loud.
enum class AudioBus { World, Music, Interface };

class AudioSource final : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    AudioBus bus = AudioBus::World;
    double volume = 1.0;  ///< 0..1
    /// Playback speed factor; 2 plays an octave higher and twice as fast.
    double pitch = 1.0;
    bool loop = false;
    bool mute = false;
    /// Starts playing whenever the component is enabled on an active object.
    bool playOnEnable = true;
    /// Full volume up to here, m.
    double minDistance = 1.0;
    /// Beyond this the sound fades no further, m.
    double maxDistance = 500.0;
    /// 0: flat (same everywhere), 1: placed in the world and fading with distance.
    double spatialBlend = 0.0;
    /// Scales the pitch shift of moving sources, 0 (none) to 5.
    double dopplerLevel = 1.0;
    bool ignoreListenerPause = false;
    bool ignoreListenerVolume = false;

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    /// Plays the clip from the start (from where it was, after pause()).
    void play();
    /// Stops and rewinds.
    void stop();
    /// Holds at the current time; play() or unPause() go on from there.
    void pause();
    void unPause();
    /// Started and neither stopped, paused nor ended; a pause of the listener keeps it playing.
    bool isPlaying() const { return state_ == State::Playing; }
    /// Position in the clip, s.
    double time() const { return time_; }
    void setTime(double seconds);
    /// Plays `clip` once over whatever plays, at volumeScale (fire and forget).
    void playOneShot(std::shared_ptr<AudioClip> clip, double volumeScale = 1.0);

    enum class State { Stopped, Playing, Paused };
    State state() const { return state_; }

private:
    friend class AudioSystem;
    State state_ = State::Stopped;
    double time_ = 0;
    uint32_t alSource_ = 0;
    bool alDirty_ = true;  // OpenAL must be told about a play, stop, pause or seek
};

/// Where the world is heard from (the object's position and orientation). The first
/// enabled one on an active object is used.
class AudioListener final : public Component {
public:
    void onEnable() override;
    void onDisable() override;

    /// Pauses (true) or resumes every source that does not ignore the listener's pause.
    static void setPause(bool paused);
    static bool pause();
    /// 0..1, scales every source that does not ignore the listener's volume.
    static void setVolume(double volume);
    static double volume();
    /// 0..1, scales every sound, the music and the interface sounds included: the
    /// player's master volume, apart from the game's own fades of the listener volume.
    static void setMasterVolume(double volume);
    static double masterVolume();
};

/// The mixed output of a headless run that asked for it (EngineConfig::recordAudio): what
/// a player would have heard, stereo, 16 bits, at sampleRate().
struct AudioRecording {
    /// True when this run keeps its mix.
    static bool isRecording();
    static int sampleRate();
    /// Interleaved left and right samples mixed so far.
    static const std::vector<int16_t>& samples();
    /// The samples as a RIFF WAVE file's bytes.
    static std::string wavBytes();
};

/// Cuts frequencies above the cutoff from the sound of the AudioSource on its object.
class AudioLowPassFilter final : public Component {
public:
    double cutoffFrequency = 5000.0;  ///< Hz, 10..22000
    void describe(Fields& f) override { f("cutoffFrequency", cutoffFrequency); }
};

/// Cuts frequencies below the cutoff from the sound of the AudioSource on its object.
class AudioHighPassFilter final : public Component {
public:
    double cutoffFrequency = 5000.0;  ///< Hz, 10..22000
    void describe(Fields& f) override { f("cutoffFrequency", cutoffFrequency); }
};

}  // namespace engine

template <>
struct engine::EnumNames<engine::AudioBus> {
    static constexpr std::array names{"World", "Music", "Interface"};
};
