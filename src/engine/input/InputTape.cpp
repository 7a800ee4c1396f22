/*
 * Turns the input system's per-frame state into tape bytes and back. record() has group()
 * serialise each group, compares the result with the copy in last_ and appends a mask byte plus
 * the groups that differ. load() runs a FrameReader without a target to check the bytes and cut
 * them into frames, and play() runs the same reader with the InputSystem as its target. The tape
 * holds no field names or lengths, so group() and readGroup() must agree on the order and width of
 * every field. A group absent from a frame leaves the state as it was, so frames make sense only
 * when played in order.
 */
#include "engine/input/InputTape.h"

#include <array>
#include <cstring>

#include "engine/input/InputSystem.h"

namespace engine {

namespace {

// bits() shifts a 64-bit one by the flag's index; an index of 64 would be undefined behaviour.
static_assert(size_t(Key::Count) <= 64, "key bits are kept in 64 bits");
// The pad's flags are cast to uint16_t when written, so a seventeenth button would vanish
// silently.
static_assert(size_t(PadButton::Count) <= 16, "pad button bits are kept in 16 bits");

/// The groups of a frame's state, in the order of their bits in a frame's first byte.
enum Group { kKeys, kMouse, kTouches, kTilt, kAxes, kPad, kGroupCount };

/// Touches a frame may hold; more fingers than a hand has are a damaged tape.
constexpr size_t kMostTouches = 32;

// Copies the value's bytes as they lie in memory, which keeps doubles exact and ties the tape to
// the machine's byte order. The width follows T, so changing a field's type in InputSystem changes
// the layout unless T is spelled out, as in put<uint8_t>.
template <class T>
void put(std::string& out, T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    out.append(raw, sizeof(T));
}

// Flag i becomes bit i: {true, false, true} gives 1 + 4 = 5.
template <size_t N>
uint64_t bits(const std::array<bool, N>& flags) {
    uint64_t out = 0;
    for (size_t i = 0; i < N; ++i)
        if (flags[i]) out |= uint64_t{1} << i;
    return out;
}
// Looks at the lowest N bits only, so a caller may leave other flags above them.
template <size_t N>
void unpack(uint64_t word, std::array<bool, N>& flags) {
    for (size_t i = 0; i < N; ++i) flags[i] = (word >> i) & 1;
}

std::string group(const InputSystem& in, int g) {
    std::string out;
    switch (g) {
        case kKeys:
            put(out, bits(in.held));
            put(out, bits(in.down));
            put(out, bits(in.up));
            put<uint8_t>(out, in.anyDown ? 1 : 0);
            break;
        case kMouse:
            put(out, in.mouse.x);
            put(out, in.mouse.y);
            // Three buttons take three bits per array: held in bits 0-2, down in 3-5, up in 6-8.
            // Button 0 pressed this frame and held gives 1 | 1 << 3 = 9.
            put<uint16_t>(out, static_cast<uint16_t>(bits(in.mouseHeld) | bits(in.mouseDown) << 3 | bits(in.mouseUp) << 6));
            break;
        case kTouches:
            // The count and the loop below share one limit, so the count always matches the
            // records that follow. Touches past the limit are left out, because readGroup()
            // refuses a larger count.
            put<uint8_t>(out, static_cast<uint8_t>(std::min(in.touches.size(), kMostTouches)));
            for (size_t i = 0; i < in.touches.size() && i < kMostTouches; ++i) {
                const Touch& t = in.touches[i];
                put<int32_t>(out, t.fingerId);
                put(out, t.position.x);
                put(out, t.position.y);
                put(out, t.deltaPosition.x);
                put(out, t.deltaPosition.y);
                put<uint8_t>(out, static_cast<uint8_t>(t.phase));
            }
            break;
        case kTilt:
            put(out, in.acceleration.x);
            put(out, in.acceleration.y);
            put(out, in.acceleration.z);
            break;
        case kAxes:
            put(out, in.horizontal.value);
            put(out, in.horizontal.raw);
            put(out, in.vertical.value);
            put(out, in.vertical.raw);
            break;
        case kPad:
            // Clamped before narrowing, or 256 pads would be stored as 0.
            put<uint8_t>(out, static_cast<uint8_t>(std::clamp(in.padCount, 0, 255)));
            put<uint8_t>(out, in.padConnected ? 1 : 0);
            put<uint16_t>(out, static_cast<uint16_t>(bits(in.padHeld)));
            put<uint16_t>(out, static_cast<uint16_t>(bits(in.padDown)));
            for (double a : in.padAxes) put(out, a);
            break;
        default:
            break;
    }
    return out;
}

/// Reads one frame; writes into `in` when given. Empty when it is whole, otherwise what is wrong.
class FrameReader {
public:
    // The position is the caller's own variable: load() learns from it where a frame ended. The
    // bytes are only viewed and must outlive the reader.
    FrameReader(std::string_view bytes, size_t& at) : bytes_(bytes), at_(at) {}

    std::string read(InputSystem* in) {
        uint8_t mask = 0;
        if (!get(mask)) return "ends inside the frame's first byte";
        // Any bit above the known groups is refused, since a group of unknown length can't be
        // skipped. A mask of 64 gives 64 >> 6 = 1 and fails here.
        if (mask >> kGroupCount) return "names input groups this build does not know (" + std::to_string(mask) + ")";
        // Groups are read in bit order, the order record() appends them. A fault stops at once,
        // but groups before it have already reached a given target, which is why load() checks
        // with none.
        for (int g = 0; g < kGroupCount; ++g)
            if (mask & (1u << g))
                if (std::string fault = readGroup(g, in); !fault.empty()) return fault;
        return {};
    }

private:
    template <class T>
    bool get(T& value) {
        // The position never passes the end, so the subtraction can't wrap. On failure neither the
        // value nor the position changes.
        if (bytes_.size() - at_ < sizeof(T)) return false;
        std::memcpy(&value, bytes_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    bool get(Vec2& v) { return get(v.x) && get(v.y); }

    std::string readGroup(int g, InputSystem* in) {
        static constexpr const char* kNames[] = {"keys", "mouse", "touches", "tilt", "axes", "pad"};
        const std::string cut = std::string("ends inside its ") + kNames[g];
        switch (g) {
            case kKeys: {
                uint64_t held = 0, down = 0, up = 0;
                uint8_t any = 0;
                // Everything is read into locals first, so a cut group leaves the target's keys
                // untouched.
                if (!get(held) || !get(down) || !get(up) || !get(any)) return cut;
                if (in) {
                    unpack(held, in->held);
                    unpack(down, in->down);
                    unpack(up, in->up);
                    in->anyDown = any != 0;
                }
                return {};
            }
            case kMouse: {
                Vec2 mouse;
                uint16_t buttons = 0;
                if (!get(mouse) || !get(buttons)) return cut;
                if (in) {
                    in->mouse = mouse;
                    unpack(buttons, in->mouseHeld);
                    // A stored 9 shifted by 3 leaves 1, so button 0 is down; the up bits above are
                    // ignored because the array has three entries.
                    unpack(buttons >> 3, in->mouseDown);
                    unpack(buttons >> 6, in->mouseUp);
                }
                return {};
            }
            case kTouches: {
                uint8_t count = 0;
                if (!get(count)) return cut;
                if (count > kMostTouches) return "holds " + std::to_string(count) + " touches, more than " +
                                                 std::to_string(kMostTouches);
                // The group carries the whole list, so the old touches go first; a count of zero
                // leaves none.
                if (in) in->touches.clear();
                for (uint8_t i = 0; i < count; ++i) {
                    Touch t;
                    int32_t id = 0;
                    uint8_t phase = 0;
                    if (!get(id) || !get(t.position) || !get(t.deltaPosition) || !get(phase)) return cut;
                    // Checked before the cast, so no value above Canceled becomes a TouchPhase.
                    if (phase > static_cast<uint8_t>(TouchPhase::Canceled)) return "has a touch in an unknown phase";
                    t.fingerId = id;
                    t.phase = static_cast<TouchPhase>(phase);
                    if (in) in->touches.push_back(t);
                }
                return {};
            }
            case kTilt: {
                Vec3 a;
                if (!get(a.x) || !get(a.y) || !get(a.z)) return cut;
                if (in) in->acceleration = a;
                return {};
            }
            case kAxes: {
                InputSystem::Axis h, v;
                if (!get(h.value) || !get(h.raw) || !get(v.value) || !get(v.raw)) return cut;
                if (in) {
                    in->horizontal = h;
                    in->vertical = v;
                }
                return {};
            }
            case kPad: {
                uint8_t count = 0, connected = 0;
                uint16_t held = 0, down = 0;
                // The assignment to padAxes below compiles only while PadAxis has six entries,
                // which keeps this in step with the loop in group().
                std::array<double, 6> axes{};
                if (!get(count) || !get(connected) || !get(held) || !get(down)) return cut;
                for (double& a : axes)
                    if (!get(a)) return cut;
                if (in) {
                    in->padCount = count;
                    in->padConnected = connected != 0;
                    unpack(held, in->padHeld);
                    unpack(down, in->padDown);
                    in->padAxes = axes;
                }
                return {};
            }
            default:
                return {};
        }
    }

    std::string_view bytes_;
    size_t& at_;
};

}  // namespace

// Call once per frame. If only mouse and touches changed, the mask is 2 | 4 = 6; a frame without
// changes still adds a zero byte, so the frame count holds.
void InputTape::record(const InputSystem& in) {
    uint8_t mask = 0;
    std::string changed;
    for (int g = 0; g < kGroupCount; ++g) {
        std::string now = group(in, g);
        std::string& last = last_[static_cast<size_t>(g)];
        // The first frame writes every group, so a tape never depends on a starting state.
        if (bytes_.empty() || now != last) {
            mask |= static_cast<uint8_t>(1u << g);
            changed += now;
            last = std::move(now);
        }
    }
    // Appended only after the loop, because bytes_ must stay empty while the first frame's groups
    // are being tested.
    bytes_ += static_cast<char>(mask);
    bytes_ += changed;
}

// Frames gather in a local list and replace the old tape only once all are sound. Empty input is
// accepted and gives a tape that is finished at once. Each read consumes at least the mask byte,
// so the loop ends.
std::string InputTape::load(std::string_view bytes) {
    std::vector<std::string> frames;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t start = at;
        FrameReader reader(bytes, at);
        if (std::string fault = reader.read(nullptr); !fault.empty())
            return "input frame " + std::to_string(frames.size() + 1) + " (byte " + std::to_string(start) + ") " + fault;
        // The full mask is (1 << 6) - 1 = 63. Without it, playback would show leftovers of
        // whatever state the input system had before.
        if (frames.empty() && static_cast<uint8_t>(bytes[start]) != (1u << kGroupCount) - 1)
            return "input frame 1 does not hold the whole input state";
        // The frame's mask and groups are copied, so the caller's bytes may go away after load().
        frames.emplace_back(bytes.substr(start, at - start));
    }
    frames_ = std::move(frames);
    next_ = 0;
    return {};
}

// Leaves the input system untouched when no frame is left. Each frame is its own string, so
// reading starts at 0.
bool InputTape::play(InputSystem& in) {
    if (finished()) return false;
    size_t at = 0;
    FrameReader reader(frames_[next_], at);
    reader.read(&in);  // checked whole by load()
    ++next_;
    return true;
}

}  // namespace engine
