/*
 * Turns a triangle soup into a Detour navigation mesh and answers nearest-point and path queries
 * on it. build() shifts the input to the centre of its box, takes it through Recast from height
 * field to regions, contours and polygons, and packs those into a single Detour tile. The queries
 * move world points into that local frame, ask Detour and move the results back. A usable NavMesh
 * comes from build() alone, with mesh_ and query_ both ready.
 */
#include "engine/navigation/NavMeshBuilder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <cmath>
#include <cstring>

namespace engine::nav {

namespace {

// The default dtQueryFilter passes polygons with at least one flag set; without this bit no query
// would find anything.
constexpr unsigned short kWalkFlag = 1;
constexpr int kMaxPathPolygons = 512;

// Owns Recast's intermediate results, so each early return in build() frees what was allocated by
// then. Recast's free functions accept the pointers that are still null.
struct RecastScratch {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* polyMesh = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    ~RecastScratch() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polyMesh);
        rcFreePolyMeshDetail(detail);
    }
};

// Subtracts in double and narrows afterwards: near 100 000 m a float steps by about 8 mm, near 100
// m by less than 0.01 mm.
void toLocal(Vec3 world, Vec3 origin, float out[3]) {
    out[0] = static_cast<float>(world.x - origin.x);
    out[1] = static_cast<float>(world.y - origin.y);
    out[2] = static_cast<float>(world.z - origin.z);
}

Vec3 toWorld(const float p[3], Vec3 origin) { return {p[0] + origin.x, p[1] + origin.y, p[2] + origin.z}; }

}  // namespace

// The query points at the mesh, so it goes first. Either may be null when build() gave up early,
// which Detour accepts.
NavMesh::~NavMesh() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

std::unique_ptr<NavMesh> NavMesh::build(const TriangleSoup& soup, Vec3 boundsMin, Vec3 boundsMax,
                                        const BuildSettings& s, std::string& error) {
    if (soup.triangles.empty()) {
        error = "no colliders inside the region";
        return nullptr;
    }
    std::unique_ptr<NavMesh> nav(new NavMesh());
    nav->origin_ = (boundsMin + boundsMax) * 0.5;
    nav->min_ = boundsMin;
    nav->max_ = boundsMax;

    std::vector<float> verts(soup.vertices.size() * 3);
    for (size_t i = 0; i < soup.vertices.size(); ++i) toLocal(soup.vertices[i], nav->origin_, &verts[i * 3]);
    const int nverts = static_cast<int>(soup.vertices.size());
    const int ntris = static_cast<int>(soup.triangles.size() / 3);

    rcConfig cfg{};
    cfg.cs = static_cast<float>(s.cellSize);
    cfg.ch = static_cast<float>(s.cellHeight);
    cfg.walkableSlopeAngle = static_cast<float>(s.agentMaxSlope);
    // Sizes become whole cells, rounded against the agent: height and radius up, climb down. With
    // 0.25 m cells, a height of 1.8 gives 8, a climb of 0.4 gives 1 and a radius of 0.6 gives 3.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(12.0 / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = static_cast<float>(6.0 * s.cellSize);
    cfg.detailSampleMaxError = static_cast<float>(s.cellHeight);
    toLocal(boundsMin, nav->origin_, cfg.bmin);
    toLocal(boundsMax, nav->origin_, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    RecastScratch r;
    r.solid = rcAllocHeightfield();
    if (!rcCreateHeightfield(&ctx, *r.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        error = "the region is too large for a height field";
        return nullptr;
    }
    std::vector<unsigned char> areas(static_cast<size_t>(ntris), 0);
    // Only triangles facing up within the slope limit are marked; the rest stay 0 but are still
    // rasterised, so walls block. Facing follows the winding, so the soup must wind its floors
    // upwards.
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, soup.triangles.data(), ntris,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, soup.triangles.data(), areas.data(), ntris, *r.solid,
                              cfg.walkableClimb)) {
        error = "rasterising the colliders failed";
        return nullptr;
    }
    // Order matters: the first filter opens low steps within the climb, and the next two close
    // ledges and spans without headroom, even ones just opened.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *r.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *r.solid);

    r.compact = rcAllocCompactHeightfield();
    // Each step needs the one before it, and the chain stops at the first failure. Eroding by the
    // agent's radius lets queries treat the agent as a point; the regions are grown from the
    // distance field.
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid, *r.compact) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *r.compact) || !rcBuildDistanceField(&ctx, *r.compact) ||
        !rcBuildRegions(&ctx, *r.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "building walkable regions failed";
        return nullptr;
    }
    r.contours = rcAllocContourSet();
    r.polyMesh = rcAllocPolyMesh();
    r.detail = rcAllocPolyMeshDetail();
    if (!rcBuildContours(&ctx, *r.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *r.contours) ||
        !rcBuildPolyMesh(&ctx, *r.contours, cfg.maxVertsPerPoly, *r.polyMesh) ||
        !rcBuildPolyMeshDetail(&ctx, *r.polyMesh, *r.compact, cfg.detailSampleDist, cfg.detailSampleMaxError,
                               *r.detail)) {
        error = "building polygons failed";
        return nullptr;
    }
    if (r.polyMesh->npolys == 0) {
        error = "nothing walkable inside the region";
        return nullptr;
    }
    for (int i = 0; i < r.polyMesh->npolys; ++i) r.polyMesh->flags[i] = kWalkFlag;

    dtNavMeshCreateParams p{};
    p.verts = r.polyMesh->verts;
    p.vertCount = r.polyMesh->nverts;
    p.polys = r.polyMesh->polys;
    p.polyAreas = r.polyMesh->areas;
    p.polyFlags = r.polyMesh->flags;
    p.polyCount = r.polyMesh->npolys;
    p.nvp = r.polyMesh->nvp;
    p.detailMeshes = r.detail->meshes;
    p.detailVerts = r.detail->verts;
    p.detailVertsCount = r.detail->nverts;
    p.detailTris = r.detail->tris;
    p.detailTriCount = r.detail->ntris;
    p.walkableHeight = static_cast<float>(s.agentHeight);
    p.walkableRadius = static_cast<float>(s.agentRadius);
    p.walkableClimb = static_cast<float>(s.agentMaxClimb);
    // Polygon vertices are stored as cell counts from bmin, so this corner and the cell sizes must
    // be those the polygons were made with.
    std::memcpy(p.bmin, r.polyMesh->bmin, sizeof(p.bmin));
    std::memcpy(p.bmax, r.polyMesh->bmax, sizeof(p.bmax));
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&p, &data, &dataSize)) {
        error = "the mesh has too many polygons or vertices for one tile";
        return nullptr;
    }
    nav->mesh_ = dtAllocNavMesh();
    // With DT_TILE_FREE_DATA the mesh owns data once init succeeds; on failure it is still ours to
    // free.
    if (dtStatusFailed(nav->mesh_->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        error = "initialising the mesh failed";
        return nullptr;
    }
    nav->query_ = dtAllocNavMeshQuery();
    // A search that runs out of its 2048 nodes yields a partial path, not a failure.
    if (dtStatusFailed(nav->query_->init(nav->mesh_, 2048))) {
        error = "initialising the path query failed";
        return nullptr;
    }
    nav->polygons_ = r.polyMesh->npolys;
    return nav;
}

bool NavMesh::nearestPoint(Vec3 point, Vec3 reach, Vec3& out, unsigned int& polygon) const {
    float p[3], ext[3] = {float(reach.x), float(reach.y), float(reach.z)}, nearest[3];
    toLocal(point, origin_, p);
    dtQueryFilter filter;
    dtPolyRef ref = 0;
    // Detour reports success with a zero ref when no polygon lies in the box, so both are checked.
    // On false, out and polygon stay untouched.
    if (dtStatusFailed(query_->findNearestPoly(p, ext, &filter, &ref, nearest)) || ref == 0) return false;
    out = toWorld(nearest, origin_);
    polygon = ref;
    return true;
}

// Snaps both ends to the mesh, finds a corridor of polygons, then pulls it straight into corners.
// An unreachable goal can still return true, with corners leading as near as the search got; false
// leaves corners empty.
bool NavMesh::findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const {
    corners.clear();
    const Vec3 reach{4, 8, 4};
    Vec3 start, end;
    unsigned int startRef = 0, endRef = 0;
    if (!nearestPoint(from, reach, start, startRef)) return false;
    if (!nearestPoint(to, {20, 20, 20}, end, endRef)) return false;
    float s[3], e[3];
    toLocal(start, origin_, s);
    toLocal(end, origin_, e);
    dtQueryFilter filter;
    dtPolyRef path[kMaxPathPolygons];
    int count = 0;
    if (dtStatusFailed(query_->findPath(startRef, endRef, s, e, &filter, path, &count, kMaxPathPolygons)) ||
        count == 0)
        return false;
    // A partial path ends on the polygon nearest the goal: walk to the reachable end.
    float endOnPath[3];
    std::memcpy(endOnPath, e, sizeof(e));
    if (path[count - 1] != endRef) query_->closestPointOnPoly(path[count - 1], e, endOnPath, nullptr);
    float straight[kMaxPathPolygons * 3];
    int straightCount = 0;
    if (dtStatusFailed(query_->findStraightPath(s, endOnPath, path, count, straight, nullptr, nullptr,
                                                &straightCount, kMaxPathPolygons)))
        return false;
    for (int i = 0; i < straightCount; ++i) corners.push_back(toWorld(&straight[i * 3], origin_));
    return !corners.empty();
}

// Tests the build box, faces included, not the walkable ground: a point in the air above a road
// can be inside.
bool NavMesh::contains(Vec3 p) const {
    return p.x >= min_.x && p.x <= max_.x && p.y >= min_.y && p.y <= max_.y && p.z >= min_.z && p.z <= max_.z;
}

}  // namespace engine::nav
