#include "engine/render/SceneDrawer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderSystem.h"
#include "engine/render/ShadowMap.h"
#include "platform/log.h"

namespace engine {

namespace {

float luminance(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

void uploadMatrix(GLint loc, const Mat4& m) {
    auto f = m.toFloat();
    glUniformMatrix4fv(loc, 1, GL_FALSE, f.data());
}

void applyBlend(BlendMode mode) {
    switch (mode) {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            break;
        case BlendMode::Transparent:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glDepthMask(GL_FALSE);
            break;
    }
}

}  // namespace

Mat4 relativeMatrix(const Transform& t, Vec3 origin) {
    return Mat4::trs(t.position() - origin, t.rotation(), t.lossyScale());
}

std::array<float, 9> normalMatrix(const Mat4& m) {
    // Inverse transpose of the upper 3 × 3: the cofactor matrix over the determinant.
    auto a = [&](int r, int c) { return m.at(r, c); };
    double c00 = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1), c01 = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2),
           c02 = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
    double c10 = a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2), c11 = a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0),
           c12 = a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1);
    double c20 = a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1), c21 = a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2),
           c22 = a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0);
    double det = a(0, 0) * c00 + a(0, 1) * c01 + a(0, 2) * c02;
    double inv = std::abs(det) > 1e-20 ? 1.0 / det : 0.0;
    // Column-major: column j holds row j of the cofactor matrix (that is the transpose).
    return {float(c00 * inv), float(c01 * inv), float(c02 * inv), float(c10 * inv), float(c11 * inv),
            float(c12 * inv), float(c20 * inv), float(c21 * inv), float(c22 * inv)};
}

// ---- CameraView ---------------------------------------------------------------

void CameraView::setup(const Camera& cam, int width, int height) {
    camera = &cam;
    position = cam.transform().position();
    rotation = cam.transform().rotation();
    pixelWidth = width;
    pixelHeight = height;
    cullingMask = cam.cullingMask;
    double aspect = height > 0 ? static_cast<double>(width) / height : 1.0;
    view = Mat4::rotation(rotation.inverse());
    proj = Mat4::perspective(cam.fieldOfView, aspect, cam.nearClipPlane, cam.farClipPlane);
    viewProj = proj * view;
    // Planes of the frustum from the rows of the clip matrix (left, right, bottom, top, near, far).
    const Mat4& m = viewProj;
    for (int i = 0; i < 6; ++i) {
        int row = i / 2;
        double s = (i % 2 == 0) ? 1.0 : -1.0;
        std::array<double, 4> p{};
        for (int c = 0; c < 4; ++c) p[size_t(c)] = m.at(3, c) + s * m.at(row, c);
        double len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (len > 0)
            for (double& v : p) v /= len;
        planes[size_t(i)] = p;
    }
}

bool CameraView::sees(const Bounds& b) const {
    for (const auto& p : planes) {
        double d = p[0] * b.center.x + p[1] * b.center.y + p[2] * b.center.z + p[3];
        double r = std::abs(p[0]) * b.extents.x + std::abs(p[1]) * b.extents.y + std::abs(p[2]) * b.extents.z;
        if (d + r < 0) return false;
    }
    return true;
}

bool CameraView::screenRect(const Bounds& b, std::array<int, 4>& rect) const {
    double x0 = 1, y0 = 1, x1 = -1, y1 = -1;
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 p{b.center.x + ((corner & 1) ? b.extents.x : -b.extents.x),
                     b.center.y + ((corner & 2) ? b.extents.y : -b.extents.y),
                     b.center.z + ((corner & 4) ? b.extents.z : -b.extents.z)};
        const auto c = viewProj.transform4(p);
        if (c[3] <= 1e-6) return false;
        x0 = std::min(x0, c[0] / c[3]), x1 = std::max(x1, c[0] / c[3]);
        y0 = std::min(y0, c[1] / c[3]), y1 = std::max(y1, c[1] / c[3]);
    }
    auto px = [](double ndc, int size) { return static_cast<int>(std::floor((std::clamp(ndc, -1.0, 1.0) * 0.5 + 0.5) * size)); };
    const int left = px(x0, pixelWidth), right = std::min(pixelWidth, px(x1, pixelWidth) + 1);
    const int bottom = px(y0, pixelHeight), top = std::min(pixelHeight, px(y1, pixelHeight) + 1);
    rect = {pixelX + left, pixelY + bottom, std::max(0, right - left), std::max(0, top - bottom)};
    return true;
}

// ---- Light reach ----------------------------------------------------------------

Bounds lightReach(const PreparedLight& l) {
    const double r = l.range;
    if (l.cosHalfAngle < -1.5) return {l.position, Vec3{r, r, r} * 2.0};
    // A spot light lights the part of its range's ball inside its cone. Along an axis the
    // farthest it reaches is the whole range when the axis lies inside the cone, else the
    // range times the cosine of the angle between the axis and the nearest edge of the cone
    // (nothing past the apex when that angle passes a right angle).
    const double half = std::acos(std::clamp(l.cosHalfAngle, -1.0, 1.0));
    auto reachAlong = [&](double cosAxis) {
        const double angle = std::acos(std::clamp(cosAxis, -1.0, 1.0));
        return angle <= half ? r : r * std::max(0.0, std::cos(angle - half));
    };
    const Vec3 d = l.direction.normalized();
    const Vec3 hi{reachAlong(d.x), reachAlong(d.y), reachAlong(d.z)};
    const Vec3 lo{reachAlong(-d.x), reachAlong(-d.y), reachAlong(-d.z)};
    return Bounds::fromMinMax(l.position - lo, l.position + hi);
}

bool overlap(const Bounds& a, const Bounds& b, Bounds& out) {
    const Vec3 alo = a.min(), ahi = a.max(), blo = b.min(), bhi = b.max();
    const Vec3 lo{std::max(alo.x, blo.x), std::max(alo.y, blo.y), std::max(alo.z, blo.z)};
    const Vec3 hi{std::min(ahi.x, bhi.x), std::min(ahi.y, bhi.y), std::min(ahi.z, bhi.z)};
    if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return false;
    out = Bounds::fromMinMax(lo, hi);
    return true;
}

// ---- SceneDrawer --------------------------------------------------------------

namespace {
constexpr int kUnlitProgram = 0, kVertexLitProgram = 1, kFirstPixelLitProgram = 2;
constexpr int kAddedProgram = kFirstPixelLitProgram + kMaxLightsPerDraw + 1;  // then one more per light
constexpr int kFirstLampsProgram = kAddedProgram + kMaxAddedLights;           // one lamp, then one more per lamp
/// A per-pixel light that meets less than this share of a draw's pixels gets a pass of its own:
/// a pixel of that pass costs about three times what the light adds to the draw's own.
constexpr double kLocalLightShare = 1.0 / 3.0;
/// Two lights share one added pass over both their rectangles when that covers at most this
/// share of the pixels two passes would: a pixel of a pass costs about as much again for a
/// second light as the pass's own drawing does.
constexpr double kSharedPassShare = 0.75;

constexpr int kFirstShadowedProgram = SceneDrawer::kProgramCount;
// The draw order's key has six bits for the program.
static_assert(SceneDrawer::kAllPrograms <= 64);

/// Programs from kShadings on, and the shadowed ones' second half, sample a texture.
bool texturedProgram(int index) {
    return index >= kFirstShadowedProgram ? index - kFirstShadowedProgram > kMaxLightsPerDraw
                                          : index >= SceneDrawer::kShadings;
}

int64_t area(const std::array<int, 4>& r) { return int64_t(r[2]) * r[3]; }

std::array<int, 4> unite(const std::array<int, 4>& a, const std::array<int, 4>& b) {
    const int x0 = std::min(a[0], b[0]), y0 = std::min(a[1], b[1]);
    const int x1 = std::max(a[0] + a[2], b[0] + b[2]), y1 = std::max(a[1] + a[3], b[1] + b[3]);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool hasTexture(const Material& m) { return m.texture && m.texture->width() > 0 && m.texture->height() > 0; }

/// A coarse distance class, nearest first: half octaves of the distance from the camera to
/// the farthest corner of the draw's box. Opaque draws go nearest class first, so the depth
/// test spares the pixel shading of most of what lies behind; within a class they group by
/// program, material and mesh. The farthest corner puts a car before the stretch of road
/// under it, which reaches from behind the camera to far ahead, and so spares the road's
/// pixels the car covers.
uint64_t distanceClass(const Bounds& rel) {
    const Vec3 far{std::abs(rel.center.x) + rel.extents.x, std::abs(rel.center.y) + rel.extents.y,
                   std::abs(rel.center.z) + rel.extents.z};
    return static_cast<uint64_t>(std::clamp(std::log2(1.0 + far.length()) * 2.0, 0.0, 31.0));
}
}  // namespace

SceneDrawer::~SceneDrawer() {
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
}

bool SceneDrawer::init(std::string& error) {
    // The two programs nearly every scene needs are built now, so a broken driver shows at start.
    if (!program(kUnlitProgram) || !program(kFirstPixelLitProgram)) {
        error = "cannot build the mesh programs";
        return false;
    }
    if (!projector_.build(error) || !sky_.build(error)) return false;
    glGenVertexArrays(1, &skyVao_);
    items_.reserve(1024);
    order_.reserve(1024);
    itemBounds_.reserve(1024);
    lights_.reserve(64);
    directional_.reserve(8);
    return true;
}

LitProgram* SceneDrawer::program(int index) {
    const auto i = static_cast<size_t>(index);
    if (built_[i]) return &programs_[i];
    if (failed_[i]) return nullptr;
    std::string error;
    if (index >= kFirstShadowedProgram) {
        const int lights = (index - kFirstShadowedProgram) % (kMaxLightsPerDraw + 1);
        if (!programs_[i].build(Shading::PerPixel, lights, texturedProgram(index), true, error)) {
            logLine("Renderer: shadowed mesh program ", index, ": ", error);
            failed_[i] = true;
            return nullptr;
        }
        built_[i] = true;
        return &programs_[i];
    }
    const int shadingIndex = index % kShadings;
    const Shading shading = shadingIndex == kUnlitProgram       ? Shading::Unlit
                            : shadingIndex == kVertexLitProgram ? Shading::PerVertex
                            : shadingIndex >= kFirstLampsProgram ? Shading::PixelLamps
                            : shadingIndex >= kAddedProgram     ? Shading::Added
                                                                : Shading::PerPixel;
    const int lights = shading == Shading::PixelLamps ? shadingIndex - kFirstLampsProgram + 1
                       : shading == Shading::Added    ? shadingIndex - kAddedProgram + 1
                                                      : shadingIndex - kFirstPixelLitProgram;
    if (!programs_[i].build(shading, lights, index >= kShadings, false, error)) {
        logLine("Renderer: mesh program ", index, ": ", error);
        failed_[i] = true;
        return nullptr;
    }
    built_[i] = true;
    return &programs_[i];
}

void SceneDrawer::collect(RenderSystem& rs, const CameraView& view, const Quality::Level& quality) {
    items_.clear();
    itemBounds_.clear();
    for (Renderer* r : rs.renderers) {
        auto* mr = dynamic_cast<MeshRenderer*>(r);
        if (!mr || !mr->isVisible()) continue;
        const int layer = mr->object().layer();
        if (!(view.cullingMask & (1u << layer))) continue;
        const Mesh* mesh = mr->mesh();
        if (!mesh || mesh->triangles().empty()) continue;
        Bounds world = mr->bounds();
        Bounds rel{world.center - view.position, world.size()};
        // Past the end of the fog a draw would show nothing but the fog's colour.
        if (!view.sees(rel) || (air_.fogEnd > 0 && rel.closestPoint(Vec3::zero()).length() > air_.fogEnd)) {
            ++stats_->renderersCulled;
            continue;
        }
        ++stats_->renderersVisible;
        Mat4 model = relativeMatrix(mr->transform(), view.position);
        Vec3 viewPos = view.view.transformPoint(rel.center);
        const uint64_t near = distanceClass(rel);
        // Lights get passes of their own only on draws that are wholly opaque.
        bool opaque = true;
        for (int s = 0; s < mesh->subMeshCount() && opaque; ++s) {
            const Material* mat = mr->sharedMaterialAt(s).get();
            opaque = !mat || mat->blend == BlendMode::Opaque;
        }
        const DrawLights lights =
            chooseLights(layer, rel, quality.pixelLightCount, quality.pixelLighting && opaque ? &view : nullptr);
        // What lies under the shadow map's casters, lit by its light, takes the sun's shadow
        // from it; the casters themselves do not (a surface shadowing itself shows as acne).
        const bool shadowed = shadow_ && !mr->castShadows && lights.sun && lights.sun->light == shadow_->light() &&
                              shadow_->reaches(rel);
        for (int s = 0; s < mesh->subMeshCount(); ++s) {
            const Mesh::SubMesh& sm = mesh->subMeshes()[size_t(s)];
            if (sm.count == 0) continue;
            const Material* mat = mr->sharedMaterialAt(s).get();
            if (!mat) mat = &fallback_;
            // Where the level allows, the ambient and directional light are lit per vertex, the
            // same on every flat face, and only the draw's own lamps per pixel, if any.
            const bool perVertex = !quality.pixelLighting || (!quality.pixelSun && lights.pixelCount == 0);
            int prog = (!mat->lit            ? kUnlitProgram
                        : perVertex          ? kVertexLitProgram
                        : !quality.pixelSun  ? kFirstLampsProgram + lights.pixelCount - 1
                                             : kFirstPixelLitProgram + lights.pixelCount) +
                       (hasTexture(*mat) ? kShadings : 0);
            if (shadowed && mat->lit && !perVertex && quality.pixelSun)
                prog = kFirstShadowedProgram + lights.pixelCount + (hasTexture(*mat) ? kMaxLightsPerDraw + 1 : 0);
            uint64_t key;
            if (mat->blend == BlendMode::Opaque)
                key = (near << 58) | (static_cast<uint64_t>(prog) << 52) | ((mat->assetId() & 0x3FFFFFull) << 30) |
                      ((mesh->assetId() & 0x3FFFFFull) << 8) | static_cast<uint64_t>(s & 0xFF);
            else
                key = (1ull << 63) | (static_cast<uint64_t>(mat->renderQueue + 32768) << 32);
            items_.push_back({mr, mesh, mat, s, layer, prog, model, key, viewPos.z, lights});
            itemBounds_.push_back(rel);
        }
    }
    order_.resize(items_.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<uint32_t>(i);
    std::sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) {
        const DrawItem& x = items_[a];
        const DrawItem& y = items_[b];
        if (x.key != y.key) return x.key < y.key;
        // Transparent draws of one queue go back to front; opaque ones front to back.
        bool transparent = x.key >> 63;
        if (x.depth != y.depth) return transparent ? x.depth > y.depth : x.depth < y.depth;
        return a < b;
    });
}

void SceneDrawer::prepareLights(RenderSystem& rs, const CameraView& view) {
    lights_.clear();
    directional_.clear();
    for (Light* l : rs.lights) {
        if (!l->isActiveAndEnabled() || l->intensity <= 0 || l->cullingMask == 0) continue;
        PreparedLight p;
        p.light = l;
        p.position = l->transform().position() - view.position;
        p.direction = l->transform().forward();
        float k = static_cast<float>(l->intensity);
        p.color = {l->color.r * k, l->color.g * k, l->color.b * k};
        p.range = std::max(l->range, 1e-3);
        p.cosHalfAngle = l->type == LightType::Spot ? std::cos(std::clamp(l->spotAngle, 1.0, 179.0) * 0.5 * kDeg2Rad) : -2.0;
        p.mask = l->cullingMask;
        p.mode = l->renderMode;
        p.reach = lightReach(p);
        (l->type == LightType::Directional ? directional_ : lights_).push_back(p);
    }
    insertionSort(directional_, [](const PreparedLight& a, const PreparedLight& b) {
        return luminance(a.light->color) * a.light->intensity > luminance(b.light->color) * b.light->intensity;
    });
}

DrawLights SceneDrawer::chooseLights(int layer, const Bounds& rel, int pixelLights, const CameraView* view) const {
    const uint32_t bit = 1u << layer;
    DrawLights out;
    // The brightest directional light that reaches this layer.
    for (const PreparedLight& d : directional_)
        if (d.mask & bit) {
            out.sun = &d;
            break;
        }

    // The eight point or spot lights that reach the draw most strongly.
    std::array<const PreparedLight*, kMaxLightsPerDraw> chosen{};
    std::array<double, kMaxLightsPerDraw> score{};
    int count = 0;
    for (const PreparedLight& l : lights_) {
        if (!(l.mask & bit)) continue;
        double d = distance(rel.closestPoint(l.position), l.position);
        if (d >= l.range || !l.reach.intersects(rel)) continue;
        double s = (l.color[0] * 0.2126 + l.color[1] * 0.7152 + l.color[2] * 0.0722) * (1.0 - d / l.range);
        int at = count < kMaxLightsPerDraw ? count : kMaxLightsPerDraw;
        while (at > 0 && score[size_t(at - 1)] < s) {
            if (at < kMaxLightsPerDraw) {
                score[size_t(at)] = score[size_t(at - 1)];
                chosen[size_t(at)] = chosen[size_t(at - 1)];
            }
            --at;
        }
        if (at < kMaxLightsPerDraw) {
            score[size_t(at)] = s;
            chosen[size_t(at)] = &l;
            if (count < kMaxLightsPerDraw) ++count;
        }
    }
    // The strongest automatic ones up to the quality level's count, and those forced to,
    // go per pixel; they come first, in order of strength.
    int autoPixel = 0;
    std::array<bool, kMaxLightsPerDraw> perPixel{};
    for (int i = 0; i < count; ++i) {
        const PreparedLight& l = *chosen[size_t(i)];
        perPixel[size_t(i)] = l.mode == LightRenderMode::ForcePixel ||
                              (l.mode == LightRenderMode::Auto && autoPixel++ < pixelLights);
    }
    // A per-pixel light that meets only a small part of the draw is added over that part
    // alone (with a view to draw it in): the pixels of the box where its reach and the draw's
    // overlap. Lights whose parts mostly overlap are added in one pass.
    std::array<bool, kMaxLightsPerDraw> local{};
    if (view) {
        std::array<int, 4> whole{};
        const double drawArea = view->screenRect(rel, whole)
                                    ? static_cast<double>(area(whole))
                                    : static_cast<double>(view->pixelWidth) * view->pixelHeight;
        for (int i = 0; i < count; ++i) {
            if (!perPixel[size_t(i)]) continue;
            const PreparedLight& l = *chosen[size_t(i)];
            Bounds part;
            std::array<int, 4> r{};
            if (!overlap(l.reach, rel, part) || !view->screenRect(part, r)) continue;
            if (static_cast<double>(area(r)) >= drawArea * kLocalLightShare) continue;
            local[size_t(i)] = true;
            if (r[2] <= 0 || r[3] <= 0) continue;
            out.local[size_t(out.localCount)] = &l;
            DrawLights::AddedPass* shared = nullptr;
            for (int k = 0; k < out.passCount && !shared; ++k) {
                DrawLights::AddedPass& p = out.passes[size_t(k)];
                if (p.count < kMaxAddedLights && p.first + p.count == out.localCount &&
                    static_cast<double>(area(unite(p.rect, r))) <= kSharedPassShare * static_cast<double>(area(p.rect) + area(r)))
                    shared = &p;
            }
            if (shared) {
                shared->rect = unite(shared->rect, r);
                ++shared->count;
            } else {
                out.passes[size_t(out.passCount++)] = {r, out.localCount, 1};
            }
            ++out.localCount;
        }
    }
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < count; ++i)
            if (!local[size_t(i)] && perPixel[size_t(i)] == (pass == 0)) out.lights[size_t(out.count++)] = chosen[size_t(i)];
    for (int i = 0; i < count; ++i) out.pixelCount += perPixel[size_t(i)] && !local[size_t(i)] ? 1 : 0;
    return out;
}

namespace {
/// Point and spot lights into a program's arrays, with their per-light constants worked out.
void uploadLights(const LitProgram& p, const PreparedLight* const* lights, int count) {
    std::array<float, 4 * kMaxLightsPerDraw> pos{}, dir{}, col{};
    for (int i = 0; i < count; ++i) {
        const PreparedLight& l = *lights[i];
        float* ps = &pos[size_t(i) * 4];
        float* d = &dir[size_t(i) * 4];
        float* c = &col[size_t(i) * 4];
        const bool spot = l.cosHalfAngle > -1.5;
        ps[0] = float(l.position.x), ps[1] = float(l.position.y), ps[2] = float(l.position.z);
        ps[3] = float(1.0 / (l.range * l.range));
        d[0] = spot ? float(l.direction.x) : 0.0f, d[1] = spot ? float(l.direction.y) : 0.0f;
        d[2] = spot ? float(l.direction.z) : 0.0f, d[3] = float(l.cosHalfAngle);
        // The cone fades in over the outer quarter of its cosine range.
        c[0] = l.color[0], c[1] = l.color[1], c[2] = l.color[2], c[3] = float(4.0 / (1.0 - l.cosHalfAngle));
    }
    glUniform1i(p.lightCount, count);
    if (count > 0) {
        glUniform4fv(p.lightPos, count, pos.data());
        glUniform4fv(p.lightDir, count, dir.data());
        glUniform4fv(p.lightColor, count, col.data());
    }
}
}  // namespace

void SceneDrawer::bindLights(const LitProgram& p, const DrawLights& lights) {
    if (const PreparedLight* sun = lights.sun) {
        glUniform3f(p.dirDir, float(sun->direction.x), float(sun->direction.y), float(sun->direction.z));
        glUniform3f(p.dirColor, sun->color[0], sun->color[1], sun->color[2]);
    } else {
        glUniform3f(p.dirColor, 0, 0, 0);
    }
    uploadLights(p, lights.lights.data(), lights.count);
}

void SceneDrawer::use(int index, LitProgram& p) {
    glUseProgram(p.program.id());
    if (prepared_[size_t(index)]) return;
    prepared_[size_t(index)] = true;
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, viewProj_);
    glUniform3f(p.ambient, ambient_.r, ambient_.g, ambient_.b);
    glUniform1i(p.texture, 0);
    glUniform3fv(p.fog, 1, air_.fog.data());
    glUniform3fv(p.fogColor, 1, air_.fogColor.data());
    glUniform3fv(p.horizon, 1, air_.horizon.data());
    glUniform4fv(p.cover, 1, air_.cover.data());
    glUniform1f(p.wetness, air_.wetness);
    if (p.shadowMatrix >= 0 && shadow_) {
        glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, shadow_->matrix().data());
        glUniform1i(p.shadowMap, 1);
    }
}

void SceneDrawer::prepareAir() {
    const Environment* env = Environment::active();
    air_ = {};
    if (!env) return;
    auto rgb = [](Color c) { return std::array<float, 3>{c.r, c.g, c.b}; };
    if (env->fogEnd > 0) {
        const double start = std::min(env->fogStart, env->fogEnd * 0.999);
        air_.fog = {float(start), float(1.0 / (env->fogEnd - start)), 1.0f};
        air_.fogEnd = env->fogEnd;
    }
    air_.fogColor = rgb(env->fogColor);
    air_.horizon = rgb(env->horizonColor);
    air_.sky = rgb(env->skyColor);
    air_.sky_ = env->sky;
    air_.cover = {env->groundCover.r, env->groundCover.g, env->groundCover.b, env->groundCover.a};
    air_.wetness = float(env->wetness);
    air_.groundLayers = env->groundCover.a > 0 || env->wetness > 0 ? env->groundLayers : 0;
}

void SceneDrawer::drawSky(const CameraView& view) {
    if (!air_.sky_) return;
    const double aspect = view.pixelHeight > 0 ? double(view.pixelWidth) / view.pixelHeight : 1.0;
    const double ty = std::tan(view.camera->fieldOfView * 0.5 * kDeg2Rad), tx = ty * aspect;
    const Vec3 f = view.rotation * Vec3::forward(), r = view.rotation * Vec3::right() * tx,
               u = view.rotation * Vec3::up() * ty;
    glUseProgram(sky_.program.id());
    glUniform3f(sky_.forward, float(f.x), float(f.y), float(f.z));
    glUniform3f(sky_.right, float(r.x), float(r.y), float(r.z));
    glUniform3f(sky_.up, float(u.x), float(u.y), float(u.z));
    glUniform3fv(sky_.sky, 1, air_.sky.data());
    glUniform3fv(sky_.horizon, 1, air_.horizon.data());
    glUniform3fv(sky_.fogColor, 1, air_.fogColor.data());
    // Below the horizon the sky is the fog's colour, which a camera clears to where there is
    // a sky: only the rows that may show more than that are drawn (every pixel of the sky pass
    // costs a depth test on a software renderer, and most of them lie under the road).
    // A ray's height over its length is at least -0.01 only where its height is at least
    // -0.01 times the longest ray's length, and that height grows steadily up the view.
    int firstRow = 0;
    if (view.camera->clear == ClearMode::Color && u.y > 1e-6) {
        const double longest = std::sqrt(f.sqrLength() + r.sqrLength() + u.sqrLength());
        const double lowest = (-0.01 * longest - f.y - std::abs(r.y)) / u.y;  // in -1 (bottom) .. 1 (top)
        firstRow = std::clamp(static_cast<int>(std::floor((lowest * 0.5 + 0.5) * view.pixelHeight)) - 1, 0,
                              view.pixelHeight);
    }
    if (firstRow >= view.pixelHeight) return;
    applyBlend(BlendMode::Opaque);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(skyVao_);
    if (firstRow > 0) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(view.pixelX, view.pixelY + firstRow, view.pixelWidth, view.pixelHeight - firstRow);
    }
    glDrawArrays(GL_TRIANGLES, 0, 3);
    if (firstRow > 0) glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    ++stats_->drawCalls;
}

void SceneDrawer::addLocalLights(const DrawItem& item, RenderStats& stats) {
    // Added onto the draw's own pixels only: the same depth, nothing written but light.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDepthFunc(GL_EQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_SCISSOR_TEST);
    const Mesh::SubMesh& sm = item.mesh->subMeshes()[size_t(item.subMesh)];
    const Material& m = *item.material;
    for (int i = 0; i < item.lights.passCount; ++i) {
        const DrawLights::AddedPass& pass = item.lights.passes[size_t(i)];
        const int index = kAddedProgram + pass.count - 1 + (texturedProgram(item.program) ? kShadings : 0);
        LitProgram* p = program(index);
        if (!p) continue;
        use(index, *p);
        glUniform1f(p->ground, float((air_.groundLayers >> item.layer) & 1u));
        glUniform4f(p->color, m.color.r, m.color.g, m.color.b, m.color.a);
        glUniform4f(p->texST, float(m.textureScale.x), float(m.textureScale.y), float(m.textureOffset.x),
                    float(m.textureOffset.y));
        uploadMatrix(p->model, item.model);
        auto nm = normalMatrix(item.model);
        glUniformMatrix3fv(p->normalMatrix, 1, GL_FALSE, nm.data());
        glScissor(pass.rect[0], pass.rect[1], pass.rect[2], pass.rect[3]);
        uploadLights(*p, &item.lights.local[size_t(pass.first)], pass.count);
        glDrawElements(GL_TRIANGLES, sm.count, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(sm.start) * sizeof(uint32_t)));
        ++stats.drawCalls;
        stats.triangles += sm.count / 3;
    }
    glDisable(GL_SCISSOR_TEST);
    glDepthFunc(GL_LEQUAL);
    applyBlend(BlendMode::Opaque);
}

void SceneDrawer::draw(RenderSystem& rs, const CameraView& view, const Quality::Level& quality,
                       const ShadowMap* shadow) {
    stats_ = &rs.stats;
    shadow_ = shadow && shadow->active() ? shadow : nullptr;
    if (shadow_) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadow_->texture());
    }
    prepareAir();
    prepareLights(rs, view);
    collect(rs, view, quality);

    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    ambient_ = Environment::ambient();
    const auto viewProj = view.viewProj.toFloat();
    viewProj_ = viewProj.data();
    prepared_ = {};

    const LitProgram* bound = nullptr;
    const Material* boundMaterial = nullptr;
    const Mesh* boundMesh = nullptr;
    const DrawLights* boundLights = nullptr;
    const Material* lastMaterial = nullptr;
    int cullState = -1;
    int boundGround = -1;
    bool skyDrawn = false;
    for (uint32_t idx : order_) {
        const DrawItem& item = items_[idx];
        LitProgram* p = program(item.program);
        if (!p) continue;
        if (!skyDrawn && item.material->blend != BlendMode::Opaque) {
            // The sky goes behind the opaque meshes and under what shows through.
            skyDrawn = true;
            drawSky(view);
            bound = nullptr, boundMesh = nullptr, boundMaterial = nullptr, cullState = -1;
        }
        if (p != bound) {
            bound = p;
            boundMaterial = nullptr;  // uniforms belong to the program
            boundLights = nullptr;
            boundGround = -1;
            use(item.program, *p);
        }
        if (const int ground = (air_.groundLayers >> item.layer) & 1u; ground != boundGround) {
            boundGround = ground;
            glUniform1f(p->ground, float(ground));
        }
        const Material* m = item.material;
        if (m != lastMaterial) {
            lastMaterial = m;
            ++rs.stats.materialChanges;
        }
        if (m != boundMaterial) {
            boundMaterial = m;
            glUniform4f(p->color, m->color.r, m->color.g, m->color.b, m->color.a);
            Color e = m->lit && m->emissionEnabled ? m->emissionColor : Color::black();
            glUniform3f(p->emission, e.r, e.g, e.b);
            glUniform4f(p->texST, float(m->textureScale.x), float(m->textureScale.y), float(m->textureOffset.x),
                        float(m->textureOffset.y));
            glBindTexture(GL_TEXTURE_2D, cache_.texture(m->texture.get()));
            applyBlend(m->blend);
            int wantCull = m->doubleSided ? 0 : 1;
            if (wantCull != cullState) {
                cullState = wantCull;
                if (wantCull) glEnable(GL_CULL_FACE);
                else glDisable(GL_CULL_FACE);
            }
        }
        if (item.mesh != boundMesh) {
            boundMesh = item.mesh;
            glBindVertexArray(cache_.mesh(*item.mesh).vao);
        }
        uploadMatrix(p->model, item.model);
        auto nm = normalMatrix(item.model);
        glUniformMatrix3fv(p->normalMatrix, 1, GL_FALSE, nm.data());
        if (m->lit && !(boundLights && *boundLights == item.lights)) {
            bindLights(*p, item.lights);
            boundLights = &item.lights;
        }
        const Mesh::SubMesh& sm = item.mesh->subMeshes()[size_t(item.subMesh)];
        glDrawElements(GL_TRIANGLES, sm.count, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(sm.start) * sizeof(uint32_t)));
        ++rs.stats.drawCalls;
        rs.stats.triangles += sm.count / 3;
        if (item.lights.passCount > 0 && m->lit && m->blend == BlendMode::Opaque) {
            addLocalLights(item, rs.stats);
            bound = nullptr;
        }
    }
    if (!skyDrawn) drawSky(view);
    applyBlend(BlendMode::Opaque);
    if (quality.projectors) drawProjectors(rs, view);
    glBindVertexArray(0);
}

void SceneDrawer::drawProjectors(RenderSystem& rs, const CameraView& view) {
    bool started = false;
    for (Projector* p : rs.projectors) {
        if (!p->isActiveAndEnabled() || !p->material) continue;
        const Transform& t = p->transform();
        Vec3 rel = t.position() - view.position;
        Mat4 pview = Mat4::rotation(t.rotation().inverse()) * Mat4::translation(-rel);
        Mat4 pproj = Mat4::perspective(p->fieldOfView, std::max(p->aspectRatio, 1e-3),
                                       std::max(p->nearClipPlane, 1e-3), std::max(p->farClipPlane, p->nearClipPlane + 1e-3));
        Mat4 pclip = pproj * pview;
        // The projector's reach as a box, for picking the surfaces it may touch.
        double h = std::tan(p->fieldOfView * 0.5 * kDeg2Rad) * p->farClipPlane;
        Bounds reach{rel, {}};
        for (double sx : {-1.0, 1.0})
            for (double sy : {-1.0, 1.0})
                reach.encapsulate(rel + t.rotation() * Vec3{sx * h * p->aspectRatio, sy * h, p->farClipPlane});
        if (!started) {
            started = true;
            glUseProgram(projector_.program.id());
            uploadMatrix(projector_.viewProj, view.viewProj);
            glUniform1i(projector_.texture, 0);
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
            glDepthMask(GL_FALSE);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1.0f, -1.0f);
        }
        uploadMatrix(projector_.projector, pclip);
        Vec3 f = t.forward();
        glUniform3f(projector_.direction, float(f.x), float(f.y), float(f.z));
        const Material& m = *p->material;
        glUniform4f(projector_.color, m.color.r, m.color.g, m.color.b, m.color.a);
        glBindTexture(GL_TEXTURE_2D, cache_.texture(m.texture.get()));
        for (size_t i = 0; i < items_.size(); ++i) {
            const DrawItem& item = items_[i];
            if (item.material->blend != BlendMode::Opaque) continue;
            if (p->ignoreLayers & (1u << item.layer)) continue;
            if (!reach.intersects(itemBounds_[i])) continue;
            glBindVertexArray(cache_.mesh(*item.mesh).vao);
            uploadMatrix(projector_.model, item.model);
            auto nm = normalMatrix(item.model);
            glUniformMatrix3fv(projector_.normalMatrix, 1, GL_FALSE, nm.data());
            const Mesh::SubMesh& sm = item.mesh->subMeshes()[size_t(item.subMesh)];
            glDrawElements(GL_TRIANGLES, sm.count, GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(sm.start) * sizeof(uint32_t)));
            ++rs.stats.drawCalls;
        }
    }
    if (started) {
        glDisable(GL_POLYGON_OFFSET_FILL);
        applyBlend(BlendMode::Opaque);
    }
}

}  // namespace engine
