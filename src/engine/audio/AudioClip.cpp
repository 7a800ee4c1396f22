// Clips: RIFF WAVE (PCM, 8 or 16 bits) read here, Ogg Vorbis through stb_vorbis.

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>

#include "engine/audio/AudioSystem.h"
#include "engine/core/AssetPaths.h"
#include "platform/audio.h"
#include "platform/log.h"

namespace engine {

// The loaders' way into AudioClip's private fields. A clip is filled either with samples, through
// set(), or with a still encoded stream, through setEncoded(), which data() decodes later.
struct AudioClipAccess {
    static void set(AudioClip& c, const std::string& path, int channels, int rate, std::vector<int16_t> data) {
        c.path_ = path;
        auto slash = path.find_last_of('/');
        std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
        auto dot = base.find_last_of('.');
        // Only the last extension goes: "sounds/engine.loop.ogg" gives the name "engine.loop". An
        // empty path gives an empty name.
        c.name_ = dot == std::string::npos ? base : base.substr(0, dot);
        c.channels_ = channels;
        c.rate_ = rate;
        c.frames_ = channels ? static_cast<int64_t>(data.size()) / channels : 0;
        c.data_ = std::move(data);
    }
    static void setEncoded(AudioClip& c, const std::string& path, int channels, int rate, int64_t frames,
                           std::vector<unsigned char> encoded) {
        set(c, path, channels, rate, {});
        // set() has just derived a length of 0 from the empty samples, so the length read from the
        // stream must be stored after it.
        c.frames_ = frames;
        c.encoded_ = std::move(encoded);
    }
};

// Decodes an encoded clip on the first call. call_once makes threads that ask at the same time
// wait for one decode, and later calls return the same vector. Clips filled through set() have
// nothing encoded and return their samples at once.
const std::vector<int16_t>& AudioClip::data() const {
    std::call_once(decoded_, [this] {
        if (encoded_.empty()) return;
        short* out = nullptr;
        int channels = 0, rate = 0;
        const int frames = stb_vorbis_decode_memory(encoded_.data(), static_cast<int>(encoded_.size()), &channels, &rate, &out);
        // A channel count other than the one read at load counts as a failed decode. Either branch
        // leaves exactly frames_ * channels_ samples, filled up with zeros where the decoder gave
        // fewer, so the buffer agrees with the length already announced.
        if (frames >= 0 && out && channels == channels_) {
            data_.assign(out, out + static_cast<size_t>(frames) * static_cast<size_t>(channels));
            // What the stream's last page promised is what it holds; a short stream plays short.
            data_.resize(static_cast<size_t>(frames_) * static_cast<size_t>(channels_));
        } else {
            logLine("AudioClip ", path_, ": the Ogg Vorbis stream does not decode; it plays silent");
            data_.assign(static_cast<size_t>(frames_) * static_cast<size_t>(channels_), 0);
        }
        std::free(out);
        encoded_ = {};
    });
    return data_;
}

namespace {

// The top byte is widened to unsigned first, since shifting a value of 128 or more by 24 would
// overflow a signed int.
uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Walks the RIFF chunks from byte 12, skipping those it does not know, until it meets the sample
// data. The format chunk has to come first, as it says how to read the samples. On false, error
// holds the reason, and channels and rate may already have been changed.
bool decodeWav(const std::vector<unsigned char>& f, int& channels, int& rate, std::vector<int16_t>& out,
               std::string& error) {
    if (f.size() < 12 || std::memcmp(f.data(), "RIFF", 4) != 0 || std::memcmp(f.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    int bits = 0, format = 0;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= f.size();) {
        uint32_t size = le32(&f[at + 4]);
        const unsigned char* body = &f[at + 8];
        // The body is cut to what the file really holds, so a truncated data chunk yields the
        // samples that are there.
        size_t avail = std::min<size_t>(size, f.size() - at - 8);
        if (std::memcmp(&f[at], "fmt ", 4) == 0 && avail >= 16) {
            format = le16(body);
            channels = le16(body + 2);
            rate = static_cast<int>(le32(body + 4));
            bits = le16(body + 14);
            haveFormat = true;
        } else if (std::memcmp(&f[at], "data", 4) == 0) {
            if (!haveFormat) break;
            if (format != 1 || (bits != 8 && bits != 16) || channels < 1 || channels > 2 || rate <= 0) {
                error = "only 8 or 16-bit PCM, mono or stereo, is read (format " + std::to_string(format) + ", " +
                        std::to_string(bits) + " bits, " + std::to_string(channels) + " channels)";
                return false;
            }
            size_t samples = bits == 16 ? avail / 2 : avail;
            out.resize(samples);
            // 8-bit WAVE samples are unsigned with silence at 128, so they are centred and scaled
            // up: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
            for (size_t i = 0; i < samples; ++i)
                out[i] = bits == 16 ? static_cast<int16_t>(le16(body + i * 2))
                                    : static_cast<int16_t>((static_cast<int>(body[i]) - 128) << 8);
            // Drops an incomplete last frame: 7 stereo samples become 6.
            out.resize(samples / static_cast<size_t>(channels) * static_cast<size_t>(channels));
            return true;
        }
        // Chunks are padded to an even length that their size leaves out: a body of 5 bytes moves
        // on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    error = haveFormat ? "no sample data" : "no format chunk";
    return false;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, int channels, int sampleRate,
                                                  std::vector<int16_t> samples) {
    auto clip = std::make_shared<AudioClip>();
    // The channel count is clamped before set() divides by it to get the frames. The clip has no
    // path, so its name is set afterwards, and it never enters the cache of loaded clips.
    AudioClipAccess::set(*clip, "", std::clamp(channels, 1, 2), std::max(sampleRate, 1), std::move(samples));
    clip->name_ = std::move(name);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::load(std::string_view path) {
    std::string error;
    auto clip = loadAudioClip(path, error);
    if (!clip) logLine("AudioClip ", error);
    return clip;
}

std::shared_ptr<AudioClip> loadAudioClip(std::string_view path, std::string& failure) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<AudioClip>> cache;
    // Held for the whole load, so two threads asking for one path get the same clip instead of
    // reading it twice. The cache owns its clips until the program ends. Failures are not cached,
    // so a later call tries the file again.
    std::lock_guard lock(mutex);
    std::string key(path);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::string file = resolveAssetPath(key);
    if (file.empty()) {
        failure = key + ": no such file in the content or generated folders";
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int channels = 0, rate = 0;
    std::vector<int16_t> samples;
    std::string error;
    bool ok = false;
    // The leading bytes decide the format, not the file extension.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        // Only the headers and the length now; the samples when a device first plays it.
        int openError = 0;
        stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &openError, nullptr);
        if (v) {
            const stb_vorbis_info info = stb_vorbis_get_info(v);
            const int64_t frames = stb_vorbis_stream_length_in_samples(v);
            // The decoder reads straight out of bytes, so it is closed before bytes moves into the
            // clip.
            stb_vorbis_close(v);
            // A length of 0 is refused too: data() sizes the samples by it, so the clip could hold
            // no sound.
            if (info.channels >= 1 && info.channels <= 2 && info.sample_rate > 0 && frames > 0) {
                auto clip = std::make_shared<AudioClip>();
                AudioClipAccess::setEncoded(*clip, key, info.channels, static_cast<int>(info.sample_rate), frames,
                                            std::move(bytes));
                cache.emplace(key, clip);
                return clip;
            }
            error = info.channels > 2 ? "more than two channels" : "an empty or unreadable Ogg Vorbis stream";
        } else {
            error = "not a decodable Ogg Vorbis stream";
        }
    } else {
        ok = decodeWav(bytes, channels, rate, samples, error);
    }
    if (!ok) {
        failure = file + ": " + error;
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    AudioClipAccess::set(*clip, key, channels, rate, std::move(samples));
    cache.emplace(key, clip);
    return clip;
}

}  // namespace engine
