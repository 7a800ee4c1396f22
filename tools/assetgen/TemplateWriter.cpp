// Writes the car, traffic, road and prop templates of content/templates, and the car
// catalogue record, from the tables the models are drawn from: a lamp, wheel or camera
// marker in a template is where the model has it. Run by hand after changing a table:
//     build/tools/generate_assets --templates content/templates
// The output is committed; the models are not (the build makes them).

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "assetgen/Generators.h"
#include "assetgen/Vehicles.h"

namespace assetgen {

namespace {

using json = nlohmann::ordered_json;

json vec(V3 v) {
    auto r = [](float x) { return std::round(double(x) * 1000) / 1000; };
    return json::array({r(v[0]), r(v[1]), r(v[2])});
}
json idRef(const std::string& id) { return {{"ref", id}}; }
json idRef(const std::string& id, const std::string& component) { return {{"ref", id}, {"component", component}}; }

json meshObject(const std::string& name, const std::string& mesh, V3 position) {
    return {{"name", name},
            {"position", vec(position)},
            {"components", json::array({{{"type", "MeshFilter"}, {"mesh", mesh}}, {{"type", "MeshRenderer"}}})}};
}

json light(const std::string& name, V3 at, const char* type, std::array<double, 3> color, double range, double spot = 0) {
    json l{{"type", "Light"}, {"lightType", type}, {"color", color}, {"intensity", 0}, {"range", range}};
    if (spot > 0) l["spotAngle"] = spot;
    return {{"name", name}, {"id", name}, {"position", vec(at)}, {"components", json::array({l})}};
}

/// Makes a lamp of the body's renderer glow with the light: material `index` of the model,
/// in the light's colour when `ownColour` (tail lamps), else white.
json emission(int index, bool ownColour, double multiplier) {
    json e{{"type", "LampGlow"}, {"lightRenderer", idRef("body", "MeshRenderer")}, {"materialIndex", index}};
    if (ownColour) e["noTexture"] = true;
    if (multiplier != 1) e["multiplier"] = multiplier;
    return e;
}

/// A glow over the lamp, dark until its light drives it.
json lensFlare() { return {{"type", "LensFlare"}, {"brightness", 0}, {"fadeSpeed", 20}}; }

/// A driveable car's lamp: the light, its role for CarLamp, and what else it drives.
json carLamp(const std::string& name, V3 at, const char* role, const char* type, std::array<double, 3> color,
             double range, double spot, std::initializer_list<json> extras) {
    json l = light(name, at, type, color, range, spot);
    l["components"].push_back({{"type", "CarLamp"}, {"lightType", role}});
    for (const json& e : extras) l["components"].push_back(e);
    return l;
}

/// Two-space indents, with short lists of numbers (positions, sizes, colours) on one line.
void format(std::ostream& out, const json& j, int depth) {
    const std::string pad(size_t(depth) * 2, ' '), inner(size_t(depth + 1) * 2, ' ');
    if (j.is_array() && !j.empty() && std::all_of(j.begin(), j.end(), [](const json& e) { return e.is_number(); })) {
        out << j.dump(-1, ' ', false, json::error_handler_t::strict);
        return;
    }
    const bool flat = std::all_of(j.begin(), j.end(), [](const json& e) { return e.is_primitive(); });
    if (j.is_object() && flat && j.size() <= 3 && j.dump().size() < 70) {
        out << j.dump();
        return;
    }
    if (j.is_object() && !j.empty()) {
        out << "{\n";
        size_t i = 0;
        for (auto& [key, value] : j.items()) {
            out << inner << json(key).dump() << ": ";
            format(out, value, depth + 1);
            out << (++i < j.size() ? ",\n" : "\n");
        }
        out << pad << "}";
    } else if (j.is_array() && !j.empty()) {
        out << "[\n";
        for (size_t i = 0; i < j.size(); ++i) {
            out << inner;
            format(out, j[i], depth + 1);
            out << (i + 1 < j.size() ? ",\n" : "\n");
        }
        out << pad << "]";
    } else {
        out << j.dump();
    }
}

bool save(const std::filesystem::path& file, const json& j) {
    std::ofstream out(file);
    format(out, j, 0);
    out << "\n";
    return bool(out);
}

const char* const kWheelNames[4] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};

// ---- Driveable cars ------------------------------------------------------------

json driveableCar(const DriveableCar& car) {
    Part scratch;
    BodyParts parts{Builder(scratch), Builder(scratch), Builder(scratch), Builder(scratch)};
    const CarAnchors a = buildCarBody(car.shape, parts);
    const Tuning& t = car.tuning;
    const bool player = car.role == Role::Player || car.role == Role::Bomb;
    const std::string layer = car.role == Role::Police || car.role == Role::Opponent ? "Default" : "Player";

    json controller{{"type", "CarController"}};
    // Lift-off flames for the cars a player drives or races.
    if (car.role == Role::Player || car.role == Role::Opponent) controller["useExhaustFlame"] = true;
    controller.update(json{{"maxspeed", t.maxspeed},
                    {"engineTorque", t.engineTorque},
                    {"minEngineRPM", t.minEngineRPM},
                    {"maxEngineRPM", t.maxEngineRPM},
                    {"totalGears", t.totalGears},
                    {"_wheelTypeChoise", t.drive},
                    {"steerAngle", t.steerAngle},
                    {"highspeedsteerAngle", t.highspeedsteerAngle},
                    {"brakeTorque", t.brakeTorque},
                    {"useNOS", t.useNOS},
                    {"useTurbo", t.useTurbo},
                    {"highwaySteeringHelper", t.highwaySteeringHelper},
                    {"highwayBrakingHelper", t.highwayBrakingHelper},
                    {"audioType", "ThreeSource"},
                    {"engineStartClip", "sounds/engine_start.wav"},
                    {"engineClipHigh", "sounds/" + t.engineVoice + "_high.ogg"},
                    {"engineClipMed", "sounds/" + t.engineVoice + "_med.ogg"},
                    {"engineClipLow", "sounds/" + t.engineVoice + "_low.ogg"},
                    {"engineClipIdle", "sounds/" + t.engineVoice + "_idle.ogg"},
                    {"hornClip", car.role == Role::Police ? "sounds/siren.ogg" : "sounds/horn.ogg"},
                    {"minEngineSoundPitch", t.minPitch},
                    {"maxEngineSoundPitch", t.maxPitch},
                    // Under the full 0.85: the engine's layers add up, and a crash or a squeal
                    // must still stand out over a car at full throttle.
                    {"maxEngineSoundVolume", 0.55},
                    {"COM", idRef("com")},
                    {"chassis", idRef("chassis")}});
    for (int i = 0; i < 4; ++i) {
        const std::string n = kWheelNames[i];
        controller[n + "WheelTransform"] = idRef(n + "WheelModel");
        controller[n + "WheelCollider"] = idRef(n + "Wheel", "CarWheel");
    }

    json components = json::array();
    components.push_back({{"type", "TyreEffects"}});
    components.push_back({{"type", "PhysicsBody"}, {"mass", t.mass}, {"drag", 0.02}, {"angularDrag", 0.5}, {"interpolate", true}});
    components.push_back({{"type", "BoxCollider"}, {"center", vec(a.boxCenter)}, {"size", vec(a.boxSize)}});
    components.push_back(controller);
    // The garage's paint goes on the body's first material.
    if (car.role == Role::Player)
        components.push_back({{"type", "ModApplier"}, {"bodyRenderer", idRef("body", "MeshRenderer")}, {"materialIndex", 0}});
    if (player || car.role == Role::Truck) {
        json handler{{"type", "PlayerHandler"}};
        // The rescue truck drives only after the car is loaded into it.
        if (car.role == Role::Truck) handler["enabled"] = false;
        components.push_back(handler);
    }

    json children = json::array();
    // The exhaust: at the model's twin pipes, or one pipe tucked under the rear.
    const float bottom = a.boxCenter[1] - a.boxSize[1] / 2, back = a.boxCenter[2] - a.boxSize[2] / 2;
    auto exhaust = [&](V3 at) {
        children.push_back({{"name", "Exhaust"}, {"template", "templates/Exhaust"}, {"position", vec(at)}, {"rotation", {0, 180, 0}}});
    };
    if (car.shape.twinExhaust) {
        for (float x : {1.0f, -1.0f}) exhaust({x * 0.28f * a.boxSize[0], bottom + 0.09f, back - 0.1f});
    } else {
        exhaust({0.27f * a.boxSize[0], bottom + 0.08f, back - 0.02f});
    }
    children.push_back({{"name", "COM"}, {"id", "com"}, {"position", vec(a.centerOfMass)}});
    json body = meshObject("Body", "models/cars/" + car.name + ".glb", {0, 0, 0});
    body["id"] = "body";
    body["tag"] = "PlayerMeshes";
    body["layer"] = layer;
    children.push_back({{"name", "Chassis"},
                        {"id", "chassis"},
                        {"layer", layer},
                        {"components", json::array({{{"type", "ChassisLean"}}})},
                        {"children", json::array({body})}});

    const float anchorLift = float(t.suspensionDistance) * 0.5f;  // the spring rests half way
    for (int i = 0; i < 4; ++i) {
        const std::string n = kWheelNames[i];
        V3 c = a.wheels[size_t(i)];
        json wheel{{"type", "Wheel"},
                   {"radius", car.shape.wheelRadius},
                   {"mass", car.role == Role::Truck ? 80 : 20},
                   {"suspensionDistance", t.suspensionDistance},
                   {"suspensionSpring", {{"spring", t.spring}, {"damper", t.damper}, {"targetPosition", 0.5}}}};
        children.push_back({{"name", n + "Wheel"},
                            {"id", n + "Wheel"},
                            {"layer", layer},
                            {"position", vec({c[0], c[1] + anchorLift, c[2]})},
                            {"components", json::array({wheel, {{"type", "CarWheel"}, {"wheelModel", idRef(n + "WheelModel")}}})}});
        json model = meshObject(n + "WheelModel", "models/cars/" + car.name + "_wheel.glb", c);
        model["id"] = n + "WheelModel";
        model["layer"] = layer;
        children.push_back(model);
    }

    const std::array<double, 3> white{1, 0.95, 0.85}, red{1, 0.05, 0.03}, amber{1, 0.55, 0.05};
    // The body's materials: paint, detail, head lamps (2), tail lamps (3). The head and
    // brake lights make their lamps glow; the small lamps (reverse, indicators) are in the
    // detail material and show through their flares, as do the brake lights from behind.
    const json headGlow = emission(2, false, 1), tailGlow = emission(3, true, 2);
    children.push_back(carLamp("HeadLightLeft", a.headLeft, "HeadLight", "Spot", white, 50, 90, {headGlow}));
    children.push_back(carLamp("HeadLightRight", a.headRight, "HeadLight", "Spot", white, 50, 90, {headGlow}));
    children.push_back(carLamp("BrakeLightLeft", a.tailLeft, "BrakeLight", "Point", red, 4, 0, {tailGlow, lensFlare()}));
    children.push_back(carLamp("BrakeLightRight", a.tailRight, "BrakeLight", "Point", red, 4, 0, {tailGlow, lensFlare()}));
    children.push_back(carLamp("ReverseLightLeft", a.reverseLeft, "ReverseLight", "Point", {1, 1, 1}, 5, 0, {lensFlare()}));
    children.push_back(carLamp("ReverseLightRight", a.reverseRight, "ReverseLight", "Point", {1, 1, 1}, 5, 0, {lensFlare()}));
    children.push_back(carLamp("IndicatorFrontLeft", a.indicatorFrontLeft, "Indicator", "Point", amber, 3, 0, {lensFlare()}));
    children.push_back(carLamp("IndicatorFrontRight", a.indicatorFrontRight, "Indicator", "Point", amber, 3, 0, {lensFlare()}));
    children.push_back(carLamp("IndicatorRearLeft", a.indicatorRearLeft, "Indicator", "Point", amber, 3, 0, {lensFlare()}));
    children.push_back(carLamp("IndicatorRearRight", a.indicatorRearRight, "Indicator", "Point", amber, 3, 0, {lensFlare()}));

    children.push_back({{"name", "HoodCamera"}, {"position", vec(a.hoodCamera)}, {"components", json::array({{{"type", "HoodCameraMarker"}}})}});
    // The cars a player drives have the TPS marker raised over the roof; the rivals, the
    // police and the rescue truck keep the lower one (moving the truck's would move the
    // camera of its level, and with it where that level's traffic is placed).
    V3 wheelCamera = a.wheelCamera;
    if (!player) wheelCamera = wheelCamera + V3{0, -0.5f, 0.65f};
    children.push_back({{"name", "WheelCamera"}, {"position", vec(wheelCamera)}, {"components", json::array({{{"type", "WheelCameraMarker"}}})}});

    if (car.role == Role::Truck) {
        // Where a rescued car rides, and the volume over the bed that takes it in.
        const float deck = car.shape.deckTop + 0.06f;
        children.push_back({{"name", "InternalPoint"}, {"position", vec({0, deck, -1.7f})}});
        children.push_back({{"name", "TruckInternalCube"},
                            {"tag", "TruckInternalCube"},
                            {"position", vec({0, deck + 0.9f, -1.7f})},
                            {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", vec({2.2f, 1.6f, 4.8f})}}})}});
    }

    std::string tag = player ? "Player" : car.role == Role::Opponent ? "RaceCar" : "Untagged";
    return {{"object",
             {{"name", car.name}, {"tag", tag}, {"layer", layer}, {"components", components}, {"children", children}}}};
}

// ---- Traffic ------------------------------------------------------------------

json trafficCar(const TrafficVehicle& v) {
    Part scratch, reflector;
    Builder reflective(reflector);
    BodyParts parts{Builder(scratch), Builder(scratch), Builder(scratch), Builder(scratch)};
    parts.reflector = &reflective;
    const CarAnchors a = buildCarBody(v.shape, parts);
    json children = json::array();
    json body = meshObject("Body", "models/traffic/" + v.name + ".glb", {0, 0, 0});
    body["id"] = "body";
    children.push_back(body);

    json wheels = json::array();
    const float r = v.shape.wheelRadius;
    auto axle = [&](const std::string& name, const std::string& mesh, float z) {
        json m = meshObject(name, "models/traffic/" + v.name + mesh, {0, r, z});
        m["id"] = name;
        children.push_back(m);
        wheels.push_back(idRef(name));
    };
    axle("FrontAxle", "_axle.glb", v.shape.frontAxle);
    axle("RearAxle", "_rear_axle.glb", v.shape.rearAxle);
    if (v.rearAxles > 1) axle("RearAxle2", "_rear_axle.glb", v.shape.rearAxle - v.secondAxleGap);

    const std::array<double, 3> white{1, 0.95, 0.85}, red{1, 0.05, 0.03}, amber{1, 0.55, 0.05};
    // Traffic lights light nothing (the car keeps them cheap); what shows of them is the
    // glow of the body's lamp materials (the body, the head lamps (1), the tail lamps (2))
    // and flares: the head lamps' glare towards oncoming drivers, and the indicators, which
    // are small lamps in the body's colours. A flare shows towards where its lamp points, so
    // the rear indicators face backwards.
    auto lamp = [&](const std::string& name, V3 at, const char* type, std::array<double, 3> color, double range,
                    double spot, std::initializer_list<json> extras, bool rear = false) {
        json l = light(name, at, type, color, range, spot);
        for (const json& e : extras) l["components"].push_back(e);
        if (rear) l["rotation"] = vec({0, 180, 0});
        return l;
    };
    const json headGlow = emission(1, false, 1), tailGlow = emission(2, true, 2);
    // A truck's reflective tape and plates (3) shine at night, as they do in the headlights
    // of the cars behind: with the truck's own head lamps, which are on exactly then.
    json headLeft = lamp("HeadLightLeft", a.headLeft, "Spot", white, 20, 70, {headGlow, lensFlare()});
    if (!reflector.indices.empty()) headLeft["components"].push_back(emission(3, true, 0.4));
    children.push_back(headLeft);
    children.push_back(lamp("HeadLightRight", a.headRight, "Spot", white, 20, 70, {headGlow, lensFlare()}));
    children.push_back(lamp("BrakeLightLeft", a.tailLeft, "Point", red, 3, 0, {tailGlow}));
    children.push_back(lamp("BrakeLightRight", a.tailRight, "Point", red, 3, 0, {tailGlow}));
    children.push_back(lamp("SignalFrontLeft", a.indicatorFrontLeft, "Point", amber, 2, 0, {lensFlare()}));
    children.push_back(lamp("SignalFrontRight", a.indicatorFrontRight, "Point", amber, 2, 0, {lensFlare()}));
    children.push_back(lamp("SignalRearLeft", a.indicatorRearLeft, "Point", amber, 2, 0, {lensFlare()}, true));
    children.push_back(lamp("SignalRearRight", a.indicatorRearRight, "Point", amber, 2, 0, {lensFlare()}, true));

    auto lights = [&](std::initializer_list<const char*> names) {
        json list = json::array();
        for (const char* n : names) list.push_back(idRef(n, "Light"));
        return list;
    };
    json traffic{{"type", "TrafficCar"},
                 {"maximumSpeed", v.maximumSpeed},
                 {"wheelModels", wheels},
                 {"headLights", lights({"HeadLightLeft", "HeadLightRight"})},
                 {"brakeLights", lights({"BrakeLightLeft", "BrakeLightRight"})},
                 {"signalLights", lights({"SignalFrontLeft", "SignalFrontRight", "SignalRearLeft", "SignalRearRight"})},
                 {"engineSound", v.engineClip}};
    json components = json::array(
        {{{"type", "PhysicsBody"}, {"mass", v.mass}, {"drag", 1}, {"angularDrag", 4}, {"useGravity", false}},
         {{"type", "BoxCollider"}, {"center", vec(a.boxCenter)}, {"size", vec(a.boxSize)}},
         traffic});
    return {{"object", {{"name", v.name}, {"layer", "Traffic"}, {"components", components}, {"children", children}}}};
}

// ---- Road and props -------------------------------------------------------------

json roadSegment(const std::string& name, const std::string& asphalt, int variant) {
    json children = json::array();
    json road = meshObject("Asphalt", "models/road/" + asphalt, {0, 0, 0});
    road["layer"] = "Road";
    road["components"].push_back({{"type", "BoxCollider"}, {"center", vec({0, -0.25f, 30})}, {"size", vec({19.6f, 0.5f, 60})}});
    children.push_back(road);
    children.push_back(meshObject("Roadside", "models/road/roadside_" + std::to_string(variant) + ".glb", {0, 0, 0}));
    // The lamps of the lamp-post verges (RoadModels' lampPost): dark until a level's weather
    // switches them on for the night.
    if (variant == 1)
        for (V3 at : {V3{-8, 8.7f, 25}, V3{-8, 8.7f, 55}, V3{8, 8.7f, 10}, V3{8, 8.7f, 40}})
            children.push_back({{"name", "Lamp"},
                                {"position", vec(at)},
                                {"components", json::array({{{"type", "Light"},
                                                             {"lightType", "Point"},
                                                             {"color", {1, 0.85, 0.6}},
                                                             {"intensity", 0},
                                                             {"range", 18}}})}});
    for (float s : {-1.0f, 1.0f}) {
        const bool right = s > 0;
        children.push_back({{"name", right ? "GuardRailRight" : "GuardRailLeft"},
                            {"layer", "Barrier"},
                            {"position", vec({s * 9.35f, 0.5f, 30})},
                            {"components", json::array({{{"type", "BoxCollider"}, {"size", vec({0.2f, 1.0f, 60})}}})}});
        children.push_back(
            {{"name", right ? "BarrierRight" : "BarrierLeft"},
             {"layer", "Barrier"},
             {"position", vec({s * 9.4f, 1, 30})},
             {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", vec({2, 2, 60})}},
                                         {{"type", "BarrierGuard"}, {"collisionSide", right ? "Right" : "Left"}}})}});
    }
    return {{"object", {{"name", name}, {"children", children}}}};
}

json cone() {
    json model = meshObject("Model", "models/road/cone.glb", {0, 0, 0});
    return {{"object",
             {{"name", "Cone"},
              {"tag", "Cone"},
              {"components", json::array({{{"type", "PhysicsBody"}, {"mass", 4}, {"angularDrag", 1}},
                                          {{"type", "BoxCollider"}, {"center", vec({0, 0.36f, 0})}, {"size", vec({0.36f, 0.72f, 0.36f})}}})},
              {"children", json::array({model})}}}};
}

/// The ramp's collision is its own wedge: six corners, eight triangles.
json stuntRamp() {
    const float w = 2, h = 1.2f;
    json vertices = json::array({vec({-w, 0, -3}), vec({w, 0, -3}), vec({-w, 0, 3}), vec({w, 0, 3}), vec({-w, h, 3}), vec({w, h, 3})});
    json triangles = json::array({0, 4, 1, 1, 4, 5, 2, 3, 4, 4, 3, 5, 0, 1, 2, 2, 1, 3, 0, 2, 4, 1, 5, 3});
    json model = meshObject("Model", "models/road/ramp.glb", {0, 0, 0});
    return {{"object",
             {{"name", "StuntRamp"},
              {"tag", "StuntWithScore"},
              {"layer", "Road"},
              {"components", json::array({{{"type", "MeshCollider"}, {"vertices", vertices}, {"triangles", triangles}}})},
              {"children", json::array({model})}}}};
}

json prop(const std::string& name, const std::string& mesh, V3 colliderSize) {
    json o{{"name", name}, {"children", json::array({meshObject("Model", "models/road/" + mesh, {0, 0, 0})})}};
    if (colliderSize[0] > 0)
        o["components"] = json::array({{{"type", "BoxCollider"}, {"center", vec({0, colliderSize[1] / 2, 0})}, {"size", vec(colliderSize)}}});
    return {{"object", o}};
}

json lampPost() {
    json o = prop("LampPost", "lamp_post.glb", {0.3f, 9, 0.3f});
    o["object"]["children"].push_back({{"name", "Lamp"},
                                       {"position", vec({-1.8f, 8.6f, 0})},
                                       {"components", json::array({{{"type", "Light"},
                                                                    {"lightType", "Point"},
                                                                    {"color", {1, 0.85, 0.6}},
                                                                    {"intensity", 1.2},
                                                                    {"range", 16}}})}});
    return o;
}

/// The garage's catalogue: the thirteen player cars in order, and the Bomb-mode car.
json catalogue() {
    json cars = json::array();
    for (const DriveableCar& c : driveableCars()) {
        if (c.role != Role::Player) continue;
        const Tuning& t = c.tuning;
        // The garage's gauges: handling from mass and steering, braking from torque per kilo.
        double handling = std::round(std::min(100.0, t.steerAngle * 1.5 + 48000.0 / t.mass));
        double braking = std::round(std::min(100.0, t.brakeTorque / t.mass * 25));
        cars.push_back({{"playerCar", "templates/" + c.name},
                        {"maxSpeed", t.maxspeed},
                        {"maxHandling", handling},
                        {"maxBraking", braking},
                        {"unlocked", c.price <= 0},
                        {"price", c.price}});
    }
    return {{"bombedVehicleForBombMode", "templates/BombCar"}, {"cars", cars}};
}

}  // namespace

bool writeTemplates(const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path dir = folder;
    fs::create_directories(dir);
    bool ok = true;
    for (const DriveableCar& c : driveableCars()) ok = ok && save(dir / (c.name + ".json"), driveableCar(c));
    for (const TrafficVehicle& v : trafficVehicles()) ok = ok && save(dir / (v.name + ".json"), trafficCar(v));
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        ok = ok && save(dir / ("RoadSegment" + n + ".json"), roadSegment("RoadSegment" + n, "asphalt.glb", i)) &&
             save(dir / ("RoadSegmentTwoWay" + n + ".json"), roadSegment("RoadSegmentTwoWay" + n, "asphalt_twoway.glb", i));
    }
    ok = ok && save(dir / "Cone.json", cone()) && save(dir / "StuntRamp.json", stuntRamp()) &&
         save(dir / "Tree.json", prop("Tree", "tree.glb", {0.5f, 4, 0.5f})) &&
         save(dir / "Building.json", prop("Building", "building.glb", {10, 12, 10})) && save(dir / "LampPost.json", lampPost());
    // The catalogue record lives beside the kit's other records.
    const fs::path records = dir.parent_path() / "resources" / "KX_Assets";
    fs::create_directories(records);
    return ok && save(records / "KX_PlayerCars.json", catalogue());
}

}  // namespace assetgen
