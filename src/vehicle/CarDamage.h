#pragma once
// Contacts on a car: sparks, dents in the body meshes and the crash sound; and the gradual
// repair.

#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"

namespace engine {
class MeshFilter;
class ParticleSystem;
}

namespace vehicle {
class CarController;

class CarDamage {
public:
    /// Undeformed vertex positions of each deformable mesh (its own frame, m).
    std::vector<std::vector<engine::Vec3>> originalMeshData;
    /// The meshes that dent: every mesh of the car but the wheels unless the template lists them.
    std::vector<engine::Ref<engine::MeshFilter>> deformableMeshFilters;
    /// The spark effects, below contactParticlesRoot.
    std::vector<engine::Ref<engine::ParticleSystem>> contactSparks;
    /// Parent of the spark effects, "All Contact Particles".
    engine::Ref<engine::SceneObject> contactParticlesRoot;
    /// Repair the dents gradually (2 x frame time of the way per frame); cleared when done.
    bool repairNow = false;
    /// No dent is left.
    bool repaired = true;
    /// Push of the last dent in the car's frame, m.
    engine::Vec3 dentPush;
    /// Turns the dent push.
    engine::Quat dentRotation = engine::Quat::identity();

    /// Copies the meshes (a dent stays on this car) and makes the spark effects.
    void init(CarController& car);
    /// Sparks, a dent and the crash sound for a contact that counts.
    void contact(CarController& car, const engine::Contact& contact);
    /// One frame of the gradual repair.
    void repair(CarController& car);

private:
    void deformMeshes(const engine::Contact& contact, double cos, const CarController& car);
    void writeBackMesh(size_t index);

    // Working copies of the deformable meshes' vertices, so a contact or a repair pass
    // never allocates.
    std::vector<std::vector<engine::Vec3>> workingMeshData_;
    // Contact points of the current contact in one mesh's frame (grown once).
    std::vector<engine::Vec3> localContactPoints_;
};

}  // namespace vehicle
