#pragma once
// What a headless engine draws next, read back: the frame is saved as a screenshot to a file
// of this process's own (tests run side by side) and loaded again.

#include <stb_image.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/window.h"

namespace testsupport {

struct Picture {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    /// Red, green and blue at a pixel, rows from the top.
    std::array<int, 3> at(int x, int y) const {
        const unsigned char* p = &rgb[size_t((y * w + x) * 3)];
        return {p[0], p[1], p[2]};
    }
};

/// Runs one frame of `engine` and returns what it drew; empty (a failed expectation said)
/// when no picture came.
inline Picture shoot(engine::Engine& engine) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("highway-test-picture-" + std::to_string(::getpid()) + ".png");
    EXPECT_TRUE(engine::Window::requestScreenshot(path.string()));
    engine.runFrame();
    Picture pic;
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &pic.w, &pic.h, &n, 3);
    if (data) pic.rgb.assign(data, data + pic.w * pic.h * 3);
    stbi_image_free(data);
    std::filesystem::remove(path);
    return pic;
}

}  // namespace testsupport
