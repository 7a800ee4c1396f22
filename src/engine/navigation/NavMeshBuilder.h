#pragma once
// A Recast-built navigation mesh with its Detour query.

#include <memory>
#include <vector>

#include "platform/navigation.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace engine::nav {

struct BuildSettings {
    double cellSize, cellHeight, agentRadius, agentHeight, agentMaxClimb, agentMaxSlope;
};

/// Triangles in world space, m; three indices per triangle.
struct TriangleSoup {
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
};

class NavMesh {
public:
    ~NavMesh();
    /// Builds from triangles inside the world box [boundsMin, boundsMax]; nullptr when
    /// nothing walkable came out. Coordinates are kept relative to `origin`, so a road far
    /// from the world's origin keeps single-precision detail.
    static std::unique_ptr<NavMesh> build(const TriangleSoup& soup, Vec3 boundsMin, Vec3 boundsMax,
                                          const BuildSettings& settings, std::string& error);

    /// The nearest walkable point within `reach` (half extents, m); false if none.
    bool nearestPoint(Vec3 point, Vec3 reach, Vec3& out, unsigned int& polygon) const;
    /// The corners of the straightened path, first the start; false when no path exists.
    bool findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const;
    bool contains(Vec3 point) const;
    int polygonCount() const { return polygons_; }

private:
    NavMesh() = default;
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    Vec3 origin_;
    Vec3 min_, max_;
    int polygons_ = 0;
};

}  // namespace engine::nav
