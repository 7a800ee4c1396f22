#pragma once
// A headless engine with helpers that build physics scenes in a line each.

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/physics.h"

namespace physics_test {

using namespace engine;

struct PhysicsFixture : ::testing::Test {
    Engine engine;

    /// Runs physics steps (one frame each: the frame time is set to the step length).
    void steps(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(Time::fixedDeltaTime());
    }
    void seconds(double s) { steps(static_cast<int>(s / Time::fixedDeltaTime() + 0.5)); }

    SceneObject& staticBox(const char* name, Vec3 position, Vec3 size, SceneObject* parent = nullptr) {
        SceneObject& o = createObject(name, parent);
        o.transform().setPosition(position);
        o.addComponent<BoxCollider>()->size = size;
        return o;
    }
    /// A dynamic box body with its collider on the same object.
    PhysicsBody& bodyBox(const char* name, Vec3 position, Vec3 size, double mass = 1.0) {
        SceneObject& o = createObject(name);
        o.transform().setPosition(position);
        auto* b = o.addComponent<PhysicsBody>();
        b->mass = mass;
        o.addComponent<BoxCollider>()->size = size;
        return *b;
    }
    /// A trigger box on its own object.
    BoxCollider& triggerBox(const char* name, Vec3 position, Vec3 size, SceneObject* parent = nullptr) {
        SceneObject& o = createObject(name, parent);
        o.transform().setPosition(position);
        auto* c = o.addComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = true;
        return *c;
    }
};

/// Counts the callbacks its object receives.
struct Recorder : Component {
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
    int contactEnter = 0, contactStay = 0, contactExit = 0;
    std::vector<std::string> log;  // "enter:Name", in order
    Vec3 enterVelocity;
    int enterPoints = 0;
    Vec3 enterNormal;
    std::string enterOther;
    void onTriggerEnter(Collider& c) override { ++triggerEnter; log.push_back("enter:" + std::string(c.object().name())); }
    void onTriggerStay(Collider&) override { ++triggerStay; }
    void onTriggerExit(Collider& c) override { ++triggerExit; log.push_back("exit:" + std::string(c.object().name())); }
    void onContactEnter(const Contact& c) override {
        ++contactEnter;
        enterVelocity = c.relativeVelocity;
        enterPoints = c.pointCount;
        if (c.pointCount) enterNormal = c.point(0).normal;
        enterOther = c.object->name();
        log.push_back("contact:" + std::string(c.object->name()));
    }
    void onContactStay(const Contact&) override { ++contactStay; }
    void onContactExit(const Contact&) override { ++contactExit; }
};

}  // namespace physics_test
