#include "engine/render/ShadowMap.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderSystem.h"
#include "platform/log.h"

namespace engine {

namespace {

// Depth only: nothing is written but the depth of the casters seen from the light.
const char* kDepthVertex = R"(#version 300 es
precision highp float;
in vec3 aPosition;
uniform mat4 uMvp;
void main() { gl_Position = uMvp * vec4(aPosition, 1.0); }
)";

const char* kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

/// Empty texels kept round the casters, so the edge the map's sampling clamps to is lit
/// and the filter's taps near a shadow stay inside the map.
constexpr int kRimTexels = 2;
/// The smallest side of the box, m, about a car's length.
constexpr double kSmallestSide = 4.0;
/// Room in depth before and after the casters, m.
constexpr double kDepthRoom = 1.0;
/// How far a receiver's depth is moved towards the light before it is compared, m. Only the
/// casters are in the map and the casters receive no shadow, so this guards only against a
/// receiver touching a caster, such as the road under a tyre.
constexpr double kDepthBias = 0.02;
/// A light nearer the horizon than this (the downward part of its direction) throws shadows
/// too long to fit; its casters keep their footprints.
constexpr double kLowestLight = 0.15;

/// The side of `previous` when the span still fits it and would not fit two sizes smaller,
/// else the smallest size that fits the span with the rim and a texel of snapping each side.
double fitSide(double span, int mapSize, double previous) {
    const double needed = span * mapSize / (mapSize - 2.0 * kRimTexels - 2.0);
    if (previous >= needed && previous * 0.5 < needed) return previous;
    int k = 0;
    while (kSmallestSide * std::pow(2.0, k * 0.5) < needed) ++k;
    return kSmallestSide * std::pow(2.0, k * 0.5);
}

}  // namespace

bool fitShadowBox(Vec3 direction, const std::vector<Bounds>& casters, int mapSize, const ShadowBox* previous,
                  ShadowBox& box) {
    const Vec3 f = direction.normalized();
    if (casters.empty() || mapSize < 4 * kRimTexels + 8 || f.sqrLength() == 0) return false;
    // The light's axes depend on its direction alone, so the texel grid stays put; one of
    // them runs along the road (the world's forward), so the long stretch of cars ahead and
    // behind fills the map's height and not a slanted strip of it.
    const Vec3 along = std::abs(f.z) > 0.99 ? Vec3::right() : Vec3::forward();
    const Vec3 up = (along - f * dot(along, f)).normalized(), right = cross(up, f);
    Vec3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
    for (const Bounds& b : casters)
        for (int corner = 0; corner < 8; ++corner) {
            const Vec3 p{b.center.x + ((corner & 1) ? b.extents.x : -b.extents.x),
                         b.center.y + ((corner & 2) ? b.extents.y : -b.extents.y),
                         b.center.z + ((corner & 4) ? b.extents.z : -b.extents.z)};
            const Vec3 l{dot(p, right), dot(p, up), dot(p, f)};
            lo = {std::min(lo.x, l.x), std::min(lo.y, l.y), std::min(lo.z, l.z)};
            hi = {std::max(hi.x, l.x), std::max(hi.y, l.y), std::max(hi.z, l.z)};
        }
    const bool same = previous && previous->mapSize == mapSize && dot(previous->forward, f) > 1 - 1e-9;
    ShadowBox out;
    out.right = right, out.up = up, out.forward = f, out.mapSize = mapSize;
    out.width = fitSide(hi.x - lo.x, mapSize, same ? previous->width : 0);
    out.height = fitSide(hi.y - lo.y, mapSize, same ? previous->height : 0);
    const double tx = out.texelX(), ty = out.texelY();
    out.x0 = std::floor(((lo.x + hi.x) * 0.5 - out.width * 0.5) / tx) * tx;
    out.y0 = std::floor(((lo.y + hi.y) * 0.5 - out.height * 0.5) / ty) * ty;
    out.nearDepth = lo.z - kDepthRoom;
    out.farDepth = hi.z + kDepthRoom;
    box = out;
    return true;
}

Mat4 shadowTextureMatrix(const ShadowBox& box, Vec3 origin) {
    Mat4 m;
    const double depth = box.farDepth - box.nearDepth;
    const Vec3 rows[3] = {box.right / box.width, box.up / box.height, box.forward / depth};
    const double offsets[3] = {(dot(origin, box.right) - box.x0) / box.width,
                               (dot(origin, box.up) - box.y0) / box.height,
                               (dot(origin, box.forward) - box.nearDepth) / depth};
    for (int r = 0; r < 3; ++r) {
        m.at(r, 0) = rows[r].x, m.at(r, 1) = rows[r].y, m.at(r, 2) = rows[r].z;
        m.at(r, 3) = offsets[r];
    }
    return m;
}

ShadowMap::~ShadowMap() { release(); }

void ShadowMap::release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (texture_) glDeleteTextures(1, &texture_);
    fbo_ = texture_ = 0;
    size_ = 0;
}

bool ShadowMap::init(std::string& error) {
    if (!depth_.build(kDepthVertex, kDepthFragment, error)) return false;
    mvp_ = depth_.uniform("uMvp");
    return true;
}

bool ShadowMap::covers(const Renderer* r) const { return std::binary_search(covered_.begin(), covered_.end(), r); }

bool ShadowMap::reaches(const Bounds& rel) const {
    if (!active_) return false;
    // The box's reach in the map's coordinates: across it, and whether any of it lies beyond
    // the nearest caster.
    const Mat4& m = toMap_;
    std::array<double, 3> lo{}, hi{};
    for (int r = 0; r < 3; ++r) {
        const double c = m.at(r, 0) * rel.center.x + m.at(r, 1) * rel.center.y + m.at(r, 2) * rel.center.z + m.at(r, 3);
        const double e = std::abs(m.at(r, 0)) * rel.extents.x + std::abs(m.at(r, 1)) * rel.extents.y +
                         std::abs(m.at(r, 2)) * rel.extents.z;
        lo[size_t(r)] = c - e, hi[size_t(r)] = c + e;
    }
    return hi[0] >= 0 && lo[0] <= 1 && hi[1] >= 0 && lo[1] <= 1 && hi[2] >= 0;
}

bool ShadowMap::draw(RenderSystem& rs, const CameraView& view, const Quality::Level& quality, GpuCache& cache) {
    active_ = false;
    covered_.clear();
    const int size = quality.shadows ? std::clamp(quality.shadowMapSize, 0, 4096) : 0;
    if (size <= 0) {
        if (size_ > 0) release();  // the level went down to footprints
        return false;
    }
    // The light the lit programs take for their sun: the brightest directional one.
    const Light* sun = nullptr;
    double brightest = 0;
    for (const Light* l : rs.lights) {
        if (!l->isActiveAndEnabled() || l->type != LightType::Directional || l->intensity <= 0 || l->cullingMask == 0)
            continue;
        const double b = (0.2126 * l->color.r + 0.7152 * l->color.g + 0.0722 * l->color.b) * l->intensity;
        if (!sun || b > brightest) sun = l, brightest = b;
    }
    if (!sun) return false;
    const Vec3 d = sun->transform().forward().normalized();
    if (d.y > -kLowestLight) return false;
    const Vec3 throwBy = Vec3{d.x, 0, d.z} * (1.0 / -d.y);

    casters_.clear();
    casterBounds_.clear();
    for (Renderer* r : rs.renderers) {
        if (!r->castShadows || !r->isVisible() || !(view.cullingMask & (1u << r->object().layer()))) continue;
        auto* mr = dynamic_cast<MeshRenderer*>(r);
        const Mesh* mesh = mr ? mr->mesh() : nullptr;
        if (!mesh || mesh->triangles().empty()) continue;
        const Bounds world = mr->bounds();
        const Bounds rel{world.center - view.position, world.size()};
        if (rel.closestPoint(Vec3::zero()).length() > kReach) continue;
        // Seen itself, or its shadow seen: the box with the ground its shadow falls on.
        Bounds shade = rel;
        const double h = rel.size().y;
        shade.encapsulate(Vec3{rel.min().x, rel.min().y - h, rel.min().z} + throwBy * (2 * h));
        shade.encapsulate(Vec3{rel.max().x, rel.min().y - h, rel.max().z} + throwBy * (2 * h));
        if (!view.sees(shade)) continue;
        casters_.push_back({mr, mesh});
        casterBounds_.push_back(world);
    }
    if (!fitShadowBox(d, casterBounds_, size, haveBox_ ? &box_ : nullptr, box_)) return false;
    haveBox_ = true;

    if (size == failedSize_) return false;
    if (size != size_) {
        release();
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                     nullptr);
        // Compared as it is sampled, and filtered between the four nearest texels' results.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        size_ = size;
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            logLine("Renderer: the shadow map's framebuffer of ", size,
                    " texels a side is incomplete; the cars keep their footprints");
            release();
            failedSize_ = size;
            return true;  // its framebuffer was bound
        }
    }

    origin_ = view.position;
    toMap_ = shadowTextureMatrix(box_, origin_);
    // To clip space for drawing: twice the map's coordinates less one.
    Mat4 clip = toMap_;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) clip.at(r, c) *= 2;
        clip.at(r, 3) -= 1;
    }
    Mat4 sample = toMap_;
    sample.at(2, 3) -= kDepthBias / (box_.farDepth - box_.nearDepth);
    matrix_ = sample.toFloat();

    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, size, size);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(depth_.id());
    for (const Caster& c : casters_) {
        const auto mvp = (clip * relativeMatrix(c.renderer->transform(), origin_)).toFloat();
        glUniformMatrix4fv(mvp_, 1, GL_FALSE, mvp.data());
        glBindVertexArray(cache.mesh(*c.mesh).vao);
        // Every sub-mesh casts, whatever its material: the runs of them that follow each other
        // in the index buffer go in one draw.
        const auto& parts = c.mesh->subMeshes();
        for (size_t i = 0; i < parts.size();) {
            const int start = parts[i].start;
            int end = start + parts[i].count;
            for (++i; i < parts.size() && parts[i].start == end; ++i) end += parts[i].count;
            if (end == start) continue;
            glDrawElements(GL_TRIANGLES, end - start, GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(start) * sizeof(uint32_t)));
            ++rs.stats.drawCalls;
            rs.stats.triangles += (end - start) / 3;
        }
        covered_.push_back(c.renderer);
    }
    glBindVertexArray(0);
    glDepthFunc(GL_LEQUAL);
    std::sort(covered_.begin(), covered_.end());
    light_ = sun;
    active_ = true;
    return true;
}

}  // namespace engine
