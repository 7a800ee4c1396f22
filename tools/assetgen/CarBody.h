#pragma once
// A low-poly car body from a handful of proportions: a lower hull lofted through
// stations along z, a glass house on top, and the details that make a car read as one
// (lamps, grille, bumpers, arches, mirrors, spoilers, roof items). Heavier vehicles add
// their cargo boxes, beds and tanks through `extras`.
//
// Axes: x right, y up (0 = the ground under the resting car), z forward; the car's
// centre is at z = 0. Everything a template needs to line up with the model (lamp,
// camera and wheel positions, the body box) comes back in CarAnchors.

#include <functional>
#include <string>
#include <vector>

#include "assetgen/MeshBuilder.h"

namespace assetgen {

enum class Spoiler { None, Lip, Wing, Duck };
enum class RoofItem { None, LightBar, Rack, TaxiSign, Beacon };

/// The four builders a body draws with. Player cars give each its own part (the paint
/// can be recoloured and the lamps glow on their own); traffic folds them into one.
struct BodyParts {
    Builder paint, detail, headLamp, tailLamp;
    /// Vertex colours of paint and lamps: white where they are materials of their own.
    Rgb paintVertex{1, 1, 1}, headVertex{1, 1, 1}, tailVertex{1, 1, 1};
    /// Reflective tape and plates, a material of their own that shines at night as if in the
    /// headlights behind; without one they are details.
    Builder* reflector = nullptr;
    Builder& reflective() { return reflector ? *reflector : detail; }
};

struct CarShape {
    float length = 4.3f, width = 1.8f;  ///< m
    float clearance = 0.2f;             ///< body bottom above the ground, m
    // Heights of the hull's top, m: at the very front, at the windshield, at the rear
    // window and at the very rear.
    float noseTop = 0.72f, hoodTop = 0.92f, deckTop = 0.95f, tailTop = 0.88f;
    float roof = 1.42f;  ///< m
    // Cabin stations along z, m from the centre (rear window base < roof rear < roof
    // front < windshield base).
    float rearWindowBase = -1.45f, roofRear = -1.0f, roofFront = 0.0f, windshieldBase = 0.6f;
    float cabinInset = 0.14f, roofInset = 0.3f;  ///< inward lean of the glass house per side, m
    float wheelRadius = 0.32f, wheelWidth = 0.22f;
    float frontAxle = 1.35f, rearAxle = -1.3f;  ///< m along z
    Rgb paint{0.8f, 0.1f, 0.1f};
    Rgb trim{0.07f, 0.07f, 0.08f};
    Rgb glass{0.11f, 0.15f, 0.21f};
    Rgb roofColor{-1, 0, 0};  ///< r < 0: the paint
    bool cladding = false;    ///< dark lower edge of the hull (SUVs, vans)
    bool chromeGrille = false;
    Spoiler spoiler = Spoiler::None;
    RoofItem roofItem = RoofItem::None;
    bool stripes = false;
    Rgb stripe{0.95f, 0.95f, 0.95f};
    bool hoodScoop = false, sideSkirts = false, twinExhaust = false, bullBar = false;
    bool pillarsBlack = false;
    float doorStripeY = -1;  ///< height of a side band in the stripe colour (police, taxis); < 0: none
    /// Cargo, beds, tanks: drawn after the body with the same builders.
    std::function<void(BodyParts&, const CarShape&)> extras;
};

struct CarAnchors {
    V3 headLeft, headRight, tailLeft, tailRight, reverseLeft, reverseRight;
    V3 indicatorFrontLeft, indicatorFrontRight, indicatorRearLeft, indicatorRearRight;
    V3 hoodCamera, wheelCamera, centerOfMass;
    V3 boxCenter, boxSize;
    /// Wheel centres at rest: front left, front right, rear left, rear right.
    std::array<V3, 4> wheels;
};

/// Draws the body into `parts` and returns where its lamps, cameras and wheels are.
CarAnchors buildCarBody(const CarShape& s, BodyParts& parts);

/// A wheel centred on the origin, rolling about x: tyre, rim and spokes in one part
/// (vertex colours), the same seen from either side.
void buildWheel(Builder& b, V3 centre, float radius, float width, Rgb rim, int spokes);

}  // namespace assetgen
