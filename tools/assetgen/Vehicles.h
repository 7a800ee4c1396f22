#pragma once
// The game's vehicles in one place: how each looks (a CarShape) and how each drives
// (a Tuning). The model writer turns the shapes into models, the template writer turns
// the same table into the car templates, so lamps, wheels and cameras always line up.

#include <string>
#include <vector>

#include "assetgen/CarBody.h"

namespace assetgen {

/// How a driveable car is set up; the units are the controller's.
struct Tuning {
    double mass = 1350;          ///< kg
    double maxspeed = 180;       ///< km/h
    double engineTorque = 1600;  ///< per driven wheel, before the curves
    std::string drive = "RWD";   ///< FWD, RWD, AWD or BIASED
    double steerAngle = 30;      ///< degrees
    double highspeedsteerAngle = 12;
    double brakeTorque = 2500;
    double minEngineRPM = 900, maxEngineRPM = 6500;
    int totalGears = 5;
    double suspensionDistance = 0.2;  ///< m
    double spring = 38000, damper = 3800;
    bool useNOS = false, useTurbo = false;
    double highwaySteeringHelper = 4, highwayBrakingHelper = 4;
    /// Engine sound: which layer set, and its pitch range.
    std::string engineVoice = "engine";
    double minPitch = 0.75, maxPitch = 1.6;
};

enum class Role { Player, Police, Opponent, Bomb, Truck };

struct DriveableCar {
    std::string name;
    std::string title;  ///< shown in the garage
    Role role = Role::Player;
    CarShape shape;
    Tuning tuning;
    Rgb rim{0.78f, 0.78f, 0.8f};
    int spokes = 5;
    int price = 0;
};

struct TrafficVehicle {
    std::string name;
    CarShape shape;
    double maximumSpeed = 15;  ///< m/s
    double mass = 1200;        ///< kg
    bool heavy = false;
    /// Rear axles (1 for cars; trucks and buses may carry two, the second behind the first).
    int rearAxles = 1;
    float secondAxleGap = 1.35f;  ///< m behind the first rear axle
    Rgb rim{0.7f, 0.7f, 0.72f};
    std::string engineClip = "sounds/traffic_engine.ogg";
};

/// A stations-and-heights shorthand: length, width, clearance, the four hull heights,
/// the roof, the four cabin stations from the rear window's foot forward, the wheels
/// (radius, width, front and rear axle) and the paint.
CarShape shape(float L, float W, float clear, float nose, float hood, float deck, float tail, float roof, float rwb,
               float rr, float rf, float wsb, float wheel, float wheelW, float front, float rear, Rgb paint);
/// The low box under a truck cab's windows (from the hull's deck up to `top`), hiding
/// the glass below the sills.
void cabSides(BodyParts& p, const CarShape& c, float z0, float z1, float top);
/// Striped rear marker plates under a truck's tail lamps, red (glowing with them) and
/// reflective yellow, and a reflective number plate.
void truckTail(BodyParts& p, const CarShape& c);
/// Reflective tape round the outline of a truck's back (a cargo box's doors, a tailgate),
/// whose face is the plane z, from y0 to y1 and `width` wide, and red clearance lamps along
/// its top.
void backMarking(BodyParts& p, float z, float y0, float y1, float width);

/// The thirteen player cars, then the truck, the police car, the opponent and the bomb car.
const std::vector<DriveableCar>& driveableCars();
/// TrafficCar1 to TrafficCar14.
const std::vector<TrafficVehicle>& trafficVehicles();

}  // namespace assetgen
