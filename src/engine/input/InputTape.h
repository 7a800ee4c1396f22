#pragma once
// A run's input, frame by frame: what the input system gathered at the start of each
// frame, kept so that a later run can be handed exactly the same frames.
//
// Each frame is written as a byte of the groups that changed since the frame before
// (keys, mouse, touches, tilt, axes, pad), then those groups; doubles are stored bit for
// bit, so a played-back frame reads exactly as the recorded one did.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class InputSystem;

class InputTape {
public:
    /// Appends the input system's state of this frame.
    void record(const InputSystem& in);
    const std::string& bytes() const { return bytes_; }

    /// Reads a whole tape; empty when it is well formed, otherwise what is wrong with it,
    /// naming the frame. Nothing is kept from a faulty tape.
    std::string load(std::string_view bytes);
    /// Frames a loaded tape holds, and how many have been played.
    size_t frameCount() const { return frames_.size(); }
    size_t played() const { return next_; }
    bool finished() const { return next_ >= frames_.size(); }
    /// Writes the next frame into the input system's state; false once every frame has played.
    bool play(InputSystem& in);

private:
    std::string bytes_;
    std::vector<std::string> frames_;  // each frame's full state, in the recorder's layout
    std::array<std::string, 6> last_;  // each group as recorded last
    size_t next_ = 0;
};

}  // namespace engine
