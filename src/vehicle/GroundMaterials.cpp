/*
 * Finds the grip entry for the ground under a wheel from one lazily loaded, shared record. Entries
 * name their layers, and the look-up translates those names to numbers on first use, then scans
 * them in order.
 */
#include "vehicle/GroundMaterials.h"

namespace vehicle {
namespace {
engine::ClassField<const GroundMaterials*> cached{nullptr};
}

const GroundMaterials* GroundMaterials::instance() {
    // A failed load leaves the cache null, so the next call tries again.
    if (!cached.get()) cached = engine::loadRecord<GroundMaterials>("VMX Assets/VMX_GroundMaterials");
    return cached.get();
}

void GroundMaterials::GroundMaterialFrictions::describe(engine::Fields& f) {
    f("groundMaterial", groundMaterial);
    f("forwardStiffness", forwardStiffness);
    f("sidewaysStiffness", sidewaysStiffness);
    f("slip", slip);
    f("damp", damp);
    f("groundParticles", groundParticles);
    f("groundSound", groundSound);
}

void GroundMaterials::describe(engine::Fields& f) {
    f("frictions", frictions);
    f("useTerrainSplatMapForGroundFrictions", useTerrainSplatMapForGroundFrictions);
    f("terrainPhysicMaterial", terrainPhysicMaterial);
}

const GroundMaterials::GroundMaterialFrictions* GroundMaterials::forLayer(int layer) const {
    if (frictions.empty()) return nullptr;
    // The entry count decides whether the names are resolved again.
    if (layers_.size() != frictions.size()) {
        layers_.clear();
        for (const auto& entry : frictions) {
            int layer = entry.groundMaterial.empty() ? -1 : engine::layerFromName(entry.groundMaterial);
            layers_.push_back(!entry.groundMaterial.empty() && layer < 0 ? -2 : layer);  // -2: an unknown name never matches
        }
    }
    // Order matters: an entry with an empty name matches every layer, so entries placed after it
    // are never reached.
    for (size_t i = 0; i < frictions.size(); ++i)
        if (layers_[i] == -1 || layers_[i] == layer) return &frictions[i];
    return &frictions.front();
}

}  // namespace vehicle
