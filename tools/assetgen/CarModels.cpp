// Writes the car models. A driveable car's body has four materials, in this order:
// the paint (recoloured by the garage), the details (glass, trim and small lamps in
// vertex colours), and the head and tail lamps (which glow with their lights). A traffic
// car has three: the body in vertex colours (it is drawn many times and never repainted),
// then its head and tail lamps, which glow with its lights so traffic shows by night; a
// truck has a fourth, the reflective tape and plates on its back, which shine at night.

#include "assetgen/Generators.h"
#include "assetgen/Vehicles.h"

namespace assetgen {

namespace {

void wheelPart(Part& p, float radius, float width, Rgb rim, int spokes, float x) {
    Builder b(p);
    buildWheel(b, {x, 0, 0}, radius, width, rim, spokes);
}

}  // namespace

bool writeCarModels(const std::string& out) {
    for (const DriveableCar& car : driveableCars()) {
        const CarShape& s = car.shape;
        Part paint{"Paint", {s.paint.r, s.paint.g, s.paint.b, 1}};
        Part detail{"Detail"};
        Part head{"HeadLamp", {0.95f, 0.95f, 0.9f, 1}};
        Part tail{"TailLamp", {0.62f, 0.03f, 0.03f, 1}};
        BodyParts parts{Builder(paint), Builder(detail), Builder(head), Builder(tail)};
        buildCarBody(s, parts);
        Part wheel{"Wheel"};
        wheelPart(wheel, s.wheelRadius, s.wheelWidth, car.rim, car.spokes, 0);
        const std::string base = out + "/models/cars/" + car.name;
        if (!writeGlb(base + ".glb", {paint, detail, head, tail}) || !writeGlb(base + "_wheel.glb", {wheel})) return false;
    }
    return true;
}

bool writeTrafficModels(const std::string& out) {
    for (const TrafficVehicle& v : trafficVehicles()) {
        const CarShape& s = v.shape;
        Part body{"Body"};
        Part head{"HeadLamp", {0.95f, 0.95f, 0.88f, 1}};
        Part tail{"TailLamp", {0.7f, 0.04f, 0.04f, 1}};
        Part reflector{"Reflector"};
        Builder reflective(reflector);
        BodyParts parts{Builder(body), Builder(body), Builder(head), Builder(tail)};
        parts.paintVertex = s.paint;
        parts.reflector = &reflective;
        CarAnchors a = buildCarBody(s, parts);
        // One mesh per axle: traffic wheels only roll, so both wheels of an axle turn together.
        const float x = a.wheels[1][0];
        Part front{"Wheel"}, rear{"Wheel"};
        for (float side : {-1.0f, 1.0f}) {
            wheelPart(front, s.wheelRadius, s.wheelWidth, v.rim, 5, side * x);
            // Heavy rear axles run twin tyres.
            float w = v.heavy ? s.wheelWidth * 1.8f : s.wheelWidth;
            wheelPart(rear, s.wheelRadius, w, v.rim, 5, side * (x - (w - s.wheelWidth) / 2));
        }
        const std::string base = out + "/models/traffic/" + v.name;
        std::vector<Part> bodyParts{body, head, tail};
        if (!reflector.indices.empty()) bodyParts.push_back(reflector);
        if (!writeGlb(base + ".glb", bodyParts) || !writeGlb(base + "_axle.glb", {front}) ||
            !writeGlb(base + "_rear_axle.glb", {rear}))
            return false;
    }
    return true;
}

}  // namespace assetgen
