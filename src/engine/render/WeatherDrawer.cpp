/*
 * Draws flat shadows under casters, pools of lamp light on the ground, and falling rain or snow.
 * The shadows and pools are gathered as camera-relative quads on the CPU and share drawOnGround,
 * which differs between them only in texture and blending. Precipitation has no vertex data: its
 * shader places each drop from its instance number, and the CPU sends only the box, the offsets
 * and the look. init must succeed before any of the draws, as it makes the program, batches and
 * textures they use. The draws test depth without writing it, then turn depth writes back on and
 * blending off.
 */
#include "engine/render/WeatherDrawer.h"

#include <cmath>

#include "engine/render/RenderSystem.h"
#include "engine/render/ShadowMap.h"

namespace engine {

namespace {

// Each instance is one drop: a hash of its number places it in the box, the box is laid
// over the world in tiles (so a drop stays where it is as the camera moves), and the tile
// nearest the camera is the one drawn. GLSL ES 3.00's integers make the hash exact.
const char* kPrecipitationVertex = R"(#version 300 es
precision highp float;
precision highp int;
uniform mat4 uViewProj;
uniform vec3 uBox;        // width, height, depth of the box
uniform vec3 uOffset;     // the camera's place within the tiling of the box
uniform vec3 uFall;       // how far everything has fallen and drifted, within one box
uniform vec2 uSize;       // length and width of a streak, or a flake's size twice
uniform float uSnow;      // 1 for flakes, 0 for streaks
uniform vec3 uRight;
uniform vec3 uUp;
uniform float uTime;
uniform vec4 uColor;
out vec4 vColor;
out vec2 vCorner;

uint hash(uint x) {
    x ^= x >> 16; x *= 0x7feb352du;
    x ^= x >> 15; x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}
float unit(uint h) { return float(h >> 8) * (1.0 / 16777216.0); }

void main() {
    uint id = uint(gl_InstanceID);
    uint h1 = hash(id * 3u + 1u), h2 = hash(id * 3u + 2u), h3 = hash(id * 3u + 3u);
    vec3 r = vec3(unit(h1), unit(h2), unit(h3));
    vec3 q = r * uBox - uFall;
    // Flakes sway as they fall, each in its own rhythm.
    q.xz += uSnow * 0.35 * vec2(sin(uTime * 1.3 + r.y * 40.0), cos(uTime * 1.1 + r.x * 40.0));
    vec3 p = mod(q - uOffset, uBox) - 0.5 * uBox;
    vec2 c = vec2(gl_VertexID == 1 || gl_VertexID == 3 ? 1.0 : -1.0, gl_VertexID >= 2 ? 1.0 : -1.0);
    vec3 streakSide = normalize(cross(vec3(0.0, -1.0, 0.0), p + vec3(1e-3, 0.0, 0.0))) * uSize.y;
    vec3 streak = p + vec3(0.0, -0.5, 0.0) * c.y * uSize.x + streakSide * c.x;
    vec3 flake = p + (uRight * c.x + uUp * c.y) * uSize.y;
    vec3 at = mix(streak, flake, uSnow);
    float d = length(p);
    float reach = 0.5 * min(uBox.x, uBox.z);
    vColor = vec4(uColor.rgb, uColor.a * (1.0 - smoothstep(0.55 * reach, reach, d)) * smoothstep(0.8, 2.5, d));
    vCorner = c;
    gl_Position = uViewProj * vec4(at, 1.0);
}
)";

// vCorner runs from -1 to 1 across the quad. Half way out along one axis a flake keeps 0.75 of its
// alpha, and beyond the unit circle it is cut to 0; a streak half way to its end keeps 0.5.
const char* kPrecipitationFragment = R"(#version 300 es
precision highp float;
in vec4 vColor;
in vec2 vCorner;
uniform float uSnow;
out vec4 fragColor;
void main() {
    // A flake is round and soft; a streak fades to its ends.
    float flake = max(1.0 - dot(vCorner, vCorner), 0.0);
    float streak = 1.0 - abs(vCorner.y);
    fragColor = vec4(vColor.rgb, vColor.a * mix(streak, flake, uSnow));
}
)";

// The added 0.5 rounds to nearest, where the cast alone would cut: 0.5 becomes 128. The clamp
// comes first, since a value outside 0 to 255 must not reach the cast.
uint8_t byte(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); }

}  // namespace

// Quality can only thin the drops, never add any: a count of 8000 at 0.25 draws 2000. The result
// stays between 0 and 20000, so a negative count draws nothing.
int drawnDrops(const Precipitation& p, const Quality::Level& level) {
    return std::clamp(static_cast<int>(std::lround(p.count * std::clamp(level.precipitation, 0.0, 1.0))), 0, 20000);
}

std::shared_ptr<Texture> footprintTexture() {
    // Built on the first call and shared by later ones; the static's initialisation runs once even
    // if threads race for it.
    static std::shared_ptr<Texture> tex = [] {
        const int n = 32;
        std::vector<uint8_t> px(static_cast<size_t>(n) * n * 4);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // A superellipse: squarer than a disc, like the ground under a car.
                const double dx = std::abs((x + 0.5) / n * 2 - 1), dy = std::abs((y + 0.5) / n * 2 - 1);
                // r is 1 at the middle of each side and about 1.19 in the corners, so the fade
                // reaches 0 at the sides and the corners stay clear.
                const double r = std::pow(std::pow(dx, 4.0) + std::pow(dy, 4.0), 0.25);
                // Solid up to r = 0.45 and gone at 1; at r = 0.725 it is half way. The smoothstep
                // applied below removes the visible edge at either end of the ramp.
                const double a = 1.0 - std::clamp((r - 0.45) / 0.55, 0.0, 1.0);
                const size_t i = (static_cast<size_t>(y) * n + static_cast<size_t>(x)) * 4;
                px[i] = px[i + 1] = px[i + 2] = 0;
                px[i + 3] = byte(a * a * (3 - 2 * a));
            }
        auto t = Texture::fromPixels(n, n, std::move(px));
        // Tiling is off so that filtering at the rim does not blend in the opposite side.
        t->repeat = false;
        return t;
    }();
    return tex;
}

std::shared_ptr<Texture> lampPoolTexture() {
    // Two pictures side by side in 128 × 64: the beam in the left half, the round glow in the
    // right. lampPool's u coordinates depend on this split. The colour stays white, so the light's
    // own colour in the vertices decides the tint, and only alpha is written.
    static std::shared_ptr<Texture> tex = [] {
        const int n = 64;
        std::vector<uint8_t> px(static_cast<size_t>(2 * n) * n * 4, 255);
        auto smooth = [](double e0, double e1, double x) {
            const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
            return t * t * (3 - 2 * t);
        };
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Images are stored top row first: the lamp end (v = 0) is the bottom row.
                const double u = (x + 0.5) / n, v = 1 - (y + 0.5) / n;
                // The beam: brightest a little way out, falling off as the light meets the
                // ground ever more steeply and from further away; soft at the cone's sides.
                const double across = std::abs(u * 2 - 1) / std::max(v, 1e-3);
                // The 0.71 brings the peak to about 1: at v = 0.06 the product before it is 0.884
                // × 0.806 = 0.713. The min in the next step trims the small excess.
                const double along = smooth(0.0, 0.06, v) * (1 - v) * (1 - v) * (0.25 / (v + 0.25)) / 0.71;
                // The fan widens with v, since across is measured against it: at v = 0.5 it spans
                // u from 0.25 to 0.75, and the fade starts at 0.55 of that half width.
                const double beam = (1 - smooth(0.55, 1.0, across)) * std::min(along, 1.0);
                // The glow: a round pool fading from its middle.
                const double r = std::hypot(u * 2 - 1, v * 2 - 1);
                const double glow = std::pow(1 - smooth(0.0, 1.0, r), 2.0);
                // Rows are 2 * n pixels long, and the glow's columns start n further along.
                const size_t row = static_cast<size_t>(y) * 2 * n;
                px[(row + static_cast<size_t>(x)) * 4 + 3] = byte(beam);
                px[(row + static_cast<size_t>(n + x)) * 4 + 3] = byte(glow);
            }
        auto t = Texture::fromPixels(2 * n, n, std::move(px));
        t->repeat = false;
        return t;
    }();
    return tex;
}

// Works out where a light falls on level ground at groundY, as one round quad or a beam of up to
// two, with corners in world space. When it returns false there is nothing to draw and out must
// not be used.
bool lampPool(const Light& light, double groundY, LampPool& out) {
    const Vec3 p = light.transform().position();
    const double h = p.y - groundY, r = std::max(light.range, 0.0);
    // A lamp at or below the ground, or higher above it than its range, lights nothing. This also
    // keeps the square root for the round pool above zero.
    if (h < 0.05 || h >= r || light.intensity <= 0.01) return false;
    const Vec3 ground{p.x, groundY, p.z};
    const Vec3 d = light.transform().forward();
    const Vec3 flat{d.x, 0, d.z};
    // A light aimed straight up or down has no heading along the ground to lay a beam on, so it
    // takes the round pool as well.
    if (light.type == LightType::Point || flat.length() < 1e-3) {
        // Round, as wide as the light's reach where it meets the ground.
        const double radius = std::sqrt(r * r - h * h) * 0.8;
        // With range 5 and height 3 the reach on the ground is 4 and the radius 3.2. The u
        // coordinates from 0.5 to 1 pick the glow half of the texture.
        out.quads[0] = {{ground + Vec3{-radius, 0, -radius}, ground + Vec3{radius, 0, -radius},
                         ground + Vec3{radius, 0, radius}, ground + Vec3{-radius, 0, radius}},
                        {{{0.5f, 0}, {1, 0}, {1, 1}, {0.5f, 1}}}};
        out.quadCount = 1;
        out.strength = std::clamp(light.intensity * 0.45, 0.0, 1.0);
        return true;
    }
    if (light.type != LightType::Spot) return false;
    // The beam starts where the cone's lower edge meets the ground and fades out over a third
    // of the light's range (or where its upper edge comes down, if that is sooner).
    const Vec3 f = flat.normalized(), side{f.z, 0, -f.x};
    // The angle below the horizontal, positive when the light points down. The clamp keeps
    // rounding in d.y from taking asin out of its domain.
    const double pitch = std::asin(std::clamp(-d.y, -1.0, 1.0));
    const double half = std::clamp(light.spotAngle, 1.0, 179.0) * 0.5 * kDeg2Rad;
    const double lower = pitch + half, upper = pitch - half;
    // A lower edge at or past vertical starts the pool right under the lamp. One that does not
    // point down gives r, which is beyond any furthest below, so the light is turned away. At
    // height 0.6, level, with a 60 degree cone, it is 0.6 / tan 30° = 1.04.
    const double nearest = lower >= kPi / 2 ? 0.0 : lower <= 0 ? r : h / std::tan(lower);
    // An upper edge at or above the horizontal does not come down, so the range alone sets the
    // limit: range 20 gives 7.
    const double furthest = std::min(upper > 0 ? h / std::tan(upper) : r, r) * 0.35;
    if (furthest <= nearest + 0.1) return false;
    // The half angle is capped at 36 degrees here, as the tangent would otherwise grow without
    // bound for wide cones.
    const double width = furthest * std::tan(std::min(half, 0.4 * kPi / 2));
    // The picture's beam is all but gone at seven tenths of its length; it is drawn that far,
    // in two pieces, each as wide as the fan at its far end.
    const double v0 = nearest / furthest, cut = 0.7, middle = std::max(v0, cut / 2);
    out.quadCount = 0;
    // With nearest 1.04 and furthest 7, v0 is about 0.15, giving pieces from 0.15 to 0.35 and from
    // 0.35 to 0.7.
    for (const auto& [from, to] : {std::pair{v0, middle}, std::pair{middle, cut}}) {
        // When the beam starts beyond the cut, both pieces are empty, quadCount stays 0 and the
        // function returns false.
        if (to <= from) continue;
        const Vec3 a = ground + f * (furthest * from), b = ground + f * (furthest * to);
        const double w = width * to;
        // Crops the beam half of the texture, centred on u = 0.25, by the same share as the quad's
        // width, so the picture keeps its scale across both pieces. At 0.7 that is 0.075 to 0.425.
        const float u0 = float(0.25 * (1 - to)), u1 = float(0.25 * (1 + to));
        out.quads[size_t(out.quadCount++)] = {{a - side * w, a + side * w, b + side * w, b - side * w},
                                              {{{u0, float(from)}, {u1, float(from)}, {u1, float(to)}, {u0, float(to)}}}};
    }
    out.strength = std::clamp(light.intensity * 0.22, 0.0, 1.0);
    return out.quadCount > 0;
}

bool PrecipitationProgram::build(std::string& error) {
    // Uniform locations can be looked up only in a program that has linked, so a failure returns
    // before them with the reason in error.
    if (!program.build(kPrecipitationVertex, kPrecipitationFragment, error)) return false;
    ShaderProgram& p = program;
    viewProj = p.uniform("uViewProj"), box = p.uniform("uBox"), offset = p.uniform("uOffset");
    fall = p.uniform("uFall"), size = p.uniform("uSize"), color = p.uniform("uColor");
    snow = p.uniform("uSnow"), right = p.uniform("uRight"), up = p.uniform("uUp"), time = p.uniform("uTime");
    return true;
}

WeatherDrawer::~WeatherDrawer() {
    // Needs the GL context to be current still.
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool WeatherDrawer::init(std::string& error) {
    if (!program_.build(error)) return false;
    // No attributes are set up in this array: the precipitation shader works from gl_VertexID and
    // gl_InstanceID. Having its own keeps attributes enabled for other meshes out of that draw.
    glGenVertexArrays(1, &vao_);
    shadows_ = std::make_unique<QuadBatch>();
    shadows_->vertices().reserve(256);
    footprint_ = footprintTexture();
    pools_ = std::make_unique<QuadBatch>();
    pools_->vertices().reserve(64);
    pool_ = lampPoolTexture();
    return true;
}

// The common end of shadows and pools. destinationFactor decides the effect:
// GL_ONE_MINUS_SRC_ALPHA lays the texture over the ground and darkens it, GL_ONE adds light to
// what is there.
void WeatherDrawer::drawOnGround(QuadBatch& quads, const Texture& texture, GLenum destinationFactor, RenderSystem& rs,
                                 const CameraView& view, UnlitProgram& unlit, GpuCache& cache) {
    // An empty batch returns before any GL state is touched.
    if (quads.quadCount() == 0) return;
    quads.upload();
    glUseProgram(unlit.program.id());
    const auto vp = view.viewProj.toFloat();
    glUniformMatrix4fv(unlit.viewProj, 1, GL_FALSE, vp.data());
    glUniform1i(unlit.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, cache.texture(&texture));
    glEnable(GL_DEPTH_TEST);
    // Depth is tested, so cars and walls still hide these quads, but not written, so overlapping
    // quads blend instead of cutting each other out.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, destinationFactor);
    // Pulled towards the camera, so the ground under them does not show through.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-2.0f, -2.0f);
    quads.drawQuads(0, quads.quadCount());
    ++rs.stats.drawCalls;
    // Two triangles to a quad.
    rs.stats.triangles += 2 * quads.quadCount();
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void WeatherDrawer::drawShadows(RenderSystem& rs, const CameraView& view, const Quality::Level& quality,
                                UnlitProgram& unlit, GpuCache& cache, const ShadowMap* map) {
    if (!quality.shadows) return;
    // An inactive map counts as none, so every visible caster gets a footprint instead of being
    // skipped as covered.
    if (map && !map->active()) map = nullptr;
    shadows_->clear();
    // The brightest directional light throws the footprint away from itself, by how high the
    // caster stands over how high the light is; without one it lies straight below.
    const Light* sun = nullptr;
    for (const Light* l : rs.lights)
        if (l->isActiveAndEnabled() && l->type == LightType::Directional && (!sun || l->intensity > sun->intensity)) sun = l;
    Vec3 throwBy{};
    if (sun) {
        const Vec3 d = sun->transform().forward();
        // The shift along the ground for each unit of height: a light along (0.6, -0.8, 0) gives
        // 0.75 in x. Lights lower than the -0.2 limit throw nothing, which keeps the shift below
        // about 4.9 instead of letting it run off towards the horizon.
        if (d.y < -0.2) throwBy = Vec3{d.x, 0, d.z} * (1.0 / -d.y);
    }
    const float strength = 0.7f;
    for (Renderer* r : rs.renderers) {
        if (!r->castShadows || !r->isVisible() || !(view.cullingMask & (1u << r->object().layer()))) continue;
        // Casters in the shadow map already have a real shadow there; a footprint as well would
        // darken the ground twice.
        if (map && map->covers(r)) continue;
        auto* mr = dynamic_cast<MeshRenderer*>(r);
        const Mesh* mesh = mr ? mr->mesh() : nullptr;
        if (!mesh) continue;
        const Bounds world = mr->bounds();
        // Culling is done relative to the camera, like the vertices below.
        const Bounds rel{world.center - view.position, world.size()};
        if (!view.sees(rel)) continue;
        // The footprint of the mesh's own box, a little wider, flat on the ground below it.
        const Transform& t = mr->transform();
        const Bounds& local = mesh->bounds();
        const Vec3 scale = t.lossyScale();
        Vec3 right = t.rotation() * Vec3::right(), forward = t.rotation() * Vec3::forward();
        // Flattened before they are normalised, so a car that pitches or rolls keeps a level
        // footprint of full length and turns only with its heading.
        right.y = 0, forward.y = 0;
        // Half the box's width, made 1.3 times wider. The scale is taken without its sign, as a
        // mirrored object covers the same ground.
        right = right.normalized() * (local.extents.x * std::abs(scale.x) * 1.3);
        forward = forward.normalized() * (local.extents.z * std::abs(scale.z) * 1.15);
        // The camera's position is taken off before the values are narrowed to float, so corners
        // far from the origin keep their precision.
        Vec3 centre = t.rotation() * Vec3{local.center.x * scale.x, 0, local.center.z * scale.z} + t.position() - view.position;
        centre += throwBy * (world.extents.y * 0.6);
        // Replaces whatever height the steps above left: the footprint lies 0.03 above the bottom
        // of the world box.
        centre.y = world.min().y - view.position.y + 0.03;
        const uint8_t a = byte(strength);
        auto v = [&](Vec3 p, float u, float w) {
            // The colour is white because the black comes from the texture; the vertex alpha
            // carries the strength.
            return QuadVertex{float(p.x), float(p.y), float(p.z), 255, 255, 255, a, u, w};
        };
        shadows_->quad(v(centre - right - forward, 0, 0), v(centre - right + forward, 0, 1),
                       v(centre + right + forward, 1, 1), v(centre + right - forward, 1, 0));
    }
    drawOnGround(*shadows_, *footprint_, GL_ONE_MINUS_SRC_ALPHA, rs, view, unlit, cache);
}

void WeatherDrawer::drawLampPools(RenderSystem& rs, const CameraView& view, const Quality::Level& quality,
                                  UnlitProgram& unlit, GpuCache& cache) {
    if (!quality.lampPools) return;
    pools_->clear();
    // A lamp's ground is the bottom of the car it sits on: the shadow-casting box around it.
    casters_.clear();
    // The boxes are gathered once, before the lights, so each lamp searches a plain list instead
    // of asking the renderers again.
    for (Renderer* r : rs.renderers)
        if (r->castShadows && r->isVisible()) casters_.push_back(r->bounds());
    for (const Light* l : rs.lights) {
        // Only lights marked ForcePixel get pools, and they must share a layer with the camera's
        // mask.
        if (l->renderMode != LightRenderMode::ForcePixel || !l->isActiveAndEnabled() || l->intensity <= 0.01 ||
            !(view.cullingMask & l->cullingMask))
            continue;
        const Vec3 at = l->transform().position();
        const Bounds* car = nullptr;
        for (const Bounds& b : casters_) {
            // Grown by 0.5 on each side, so a lamp sitting on or just outside the bodywork still
            // finds its car.
            const Vec3 lo = b.min() - Vec3{0.5, 0.5, 0.5}, hi = b.max() + Vec3{0.5, 0.5, 0.5};
            if (at.x >= lo.x && at.x <= hi.x && at.y >= lo.y && at.y <= hi.y && at.z >= lo.z && at.z <= hi.z) {
                // Points into casters_, which must not change until the lamp is done. The first
                // box that holds the lamp wins.
                car = &b;
                break;
            }
        }
        LampPool pool;
        // A lamp inside no box has no known ground and is skipped. The pool lies 0.03 above the
        // box's bottom, level with the footprints.
        if (!car || !lampPool(*l, car->min().y + 0.03, pool)) continue;
        // The strength goes into alpha, which scales the colour before the additive blend.
        const uint8_t cr = byte(l->color.r), cg = byte(l->color.g), cb = byte(l->color.b), ca = byte(pool.strength);
        for (int q = 0; q < pool.quadCount; ++q) {
            const LampPool::Quad& quad = pool.quads[size_t(q)];
            std::array<QuadVertex, 4> v{};
            for (size_t i = 0; i < 4; ++i) {
                // lampPool works in world space; the move to camera space happens here, before the
                // cast to float.
                const Vec3 c = quad.corners[i] - view.position;
                v[i] = {float(c.x), float(c.y), float(c.z), cr, cg, cb, ca, quad.uv[i][0], quad.uv[i][1]};
            }
            pools_->quad(v[0], v[1], v[2], v[3]);
        }
    }
    drawOnGround(*pools_, *pool_, GL_ONE, rs, view, unlit, cache);
}

// Makes one instanced draw for each enabled emitter with drops left after the quality setting.
void WeatherDrawer::drawPrecipitation(RenderSystem& rs, const CameraView& view, const Quality::Level& quality,
                                      double seconds) {
    bool started = false;
    for (const Precipitation* p : rs.precipitation) {
        const int drops = drawnDrops(*p, quality);
        if (!p->isActiveAndEnabled() || drops <= 0) continue;
        // The state that all emitters share is set by the first one that draws, so a dry scene
        // leaves GL untouched and the early return below has nothing to restore.
        if (!started) {
            started = true;
            glUseProgram(program_.program.id());
            const auto vp = view.viewProj.toFloat();
            glUniformMatrix4fv(program_.viewProj, 1, GL_FALSE, vp.data());
            // The camera's axes in the world; the shader spreads flakes along them so that they
            // face the viewer.
            const Vec3 r = view.rotation * Vec3::right(), u = view.rotation * Vec3::up();
            glUniform3f(program_.right, float(r.x), float(r.y), float(r.z));
            glUniform3f(program_.up, float(u.x), float(u.y), float(u.z));
            glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glBindVertexArray(vao_);
        }
        // The box is twice the radius wide and deep, and the shader centres it on the camera.
        const double w = 2 * p->radius, h = p->height;
        // Worked out in double and wrapped into one box, so floats keep their precision far out.
        auto wrap = [](double v, double size) { return v - std::floor(v / size) * size; };
        const Vec3 cam = view.position;
        // Starts again each hour, so the sway's sine arguments do not outgrow the precision of a
        // float.
        const double t = std::fmod(seconds, 3600.0);
        // At fall speed 8, three seconds give -24 in y. In a box 20 high that is sent as wrap(24)
        // = 4, and the shader puts each drop 4 lower. The shader's mod makes whole boxes of travel
        // invisible, so nothing is lost by wrapping.
        const Vec3 fall{p->wind.x * t, -p->fallSpeed * t, p->wind.z * t};
        glUniform3f(program_.box, float(w), float(h), float(w));
        glUniform3f(program_.offset, float(wrap(cam.x, w)), float(wrap(cam.y, h)), float(wrap(cam.z, w)));
        // The shader subtracts the fall: a drop's height drops with time.
        glUniform3f(program_.fall, float(-wrap(fall.x, w)), float(wrap(-fall.y, h)), float(-wrap(fall.z, w)));
        const bool snow = p->kind == PrecipitationKind::Snow;
        glUniform2f(program_.size, float(p->length), float(p->width));
        glUniform1f(program_.snow, snow ? 1.0f : 0.0f);
        glUniform1f(program_.time, float(t));
        glUniform4f(program_.color, p->color.r, p->color.g, p->color.b, p->color.a);
        // Four strip corners for each drop, which make the two triangles counted below.
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, drops);
        ++rs.stats.drawCalls;
        rs.stats.triangles += 2 * drops;
    }
    if (!started) return;
    // Depth writes must come back on, or later draws would leave no depth and a depth clear would
    // do nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace engine
