#pragma once
// Small writers for the asset generator: a glTF 2.0 binary of coloured boxes and
// cylinders, and sounds as WAV or Ogg Vorbis.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

/// A part of a model: triangles of one material, in the engine's axes (x right,
/// y up, z forward; front faces clockwise). The writer mirrors x into glTF's axes.
struct Part {
    std::string material;
    std::array<float, 4> color{1, 1, 1, 1};
    std::array<float, 3> emission{0, 0, 0};
    std::vector<std::array<float, 3>> positions, normals;
    /// Per-vertex colours multiplying `color`; written only when there is one per position.
    std::vector<std::array<float, 4>> colors;
    std::vector<uint32_t> indices;

    void box(std::array<float, 3> centre, std::array<float, 3> size);
    /// A cylinder along x (a wheel), `segments` around.
    void cylinderX(std::array<float, 3> centre, float radius, float width, int segments);
};

bool writeGlb(const std::string& path, const std::vector<Part>& parts);

bool writeWav(const std::string& path, int sampleRate, const std::vector<int16_t>& mono);
bool writeOgg(const std::string& path, int sampleRate, const std::vector<int16_t>& mono);

}  // namespace assetgen
