// What the back of a truck shows at night: glowing tail and clearance lamps, striped rear
// marker plates, and reflective tape and plates that shine in the headlights behind.

#include <algorithm>

#include "assetgen/Vehicles.h"

namespace assetgen {

namespace {

const Rgb kTapeYellow{0.98f, 0.78f, 0.1f};

}  // namespace

void truckTail(BodyParts& p, const CarShape& c) {
    // The hull's rear face (see the body's tail lamps): the plates hang under the lamps.
    const float zr = -c.length / 2, tailY = c.tailTop - 0.1f, halfWidth = c.width / 2 - 0.06f;
    const float tailW = std::min(0.4f, 0.22f * c.width), tailX = halfWidth - 0.08f - tailW / 2;
    const float y = tailY - 0.15f, segment = 0.08f;
    for (float s : {-1.0f, 1.0f})
        for (int i = 0; i < 5; ++i) {
            Builder& b = i % 2 ? p.reflective().color(kTapeYellow) : p.tailLamp.color(p.tailVertex);
            b.box({s * (tailX - 0.02f) + (float(i) - 2) * segment, y, zr - 0.014f}, {segment, 0.1f, 0.012f});
        }
    p.reflective().color(kTapeYellow).box({0, tailY - 0.16f, zr - 0.014f}, {0.44f, 0.11f, 0.012f});
}

void backMarking(BodyParts& p, float z, float y0, float y1, float width) {
    // Tape along the outline, drawn just proud of the face at z.
    const float zt = z - 0.006f, h = y1 - y0;
    for (float s : {-1.0f, 1.0f})
        p.reflective().color(kTapeYellow).box({s * (width / 2 - 0.05f), (y0 + y1) / 2, zt}, {0.05f, h - 0.1f, 0.012f});
    for (float y : {y0 + 0.05f, y1 - 0.05f}) p.reflective().color(kTapeYellow).box({0, y, zt}, {width - 0.1f, 0.05f, 0.012f});
    // Red clearance lamps at the top corners, and three between them.
    const float ly = y1 - 0.14f;
    for (float s : {-1.0f, 1.0f}) p.tailLamp.color(p.tailVertex).box({s * (width / 2 - 0.16f), ly, z - 0.015f}, {0.16f, 0.09f, 0.03f});
    for (float x : {-0.22f, 0.0f, 0.22f}) p.tailLamp.color(p.tailVertex).box({x, ly, z - 0.015f}, {0.08f, 0.06f, 0.03f});
}

}  // namespace assetgen
