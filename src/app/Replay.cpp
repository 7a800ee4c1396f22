/*
 * Turns a replay into one block of bytes and back, and reads and writes it as a file. The block
 * holds a magic word, a format version, four length-prefixed sections (JSON header, frame times,
 * input, poses) and a checksum over all before it. Decoding walks it front to back, checks the
 * framing and checksum first and only then interprets the sections, so the first fault found is
 * the one reported. Whether a sound replay fits this build is a separate question, answered by
 * mismatch().
 */
#include "app/Replay.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "app/BuildIdentity.h"
#include "platform/files.h"

namespace app {
namespace {

constexpr std::string_view kMagic = "HWREPLAY";
// In file order: encode() and decode() index their sections the same way, and these names go into
// the error texts.
constexpr const char* kSectionNames[] = {"header", "frame times", "input frames", "poses"};
constexpr size_t kSectionCount = std::size(kSectionNames);
/// A replay of hours of play is a few megabytes; a section claiming more is damage.
constexpr uint32_t kMostSectionBytes = 256u << 20;

// 64-bit FNV-1a. The cast to unsigned char matters: where char is signed, a byte such as 0x80
// would otherwise be sign-extended and flip the upper bits of the hash too.
uint64_t fnv1a(std::string_view bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Appends the value's bytes in the machine's own byte order, without padding; take() reads them
// back the same way.
template <class T>
void put(std::string& out, T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    out.append(raw, sizeof(T));
}
// Copies instead of casting the pointer, as a value may start at any offset. It does no bounds
// check: the caller makes sure that sizeof(T) bytes are there.
template <class T>
T take(std::string_view bytes, size_t at) {
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    return value;
}

// The ordered JSON type keeps the fields in the order written here. Each saved entry carries
// either "text" or "number", and readHeader() tells its kind by which one is there.
std::string headerJson(const Replay& r) {
    nlohmann::ordered_json saved = nlohmann::ordered_json::array();
    for (const engine::Prefs::Entry& e : r.savedGame)
        saved.push_back(e.isText ? nlohmann::ordered_json{{"key", e.key}, {"text", e.text}}
                                 : nlohmann::ordered_json{{"key", e.key}, {"number", e.number}});
    nlohmann::ordered_json j = {
        {"level", r.level},   {"seed", r.seed},         {"build", r.build},   {"content", r.content},
        {"autopilot", r.autopilot}, {"width", r.width}, {"height", r.height}, {"frames", r.frames},
        {"result", r.result}, {"gameSeconds", r.gameSeconds}, {"distance", r.distance}, {"savedGame", saved},
    };
    return j.dump();
}

/// Fills the header's fields; empty when all are there and sound, else the first fault.
std::string readHeader(std::string_view text, Replay& r) {
    // With exceptions off, bad JSON comes back as a discarded value and is reported like any other
    // fault.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return "its header is not a JSON object";
    auto field = [&](const char* name) -> const nlohmann::json* {
        auto it = j.find(name);
        return it == j.end() ? nullptr : &*it;
    };
    // Reads a whole number within lo to hi; 5.0 is refused, being a floating-point value in JSON.
    // A non-negative number is first compared as unsigned, so 2^63 is refused for "frames" instead
    // of wrapping to a negative value.
    auto whole = [&](const char* name, int64_t lo, int64_t hi, int64_t& out) -> std::string {
        const nlohmann::json* f = field(name);
        if (!f || !f->is_number_integer()) return std::string("header field '") + name + "' is missing or not a whole number";
        const bool inRange = f->is_number_unsigned()
                                 ? f->get<uint64_t>() <= static_cast<uint64_t>(hi) && f->get<int64_t>() >= lo
                                 : f->get<int64_t>() >= lo && f->get<int64_t>() <= hi;
        if (!inRange)
            return std::string("header field '") + name + "' is outside " + std::to_string(lo) + " to " + std::to_string(hi);
        out = f->get<int64_t>();
        return {};
    };
    auto text_ = [&](const char* name, std::string& out) -> std::string {
        const nlohmann::json* f = field(name);
        if (!f || !f->is_string()) return std::string("header field '") + name + "' is missing or not a text";
        out = f->get<std::string>();
        return {};
    };
    int64_t level = 0, width = 0, height = 0, frames = 0;
    if (std::string e = whole("level", 1, 99, level); !e.empty()) return e;
    // The seed may use all 64 unsigned bits, more than `whole` can return, so it is checked here
    // by itself: only a negative number is out of range.
    const nlohmann::json* seed = field("seed");
    if (!seed || !seed->is_number_integer() || (!seed->is_number_unsigned() && seed->get<int64_t>() < 0))
        return "header field 'seed' is missing or not a whole number from 0 up";
    if (std::string e = whole("width", 16, 8192, width); !e.empty()) return e;
    if (std::string e = whole("height", 16, 8192, height); !e.empty()) return e;
    if (std::string e = whole("frames", 0, INT64_MAX, frames); !e.empty()) return e;
    if (std::string e = text_("build", r.build); !e.empty()) return e;
    if (std::string e = text_("content", r.content); !e.empty()) return e;
    if (std::string e = text_("result", r.result); !e.empty()) return e;
    for (auto [name, out] : {std::pair{"gameSeconds", &r.gameSeconds}, std::pair{"distance", &r.distance}}) {
        const nlohmann::json* f = field(name);
        if (!f) continue;  // replays before these were kept
        if (!f->is_number() || !std::isfinite(f->get<double>()))
            return std::string("header field '") + name + "' is not a number";
        *out = f->get<double>();
    }
    const nlohmann::json* autopilot = field("autopilot");
    if (!autopilot || !autopilot->is_boolean()) return "header field 'autopilot' is missing or not true or false";
    const nlohmann::json* saved = field("savedGame");
    if (!saved || !saved->is_array()) return "header field 'savedGame' is missing or not a list";
    r.savedGame.clear();
    for (const nlohmann::json& e : *saved) {
        const auto key = e.is_object() ? e.find("key") : e.end();
        if (!e.is_object() || key == e.end() || !key->is_string())
            return "header field 'savedGame' holds an entry without a text 'key'";
        engine::Prefs::Entry entry;
        entry.key = key->get<std::string>();
        // An entry with both a "text" string and a "number" counts as text.
        if (auto t = e.find("text"); t != e.end() && t->is_string()) {
            entry.isText = true;
            entry.text = t->get<std::string>();
        } else if (auto n = e.find("number"); n != e.end() && n->is_number_integer() &&
                   n->get<int64_t>() >= INT32_MIN && n->get<int64_t>() <= INT32_MAX) {
            entry.number = static_cast<int32_t>(n->get<int64_t>());
        } else {
            return "header field 'savedGame' entry '" + entry.key + "' holds neither a text nor a 32-bit number";
        }
        r.savedGame.push_back(std::move(entry));
    }
    // The ranges checked above make these narrowing casts lossless. The texts, figures and saved
    // game were already written on the way, so after a fault `r` is half filled and has to be
    // dropped, as decode() does.
    r.level = static_cast<int>(level);
    r.seed = seed->get<uint64_t>();
    r.width = static_cast<int>(width);
    r.height = static_cast<int>(height);
    r.frames = frames;
    r.autopilot = autopilot->get<bool>();
    return {};
}

}  // namespace

std::string Replay::encode() const {
    std::string sections[kSectionCount];
    sections[0] = headerJson(*this);
    for (double t : frameTimes) put(sections[1], t);
    sections[2] = input;
    // Seven floats a pose, position before rotation; decode() rebuilds the pose from the same
    // order.
    for (const Pose& p : poses)
        for (float v : {p.x, p.y, p.z, p.qx, p.qy, p.qz, p.qw}) put(sections[3], v);
    std::string out(kMagic);
    put(out, kFormatVersion);
    for (const std::string& s : sections) {
        put(out, static_cast<uint32_t>(s.size()));
        out += s;
    }
    // The hash is computed before put() appends it, so it covers everything from the magic word to
    // the last section but not itself.
    put(out, fnv1a(out));
    return out;
}

std::optional<Replay> Replay::decode(std::string_view bytes, std::string& error) {
    if (bytes.size() < kMagic.size() || bytes.substr(0, kMagic.size()) != kMagic) {
        error = "is not a replay (it does not begin with \"HWREPLAY\")";
        return std::nullopt;
    }
    size_t at = kMagic.size();
    // `at` moves only past bytes known to be there, so this subtraction can't wrap below zero.
    auto left = [&] { return bytes.size() - at; };
    if (left() < 4) {
        error = "ends early, inside its format version";
        return std::nullopt;
    }
    const auto version = take<uint32_t>(bytes, at);
    at += 4;
    // Checked before anything after it is read, as another format may lay out the rest
    // differently.
    if (version != kFormatVersion) {
        error = "is in replay format " + std::to_string(version) + "; this build reads format " +
                std::to_string(kFormatVersion);
        return std::nullopt;
    }
    std::string_view sections[kSectionCount];
    for (size_t i = 0; i < kSectionCount; ++i) {
        if (left() < 4) {
            error = std::string("ends early, before its ") + kSectionNames[i];
            return std::nullopt;
        }
        const auto size = take<uint32_t>(bytes, at);
        at += 4;
        // Comes before the length check, so an absurd size is called corrupt and only a believable
        // one is reported as a file cut short.
        if (size > kMostSectionBytes) {
            error = std::string("is corrupt: its ") + kSectionNames[i] + " claims " + std::to_string(size) + " bytes";
            return std::nullopt;
        }
        if (left() < size) {
            error = std::string("ends early: its ") + kSectionNames[i] + " needs " + std::to_string(size) +
                    " bytes, only " + std::to_string(left()) + " are left";
            return std::nullopt;
        }
        sections[i] = bytes.substr(at, size);
        at += size;
    }
    if (left() < 8) {
        error = "ends early, inside its checksum";
        return std::nullopt;
    }
    // `at` stands on the checksum here, so the bytes before it are exactly those encode() hashed.
    if (take<uint64_t>(bytes, at) != fnv1a(bytes.substr(0, at))) {
        error = "is corrupt: its checksum does not match its contents";
        return std::nullopt;
    }
    if (left() > 8) {
        error = "is corrupt: " + std::to_string(left() - 8) + " bytes follow its checksum";
        return std::nullopt;
    }
    Replay r;
    if (std::string fault = readHeader(sections[0], r); !fault.empty()) {
        error = "is corrupt: " + fault;
        return std::nullopt;
    }
    // Frame times may be left out altogether, whatever the frame count. Otherwise there is one
    // double per frame: 3 frames need 24 bytes, while 20 bytes or 16 are refused.
    if (sections[1].size() % sizeof(double) != 0 ||
        (!sections[1].empty() && static_cast<int64_t>(sections[1].size() / sizeof(double)) != r.frames)) {
        error = "is corrupt: its frame times do not match its " + std::to_string(r.frames) + " frames";
        return std::nullopt;
    }
    for (size_t i = 0; i < sections[1].size(); i += sizeof(double)) {
        const double t = take<double>(sections[1], i);
        // A frame lasts from 0 to 10 seconds. The message counts frames from 1, so a bad value at
        // byte 16 is frame 3.
        if (!std::isfinite(t) || t < 0 || t > 10) {
            error = "is corrupt: frame " + std::to_string(i / sizeof(double) + 1) + " lasts " + std::to_string(t) + " s";
            return std::nullopt;
        }
        r.frameTimes.push_back(t);
    }
    // The input is taken over as it is; its contents aren't interpreted here.
    r.input = std::string(sections[2]);
    // 28 bytes, so the second pose starts at byte 28.
    constexpr size_t kPoseBytes = 7 * sizeof(float);
    if (sections[3].size() % kPoseBytes != 0) {
        error = "is corrupt: its poses end inside a pose";
        return std::nullopt;
    }
    for (size_t i = 0; i < sections[3].size(); i += kPoseBytes) {
        float v[7];
        std::memcpy(v, sections[3].data() + i, kPoseBytes);
        for (float f : v)
            if (!std::isfinite(f)) {
                error = "is corrupt: pose " + std::to_string(i / kPoseBytes + 1) + " is not a finite number";
                return std::nullopt;
            }
        r.poses.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
    }
    return r;
}

// Empty when both the build and the content agree. Neither decode() nor read() calls this, so a
// caller about to play a replay back has to ask.
std::string Replay::mismatch() const {
    if (build != buildId())
        return "was recorded by build " + build + " and this is build " + std::string(buildId()) +
               ": it would not run the same way here";
    if (content != contentFingerprint())
        return "was recorded with content " + content + " and this build's content is " + contentFingerprint() +
               ": it would not run the same way here";
    return {};
}

// `error` is set only on failure. The faults from decode() start with a verb so that they follow
// the path: "the replay run.bin ends early, inside its checksum".
std::optional<Replay> Replay::read(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "the replay " + path + " cannot be opened";
        return std::nullopt;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "the replay " + path + " cannot be read";
        return std::nullopt;
    }
    std::string fault;
    std::optional<Replay> r = decode(bytes, fault);
    if (!r) error = "the replay " + path + " " + fault;
    return r;
}

std::string Replay::write(const std::string& path) const { return engine::writeWholeFile(path, encode()); }

}  // namespace app
