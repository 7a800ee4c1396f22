// The fourteen traffic vehicles: small cars, sedans, an estate, vans, a pickup, an SUV,
// a taxi, and the heavy ones (4 a city bus, 12 a box truck, 13 a tanker, 14 a tipper).

#include "assetgen/Vehicles.h"

namespace assetgen {

namespace {

/// The doors on the back of a cargo box whose rear face is at z, from y0 to y1 and `width`
/// wide: a frame, the seam between the two doors, their lock bars and a red and white band,
/// so the back reads as doors and not as a blank wall; reflective tape round the frame and
/// clearance lamps along its top.
void cargoDoors(BodyParts& p, float z, float y0, float y1, float width) {
    const Rgb frame{0.55f, 0.56f, 0.58f}, bar{0.7f, 0.71f, 0.73f};
    const float h = y1 - y0, yc = (y0 + y1) / 2, d = z - 0.015f;
    for (float x : {-1.0f, 1.0f}) p.detail.color(frame).box({x * (width / 2 - 0.04f), yc, d}, {0.08f, h, 0.03f});
    p.detail.color(frame).box({0, y1 - 0.04f, d}, {width, 0.08f, 0.03f});
    p.detail.color(frame).box({0, y0 + 0.05f, d}, {width, 0.1f, 0.03f});
    p.detail.color(shade(frame, 0.5f)).box({0, yc, d}, {0.03f, h - 0.1f, 0.035f});
    for (float x : {-0.62f, -0.18f, 0.18f, 0.62f}) p.detail.color(bar).box({x * width / 2, yc, d - 0.02f}, {0.04f, h - 0.3f, 0.03f});
    for (int i = 0; i < 6; ++i) {
        Builder& b = i % 2 ? p.reflective().color({0.95f, 0.95f, 0.95f}) : p.detail.color({0.85f, 0.1f, 0.08f});
        b.box({(-2.5f + float(i)) * width / 6, y0 + 0.16f, d - 0.01f}, {width / 6, 0.08f, 0.02f});
    }
    backMarking(p, d - 0.015f, y0, y1, width);
}

/// A cab-over truck front: the cab's stations and its sills; the cargo comes on top.
CarShape truckCab(float L, Rgb paint) {
    const float h = L / 2;
    auto s = shape(L, 2.45f, 0.5f, 1.5f, 1.6f, 1.15f, 1.12f, 2.85f, h - 1.85f, h - 1.75f, h - 0.75f, h - 0.45f, 0.5f, 0.34f,
                   h - 1.3f, -h + 1.7f, paint);
    s.cabinInset = 0.06f, s.roofInset = 0.12f, s.chromeGrille = true;
    return s;
}

std::vector<TrafficVehicle> makeTraffic() {
    std::vector<TrafficVehicle> v;
    // Traffic cruises at 0.8 x its top speed with nothing ahead, and each appearance draws
    // a top speed up to half as high again: the table's town paces, scaled by this, give a
    // motorway flow of about 60 to 110 km/h that a player overtakes but can keep up with.
    constexpr double kMotorwayPace = 1.4;
    auto add = [&](CarShape s, double speed, double mass) -> TrafficVehicle& {
        TrafficVehicle t;
        t.name = "TrafficCar" + std::to_string(v.size() + 1);
        t.shape = std::move(s), t.maximumSpeed = speed * kMotorwayPace, t.mass = mass;
        v.push_back(std::move(t));
        return v.back();
    };
    // 1: a hatchback.
    add(shape(4.0f, 1.74f, 0.2f, 0.7f, 0.9f, 0.96f, 0.92f, 1.47f, -1.85f, -1.58f, -0.05f, 0.78f, 0.31f, 0.2f, 1.3f, -1.25f,
              {0.16f, 0.38f, 0.72f}),
        16, 1150);
    // 2: a saloon.
    {
        auto s = shape(4.6f, 1.8f, 0.2f, 0.7f, 0.9f, 0.98f, 0.95f, 1.45f, -1.4f, -0.92f, 0.2f, 0.98f, 0.32f, 0.21f, 1.42f, -1.35f,
                       {0.7f, 0.72f, 0.75f});
        s.chromeGrille = true;
        add(s, 17, 1350);
    }
    // 3: a taxi.
    {
        auto s = shape(4.7f, 1.8f, 0.2f, 0.72f, 0.92f, 1.0f, 0.96f, 1.46f, -1.45f, -0.95f, 0.2f, 0.98f, 0.32f, 0.21f, 1.45f, -1.38f,
                       {0.98f, 0.78f, 0.1f});
        s.roofItem = RoofItem::TaxiSign, s.doorStripeY = 0.62f, s.stripe = {0.1f, 0.1f, 0.1f};
        add(s, 16, 1400);
    }
    // 4: a city bus.
    {
        auto s = shape(11.0f, 2.5f, 0.32f, 1.25f, 1.25f, 1.25f, 1.25f, 3.05f, -5.44f, -5.3f, 5.0f, 5.15f, 0.5f, 0.32f, 3.6f, -2.6f,
                       {0.12f, 0.55f, 0.35f});
        s.cabinInset = 0.03f, s.roofInset = 0.08f, s.roofColor = {0.92f, 0.92f, 0.92f}, s.pillarsBlack = true;
        // The back: the engine cover in the paint below a window band, with a vent and high
        // lamps, instead of glass from the bumper to the roof.
        s.extras = [](BodyParts& p, const CarShape& c) {
            const float z = -c.length / 2 + 0.05f, w = c.width - 0.1f;
            p.paint.color(p.paintVertex).box({0, 1.8f, z}, {w, 1.1f, 0.05f});
            p.detail.color(c.trim).box({0, 1.45f, z - 0.03f}, {1.3f, 0.4f, 0.02f});
            for (int i = 0; i < 5; ++i) p.detail.color({0.3f, 0.31f, 0.33f}).box({0, 1.3f + i * 0.075f, z - 0.04f}, {1.22f, 0.03f, 0.02f});
            p.detail.color(shade(c.trim, 0.8f)).box({0, 2.37f, z - 0.01f}, {w, 0.06f, 0.03f});
            for (float x : {-1.0f, 1.0f}) {
                p.tailLamp.color(p.tailVertex).box({x * (w / 2 - 0.18f), 2.15f, z - 0.03f}, {0.22f, 0.16f, 0.03f});
                p.detail.color({1.0f, 0.5f, 0.05f}).box({x * (w / 2 - 0.18f), 1.95f, z - 0.03f}, {0.22f, 0.1f, 0.03f});
            }
        };
        auto& t = add(s, 11, 11000);
        t.heavy = true;
    }
    // 5: a delivery van.
    {
        auto s = shape(5.2f, 2.0f, 0.24f, 0.85f, 1.1f, 1.1f, 1.08f, 2.35f, -2.55f, -2.5f, 1.0f, 1.55f, 0.34f, 0.22f, 1.8f, -1.6f,
                       {0.95f, 0.95f, 0.95f});
        s.cladding = true, s.cabinInset = 0.05f, s.roofInset = 0.12f, s.doorStripeY = 1.05f, s.stripe = {0.85f, 0.2f, 0.1f};
        s.extras = [](BodyParts& p, const CarShape& c) { cabSides(p, c, -2.55f, 1.05f, 2.3f); };
        add(s, 14, 2400);
    }
    // 6: a pickup with an open bed.
    {
        auto s = shape(5.3f, 1.95f, 0.32f, 0.98f, 1.12f, 1.05f, 1.02f, 1.85f, -0.55f, -0.4f, 0.75f, 1.25f, 0.38f, 0.26f, 1.75f,
                       -1.6f, {0.72f, 0.12f, 0.1f});
        s.cladding = true, s.chromeGrille = true;
        s.extras = [](BodyParts& p, const CarShape& c) {
            for (float x : {-1.0f, 1.0f})
                p.paint.color(p.paintVertex).box({x * (c.width / 2 - 0.05f), c.deckTop + 0.22f, -1.6f}, {0.1f, 0.44f, 2.0f});
            p.paint.color(p.paintVertex).box({0, c.deckTop + 0.22f, -2.58f}, {c.width - 0.02f, 0.44f, 0.1f});
            p.detail.color(c.trim).box({0, c.deckTop + 0.02f, -1.6f}, {c.width - 0.2f, 0.04f, 1.95f});
        };
        add(s, 15, 2000);
    }
    // 7: an SUV.
    {
        auto s = shape(4.7f, 1.92f, 0.3f, 0.9f, 1.05f, 1.1f, 1.08f, 1.72f, -2.05f, -1.85f, 0.05f, 0.88f, 0.37f, 0.25f, 1.45f, -1.4f,
                       {0.14f, 0.3f, 0.2f});
        s.cladding = true, s.roofItem = RoofItem::Rack;
        add(s, 17, 1900);
    }
    // 8: an estate.
    {
        auto s = shape(4.75f, 1.8f, 0.2f, 0.7f, 0.9f, 0.98f, 0.95f, 1.48f, -2.22f, -2.02f, 0.15f, 0.95f, 0.32f, 0.21f, 1.45f,
                       -1.38f, {0.82f, 0.74f, 0.58f});
        s.roofItem = RoofItem::Rack;
        add(s, 16, 1450);
    }
    // 9: a city car.
    {
        auto s = shape(3.5f, 1.62f, 0.18f, 0.7f, 0.86f, 0.92f, 0.9f, 1.52f, -1.62f, -1.48f, 0.05f, 0.7f, 0.28f, 0.18f, 1.15f, -1.12f,
                       {0.5f, 0.85f, 0.7f});
        s.roofColor = {0.96f, 0.96f, 0.96f};
        add(s, 14, 900);
    }
    // 10: a people carrier.
    {
        auto s = shape(4.9f, 1.9f, 0.22f, 0.8f, 1.0f, 1.05f, 1.02f, 1.75f, -2.35f, -2.2f, 0.45f, 1.4f, 0.33f, 0.22f, 1.55f, -1.45f,
                       {0.5f, 0.12f, 0.18f});
        add(s, 15, 1800);
    }
    // 11: a long black limousine-like saloon.
    {
        auto s = shape(5.1f, 1.9f, 0.19f, 0.72f, 0.92f, 1.0f, 0.97f, 1.48f, -1.6f, -1.1f, 0.35f, 1.15f, 0.34f, 0.23f, 1.62f, -1.52f,
                       {0.06f, 0.06f, 0.07f});
        s.chromeGrille = true;
        add(s, 18, 1900);
    }
    // 12: a box truck.
    {
        auto s = truckCab(7.6f, {0.2f, 0.3f, 0.6f});
        s.extras = [](BodyParts& p, const CarShape& c) {
            const float h = c.length / 2;
            cabSides(p, c, h - 1.85f, h - 0.45f, 1.95f);
            p.detail.color({0.94f, 0.94f, 0.92f}).box({0, 2.25f, -0.8f}, {2.5f, 2.2f, 5.9f});
            p.detail.color(c.paint).box({0, 2.0f, -0.8f}, {2.52f, 0.3f, 5.6f});
            cargoDoors(p, -0.8f - 5.9f / 2, 1.15f, 3.35f, 2.5f);
            truckTail(p, c);
        };
        auto& t = add(s, 12, 7500);
        t.heavy = true;
    }
    // 13: a tanker.
    {
        auto s = truckCab(8.2f, {0.85f, 0.35f, 0.1f});
        s.extras = [](BodyParts& p, const CarShape& c) {
            const float h = c.length / 2;
            cabSides(p, c, h - 1.85f, h - 0.45f, 1.95f);
            p.detail.color({0.8f, 0.82f, 0.85f}).prism({0, 2.2f, -h + 0.05f}, 2, 6.0f, 1.05f, 1.05f, 12, 0.26f);
            for (float z : {-h + 1.2f, -h + 3.1f, -h + 5.0f})
                p.detail.color({0.5f, 0.52f, 0.55f}).prism({0, 2.2f, z}, 2, 0.12f, 1.08f, 1.08f, 12, 0.26f);
            // The round end: a ladder, reflective tape across and up it, clearance lamps at the
            // top and the orange hazard plate, all on the cap's face.
            const float zc = -h + 0.05f, zt = zc - 0.006f;
            const Rgb steel{0.6f, 0.61f, 0.63f}, tape{0.98f, 0.78f, 0.1f};
            for (float x : {0.18f, 0.58f}) p.detail.color(steel).box({x, 2.1f, zc - 0.08f}, {0.05f, 1.9f, 0.05f});
            for (int i = 0; i < 6; ++i) p.detail.color(steel).box({0.38f, 1.3f + 0.33f * float(i), zc - 0.08f}, {0.4f, 0.04f, 0.04f});
            p.reflective().color(tape).box({0, 2.2f, zt}, {1.7f, 0.06f, 0.012f});
            for (float x : {-0.8f, 0.8f}) p.reflective().color(tape).box({x, 2.2f, zt}, {0.05f, 1.2f, 0.012f});
            for (float x : {-0.5f, 0.5f}) p.tailLamp.color(p.tailVertex).box({x, 2.95f, zc - 0.015f}, {0.14f, 0.08f, 0.03f});
            p.reflective().color({0.95f, 0.45f, 0.05f}).box({-0.4f, 1.6f, zt}, {0.4f, 0.3f, 0.012f});
            p.detail.color(c.trim).box({-0.4f, 1.6f, zt - 0.008f}, {0.4f, 0.025f, 0.004f});
            truckTail(p, c);
        };
        auto& t = add(s, 11, 12000);
        t.heavy = true, t.rearAxles = 2;
    }
    // 14: a tipper.
    {
        auto s = truckCab(7.8f, {0.95f, 0.72f, 0.08f});
        s.extras = [](BodyParts& p, const CarShape& c) {
            const float h = c.length / 2;
            cabSides(p, c, h - 1.85f, h - 0.45f, 1.95f);
            const Rgb bed{0.35f, 0.36f, 0.38f};
            p.detail.color(bed).box({0, 1.3f, -0.9f}, {2.4f, 0.2f, 5.6f});
            for (float x : {-1.0f, 1.0f}) p.detail.color(bed).box({x * 1.15f, 1.9f, -0.9f}, {0.1f, 1.1f, 5.6f});
            p.detail.color(bed).box({0, 1.9f, -3.68f}, {2.4f, 1.1f, 0.1f});
            // The tailgate's hinges and ribs.
            for (float x : {-0.8f, -0.27f, 0.27f, 0.8f}) p.detail.color(shade(bed, 0.7f)).box({x, 1.9f, -3.74f}, {0.06f, 1.0f, 0.03f});
            p.detail.color(shade(bed, 0.7f)).box({0, 2.4f, -3.74f}, {2.4f, 0.06f, 0.03f});
            backMarking(p, -3.755f, 1.35f, 2.45f, 2.4f);
            truckTail(p, c);
            p.detail.color(bed).box({0, 2.0f, 1.9f}, {2.4f, 1.3f, 0.1f});
            p.detail.color({0.5f, 0.38f, 0.25f}).box({0, 2.15f, -0.9f}, {2.2f, 0.3f, 5.4f});  // the load
        };
        auto& t = add(s, 11, 14000);
        t.heavy = true, t.rearAxles = 2;
    }
    return v;
}

}  // namespace

const std::vector<TrafficVehicle>& trafficVehicles() {
    static const std::vector<TrafficVehicle> v = makeTraffic();
    return v;
}

}  // namespace assetgen
