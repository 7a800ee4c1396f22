#pragma once
// Bullet's dynamic-tree broadphase keeps its proxies in stage lists besides its trees: a
// proxy whose box is set goes to the front of the current stage's list, and proxies left
// alone for a full cycle of stages settle into the static tree, in list order. Setting a box
// that has not changed touches nothing else, so it can be done without working the box out.

#include <btBulletCollisionCommon.h>

namespace engine {

/// What btDbvtBroadphase::setAabb does to a proxy of the moving tree whose box is unchanged:
/// counts the update and moves the proxy to the front of the current stage. Cheap; the trees
/// and the pairs are untouched. A proxy of the static tree needs the real setAabb.
inline void restageUnchangedProxy(btDbvtBroadphase& broadphase, btDbvtProxy& proxy) {
    ++broadphase.m_updates_call;
    btDbvtProxy*& from = broadphase.m_stageRoots[proxy.stage];
    if (proxy.links[0])
        proxy.links[0]->links[1] = proxy.links[1];
    else
        from = proxy.links[1];
    if (proxy.links[1]) proxy.links[1]->links[0] = proxy.links[0];
    proxy.stage = broadphase.m_stageCurrent;
    btDbvtProxy*& to = broadphase.m_stageRoots[broadphase.m_stageCurrent];
    proxy.links[0] = nullptr;
    proxy.links[1] = to;
    if (to) to->links[0] = &proxy;
    to = &proxy;
}

}  // namespace engine
