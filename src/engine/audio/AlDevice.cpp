/*
 * Opens one OpenAL output, turns clips into AL buffers and puts gain filters on sources. open()
 * returns a device only once its context is current, because the AL calls in the other methods act
 * on the current context. On a loopback device sound advances only through render(), which pulls
 * whole frames and keeps or drops them. buffer() and setFilter() make AL objects on demand and
 * record them in maps, from which the destructor deletes them while the context is still there.
 */
#include "engine/audio/AlDevice.h"

#include <cmath>

#include "platform/log.h"

namespace engine {

std::unique_ptr<AlDevice> AlDevice::open(bool loopback, int loopbackRate, bool keepOutput) {
    // Every early return below drops d, and its destructor closes whatever was opened by then, so
    // the failure paths need no cleanup of their own.
    std::unique_ptr<AlDevice> d(new AlDevice());
    d->loopback_ = loopback;
    d->keepOutput_ = loopback && keepOutput;
    // OpenAL's own limiter is the last guard of the master: the mix is kept under full
    // scale by its gains, and a pile-up that still overshoots is pulled down, not clipped.
    if (loopback) {
        d->rate_ = loopbackRate;
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        d->renderSamples_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!openLoopback || !d->renderSamples_) {
            log("Audio: OpenAL has no loopback device; sources keep their state without sound");
            return nullptr;
        }
        d->device_ = openLoopback(nullptr);
        const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                ALC_FREQUENCY, d->rate_, ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
        if (d->device_) d->context_ = alcCreateContext(d->device_, attrs);
    } else {
        d->device_ = alcOpenDevice(nullptr);
        const ALCint attrs[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
        if (d->device_) d->context_ = alcCreateContext(d->device_, attrs);
    }
    if (!d->device_ || !d->context_) {
        log(loopback ? "Audio: cannot open OpenAL's loopback device" : "Audio: no sound device; playing silently");
        return nullptr;
    }
    alcMakeContextCurrent(d->context_);
    // The engine fades sources with distance itself (AudioSystem); OpenAL only pans them.
    alDistanceModel(AL_NONE);
    alDopplerFactor(1.0f);
    alSpeedOfSound(343.3f);
    if (alcIsExtensionPresent(d->device_, "ALC_EXT_EFX")) {
        d->genFilters_ = reinterpret_cast<LPALGENFILTERS>(alGetProcAddress("alGenFilters"));
        d->deleteFilters_ = reinterpret_cast<LPALDELETEFILTERS>(alGetProcAddress("alDeleteFilters"));
        d->filteri_ = reinterpret_cast<LPALFILTERI>(alGetProcAddress("alFilteri"));
        d->filterf_ = reinterpret_cast<LPALFILTERF>(alGetProcAddress("alFilterf"));
        // hasEfx() and setFilter() test genFilters_ alone, so one missing entry point clears it
        // and switches filtering off as a whole.
        if (!d->deleteFilters_ || !d->filteri_ || !d->filterf_) d->genFilters_ = nullptr;
    }
    return d;
}

AlDevice::~AlDevice() {
    if (deleteFilters_)
        for (auto& [source, filter] : filters_) deleteFilters_(1, &filter);
    for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.buffer);
    // The context is detached before it is destroyed, and the device closes last because the
    // context belongs to it.
    alcMakeContextCurrent(nullptr);
    if (context_) alcDestroyContext(context_);
    if (device_) alcCloseDevice(device_);
}

void AlDevice::render(double seconds) {
    if (!loopback_ || seconds <= 0) return;
    // The fraction of a frame is carried over, so short steps do not drift. At 44100 Hz a step of
    // 0.016 s owes 705.6 frames: 705 are mixed and 0.6 stays, and the next step makes 706.2, so
    // 706 are mixed.
    pending_ += seconds * rate_;
    auto frames = static_cast<ALCsizei>(std::floor(pending_));
    if (frames <= 0) return;
    pending_ -= frames;
    if (keepOutput_) {
        const size_t at = output_.size();
        output_.resize(at + static_cast<size_t>(frames) * 2);
        renderSamples_(device_, output_.data() + at, frames);
        return;
    }
    scratch_.resize(static_cast<size_t>(frames) * 2);
    renderSamples_(device_, scratch_.data(), frames);
}

ALuint AlDevice::buffer(const std::shared_ptr<AudioClip>& clip) {
    auto it = buffers_.find(clip.get());
    // The map is keyed by address, and a new clip can land where a dead one was. The expired
    // weak_ptr tells them apart, so the old clip's sound is not played for the new one.
    if (it != buffers_.end() && !it->second.clip.expired()) return it->second.buffer;
    if (it != buffers_.end()) {
        alDeleteBuffers(1, &it->second.buffer);
        buffers_.erase(it);
    }
    ALuint b = 0;
    alGenBuffers(1, &b);
    const auto& data = clip->data();
    alBufferData(b, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, data.data(),
                 static_cast<ALsizei>(data.size() * sizeof(int16_t)), clip->frequency());
    buffers_[clip.get()] = {clip, b};
    return b;
}

void AlDevice::setFilter(ALuint source, float gainLow, float gainHigh) {
    if (!genFilters_) return;
    if (gainLow >= 1.0f && gainHigh >= 1.0f) {
        releaseFilter(source);
        return;
    }
    ALuint& f = filters_[source];
    if (!f) genFilters_(1, &f);
    // At least one gain is below 1 here. The filter type follows from which one: only highs cut is
    // a low-pass, only lows cut a high-pass, both a band-pass.
    if (gainLow >= 1.0f) {
        filteri_(f, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        filterf_(f, AL_LOWPASS_GAINHF, gainHigh);
    } else if (gainHigh >= 1.0f) {
        filteri_(f, AL_FILTER_TYPE, AL_FILTER_HIGHPASS);
        filterf_(f, AL_HIGHPASS_GAINLF, gainLow);
    } else {
        filteri_(f, AL_FILTER_TYPE, AL_FILTER_BANDPASS);
        filterf_(f, AL_BANDPASS_GAINLF, gainLow);
        filterf_(f, AL_BANDPASS_GAINHF, gainHigh);
    }
    // OpenAL copies a filter's settings when it is attached, so the filter has to be attached
    // again after each change to be heard.
    alSourcei(source, AL_DIRECT_FILTER, static_cast<ALint>(f));
}

void AlDevice::releaseFilter(ALuint source) {
    auto it = filters_.find(source);
    if (it == filters_.end()) return;
    alSourcei(source, AL_DIRECT_FILTER, AL_FILTER_NULL);
    deleteFilters_(1, &it->second);
    filters_.erase(it);
}

}  // namespace engine
