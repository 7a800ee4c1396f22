#pragma once
// Sound as an engine system. Each frame, after drawing, every source's state moves
// on by the real frame time (times its pitch), then OpenAL is told what that state
// says. Headless runs render OpenAL's output into a loopback device at the same pace,
// so its sources follow game frames exactly; without any device the state still runs.

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "platform/audio.h"
#include "platform/engine.h"

namespace engine {

class AlDevice;

class AudioSystem : public EngineSystem {
public:
    explicit AudioSystem(const EngineConfig& config);
    ~AudioSystem() override;

    void render() override;

    std::vector<AudioSource*> sources;
    std::vector<AudioListener*> listeners;
    bool listenerPaused = false;
    double listenerVolume = 1.0;
    double masterVolume = 1.0;

    /// Forgets what OpenAL holds for a source that goes away.
    void release(AudioSource& s);
    void playOneShot(AudioSource& from, std::shared_ptr<AudioClip> clip, double volumeScale);
    /// True once an OpenAL device (real or loopback) is open.
    bool hasDevice() const;
    /// The gain the mix gives a bus now (the music's falls while the world is loud).
    double busGain(AudioBus bus) const;
    /// The kept output of a recording run, and its rate; empty and 0 otherwise.
    const std::vector<int16_t>& recorded() const;
    int recordedRate() const;
    bool isRecording() const { return record_; }

private:
    void advance(AudioSource& s, double seconds);
    /// Tells OpenAL what the source's state says; returns how loud it is heard (0..1).
    double sync(AudioSource& s, const AudioListener* listener, double seconds);
    /// Moves the music's ducking towards what the world's sounds ask for.
    void duck(double worldLevel, double seconds);
    AlDevice* device();

    bool headless_;
    bool sound_;
    bool record_;
    double musicDuck_ = 1.0;  // 1: the music at its own level; lower while the world is loud
    bool triedDevice_ = false;
    std::unique_ptr<AlDevice> device_;
    struct OneShot {
        uint32_t source;
        double remaining;
        std::shared_ptr<AudioClip> clip;
    };
    std::vector<OneShot> oneShots_;
    std::unordered_map<const AudioSource*, Vec3> lastPositions_;
};

void registerAudioComponents();

/// Loads (once per process) the clip a path names, like AudioClip::load but without the log
/// line: nullptr and `error` ("<file>: <what is wrong>") on failure.
std::shared_ptr<AudioClip> loadAudioClip(std::string_view path, std::string& error);

}  // namespace engine
