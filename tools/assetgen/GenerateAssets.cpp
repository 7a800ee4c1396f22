// Writes the models, sounds and textures the content refers to into the build's
// generated folder: generate_assets <folder>. Everything is made from code, so the
// repository holds no binary assets and every build makes the same files.

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "assetgen/Generators.h"
#include "assetgen/Writers.h"

namespace {

using assetgen::Part;
constexpr double kPi = 3.14159265358979323846;

/// A small car, 1.8 m wide and 4.2 m long, standing on y = 0 and facing +z.
std::vector<Part> car() {
    Part body{"Body", {0.78f, 0.08f, 0.06f, 1}};
    // The stacked boxes meet without gaps: the body spans y 0.275 to 0.825, bonnet and cabin start
    // at 0.825, and the roof starts at 1.37, just under the cabin's top at 1.375.
    body.box({0, 0.55f, 0}, {1.8f, 0.55f, 4.2f});
    body.box({0, 0.9f, 1.45f}, {1.7f, 0.15f, 1.2f});  // bonnet
    Part cabin{"Glass", {0.10f, 0.14f, 0.22f, 1}};
    cabin.box({0, 1.1f, -0.25f}, {1.55f, 0.55f, 2.1f});
    Part roof{"Roof", {0.70f, 0.07f, 0.05f, 1}};
    roof.box({0, 1.4f, -0.35f}, {1.5f, 0.06f, 1.7f});
    // Wheel centres sit one tyre radius, 0.36, above the ground, so the tyres just touch y = 0.
    Part tyres{"Tyre", {0.05f, 0.05f, 0.05f, 1}};
    for (float x : {-0.82f, 0.82f})
        for (float z : {-1.35f, 1.35f}) tyres.cylinderX({x, 0.36f, z}, 0.36f, 0.28f, 20);
    Part rims{"Rim", {0.75f, 0.75f, 0.78f, 1}};
    // The tyres end at x = 0.82 + 0.14 = 0.96 and the rims run from 0.96 to 0.98, so the discs
    // show outside the tyre instead of being buried in it.
    for (float x : {-0.97f, 0.97f})
        for (float z : {-1.35f, 1.35f}) rims.cylinderX({x, 0.36f, z}, 0.2f, 0.02f, 16);
    // The second colour is the emission. The lamps are centred on the body's end face at z = 2.1,
    // so half their depth, 2 cm, stands proud of it.
    Part head{"Headlight", {1, 1, 0.9f, 1}, {1.0f, 0.95f, 0.8f}};
    for (float x : {-0.62f, 0.62f}) head.box({x, 0.65f, 2.1f}, {0.4f, 0.14f, 0.04f});
    Part tail{"Taillight", {0.8f, 0.02f, 0.02f, 1}, {0.9f, 0.05f, 0.03f}};
    for (float x : {-0.65f, 0.65f}) tail.box({x, 0.7f, -2.1f}, {0.35f, 0.12f, 0.04f});
    return {body, cabin, roof, tyres, rims, head, tail};
}

/// An engine hum that loops seamlessly: whole cycles of every partial in 2 s.
std::vector<int16_t> engineLoop(int rate) {
    const int n = rate * 2;
    std::vector<int16_t> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double t = double(i) / rate;
        // Any new partial must be a multiple of 0.5 Hz to keep the loop seamless. The weights sum
        // to 0.93, so after the 0.6 gain the peak stays under 0.56 of full scale and the cast
        // cannot overflow.
        double v = 0.45 * std::sin(2 * kPi * 55 * t) + 0.25 * std::sin(2 * kPi * 110 * t) +
                   0.15 * std::sin(2 * kPi * 165 * t) + 0.08 * std::sin(2 * kPi * 330 * t);
        v *= 0.85 + 0.15 * std::sin(2 * kPi * 6 * t);  // the firing pulse
        out[size_t(i)] = static_cast<int16_t>(v * 0.6 * 32767);
    }
    return out;
}

std::vector<int16_t> click(int rate) {
    // At 22050 Hz this is 1837 samples, about 83 ms. By then the envelope has fallen to about
    // exp(-5), under 1 %, so the cut at the end is not heard as a second click.
    const int n = rate / 12;
    std::vector<int16_t> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double t = double(i) / rate;
        out[size_t(i)] = static_cast<int16_t>(std::sin(2 * kPi * 1400 * t) * std::exp(-t * 60) * 0.7 * 32767);
    }
    return out;
}

/// Asphalt across three lanes: edge lines, dashed lane lines, a little grain.
bool roadTexture(const std::string& path) {
    const int w = 256, h = 256;
    std::vector<unsigned char> px(size_t(w) * h * 3);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // Takes the high bits, as the low bits of such a generator repeat quickly. The grain
            // runs from -9 to 8, giving asphalt greys of 53 to 70 and, divided by 3, paint of 222
            // to 227.
            int grain = int((seed >> 24) % 18) - 9;
            int v = 62 + grain;
            double u = (x + 0.5) / w;
            // At 256 pixels the edge lines cover columns 8 to 11 and 244 to 247, mirror images of
            // each other.
            bool edge = (u > 0.03 && u < 0.045) || (u > 0.955 && u < 0.97);
            // Dashes fill one half of the height, so the texture repeated along the road gives
            // dashes and gaps of equal length.
            bool dash = (std::abs(u - 1.0 / 3) < 0.008 || std::abs(u - 2.0 / 3) < 0.008) && y < h / 2;
            if (edge || dash) v = 225 + grain / 3;
            unsigned char* p = &px[(size_t(y) * w + size_t(x)) * 3];
            p[0] = p[1] = p[2] = static_cast<unsigned char>(std::clamp(v, 0, 255));
        }
    return stbi_write_png(path.c_str(), w, h, 3, px.data(), w * 3) != 0;
}

bool flareTexture(const std::string& path) {
    const int n = 128;
    std::vector<unsigned char> px(size_t(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Pixel centres map to -1..1 with the origin in the middle of the image.
            double dx = (x + 0.5) / n * 2 - 1, dy = (y + 0.5) / n * 2 - 1;
            double r = std::sqrt(dx * dx + dy * dy);
            // A tight core plus a wider halo; the last factor brings the halo to zero at r = 1.
            // Together with the streak's own fade, this leaves alpha 0 on the border pixels, so no
            // square outline shows.
            double glow = std::exp(-r * r * 9) + 0.35 * std::exp(-r * 4) * (1 - std::min(r, 1.0));
            double streak = std::exp(-std::abs(dy) * 60) * std::max(0.0, 1 - std::abs(dx));
            double a = std::clamp(glow + streak * 0.6, 0.0, 1.0);
            unsigned char* p = &px[(size_t(y) * n + size_t(x)) * 4];
            // Colour is plain white throughout; the shape lives in alpha alone.
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<unsigned char>(a * 255);
        }
    return stbi_write_png(path.c_str(), n, n, 4, px.data(), n * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Exit codes: 0 for success, 1 when something cannot be written, 2 for wrong usage.
    if (argc == 3 && std::string(argv[1]) == "--templates") return assetgen::writeTemplates(argv[2]) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: generate_assets <output folder>\n       generate_assets --templates <content/templates>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path out = argv[1];
    // Made before any writer runs, because the writers expect these folders to exist.
    for (const char* sub : {"models", "models/cars", "models/traffic", "models/road", "sounds", "textures"})
        fs::create_directories(out / sub);
    const int rate = 22050;
    // The chain stops at the first failure, leaving the files written so far in place. The same
    // rate goes to the synthesiser and the file writer; if they differed, the sounds would play at
    // the wrong pitch.
    bool ok = assetgen::writeGlb((out / "models/car.glb").string(), car()) &&
              assetgen::writeOgg((out / "sounds/engine_loop.ogg").string(), rate, engineLoop(rate)) &&
              assetgen::writeWav((out / "sounds/click.wav").string(), rate, click(rate)) &&
              roadTexture((out / "textures/road.png").string()) && flareTexture((out / "textures/flare.png").string()) &&
              assetgen::writeCarModels(out.string()) && assetgen::writeTrafficModels(out.string()) &&
              assetgen::writeRoadModels(out.string()) && assetgen::writeSounds(out.string()) && assetgen::writeMusic(out.string()) &&
              assetgen::writeUiIcons(out.string()) &&
              assetgen::writeCrackedGlass((out / "textures/cracked_glass.png").string());
    if (!ok) {
        std::fprintf(stderr, "generate_assets: cannot write into %s\n", out.c_str());
        return 1;
    }
    return 0;
}
