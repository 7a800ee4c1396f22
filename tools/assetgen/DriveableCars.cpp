// The driveable cars: thirteen garage cars (1 to 5 light, 6 to 13 strong), the rescue
// truck, the police car, the race opponent and the bomb car. Paints follow the kit's
// default body colours, so a fresh garage shows each car in the colour it was drawn in.

#include <algorithm>
#include <string>

#include "assetgen/Vehicles.h"

namespace assetgen {

// Builds the table of driveable cars on first use and hands out that same list afterwards. Each
// block in makeCars fills a CarShape through shape, adds its extra features, derives a Tuning from
// mass, top speed and drive, and passes both to add. That returns the stored entry, on which the
// block then sets gears, rim, spokes or role. Changes to the local shape have to come before add,
// which takes a copy. The extras lambdas are only stored here; they run when the body is drawn and
// take their sizes from the shape handed to them.
CarShape shape(float L, float W, float clear, float nose, float hood, float deck, float tail, float roof, float rwb,
               float rr, float rf, float wsb, float wheel, float wheelW, float front, float rear, Rgb paint) {
    CarShape s;
    s.length = L, s.width = W, s.clearance = clear;
    s.noseTop = nose, s.hoodTop = hood, s.deckTop = deck, s.tailTop = tail, s.roof = roof;
    s.rearWindowBase = rwb, s.roofRear = rr, s.roofFront = rf, s.windshieldBase = wsb;
    s.wheelRadius = wheel, s.wheelWidth = wheelW, s.frontAxle = front, s.rearAxle = rear;
    s.paint = paint;
    return s;
}

// Fills the cab's sides with one painted box from z0 to z1, 3 cm inside the hull on either side.
// The offsets sink its bottom 4 cm below deckTop while its upper face stays exactly at `top`: with
// deckTop 1.2 and top 1.95 it reaches from 1.16 to 1.95. It needs z0 < z1 and `top` above deckTop,
// or the sizes turn negative.
void cabSides(BodyParts& p, const CarShape& c, float z0, float z1, float top) {
    p.paint.color(p.paintVertex).box({0, (c.deckTop + top) / 2 - 0.02f, (z0 + z1) / 2}, {c.width - 0.06f, top - c.deckTop + 0.04f, z1 - z0});
}

namespace {

/// The highway behaviour drags every car body at 0.1/s or more, so reaching the top speed
/// takes about 42 x maxspeed of engine torque (46 x for heavy, all-wheel-drive or very fast
/// cars, whose drag grows with speed; 50 x past 280 km/h); a table value above that floor makes the car pull harder.
Tuning tuning(double mass, double maxspeed, double torque, const char* drive, const char* voice) {
    Tuning t;
    // The drive is wrapped in a std::string because comparing two char pointers would compare
    // addresses, not text. The mass limit is inclusive, so a 1500 kg car already counts as heavy.
    const bool heavy = mass >= 1500 || std::string(drive) == "AWD" || maxspeed >= 260;
    t.mass = mass, t.maxspeed = maxspeed, t.drive = drive, t.engineVoice = voice;
    // The 280 test comes first, since such a car also passes the 260 test above and would
    // otherwise get 46.
    const double perKmh = maxspeed >= 280 ? 50.0 : (heavy ? 46.0 : 42.0);
    // The table torque counts only where it exceeds the floor. For 165 km/h, front-wheel drive and
    // 950 kg the floor is 165 x 42 = 6930, so a table value of 1100 gives 6930.
    t.engineTorque = std::max(torque, maxspeed * perKmh);
    return t;
}

// The list keeps the order of the blocks below. Names must be unique, because writeCarModels turns
// each one into the file names of the body and the wheel, and a second car of the same name would
// overwrite the first one's models.
std::vector<DriveableCar> makeCars() {
    std::vector<DriveableCar> cars;
    // The returned reference points into the vector, and the next add may reallocate it. Use it
    // only within the block that made the call.
    auto add = [&](std::string name, std::string title, CarShape s, Tuning t, int price) -> DriveableCar& {
        DriveableCar c;
        c.name = std::move(name), c.title = std::move(title), c.shape = std::move(s), c.tuning = std::move(t), c.price = price;
        cars.push_back(std::move(c));
        return cars.back();
    };

    // ---- Light cars -------------------------------------------------------------
    {
        // Sixteen plain floats come before the paint, so two swapped values still compile. The
        // order is length, width, clearance, the tops of nose, hood, deck and tail, the roof, four
        // cabin stations from back to front, wheel radius and width, then front and rear axle.
        // Here the stations rise as CarShape asks: -1.72, -1.55, 0, 0.75.
        auto s = shape(3.7f, 1.66f, 0.2f, 0.68f, 0.86f, 0.92f, 0.9f, 1.5f, -1.72f, -1.55f, 0.0f, 0.75f, 0.29f, 0.19f, 1.22f, -1.2f,
                       {0.8f, 0.1f, 0.1f});
        // A red value of 0 or more replaces the default of -1, which stands for a roof in the body
        // paint.
        s.roofColor = {0.95f, 0.95f, 0.95f};
        auto& c = add("Playercar1", "Pico", s, tuning(950, 165, 1100, "FWD", "engine_small"), 0);
        c.tuning.totalGears = 5, c.tuning.maxEngineRPM = 6800, c.spokes = 4;
    }
    {
        auto s = shape(4.1f, 1.76f, 0.2f, 0.7f, 0.9f, 0.97f, 0.92f, 1.46f, -1.9f, -1.6f, -0.05f, 0.8f, 0.31f, 0.2f, 1.32f, -1.28f,
                       {0.1f, 0.3f, 0.8f});
        auto& c = add("Playercar2", "Vento", s, tuning(1150, 175, 1300, "FWD", "engine_small"), 6000);
        c.rim = {0.2f, 0.2f, 0.22f};
    }
    {
        auto s = shape(4.5f, 1.78f, 0.2f, 0.7f, 0.9f, 0.98f, 0.95f, 1.44f, -1.35f, -0.9f, 0.2f, 0.95f, 0.31f, 0.2f, 1.4f, -1.3f,
                       {0.95f, 0.95f, 0.95f});
        s.chromeGrille = true;
        add("Playercar3", "Meridian", s, tuning(1250, 185, 1450, "FWD", "engine_small"), 11000);
    }
    {
        auto s = shape(4.35f, 1.82f, 0.3f, 0.85f, 1.02f, 1.08f, 1.05f, 1.68f, -1.95f, -1.75f, 0.05f, 0.82f, 0.36f, 0.24f, 1.35f,
                       -1.3f, {0.1f, 0.1f, 0.1f});
        s.cladding = true, s.roofItem = RoofItem::Rack;
        // At 1450 kg this car is under the mass limit, but its all-wheel drive puts it in the
        // heavy group: 180 x 46 = 8280.
        auto& c = add("Playercar4", "Trekker", s, tuning(1450, 180, 1600, "AWD", "engine"), 16000);
        c.tuning.suspensionDistance = 0.25, c.tuning.spring = 42000;
        c.rim = {0.55f, 0.56f, 0.58f}, c.spokes = 6;
    }
    {
        auto s = shape(4.0f, 1.8f, 0.16f, 0.64f, 0.84f, 0.92f, 0.9f, 1.38f, -1.85f, -1.6f, -0.1f, 0.72f, 0.32f, 0.23f, 1.3f, -1.28f,
                       {0.95f, 0.75f, 0.1f});
        s.spoiler = Spoiler::Lip, s.stripes = true, s.stripe = {0.08f, 0.08f, 0.08f}, s.twinExhaust = true;
        auto& c = add("Playercar5", "Hornet", s, tuning(1150, 200, 1700, "FWD", "engine_small"), 22000);
        c.tuning.useTurbo = true, c.rim = {0.15f, 0.15f, 0.16f}, c.spokes = 6;
    }

    // ---- Strong cars ------------------------------------------------------------
    {
        auto s = shape(4.8f, 1.9f, 0.16f, 0.72f, 0.9f, 0.9f, 0.86f, 1.3f, -1.35f, -0.95f, -0.1f, 0.55f, 0.34f, 0.27f, 1.5f, -1.4f,
                       {0.2f, 0.6f, 0.25f});
        s.stripes = true, s.hoodScoop = true, s.spoiler = Spoiler::Duck, s.twinExhaust = true;
        auto& c = add("Playercar6", "Bison", s, tuning(1600, 235, 2400, "RWD", "engine_big"), 32000);
        c.tuning.useNOS = true, c.tuning.maxEngineRPM = 6000, c.tuning.totalGears = 6;
    }
    {
        auto s = shape(4.65f, 1.9f, 0.14f, 0.62f, 0.8f, 0.84f, 0.82f, 1.26f, -1.75f, -0.85f, -0.05f, 0.6f, 0.34f, 0.26f, 1.42f,
                       -1.38f, {0.55f, 0.55f, 0.6f});
        s.spoiler = Spoiler::Lip, s.twinExhaust = true;
        // Exactly 1500 kg is enough for the heavy factor, so the torque floor is 250 x 46 = 11500;
        // one kilogram less would give 10500.
        auto& c = add("Playercar7", "Solano GT", s, tuning(1500, 250, 2300, "RWD", "engine"), 40000);
        c.tuning.totalGears = 6, c.rim = {0.85f, 0.7f, 0.3f};
    }
    {
        auto s = shape(4.5f, 1.98f, 0.12f, 0.5f, 0.66f, 0.95f, 0.92f, 1.14f, -0.95f, -0.55f, 0.3f, 0.95f, 0.34f, 0.3f, 1.38f, -1.35f,
                       {0.9f, 0.4f, 0.05f});
        s.spoiler = Spoiler::Wing, s.sideSkirts = true, s.pillarsBlack = true, s.roofColor = {0.08f, 0.08f, 0.09f};
        // Past 280 km/h the factor is 50 whatever the mass: 290 x 50 = 14500.
        auto& c = add("Playercar8", "Vortex", s, tuning(1350, 290, 2600, "RWD", "engine_high"), 55000);
        c.tuning.useNOS = true, c.tuning.useTurbo = true, c.tuning.maxEngineRPM = 8000, c.tuning.totalGears = 6;
        c.rim = {0.12f, 0.12f, 0.13f}, c.spokes = 10;
    }
    {
        auto s = shape(4.85f, 1.88f, 0.15f, 0.68f, 0.88f, 0.96f, 0.93f, 1.4f, -1.45f, -0.95f, 0.25f, 1.0f, 0.34f, 0.25f, 1.45f,
                       -1.4f, {0.45f, 0.1f, 0.55f});
        s.spoiler = Spoiler::Lip, s.twinExhaust = true, s.pillarsBlack = true, s.chromeGrille = true;
        auto& c = add("Playercar9", "Regent S", s, tuning(1650, 245, 2400, "AWD", "engine"), 62000);
        c.tuning.totalGears = 6, c.tuning.useTurbo = true;
    }
    {
        auto s = shape(4.2f, 1.82f, 0.14f, 0.58f, 0.76f, 0.84f, 0.82f, 1.18f, -1.3f, -0.95f, -0.25f, 0.35f, 0.33f, 0.25f, 1.3f,
                       -1.25f, {0.05f, 0.55f, 0.7f});
        s.spoiler = Spoiler::Duck, s.sideSkirts = true;
        auto& c = add("Playercar10", "Mistral", s, tuning(1250, 240, 2200, "RWD", "engine_high"), 70000);
        c.tuning.steerAngle = 32, c.rim = {0.9f, 0.9f, 0.92f}, c.spokes = 7;
    }
    {
        auto s = shape(4.7f, 2.04f, 0.1f, 0.46f, 0.62f, 0.92f, 0.9f, 1.1f, -1.05f, -0.6f, 0.35f, 1.05f, 0.35f, 0.32f, 1.42f, -1.4f,
                       {0.6f, 0.05f, 0.15f});
        s.spoiler = Spoiler::Wing, s.sideSkirts = true, s.stripes = true, s.stripe = {0.8f, 0.8f, 0.82f};
        s.pillarsBlack = true, s.roofColor = {0.08f, 0.08f, 0.09f}, s.twinExhaust = true;
        auto& c = add("Playercar11", "Tempesta", s, tuning(1400, 330, 3000, "AWD", "engine_high"), 120000);
        c.tuning.useNOS = true, c.tuning.useTurbo = true, c.tuning.maxEngineRPM = 8500, c.tuning.totalGears = 7;
        c.tuning.brakeTorque = 3500, c.rim = {0.15f, 0.15f, 0.16f}, c.spokes = 10;
    }
    {
        auto s = shape(4.3f, 1.84f, 0.24f, 0.72f, 0.92f, 0.98f, 0.95f, 1.46f, -1.85f, -1.55f, -0.05f, 0.75f, 0.34f, 0.24f, 1.35f,
                       -1.3f, {0.85f, 0.85f, 0.35f});
        s.spoiler = Spoiler::Wing, s.stripes = true, s.stripe = {0.1f, 0.3f, 0.8f}, s.cladding = true;
        auto& c = add("Playercar12", "Dune Rally", s, tuning(1300, 230, 2300, "AWD", "engine"), 85000);
        c.tuning.useTurbo = true, c.tuning.suspensionDistance = 0.25, c.rim = {0.95f, 0.95f, 0.95f}, c.spokes = 6;
    }
    {
        auto s = shape(4.95f, 2.0f, 0.28f, 0.9f, 1.08f, 1.12f, 1.1f, 1.72f, -2.15f, -1.9f, 0.1f, 0.95f, 0.38f, 0.28f, 1.52f, -1.48f,
                       {0.15f, 0.15f, 0.35f});
        s.cladding = true, s.chromeGrille = true, s.twinExhaust = true, s.roofItem = RoofItem::Rack;
        auto& c = add("Playercar13", "Titan", s, tuning(2100, 250, 3000, "AWD", "engine_big"), 95000);
        c.tuning.useTurbo = true, c.tuning.totalGears = 6, c.tuning.suspensionDistance = 0.25, c.tuning.spring = 60000;
        c.tuning.damper = 5500, c.spokes = 6;
    }

    // ---- The level vehicles -----------------------------------------------------
    {
        // All four cabin stations lie ahead of the centre, so the cab sits at the front, and the
        // hull top drops from 1.7 at the windshield to 1.2 behind it. That leaves the length from
        // z = 0.95 back to the tail at -4.3 for the loading bed.
        auto s = shape(8.6f, 2.45f, 0.55f, 1.45f, 1.7f, 1.2f, 1.18f, 3.0f, 0.95f, 1.05f, 2.35f, 2.85f, 0.52f, 0.36f, 3.2f, -2.6f,
                       {0.75f, 0.1f, 0.08f});
        s.roofItem = RoofItem::Beacon, s.chromeGrille = true, s.bullBar = true, s.cabinInset = 0.08f, s.roofInset = 0.14f;
        // The lambda captures nothing and works from its parameters, so it stays valid after this
        // block's local shape is gone. Its z positions are literals fitted to the 8.6 m length and
        // have to move with the shape.
        s.extras = [](BodyParts& p, const CarShape& c) {
            // The z range repeats the shape's rear window base and windshield base, so the box
            // lines up with the cab.
            cabSides(p, c, 0.95f, 2.85f, 1.95f);
            const Rgb steel{0.55f, 0.56f, 0.58f};
            // The loading bed: a steel deck, low side rails, a headboard and the ramps.
            p.detail.color(steel).box({0, c.deckTop + 0.03f, -1.65f}, {c.width - 0.1f, 0.06f, 5.2f});
            // The rails start at deckTop + 0.05, 1 cm below the top of the steel deck, so no gap
            // shows between them. Like the deck they run from z = 0.95 to -4.25, where the
            // clearance lamps begin.
            for (float s2 : {-1.0f, 1.0f})
                p.detail.color(c.trim).box({s2 * (c.width / 2 - 0.08f), c.deckTop + 0.2f, -1.65f}, {0.08f, 0.3f, 5.2f});
            // The headboard stands on the deck from z = 0.79 to 0.91, leaving 4 cm to the back of
            // the cab.
            p.paint.color(p.paintVertex).box({0, c.deckTop + 0.55f, 0.85f}, {c.width - 0.1f, 1.1f, 0.12f});
            // The ramps reach from z = -4.2 to -4.9: they overlap the end of the deck by 5 cm and
            // stick out 0.6 m behind the hull.
            for (float s2 : {-0.6f, 0.6f}) p.detail.color(steel).box({s2, c.deckTop - 0.1f, -4.55f}, {0.5f, 0.05f, 0.7f}, 0);
            // Clearance lamps on the rails' ends, and the marker plates under the tail lamps.
            for (float s2 : {-1.0f, 1.0f})
                p.tailLamp.color(p.tailVertex).box({s2 * (c.width / 2 - 0.08f), c.deckTop + 0.2f, -4.265f}, {0.08f, 0.1f, 0.03f});
            truckTail(p, c);
        };
        auto& c = add("BigTruck02", "Rescue truck", s, tuning(6000, 140, 4500, "RWD", "engine_truck"), 0);
        // add takes no role, so each level vehicle sets its own here; the garage cars keep the
        // default of DriveableCar.
        c.role = Role::Truck, c.tuning.suspensionDistance = 0.25, c.tuning.spring = 160000, c.tuning.damper = 12000;
        c.tuning.brakeTorque = 9000, c.tuning.steerAngle = 25, c.tuning.maxEngineRPM = 3200, c.tuning.minEngineRPM = 600;
        c.tuning.totalGears = 6, c.rim = {0.85f, 0.85f, 0.87f}, c.spokes = 8;
    }
    {
        auto s = shape(4.8f, 1.86f, 0.18f, 0.72f, 0.92f, 1.0f, 0.96f, 1.46f, -1.45f, -0.95f, 0.25f, 1.0f, 0.33f, 0.24f, 1.45f,
                       -1.38f, {0.96f, 0.96f, 0.96f});
        // A height of 0 or more switches on the side band. It takes the stripe colour set below,
        // although `stripes` itself stays off.
        s.roofItem = RoofItem::LightBar, s.bullBar = true, s.pillarsBlack = true, s.doorStripeY = 0.62f;
        s.stripe = {0.06f, 0.1f, 0.3f}, s.roofColor = {0.96f, 0.96f, 0.96f};
        auto& c = add("PoliceCar", "Police", s, tuning(1650, 240, 2600, "RWD", "engine_big"), 0);
        c.role = Role::Police, c.rim = {0.2f, 0.2f, 0.22f};
    }
    {
        auto s = shape(4.6f, 1.92f, 0.13f, 0.58f, 0.76f, 0.86f, 0.84f, 1.22f, -1.6f, -0.85f, 0.05f, 0.7f, 0.34f, 0.27f, 1.42f,
                       -1.38f, {0.1f, 0.45f, 0.9f});
        s.spoiler = Spoiler::Wing, s.stripes = true, s.stripe = {0.97f, 0.97f, 0.97f}, s.sideSkirts = true;
        auto& c = add("OpponentCar", "Rival", s, tuning(1400, 230, 2400, "RWD", "engine_high"), 0);
        c.role = Role::Opponent, c.tuning.totalGears = 6, c.rim = {0.9f, 0.9f, 0.92f}, c.spokes = 10;
    }
    {
        auto s = shape(4.05f, 1.76f, 0.19f, 0.68f, 0.88f, 0.95f, 0.92f, 1.44f, -1.85f, -1.6f, -0.05f, 0.76f, 0.31f, 0.21f, 1.3f,
                       -1.28f, {0.25f, 0.27f, 0.3f});
        s.extras = [](BodyParts& p, const CarShape& c) {
            // The bomb strapped to the roof: a red drum, a timer box and two straps.
            const float zm = (c.roofFront + c.roofRear) / 2;
            // The drum starts at x = -0.45 and is 0.9 long, which centres it across the car. With
            // a radius of 0.18 around roof + 0.2 it clears the roof by 2 cm.
            p.detail.color({0.8f, 0.08f, 0.05f}).prism({-0.45f, c.roof + 0.2f, zm}, 0, 0.9f, 0.18f, 0.18f, 10);
            // The underside is at roof + 0.36, 2 cm below the top of the drum, so the timer box
            // sits in the drum instead of floating above it.
            p.detail.color({0.12f, 0.12f, 0.12f}).box({0, c.roof + 0.42f, zm}, {0.34f, 0.12f, 0.22f});
            // The box's front face is at zm + 0.11, and this display fills 0.11 to 0.12, so it
            // lies on the face without sharing its plane.
            p.detail.color({0.2f, 1.0f, 0.2f}).box({0, c.roof + 0.43f, zm + 0.115f}, {0.22f, 0.06f, 0.01f});
            // The straps run from 1 cm below the roof to 1 cm above the drum and are 2 cm deeper
            // than it at front and back, so they show all round.
            for (float x : {-0.25f, 0.25f}) p.detail.color({0.1f, 0.1f, 0.1f}).box({x, c.roof + 0.19f, zm}, {0.05f, 0.4f, 0.4f});
        };
        auto& c = add("BombCar", "Bomb car", s, tuning(1250, 200, 1800, "FWD", "engine"), 0);
        c.role = Role::Bomb, c.rim = {0.3f, 0.3f, 0.32f};
    }
    return cars;
}

}  // namespace

// The static local is built on the first call, and the reference stays valid until the program
// ends.
const std::vector<DriveableCar>& driveableCars() {
    static const std::vector<DriveableCar> cars = makeCars();
    return cars;
}

}  // namespace assetgen
