// Restaging a proxy whose box is unchanged leaves Bullet's broadphase exactly as setting the
// same box again does: two broadphases driven through the same moves, one setting unchanged
// boxes and one restaging them, keep the same stage lists, trees and pairs throughout, while
// proxies move, are left alone long enough to settle into the static tree, and move again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/BroadphaseStages.h"

namespace physics_test {

namespace {

struct Broadphase {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase tree;
    std::vector<btDbvtProxy*> proxies;
    // The tree does not own its proxies.
    ~Broadphase() {
        for (btDbvtProxy* p : proxies) tree.destroyProxy(p, &dispatcher);
    }
};

intptr_t idOf(const btBroadphaseProxy* p) { return reinterpret_cast<intptr_t>(p->m_clientObject); }

/// Where the two broadphases differ, or empty.
std::string difference(const Broadphase& a, const Broadphase& b) {
    if (a.tree.m_updates_call != b.tree.m_updates_call) return "update count";
    if (a.tree.m_stageCurrent != b.tree.m_stageCurrent) return "current stage";
    for (int s = 0; s <= btDbvtBroadphase::STAGECOUNT; ++s) {
        const btDbvtProxy* p = a.tree.m_stageRoots[s];
        const btDbvtProxy* q = b.tree.m_stageRoots[s];
        for (; p && q; p = p->links[1], q = q->links[1])
            if (idOf(p) != idOf(q)) return "order of stage " + std::to_string(s);
        if (p || q) return "length of stage " + std::to_string(s);
    }
    for (size_t i = 0; i < a.proxies.size(); ++i) {
        const btDbvtProxy& p = *a.proxies[i];
        const btDbvtProxy& q = *b.proxies[i];
        if (p.stage != q.stage) return "stage of proxy " + std::to_string(i);
        if (!(p.leaf->volume.Mins() == q.leaf->volume.Mins()) || !(p.leaf->volume.Maxs() == q.leaf->volume.Maxs()))
            return "tree box of proxy " + std::to_string(i);
    }
    const auto& pa = const_cast<btDbvtBroadphase&>(a.tree).getOverlappingPairCache()->getOverlappingPairArray();
    const auto& pb = const_cast<btDbvtBroadphase&>(b.tree).getOverlappingPairCache()->getOverlappingPairArray();
    if (pa.size() != pb.size()) return "pair count";
    for (int k = 0; k < pa.size(); ++k)
        if (idOf(pa[k].m_pProxy0) != idOf(pb[k].m_pProxy0) || idOf(pa[k].m_pProxy1) != idOf(pb[k].m_pProxy1))
            return "pair order";
    return {};
}

}  // namespace

TEST(BroadphaseStages, RestagingAnUnchangedBoxLeavesTheBroadphaseAsSettingItDoes) {
    constexpr int kProxies = 60;
    std::mt19937 random(1);
    std::uniform_real_distribution<double> place(-50, 50), chance(0, 1);
    std::vector<btVector3> lo(kProxies), hi(kProxies);
    for (int i = 0; i < kProxies; ++i) {
        const btVector3 centre(place(random), 0, place(random));
        lo[i] = centre - btVector3(1, 1, 2);
        hi[i] = centre + btVector3(1, 1, 2);
    }
    Broadphase setting, restaging;
    for (Broadphase* b : {&setting, &restaging})
        for (int i = 0; i < kProxies; ++i)
            b->proxies.push_back(static_cast<btDbvtProxy*>(b->tree.createProxy(
                lo[i], hi[i], 0, reinterpret_cast<void*>(static_cast<intptr_t>(i + 1)), 1, -1, &b->dispatcher)));

    int restaged = 0;
    for (int step = 0; step < 200; ++step) {
        std::vector<int> order(kProxies);
        for (int i = 0; i < kProxies; ++i) order[static_cast<size_t>(i)] = i;
        std::shuffle(order.begin(), order.end(), random);
        for (int i : order) {
            const double roll = chance(random);
            if (roll < 0.15) {  // moves: both set the new box
                const btVector3 by(place(random) * 0.02, 0, place(random) * 0.05);
                lo[i] += by;
                hi[i] += by;
                for (Broadphase* b : {&setting, &restaging}) b->tree.setAabb(b->proxies[i], lo[i], hi[i], &b->dispatcher);
            } else if (roll < 0.7) {  // stays: set again, or restaged where that is allowed
                setting.tree.setAabb(setting.proxies[i], lo[i], hi[i], &setting.dispatcher);
                btDbvtProxy& p = *restaging.proxies[i];
                if (p.stage != btDbvtBroadphase::STAGECOUNT) {
                    engine::restageUnchangedProxy(restaging.tree, p);
                    ++restaged;
                } else {
                    restaging.tree.setAabb(&p, lo[i], hi[i], &restaging.dispatcher);
                }
            }  // otherwise left alone this step
        }
        for (Broadphase* b : {&setting, &restaging}) b->tree.calculateOverlappingPairs(&b->dispatcher);
        const std::string differs = difference(setting, restaging);
        ASSERT_TRUE(differs.empty()) << "step " << step << ": " << differs;
    }
    // Every path was taken: restaged proxies, and proxies settled into the static tree.
    EXPECT_GT(restaged, 1000);
    EXPECT_GT(setting.tree.m_sets[1].m_leaves, 0);
}

}  // namespace physics_test
