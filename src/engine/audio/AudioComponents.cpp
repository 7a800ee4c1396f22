// Audio sources and the listener: fields, the play state, the class-wide pause and volume.

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Services.h"

namespace engine {

void FieldCodec<std::shared_ptr<AudioClip>>::read(const nlohmann::json& v, std::shared_ptr<AudioClip>& m,
                                                  FieldReader& r) {
    if (v.is_null()) {
        m = nullptr;
        return;
    }
    if (!v.is_string()) r.fail("expected the content path of a sound clip or null");
    std::string error;
    m = loadAudioClip(v.get<std::string>(), error);
    if (!m) r.fail("cannot load the sound clip '" + v.get<std::string>() + "': " + error);
}

// A clip without a path, such as one from AudioClip::fromSamples(), is written as null, because
// read() could not load it again.
void FieldCodec<std::shared_ptr<AudioClip>>::write(nlohmann::json& v, const std::shared_ptr<AudioClip>& m,
                                                   FieldWriter&) {
    if (m && !m->path().empty()) v = m->path();
    else v = nullptr;
}

void AudioSource::describe(Fields& f) {
    f("clip", clip);
    f("bus", bus);
    f("volume", volume, atLeast(0));
    f("pitch", pitch);
    f("loop", loop);
    f("mute", mute);
    f("playOnEnable", playOnEnable);
    f("minDistance", minDistance, atLeast(0));
    f("maxDistance", maxDistance, atLeast(0));
    f("spatialBlend", spatialBlend);
    f("dopplerLevel", dopplerLevel);
    f("ignoreListenerPause", ignoreListenerPause);
    f("ignoreListenerVolume", ignoreListenerVolume);
}

// The audio system lists its sources by raw pointer. The search keeps a source from being listed
// twice, and it is listed before it starts to play.
void AudioSource::onEnable() {
    if (AudioSystem* a = services().audio)
        if (std::find(a->sources.begin(), a->sources.end(), this) == a->sources.end()) a->sources.push_back(this);
    if (playOnEnable && clip) play();
}

void AudioSource::onDisable() {
    // Stopping also rewinds, so a source enabled again does not go on from where it was. Without
    // playOnEnable it stays silent until play() is called.
    stop();
    if (AudioSystem* a = services().audio) {
        a->release(*this);
        std::erase(a->sources, this);
    }
}

// No pointer to a destroyed source may stay in the list. If onDisable() has already taken it out,
// the erase finds nothing to do.
void AudioSource::onDestroy() {
    if (AudioSystem* a = services().audio) {
        a->release(*this);
        std::erase(a->sources, this);
    }
}

// Resumes a paused source where it stood, and restarts one that is playing or stopped from 0.
// Without a clip the source ends up stopped. Like stop() and setTime() it raises alDirty_, as the
// position may have jumped; pause() and unPause() leave both position and flag alone.
void AudioSource::play() {
    if (state_ != State::Paused) time_ = 0;
    state_ = clip ? State::Playing : State::Stopped;
    alDirty_ = true;
}

void AudioSource::stop() {
    state_ = State::Stopped;
    time_ = 0;
    alDirty_ = true;
}

void AudioSource::pause() {
    if (state_ == State::Playing) state_ = State::Paused;
}

void AudioSource::unPause() {
    if (state_ == State::Paused) state_ = State::Playing;
}

// Moves the position without changing the play state. It is held within the clip: on a clip of 3
// s, 5 becomes 3 and -1 becomes 0. Without a clip it is 0.
void AudioSource::setTime(double seconds) {
    double length = clip ? clip->length() : 0;
    time_ = std::clamp(seconds, 0.0, std::max(0.0, length));
    alDirty_ = true;
}

// The source's own clip, state and position are left untouched here. Without an audio system the
// sound is dropped.
void AudioSource::playOneShot(std::shared_ptr<AudioClip> oneShot, double volumeScale) {
    if (AudioSystem* a = services().audio) a->playOneShot(*this, std::move(oneShot), volumeScale);
}

void AudioListener::onEnable() {
    if (AudioSystem* a = services().audio)
        if (std::find(a->listeners.begin(), a->listeners.end(), this) == a->listeners.end()) a->listeners.push_back(this);
}
void AudioListener::onDisable() {
    if (AudioSystem* a = services().audio) std::erase(a->listeners, this);
}

// Pause and the two volumes live in the audio system, not in a listener, so they hold whichever
// listener is enabled. Without an audio system the setters do nothing, and the getters report not
// paused and full volume.
void AudioListener::setPause(bool paused) {
    if (AudioSystem* a = services().audio) a->listenerPaused = paused;
}
bool AudioListener::pause() {
    const AudioSystem* a = services().audio;
    return a && a->listenerPaused;
}
void AudioListener::setVolume(double v) {
    if (AudioSystem* a = services().audio) a->listenerVolume = mathf::clamp01(v);
}
double AudioListener::volume() {
    const AudioSystem* a = services().audio;
    return a ? a->listenerVolume : 1.0;
}
void AudioListener::setMasterVolume(double v) {
    if (AudioSystem* a = services().audio) a->masterVolume = mathf::clamp01(v);
}
double AudioListener::masterVolume() {
    const AudioSystem* a = services().audio;
    return a ? a->masterVolume : 1.0;
}

bool AudioRecording::isRecording() {
    const AudioSystem* a = services().audio;
    return a && a->isRecording();
}

int AudioRecording::sampleRate() {
    const AudioSystem* a = services().audio;
    return a ? a->recordedRate() : 0;
}

const std::vector<int16_t>& AudioRecording::samples() {
    // Static, so that the returned reference stays valid when there is no audio system.
    static const std::vector<int16_t> none;
    const AudioSystem* a = services().audio;
    return a ? a->recorded() : none;
}

// Builds a 44-byte WAVE header followed by the samples, written byte by byte so that the result is
// little-endian on any machine. With nothing recorded it is the header alone.
std::string AudioRecording::wavBytes() {
    const std::vector<int16_t>& pcm = samples();
    const auto rate = static_cast<uint32_t>(sampleRate());
    const auto bytes = static_cast<uint32_t>(pcm.size() * sizeof(int16_t));
    std::string out;
    out.reserve(44 + bytes);
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    out += "RIFF";
    // The RIFF size leaves out its own 8 bytes of tag and size: 44 - 8 = 36. One second of stereo
    // at 44100 Hz is 176400 bytes of samples, which gives 176436 here.
    u32(36 + bytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(2);  // stereo
    u32(rate);
    // Bytes per second: a frame is 2 channels of 2 bytes, the 4 that is also written next as the
    // frame size.
    u32(rate * 4);
    u16(4);
    u16(16);
    out += "data";
    u32(bytes);
    for (int16_t v : pcm) u16(static_cast<uint16_t>(v));
    return out;
}

void registerAudioComponents() {
    registerComponent<AudioSource>("AudioSource");
    registerComponent<AudioListener>("AudioListener");
    registerComponent<AudioLowPassFilter>("AudioLowPassFilter");
    registerComponent<AudioHighPassFilter>("AudioHighPassFilter");
}

}  // namespace engine
