// Contacts on a car: sparks, dents in the body meshes and the crash sound; and the
// gradual repair.

#include "vehicle/CarDamage.h"

#include "platform/random.h"
#include "platform/rendering.h"
#include "vehicle/CarController.h"
#include "vehicle/MeshDamage.h"

namespace vehicle {
using namespace engine;

// Prepares three lists that share one index: entry m of deformableMeshFilters, originalMeshData
// and workingMeshData_ must describe the same mesh. contact() calls this again when the first two
// differ in length.
void CarDamage::init(CarController& car) {
    const CarTuning& tuning = car.tuning;
    // A list supplied by the template is taken as it stands, without the wheel test below.
    if (deformableMeshFilters.empty()) {
        std::vector<MeshFilter*> filters;
        car.object().getComponentsInChildren(filters, true);
        const SceneObject* wheels[] = {car.frontLeftWheelTransform.get(), car.frontRightWheelTransform.get(),
                                       car.rearLeftWheelTransform.get(), car.rearRightWheelTransform.get()};
        for (MeshFilter* filter : filters) {
            // A mesh counts as part of a wheel whether it sits on the wheel object itself or
            // anywhere beneath it.
            bool partOfWheel = false;
            for (const SceneObject* wheel : wheels)
                if (wheel && (&filter->object() == wheel || filter->object().isChildOf(*wheel))) partOfWheel = true;
            if (!partOfWheel) deformableMeshFilters.emplace_back(filter);
        }
    }
    originalMeshData.clear();
    workingMeshData_.clear();
    for (const Ref<MeshFilter>& ref : deformableMeshFilters) {
        MeshFilter* filter = ref.get();
        if (filter && filter->mesh) {
            // Meshes are shared assets: a dent must stay on this car, not on every car of the model.
            filter->mesh = filter->mesh->clone();
            originalMeshData.push_back(filter->mesh->vertices());
        } else {
            // An empty entry holds the place of a missing mesh so that later indexes stay aligned;
            // deformMeshes() and repair() skip it.
            originalMeshData.emplace_back();
        }
    }
    workingMeshData_ = originalMeshData;

    const VehicleSettings& shared = car.settings();
    contactSparks.clear();
    if (!shared.contactParticles.empty() && tuning.maximumContactSparkle > 0) {
        for (int i = 0; i < tuning.maximumContactSparkle; ++i) {
            SceneObject* sparks = instantiate(shared.contactParticles, contactParticlesRoot.get());
            ParticleSystem* system = sparks ? sparks->getComponentInChildren<ParticleSystem>(true) : nullptr;
            // An effect without a particle system is not listed, so contactSparks can end up
            // shorter than maximumContactSparkle.
            if (!system) continue;
            // A spark system waits idle for a contact: one that played on its own would
            // count as busy and keep every later contact from sparking.
            system->emissionEnabled = false;
            system->playOnEnable = false;
            system->clear();
            contactSparks.emplace_back(system);
        }
    }
}

// The layer mask and useDamage gate everything here, sparks and crash sound included. The force
// threshold further down gates only the dent.
void CarDamage::contact(CarController& car, const Contact& contact) {
    const CarTuning& tuning = car.tuning;
    if (!tuning.useDamage || !contact.object || !(tuning.damageFilter & layerBit(contact.object->layer()))) return;

    // Sparks, dent direction and the crash sound test rely on this first point alone, while
    // deformMeshes() uses all points of the contact.
    const ContactPoint& first = contact.point(0);
    for (const Ref<ParticleSystem>& ref : contactSparks) {
        ParticleSystem* sparks = ref.get();
        if (!sparks) continue;
        // Nothing ends the loop after a start, so idle systems fire together at the same point.
        // The first one found still playing ends it, and those listed after it are left alone.
        if (sparks->isPlaying()) break;
        sparks->transform().setPosition(first.point);
        sparks->emissionEnabled = true;
        sparks->play();
    }

    const Vec3 n = first.normal;
    // The engine reports this car's velocity minus the other's; a dent goes the other way,
    // into the body. Only the part of the impact that runs along the ground dents it.
    const Vec3 v = -contact.relativeVelocity * (1 - std::fabs(dot(n, car.transform().up())));
    // Near 1 for a square hit and near 0 for a scrape along the surface: an impact of 10 m/s with
    // c at 0.5 counts as 5 against minimumCollisionForce.
    const double c = std::fabs(dot(n, v.normalized()));
    if (v.length() * c >= tuning.minimumCollisionForce) {
        repaired = false;
        // Kept in the car's frame, so the push does not depend on the car's heading. An impact of
        // 10 m/s with a damageMultiplier of 1 gives a push of 0.2 m.
        dentPush = car.transform().inverseTransformDirection(v) * (tuning.damageMultiplier / 50);
        // The filter list is public and may have changed since init(); without the rebuild
        // deformMeshes() could index past the end of the vertex lists.
        if (originalMeshData.size() != deformableMeshFilters.size()) init(car);
        deformMeshes(contact, c, car);
    }

    const auto& clips = car.crashClips();
    const SceneObject* parent = car.object().parent();
    // A hit taken by a collider on the car's parent object makes no crash sound.
    if (!clips.empty() && !(first.thisCollider && parent && &first.thisCollider->object() == parent)) {
        car.sounds.playCrash(car, contact, clips[LooksRandom::range(0, static_cast<int>(clips.size()))]);
    }
}

void CarDamage::deformMeshes(const Contact& contact, double cos, const CarController& car) {
    const CarTuning& tuning = car.tuning;
    // The dent is described once for all meshes; only the contact points have to be converted for
    // each one.
    MeshDamage::Dent dent;
    dent.push = dentPush;
    dent.rot = dentRotation;
    dent.radius = tuning.damageRadius;
    dent.cos = cos;
    dent.randomize = tuning.randomizeVertices;
    dent.maximumDamage = tuning.maximumDamage;
    for (size_t m = 0; m < deformableMeshFilters.size(); ++m) {
        MeshFilter* filter = deformableMeshFilters[m].get();
        if (!filter || !filter->mesh || workingMeshData_[m].empty()) continue;
        // The vertices are stored in each mesh's own frame, so the world points must be converted
        // afresh for each mesh before distances mean anything.
        localContactPoints_.clear();
        for (int i = 0; i < contact.pointCount; ++i)
            localContactPoints_.push_back(filter->transform().inverseTransformPoint(contact.point(i).point));
        // Only a mesh that deform() reports as changed is written back, which spares the others
        // the cost of new normals and bounds.
        if (MeshDamage::deform(workingMeshData_[m], originalMeshData[m], localContactPoints_, dent)) writeBackMesh(m);
    }
}

void CarDamage::writeBackMesh(size_t index) {
    MeshFilter* filter = deformableMeshFilters[index].get();
    if (!filter || !filter->mesh) return;
    filter->mesh->setVertices(workingMeshData_[index]);
    // Normals and bounds are derived from the vertices, so both follow setVertices(); otherwise
    // shading and culling would still use the old shape.
    filter->mesh->recalculateNormals();
    filter->mesh->recalculateBounds();
}

void CarDamage::repair(CarController& car) {
    const CarTuning& tuning = car.tuning;
    if (repaired || !repairNow) return;
    // Assumes the work is finished until a mesh says otherwise: one unfinished mesh turns the flag
    // back and the next frame carries on.
    repaired = true;
    // A frame of 0.02 s gives a rate of 0.04, so the pace follows time and not the frame count.
    const double rate = 2 * Time::deltaTime();
    for (size_t m = 0; m < workingMeshData_.size() && m < originalMeshData.size(); ++m) {
        if (workingMeshData_[m].empty()) continue;
        if (!MeshDamage::repair(workingMeshData_[m], originalMeshData[m], rate,
                                tuning.minimumVertDistanceForDamagedMesh))
            repaired = false;
        writeBackMesh(m);
    }
    // The request outlives a fresh dent: contact() clears repaired but leaves repairNow set, so a
    // repair under way goes on to include the new damage.
    if (repaired) repairNow = false;
}

}  // namespace vehicle
