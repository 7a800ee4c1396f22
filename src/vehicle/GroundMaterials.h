#pragma once
// Grip per kind of ground, shared by every wheel. Loaded once from
// "VMX Assets/VMX_GroundMaterials".

#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"

namespace vehicle {
class GroundMaterials : public engine::Record {
public:
    struct GroundMaterialFrictions {
        /// The layer name of the ground this entry is for ("Road"); empty matches any ground.
        std::string groundMaterial;
        double forwardStiffness = 1;
        double sidewaysStiffness = 1;
        double slip = 0.25;
        /// Spin damping of the wheel on this ground, N m s/rad.
        double damp = 0.25;
        engine::TemplateRef groundParticles;
        std::shared_ptr<engine::AudioClip> groundSound;
        void describe(engine::Fields& f);
    };

    std::vector<GroundMaterialFrictions> frictions;
    bool useTerrainSplatMapForGroundFrictions = false;
    std::string terrainPhysicMaterial;

    void describe(engine::Fields& f) override;

    /// The entry for ground on `layer`: the first whose layer matches, else the first entry;
    /// nullptr when there are none. Names are resolved once, so a look-up is a short scan.
    const GroundMaterialFrictions* forLayer(int layer) const;

    static const GroundMaterials* instance();

private:
    mutable std::vector<int> layers_;  // layer of each entry, -1 for "any"
};

}  // namespace vehicle
