#include "engine/audio/AudioSystem.h"

#include <cmath>
#include <cstdlib>

#include "engine/audio/AlDevice.h"
#include "platform/time.h"

namespace engine {

namespace {
// OpenAL's axes are right-handed with -z ahead; ours have +z ahead.
void alVector(ALenum param, Vec3 v, ALuint source) { alSource3f(source, param, float(v.x), float(v.y), float(-v.z)); }

/// How the cutoffs map onto EFX's shelf gains (EFX filters are shelves at fixed
/// frequencies, not cutoffs): lower low-pass cutoffs and higher high-pass cutoffs cut more.
float lowPassGain(double cutoff) { return static_cast<float>(std::clamp(cutoff / 22000.0, 0.001, 1.0)); }
float highPassGain(double cutoff) { return static_cast<float>(std::clamp(100.0 / std::max(cutoff, 1.0), 0.001, 1.0)); }

// The mix. Every bus sits under the master with headroom, so a crash over full throttle, a
// skid and the music stay under full scale; OpenAL's limiter only catches what slips past.
// The music gives way to a loud world (an impact, a skid at speed) and comes back slowly.
constexpr double kMasterHeadroom = 0.5;
constexpr double kBusGains[] = {1.0, 0.6, 0.7};  // World, Music, Interface
constexpr double kDuckFloor = 0.45;              // the music's gain under the loudest world
constexpr double kDuckFrom = 1.6, kDuckFull = 3.0;  // heard world level (a car at full throttle is about 1.5) where ducking starts, is full
constexpr double kDuckAttack = 0.08, kDuckRelease = 0.8;  // s

/// How loud a placed source is `distance` metres away: full up to its minimum distance,
/// falling as min / distance to its maximum distance, then fading out to silence over as
/// far again (at least 10 m more). Without the fade a source would keep the level it has at
/// its maximum distance however far away it is, and a road full of traffic would be heard
/// everywhere at once as one roar.
double distanceGain(const AudioSource& s, double distance) {
    const double ref = std::max(s.minDistance, 0.01);
    const double far = std::max(s.maxDistance, ref);
    const double atFar = ref / std::clamp(distance, ref, far);
    if (distance <= far) return atFar;
    const double fade = std::max(far, 10.0);
    return atFar * mathf::clamp01(1.0 - (distance - far) / fade);
}
}  // namespace

AudioSystem::AudioSystem(const EngineConfig& config)
    : headless_(config.headless), sound_(config.sound || (config.recordAudio && config.headless)),
      record_(config.recordAudio && config.headless) {
    registerAudioComponents();
    // With no sound card OpenAL Soft would not fall back to its null back end by itself.
    if (headless_) setenv("ALSOFT_DRIVERS", "null", 0);
    sources.reserve(64);
}

AudioSystem::~AudioSystem() {
    for (AudioSource* s : sources) release(*s);
    for (OneShot& o : oneShots_) alDeleteSources(1, &o.source);
    oneShots_.clear();
    device_.reset();
}

AlDevice* AudioSystem::device() {
    // Opened on first use, so runs without sound never pay for it.
    if (!triedDevice_) {
        triedDevice_ = true;
        if (!sound_) return nullptr;
        // Nobody listens to a headless run that does not record: its loopback device mixes at
        // OpenAL's lowest rate, which keeps every source's state and offset on game time at a
        // fifth of the cost.
        device_ = AlDevice::open(headless_, record_ ? 44100 : 8000, record_);
        if (device_) alListenerf(AL_GAIN, static_cast<float>(kMasterHeadroom * masterVolume));
    }
    return device_.get();
}

bool AudioSystem::hasDevice() const { return device_ != nullptr; }

double AudioSystem::busGain(AudioBus bus) const {
    const double gain = kBusGains[static_cast<int>(bus)];
    return bus == AudioBus::Music ? gain * musicDuck_ : gain;
}

const std::vector<int16_t>& AudioSystem::recorded() const {
    static const std::vector<int16_t> none;
    return record_ && device_ ? device_->output() : none;
}

int AudioSystem::recordedRate() const { return record_ && device_ ? device_->rate() : 0; }

void AudioSystem::duck(double worldLevel, double seconds) {
    const double want = 1.0 - (1.0 - kDuckFloor) * mathf::clamp01((worldLevel - kDuckFrom) / (kDuckFull - kDuckFrom));
    const double tau = want < musicDuck_ ? kDuckAttack : kDuckRelease;
    musicDuck_ += (want - musicDuck_) * (1.0 - std::exp(-seconds / tau));
}

void AudioSystem::release(AudioSource& s) {
    lastPositions_.erase(&s);
    if (!s.alSource_ || !device_) return;
    device_->releaseFilter(s.alSource_);
    alSourceStop(s.alSource_);
    alDeleteSources(1, &s.alSource_);
    s.alSource_ = 0;
}

void AudioSystem::advance(AudioSource& s, double seconds) {
    if (s.state_ != AudioSource::State::Playing) return;
    if (listenerPaused && !s.ignoreListenerPause) return;
    double length = s.clip ? s.clip->length() : 0;
    if (length <= 0) {
        s.state_ = AudioSource::State::Stopped;
        s.time_ = 0;
        return;
    }
    s.time_ += seconds * std::max(s.pitch, 0.0);
    // Frame times add up with rounding: within a nanosecond of the end is the end.
    if (s.time_ >= length - 1e-9) {
        if (s.loop) {
            s.time_ = std::fmod(s.time_ + 1e-9, length) - 1e-9;
            if (s.time_ < 0) s.time_ = 0;
        } else {
            s.state_ = AudioSource::State::Stopped;
            s.time_ = 0;
            s.alDirty_ = true;
        }
    }
}

double AudioSystem::sync(AudioSource& s, const AudioListener* listener, double seconds) {
    AlDevice* dev = device_.get();
    if (!dev) return 0;
    bool wanted = s.state_ != AudioSource::State::Stopped && s.clip;
    if (!wanted && !s.alSource_) return 0;
    if (!s.alSource_) {
        alGenSources(1, &s.alSource_);
        s.alDirty_ = true;
    }
    ALuint src = s.alSource_;
    ALint buffer = 0;
    alGetSourcei(src, AL_BUFFER, &buffer);
    if (s.clip && static_cast<ALuint>(buffer) != dev->buffer(s.clip)) {
        alSourceStop(src);
        alSourcei(src, AL_BUFFER, static_cast<ALint>(dev->buffer(s.clip)));
        s.alDirty_ = true;
    }
    double gain = s.mute || !listener ? 0.0 : s.volume * (s.ignoreListenerVolume ? 1.0 : listenerVolume) * busGain(s.bus);
    alSourcef(src, AL_PITCH, static_cast<float>(std::clamp(s.pitch, 0.01, 3.0)));
    alSourcei(src, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
    // Positions relative to the listener, in double until here, so far roads stay exact.
    Vec3 here = s.transform().position();
    Vec3 rel = listener ? listener->transform().rotation().inverse() * (here - listener->transform().position()) : Vec3{};
    double blend = mathf::clamp01(s.spatialBlend);
    // The distance fade is ours (OpenAL's own model is off): OpenAL only places and pans.
    const double heard = std::clamp(gain, 0.0, 1.0) * mathf::lerp(1.0, distanceGain(s, rel.length()), blend);
    alSourcef(src, AL_GAIN, static_cast<float>(heard));
    alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
    alVector(AL_POSITION, rel * blend, src);
    Vec3 velocity{};
    auto last = lastPositions_.find(&s);
    if (last != lastPositions_.end() && seconds > 0) velocity = (here - last->second) / seconds;
    lastPositions_[&s] = here;
    Vec3 relVel = listener ? listener->transform().rotation().inverse() * velocity : Vec3{};
    alVector(AL_VELOCITY, relVel * (std::clamp(s.dopplerLevel, 0.0, 5.0) * blend), src);

    auto* lp = s.getComponent<AudioLowPassFilter>();
    auto* hp = s.getComponent<AudioHighPassFilter>();
    dev->setFilter(src, hp && hp->isActiveAndEnabled() ? highPassGain(hp->cutoffFrequency) : 1.0f,
                   lp && lp->isActiveAndEnabled() ? lowPassGain(lp->cutoffFrequency) : 1.0f);

    ALint alState = 0;
    alGetSourcei(src, AL_SOURCE_STATE, &alState);
    bool held = s.state_ == AudioSource::State::Paused || (listenerPaused && !s.ignoreListenerPause);
    if (s.state_ == AudioSource::State::Stopped) {
        if (alState != AL_STOPPED && alState != AL_INITIAL) alSourceStop(src);
        s.alDirty_ = false;
        return 0;
    }
    if (s.alDirty_) {
        alSourceStop(src);
        alSourcef(src, AL_SEC_OFFSET, static_cast<float>(s.time_));
        s.alDirty_ = false;
        alState = AL_STOPPED;
    }
    if (held) {
        if (alState == AL_PLAYING) alSourcePause(src);
        return 0;
    }
    if (alState != AL_PLAYING) {
        if (alState == AL_STOPPED || alState == AL_INITIAL) alSourcef(src, AL_SEC_OFFSET, static_cast<float>(s.time_));
        alSourcePlay(src);
    }
    return heard;
}

void AudioSystem::playOneShot(AudioSource& from, std::shared_ptr<AudioClip> clip, double volumeScale) {
    if (!clip || clip->length() <= 0) return;
    if (listenerPaused && !from.ignoreListenerPause) return;
    AlDevice* dev = device();
    if (!dev) return;
    ALuint src = 0;
    alGenSources(1, &src);
    alSourcei(src, AL_BUFFER, static_cast<ALint>(dev->buffer(clip)));
    alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
    double gain = from.volume * volumeScale * (from.ignoreListenerVolume ? 1.0 : listenerVolume) * busGain(from.bus);
    alSourcef(src, AL_GAIN, static_cast<float>(std::clamp(gain, 0.0, 1.0)));
    alSourcef(src, AL_PITCH, static_cast<float>(std::clamp(from.pitch, 0.01, 3.0)));
    alSourcePlay(src);
    oneShots_.push_back({src, clip->length() / std::max(from.pitch, 0.01), std::move(clip)});
}

void AudioSystem::render() {
    const double dt = Time::unscaledDeltaTime();
    const AudioListener* listener = nullptr;
    for (AudioListener* l : listeners)
        if (l->isActiveAndEnabled()) {
            listener = l;
            break;
        }
    bool anyPlaying = !oneShots_.empty();
    for (AudioSource* s : sources) {
        advance(*s, dt);
        if (s->state_ != AudioSource::State::Stopped) anyPlaying = true;
    }
    if (!anyPlaying && !device_) return;
    AlDevice* dev = device();
    if (!dev) return;
    alListenerf(AL_GAIN, static_cast<float>(kMasterHeadroom * masterVolume));
    double worldLevel = 0;
    for (AudioSource* s : sources) {
        const double heard = sync(*s, listener, dt);
        if (s->bus == AudioBus::World) worldLevel += heard;
    }
    duck(worldLevel, dt);
    for (OneShot& o : oneShots_) {
        o.remaining -= dt;
        if (o.remaining <= 0) {
            alDeleteSources(1, &o.source);
            o.source = 0;
        }
    }
    std::erase_if(oneShots_, [](const OneShot& o) { return o.source == 0; });
    dev->render(dt);
}

}  // namespace engine
