/*
 * Turns the measurements of a CarShape into coloured geometry for a car body, and works out the
 * points where lamps, wheels, cameras and the collision box belong. A Hull is made first from a
 * few cross-sections along the car; the drawing steps then ask it for height and half-width, so
 * attached pieces follow the body's outline. Geometry is added to the builders in BodyParts, whose
 * current colour stays set until changed, so each step picks its colour before it draws. In these
 * coordinates x runs to the car's right, y up from the ground and z forward, with the body centred
 * on z = 0. Wheels are built separately, around a centre the caller gives.
 */
#include "assetgen/CarBody.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265f;

/// A cross-section of the lower hull.
struct Station {
    // In metres: z along the car, bottom and top as heights above the ground, and halfWidth from
    // the centre line to one side.
    float z, bottom, top, halfWidth;
};

/// The eight corners of a hull section, counter-clockwise from the lower right as seen
/// from the front: lower chamfer, side, shoulder, top, and back down the left.
std::array<std::array<float, 2>, 8> ring(const Station& s) {
    // The bevels shrink with a low section. At h = 0.5 they are 0.14 and 0.09; at h = 0.3 they are
    // 0.09 and 0.066. Together they take at most 0.52 of h, so the side between them keeps a
    // positive height.
    const float h = s.top - s.bottom, lo = std::min(0.14f, 0.3f * h), up = std::min(0.09f, 0.22f * h);
    const float w = s.halfWidth;
    // drawHull relies on this order: the edge from corner 7 back to corner 0 is the underside, and
    // edges 0 and 6 are the lower chamfers.
    return {{{w - 0.1f, s.bottom},
             {w, s.bottom + lo},
             {w, s.top - up},
             {w - 0.08f, s.top},
             {-(w - 0.08f), s.top},
             {-w, s.top - up},
             {-w, s.bottom + lo},
             {-(w - 0.1f), s.bottom}}};
}

// The car's outline as sections sorted from tail to nose. After construction neighbours are at
// least 0.05 m apart, which at() needs because it divides by that distance, and the first and last
// sections are the true ends of the car.
class Hull {
public:
    explicit Hull(const CarShape& c) {
        const float L = c.length, w = c.width / 2;
        // The two end sections are narrower and higher underneath, so the body tapers there. Just
        // behind the nose the top has risen 30% of the way to the bonnet: nose 0.7 and bonnet 0.9
        // give 0.76.
        stations_ = {{-L / 2, c.clearance + 0.1f, c.tailTop, w - 0.06f},
                     {-L / 2 + 0.2f, c.clearance, c.deckTop, w},
                     {c.rearWindowBase, c.clearance, c.deckTop, w},
                     {c.windshieldBase, c.clearance, c.hoodTop, w},
                     {L / 2 - 0.25f, c.clearance, c.noseTop + (c.hoodTop - c.noseTop) * 0.3f, w},
                     {L / 2, c.clearance + 0.08f, c.noseTop, w - 0.07f}};
        // The shape may put the rear window's foot closer to the tail than the fixed 0.2 m
        // section, so the order written above can't be relied on.
        std::sort(stations_.begin(), stations_.end(), [](const Station& a, const Station& b) { return a.z < b.z; });
        std::vector<Station> kept;
        for (const Station& s : stations_) {
            // Keep the ends exactly; drop inner stations that crowd a neighbour.
            if (!kept.empty() && s.z - kept.back().z < 0.05f) {
                // The nose replaces the crowded neighbour: with sections at 1.97 and 2.0 the one
                // at 2.0 stays. The address comparison works because the loop takes references
                // into stations_, which is why that vector is replaced only after the loop.
                if (&s == &stations_.back()) kept.back() = s;
                continue;
            }
            kept.push_back(s);
        }
        stations_ = kept;
    }
    const std::vector<Station>& stations() const { return stations_; }

    /// Height of the hull's top at z, m.
    float topAt(float z) const { return at(z).top; }
    float halfWidthAt(float z) const { return at(z).halfWidth; }
    // Blends linearly between the two sections around z. Halfway between tops of 0.8 and 1.0 the
    // top is 0.9. Beyond either end the end section itself comes back, with its own z and not the
    // one asked for.
    Station at(float z) const {
        if (z <= stations_.front().z) return stations_.front();
        for (size_t i = 1; i < stations_.size(); ++i) {
            const Station &a = stations_[i - 1], &b = stations_[i];
            if (z <= b.z) {
                float t = (z - a.z) / (b.z - a.z);
                return {z, a.bottom + (b.bottom - a.bottom) * t, a.top + (b.top - a.top) * t,
                        a.halfWidth + (b.halfWidth - a.halfWidth) * t};
            }
        }
        return stations_.back();
    }

private:
    std::vector<Station> stations_;
};

V3 at3(std::array<float, 2> p, float z) { return {p[0], p[1], z}; }

// Joins each pair of neighbouring sections with eight quads, one per ring edge, then closes both
// ends.
void drawHull(const Hull& hull, const CarShape& c, BodyParts& parts) {
    const auto& st = hull.stations();
    for (size_t i = 1; i < st.size(); ++i) {
        auto ra = ring(st[i - 1]), rb = ring(st[i]);
        const float za = st[i - 1].z, zb = st[i].z;
        const float cy = (st[i].top + st[i].bottom) * 0.5f;
        for (size_t k = 0; k < 8; ++k) {
            size_t n = (k + 1) % 8;
            V3 a = at3(ra[k], za), b = at3(ra[n], za), d = at3(rb[k], zb), e = at3(rb[n], zb);
            V3 mid = (a + b + d + e) * 0.25f;
            // Points from the car's lengthwise axis to the middle of the face. It has no z part
            // and isn't unit length; it serves as the outward direction for the quad.
            V3 out = mid - V3{0, cy, mid[2]};
            const bool bottom = k == 7, lower = k == 0 || k == 6;
            Builder& b2 = bottom || (lower && c.cladding) ? parts.detail : parts.paint;
            if (bottom) b2.color(shade(c.trim, 0.6f));
            else if (lower && c.cladding) b2.color(c.trim);
            else b2.color(parts.paintVertex);
            // The corners go round the face, hence e before d; the other order would cross the
            // quad over itself.
            b2.quad(a, b, e, d, out);
        }
    }
    // End caps, flat fronts and backs.
    for (bool front : {false, true}) {
        // The sections are sorted by z, so the last is the nose and the first is the tail.
        const Station& s = front ? st.back() : st.front();
        auto r = ring(s);
        std::vector<V3> cap;
        for (auto p : r) cap.push_back(at3(p, s.z));
        parts.paint.color(parts.paintVertex).polygon(cap, {0, 0, front ? 1.0f : -1.0f});
    }
}

/// The glass house: four stations from the rear window's foot to the windshield's.
void drawCabin(const Hull& hull, const CarShape& c, BodyParts& parts) {
    const float zs[4] = {c.rearWindowBase, c.roofRear, c.roofFront, c.windshieldBase};
    struct R {
        V3 p[4];
    };
    R rings[4];
    for (int i = 0; i < 4; ++i) {
        // The foot sits 1 cm below the hull's top, so the cabin is sunk into the body and leaves
        // no gap.
        float z = zs[i], base = hull.topAt(z) - 0.01f, hw = hull.halfWidthAt(z);
        // The end rings are almost flat and the middle two rise to the roof, which makes the rear
        // window and windshield slope. With the hull's top at 0.9, an end ring runs from 0.89 to
        // 0.895.
        float top = (i == 1 || i == 2) ? c.roof : base + 0.005f;
        float wb = hw - c.cabinInset, wt = hw - c.roofInset;
        rings[i] = {{{wb, base, z}, {wt, top, z}, {-wt, top, z}, {-wb, base, z}}};
    }
    // A negative red means the roof has no colour of its own and takes the paint. A roof with its
    // own colour goes to the detail builder instead, apart from the paint.
    const Rgb roof = c.roofColor.r < 0 ? parts.paintVertex : c.roofColor;
    const bool ownRoof = c.roofColor.r >= 0;
    for (int i = 0; i < 3; ++i) {
        const R &a = rings[i], &b = rings[i + 1];
        // Sides: the rear quarter is body, the rest glass.
        for (float side : {1.0f, -1.0f}) {
            // Ring points run right foot, right top, left top, left foot, so the pair starting at
            // 0 is the right side and the pair starting at 2 the left.
            int p = side > 0 ? 0 : 2, q = p + 1;
            Builder& bb = i == 0 ? parts.paint : parts.detail;
            bb.color(i == 0 ? parts.paintVertex : c.glass);
            bb.quad(a.p[p], a.p[q], b.p[q], b.p[p], {side, 0.3f, 0});
        }
        // The middle bay is the roof; the bay behind it is the rear window and the one ahead the
        // windshield.
        if (i == 1) {
            Builder& bb = ownRoof ? parts.detail : parts.paint;
            bb.color(roof).quad(a.p[1], a.p[2], b.p[2], b.p[1], {0, 1, 0});
        } else {
            V3 out = i == 0 ? V3{0, 1, -1} : V3{0, 1, 1};
            parts.detail.color(c.glass).quad(a.p[1], a.p[2], b.p[2], b.p[1], out);
        }
    }
    // Pillars between the side windows.
    const float roofLen = c.roofFront - c.roofRear;
    // A roof under 0.6 m gets no pillar, and a longer one at least one. A length of 1.5 gives
    // int(1.30) = 1 pillar at the middle; 2.4 gives int(2.09) = 2, at the thirds.
    const int pillars = roofLen < 0.6f ? 0 : std::max(1, int(roofLen / 1.15f));
    for (int k = 1; k <= pillars; ++k) {
        float z = c.roofRear + roofLen * float(k) / float(pillars + 1);
        float base = hull.topAt(z), hw = hull.halfWidthAt(z);
        // The pillars stand 8 mm outside the glass, so the two surfaces don't share a plane and
        // flicker.
        float wb = hw - c.cabinInset + 0.008f, wt = hw - c.roofInset + 0.008f;
        Builder& bb = c.pillarsBlack ? parts.detail : parts.paint;
        bb.color(c.pillarsBlack ? c.trim : parts.paintVertex);
        for (float s : {1.0f, -1.0f})
            bb.quad({s * wb, base, z - 0.06f}, {s * wb, base, z + 0.06f}, {s * wt, c.roof, z + 0.06f},
                    {s * wt, c.roof, z - 0.06f}, {s, 0.3f, 0});
    }
}

/// Thin strips laid over the hull's top and the roof (racing stripes).
void drawStripes(const Hull& hull, const CarShape& c, BodyParts& parts) {
    // Set once for all the quads below, since nothing else draws with this builder in between.
    Builder& d = parts.detail.color(c.stripe);
    const auto& st = hull.stations();
    // Two stripes 0.16 m wide, from -0.24 to -0.08 and from 0.08 to 0.24, mirrored about the
    // centre line.
    for (float x0 : {-0.24f, 0.08f}) {
        float x1 = x0 + 0.16f;
        for (size_t i = 1; i < st.size(); ++i) {
            float za = st[i - 1].z, zb = st[i].z;
            // Only over the bonnet and the boot: the glass house covers the rest.
            if (zb <= c.windshieldBase + 0.01f && za >= c.rearWindowBase - 0.01f) continue;
            // Lifted 6 mm off the surface so that the stripe isn't in the same plane as the paint.
            float ya = st[i - 1].top + 0.006f, yb = st[i].top + 0.006f;
            d.quad({x0, ya, za}, {x1, ya, za}, {x1, yb, zb}, {x0, yb, zb}, {0, 1, 0});
        }
        float y = c.roof + 0.006f;
        d.quad({x0, y, c.roofRear}, {x1, y, c.roofRear}, {x1, y, c.roofFront}, {x0, y, c.roofFront}, {0, 1, 0});
    }
}

void drawArches(const CarShape& c, BodyParts& parts, const Hull& hull) {
    // The dark arch is a fifth larger than the wheel: a radius of 0.35 gives 0.42, with the top of
    // the arch at 0.35 + 0.42 = 0.77.
    const float r = c.wheelRadius * 1.2f;
    for (float z : {c.frontAxle, c.rearAxle})
        for (float s : {1.0f, -1.0f}) {
            float x = s * (hull.halfWidthAt(z) + 0.004f);
            std::vector<V3> arch;
            arch.push_back({x, c.clearance, z + r});
            // Seven points 30 degrees apart, from the front over the top to the back. The points
            // added before and after the loop carry the outline straight down to the hull's
            // underside.
            for (int k = 0; k <= 6; ++k) {
                float a = kPi * float(k) / 6.0f;
                arch.push_back({x, c.wheelRadius + std::sin(a) * r, z + std::cos(a) * r});
            }
            arch.push_back({x, c.clearance, z - r});
            parts.detail.color(shade(c.trim, 0.5f)).polygon(arch, {s, 0, 0});
        }
}

void drawSpoiler(const CarShape& c, BodyParts& parts, const Hull& hull) {
    // The width is measured 0.2 m in from the tail, past the narrowed end section.
    const float L = c.length, hw = hull.halfWidthAt(-L / 2 + 0.2f), top = c.deckTop;
    switch (c.spoiler) {
        case Spoiler::None: break;
        case Spoiler::Lip: parts.paint.color(parts.paintVertex).box({0, top + 0.03f, -L / 2 + 0.12f}, {2 * hw - 0.2f, 0.05f, 0.16f}); break;
        case Spoiler::Duck:
            parts.paint.color(parts.paintVertex).box({0, top + 0.05f, -L / 2 + 0.14f}, {2 * hw - 0.1f, 0.09f, 0.24f});
            break;
        case Spoiler::Wing:
            for (float s : {1.0f, -1.0f}) {
                // The struts reach from the deck to 0.26 above it and the blade starts at 0.25, so
                // they overlap by 1 cm.
                parts.detail.color(c.trim).box({s * hw * 0.55f, top + 0.13f, -L / 2 + 0.22f}, {0.05f, 0.26f, 0.1f});
                parts.detail.color(c.trim).box({s * (hw - 0.02f), top + 0.28f, -L / 2 + 0.2f}, {0.03f, 0.12f, 0.36f});
            }
            parts.paint.color(parts.paintVertex).box({0, top + 0.27f, -L / 2 + 0.2f}, {2 * hw - 0.04f, 0.04f, 0.34f});
            break;
    }
}

void drawRoofItem(const CarShape& c, BodyParts& parts, const Hull& hull) {
    const float zm = (c.roofFront + c.roofRear) / 2, y = c.roof, len = c.roofFront - c.roofRear;
    // Half the roof's width at its middle, after the inset, so the rack and beacons stay on the
    // roof and not over the wider hull.
    const float hwT = hull.halfWidthAt(zm) - c.roofInset;
    switch (c.roofItem) {
        case RoofItem::None: break;
        case RoofItem::LightBar:
            parts.detail.color(c.trim).box({0, y + 0.03f, zm}, {1.2f, 0.06f, 0.3f});
            // The lamps begin 5 mm inside the base, whose top is 0.06 above the roof. Each spans
            // 0.03 to 0.59 from the centre, and the pale block between them covers the gap.
            parts.detail.color({0.95f, 0.08f, 0.06f}).box({-0.31f, y + 0.1f, zm}, {0.56f, 0.09f, 0.26f});
            parts.detail.color({0.1f, 0.25f, 1.0f}).box({0.31f, y + 0.1f, zm}, {0.56f, 0.09f, 0.26f});
            parts.detail.color({0.9f, 0.9f, 0.92f}).box({0, y + 0.1f, zm}, {0.08f, 0.1f, 0.27f});
            break;
        case RoofItem::Rack:
            for (float s : {1.0f, -1.0f})
                parts.detail.color(c.trim).box({s * (hwT - 0.06f), y + 0.05f, zm}, {0.05f, 0.07f, len * 0.95f});
            for (float f : {-0.3f, 0.3f})
                parts.detail.color(c.trim).box({0, y + 0.08f, zm + f * len}, {2 * hwT - 0.1f, 0.03f, 0.05f});
            break;
        case RoofItem::TaxiSign:
            parts.detail.color({0.98f, 0.85f, 0.15f}).box({0, y + 0.08f, zm}, {0.6f, 0.15f, 0.22f});
            break;
        case RoofItem::Beacon:
            for (float s : {1.0f, -1.0f})
                parts.detail.color({1.0f, 0.55f, 0.05f}).box({s * (hwT - 0.2f), y + 0.07f, c.roofFront - 0.15f}, {0.2f, 0.13f, 0.2f});
            break;
    }
}

}  // namespace

// Adds to the builders in `parts` without clearing them, and returns the anchors. The vertex
// colours in `parts` must be set beforehand, since every painted piece and lamp copies them.
CarAnchors buildCarBody(const CarShape& c, BodyParts& parts) {
    Hull hull(c);
    drawHull(hull, c, parts);
    drawCabin(hull, c, parts);
    if (c.stripes) drawStripes(hull, c, parts);
    drawArches(c, parts, hull);

    const float L = c.length;
    const Station front = hull.stations().back(), rear = hull.stations().front();
    CarAnchors a{};

    // Front: lamps, indicators, grille, bumper, number plate.
    const float lampW = std::min(0.42f, 0.23f * c.width), headY = front.top - 0.1f;
    // Puts the lamp's outer edge 0.1 m inside the nose's side.
    const float headX = front.halfWidth - 0.1f - lampW / 2, zf = L / 2;
    for (float s : {-1.0f, 1.0f}) {
        parts.headLamp.color(parts.headVertex).box({s * headX, headY, zf + 0.012f}, {lampW, 0.11f, 0.03f});
        parts.detail.color({1.0f, 0.55f, 0.08f}).box({s * (front.halfWidth - 0.05f), headY, zf - 0.04f}, {0.07f, 0.08f, 0.1f});
    }
    // The anchors lie 5 cm ahead of the nose, clear of the lamp boxes, whose faces end at 2.7 cm.
    // They are worked out apart from the boxes, so moving a lamp means changing both.
    a.headLeft = {-headX, headY, zf + 0.05f};
    a.headRight = {headX, headY, zf + 0.05f};
    a.indicatorFrontLeft = {-(front.halfWidth - 0.03f), headY, zf - 0.02f};
    a.indicatorFrontRight = {front.halfWidth - 0.03f, headY, zf - 0.02f};
    // Fills the space between the lamps less 4 cm on each side, but is at least 0.3 m wide.
    const float grilleW = std::max(0.3f, 2 * (headX - lampW / 2) - 0.08f);
    parts.detail.color(c.chromeGrille ? Rgb{0.75f, 0.76f, 0.78f} : shade(c.trim, 0.8f))
        .box({0, headY - 0.06f, zf + 0.008f}, {grilleW, 0.16f, 0.02f});
    const float bumperY = front.bottom + 0.07f;
    Builder& fb = c.cladding ? parts.detail : parts.paint;
    fb.color(c.cladding ? c.trim : parts.paintVertex).box({0, bumperY, zf + 0.03f}, {2 * front.halfWidth + 0.04f, 0.15f, 0.1f});
    // The bumper's front face is at zf + 0.08, and the plate lies directly on it.
    parts.detail.color({0.92f, 0.92f, 0.9f}).box({0, bumperY, zf + 0.085f}, {0.42f, 0.09f, 0.01f});
    if (c.bullBar) {
        parts.detail.color({0.55f, 0.56f, 0.58f}).box({0, bumperY + 0.22f, zf + 0.12f}, {grilleW + 0.2f, 0.05f, 0.05f});
        for (float s : {-1.0f, 1.0f})
            parts.detail.color({0.55f, 0.56f, 0.58f}).box({s * grilleW / 2, bumperY + 0.12f, zf + 0.12f}, {0.05f, 0.25f, 0.05f});
    }

    // Rear: tail, reverse and indicator lamps, bumper, plate, exhausts.
    const float zr = -L / 2, tailY = rear.top - 0.1f, tailW = std::min(0.4f, 0.22f * c.width);
    const float tailX = rear.halfWidth - 0.08f - tailW / 2;
    for (float s : {-1.0f, 1.0f}) {
        parts.tailLamp.color(parts.tailVertex).box({s * tailX, tailY, zr - 0.012f}, {tailW, 0.12f, 0.03f});
        // The reverse lamp sits inboard of the tail lamp with a 1 cm gap: its centre is 0.07 from
        // the tail lamp's edge and its half-width is 0.06. Its anchors below repeat the same
        // offset.
        parts.detail.color({0.85f, 0.85f, 0.88f}).box({s * (tailX - tailW / 2 - 0.07f), tailY, zr - 0.01f}, {0.12f, 0.08f, 0.025f});
        parts.detail.color({1.0f, 0.5f, 0.05f}).box({s * (rear.halfWidth - 0.03f), tailY - 0.1f, zr - 0.01f}, {0.06f, 0.06f, 0.025f});
    }
    a.tailLeft = {-tailX, tailY, zr - 0.05f};
    a.tailRight = {tailX, tailY, zr - 0.05f};
    a.reverseLeft = {-(tailX - tailW / 2 - 0.07f), tailY, zr - 0.05f};
    a.reverseRight = {tailX - tailW / 2 - 0.07f, tailY, zr - 0.05f};
    a.indicatorRearLeft = {-(rear.halfWidth - 0.03f), tailY - 0.1f, zr - 0.05f};
    a.indicatorRearRight = {rear.halfWidth - 0.03f, tailY - 0.1f, zr - 0.05f};
    const float rbY = rear.bottom + 0.05f;
    Builder& rb = c.cladding ? parts.detail : parts.paint;
    rb.color(c.cladding ? c.trim : parts.paintVertex).box({0, rbY, zr - 0.03f}, {2 * rear.halfWidth + 0.04f, 0.15f, 0.1f});
    parts.detail.color({0.92f, 0.92f, 0.9f}).box({0, tailY - 0.16f, zr - 0.006f}, {0.42f, 0.1f, 0.01f});
    // The pipes run from 0.1 m behind the tail forwards into the body, so 2 cm shows past the
    // bumper.
    if (c.twinExhaust)
        for (float s : {-1.0f, 1.0f}) parts.detail.color({0.6f, 0.6f, 0.62f}).prism({s * 0.35f * c.width / 2 * 1.6f, rbY - 0.06f, zr - 0.1f}, 2, 0.14f, 0.045f, 0.045f, 8);

    // Mirrors at the foot of the windshield.
    {
        // Half the cabin's width at its foot, the line the mirrors are measured from. The arm
        // reaches from 1 cm inside that line to 7 cm outside it, and overlaps the housing, which
        // starts 1 cm outside.
        float z = c.windshieldBase - 0.3f, hw = hull.halfWidthAt(z) - c.cabinInset;
        for (float s : {-1.0f, 1.0f}) {
            parts.paint.color(parts.paintVertex).box({s * (hw + 0.09f), hull.topAt(z) + 0.1f, z}, {0.16f, 0.1f, 0.08f});
            parts.detail.color(c.trim).box({s * (hw + 0.03f), hull.topAt(z) + 0.05f, z}, {0.08f, 0.04f, 0.05f});
        }
    }
    if (c.hoodScoop) {
        float z = (c.windshieldBase + L / 2) / 2;
        parts.detail.color(c.trim).box({0, hull.topAt(z) + 0.03f, z}, {0.5f, 0.07f, 0.45f});
    }
    if (c.sideSkirts) {
        // Leaves 1.25 wheel radii free at each axle, just more than the 1.2 of the arches. Axles
        // 2.6 m apart with a radius of 0.34 give a skirt of 1.75 m.
        float z = (c.frontAxle + c.rearAxle) / 2, len = c.frontAxle - c.rearAxle - 2.5f * c.wheelRadius;
        for (float s : {-1.0f, 1.0f}) parts.detail.color(c.trim).box({s * (c.width / 2 + 0.01f), c.clearance + 0.05f, z}, {0.05f, 0.1f, len});
    }
    // A height of zero or less means no door stripe.
    if (c.doorStripeY > 0) {
        float z0 = c.rearAxle + c.wheelRadius * 1.3f, z1 = c.frontAxle - c.wheelRadius * 1.3f;
        for (float s : {-1.0f, 1.0f})
            parts.detail.color(c.stripe).box({s * (c.width / 2 + 0.004f), c.doorStripeY, (z0 + z1) / 2}, {0.01f, 0.16f, z1 - z0});
    }
    drawSpoiler(c, parts, hull);
    drawRoofItem(c, parts, hull);
    // An optional hook for shape-specific pieces. It runs after the standard body is drawn, so it
    // can add to every builder.
    if (c.extras) c.extras(parts, c);

    // Puts the tyre's outer face 3 cm outside the body's side, whatever the wheel's width.
    const float wx = c.width / 2 - c.wheelWidth / 2 + 0.03f;
    // Order: front left, front right, rear left, rear right.
    a.wheels = {V3{-wx, c.wheelRadius, c.frontAxle}, V3{wx, c.wheelRadius, c.frontAxle}, V3{-wx, c.wheelRadius, c.rearAxle},
                V3{wx, c.wheelRadius, c.rearAxle}};
    a.hoodCamera = {0, hull.topAt(c.windshieldBase) + 0.32f, c.windshieldBase + 0.2f};
    // High enough over the roof that the road right ahead of the car shows past it.
    a.wheelCamera = {0, c.roof + 1.4f, -L / 2 - 4.65f - c.roof};
    // Low in the body, 30% of the way from the underside to the bonnet, and 5 cm ahead of the
    // midpoint between the axles. A clearance of 0.2 and a bonnet at 0.9 give 0.41.
    a.centerOfMass = {0, c.clearance + (c.hoodTop - c.clearance) * 0.3f, (c.frontAxle + c.rearAxle) / 2 + 0.05f};
    const float topMost = std::max(c.roof, c.deckTop);
    // The box's top is level with the roof or deck and its floor is 4 cm above the hull's
    // underside. With clearance 0.2 and roof 1.4 it is 1.16 high around 0.82, from 0.24 to 1.4.
    // Spoilers and roof items aren't counted.
    a.boxCenter = {0, (c.clearance + topMost) / 2 + 0.02f, 0};
    a.boxSize = {c.width, topMost - c.clearance - 0.04f, L};
    return a;
}

// Tyre, rim and hub are prisms along x, each a little longer and thinner than the one before, so
// on both sides the rim stands 6 mm proud of the tyre and the hub 12 mm.
void buildWheel(Builder& b, V3 c, float r, float w, Rgb rim, int spokes) {
    b.color({0.06f, 0.06f, 0.065f}).prism({c[0] - w / 2, c[1], c[2]}, 0, w, r, r, 16);
    b.color(rim).prism({c[0] - w / 2 - 0.006f, c[1], c[2]}, 0, w + 0.012f, r * 0.64f, r * 0.64f, 16);
    b.color(shade(rim, 0.5f)).prism({c[0] - w / 2 - 0.012f, c[1], c[2]}, 0, w + 0.024f, r * 0.16f, r * 0.16f, 8);
    // Dark windows between the spokes, so the wheel is seen to turn.
    for (float s : {-1.0f, 1.0f}) {
        // The windows lie 9 mm out from the tyre's side, in front of the rim's face and behind the
        // hub's.
        float x = c[0] + s * (w / 2 + 0.009f);
        for (int k = 0; k < spokes; ++k) {
            // Each window takes the middle 60% of its sector and the rim left between two of them
            // reads as a spoke. With five spokes that is 43.2 of 72 degrees. A count of zero draws
            // no windows.
            float a0 = 2 * kPi * (float(k) + 0.2f) / float(spokes), a1 = 2 * kPi * (float(k) + 0.8f) / float(spokes);
            float ri = r * 0.24f, ro = r * 0.56f;
            auto p = [&](float a, float rr) { return V3{x, c[1] + std::cos(a) * rr, c[2] + std::sin(a) * rr}; };
            b.color({0.1f, 0.1f, 0.11f}).quad(p(a0, ri), p(a0, ro), p(a1, ro), p(a1, ri), {s, 0, 0});
        }
    }
}

}  // namespace assetgen
