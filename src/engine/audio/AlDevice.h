#pragma once
// An OpenAL Soft device and context: the sound card, or a loopback device that mixes
// only when asked (headless), with the EFX filter entry points when present.

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/audio.h"

namespace engine {

class AlDevice {
public:
    /// nullptr (and a log line) when no device can be opened. A loopback device mixes at
    /// `loopbackRate` and, with `keepOutput`, keeps what it mixed.
    static std::unique_ptr<AlDevice> open(bool loopback, int loopbackRate, bool keepOutput);
    ~AlDevice();
    AlDevice(const AlDevice&) = delete;
    AlDevice& operator=(const AlDevice&) = delete;

    /// Mixes `seconds` of output on a loopback device (kept when asked, else dropped);
    /// nothing on a real one.
    void render(double seconds);
    int rate() const { return rate_; }
    /// What the loopback device mixed, interleaved stereo, when it keeps its output.
    const std::vector<int16_t>& output() const { return output_; }
    /// The AL buffer holding a clip, made on first use.
    ALuint buffer(const std::shared_ptr<AudioClip>& clip);
    bool hasEfx() const { return genFilters_ != nullptr; }
    /// Sets (or clears, with both gains 1) the direct filter of a source.
    void setFilter(ALuint source, float gainLow, float gainHigh);
    void releaseFilter(ALuint source);

private:
    AlDevice() = default;
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    bool loopback_ = false;
    bool keepOutput_ = false;
    int rate_ = 44100;
    std::vector<int16_t> output_;
    double pending_ = 0;  // sample frames owed to the loopback device
    std::vector<int16_t> scratch_;
    struct ClipBuffer {
        std::weak_ptr<AudioClip> clip;
        ALuint buffer;
    };
    std::unordered_map<const AudioClip*, ClipBuffer> buffers_;
    std::unordered_map<ALuint, ALuint> filters_;  // source to filter
    LPALCRENDERSAMPLESSOFT renderSamples_ = nullptr;
    LPALGENFILTERS genFilters_ = nullptr;
    LPALDELETEFILTERS deleteFilters_ = nullptr;
    LPALFILTERI filteri_ = nullptr;
    LPALFILTERF filterf_ = nullptr;
};

}  // namespace engine
