#pragma once
// Drawing: meshes, materials, renderers, cameras, lights and effects.
//
// Meshes, materials and textures are shared assets (std::shared_ptr). In data files
// an asset is named by its content path ("models/car.glb", "textures/flare.png",
// "materials/asphalt"), by a built-in name ("builtin:cube"), or a material may be
// written inline as a record. Assets live on the CPU; the renderer uploads what
// changed before it draws, so meshes, bounds and materials work headless too.
//
// Rendering is forward: every draw is lit by at most one directional light and the
// eight point or spot lights that reach it most strongly. Positions are double
// precision; the renderer subtracts the camera position in double before going to
// float, so nothing shakes tens of kilometres from the origin.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/bounds.h"
#include "platform/component.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace engine {

struct Vec4 {
    double x = 0, y = 0, z = 0, w = 0;
    constexpr Vec4() = default;
    constexpr Vec4(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vec4(Vec3 v, double w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    constexpr bool operator==(const Vec4&) const = default;
};

template <>
struct FieldCodec<Vec4> {
    static void read(const nlohmann::json& v, Vec4& m, FieldReader& r) { detail::readNumbers(v, &m.x, 4, r); }
    static void write(nlohmann::json& v, const Vec4& m, FieldWriter&) { detail::writeNumbers(v, &m.x, 4); }
};

/// What every shared asset has: the path it was loaded from (empty when made at run time).
class Asset : public std::enable_shared_from_this<Asset> {
public:
    Asset();
    virtual ~Asset();
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;
    const std::string& path() const { return path_; }
    /// A process-unique id; data files written at run time refer to unnamed assets by it.
    uint64_t assetId() const { return id_; }

private:
    friend struct AssetAccess;
    std::string path_;
    uint64_t id_;
};

// ---- Textures -----------------------------------------------------------------

/// An RGBA8 image. Loaded from PNG or JPEG through stb_image.
class Texture : public Asset {
public:
    /// The image at a content path, loaded once and kept; nullptr (and a log line) when missing.
    static std::shared_ptr<Texture> load(std::string_view path);
    /// A texture of the given size from RGBA bytes, rows from the top.
    static std::shared_ptr<Texture> fromPixels(int width, int height, std::vector<uint8_t> rgba);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return rgba_; }
    /// Repeat (tiling) rather than clamp at the edges.
    bool repeat = true;
    /// Smaller copies for surfaces seen from afar; an image only ever drawn at about its own
    /// size (an interface sprite, a glyph atlas) samples faster without them, and looks the same.
    bool mipmaps = true;
    /// Bumped on every change; the renderer uploads when it differs from its copy.
    uint64_t version() const { return version_; }

private:
    friend struct TextureAccess;
    /// The rows one change touched, so a renderer that is a few changes behind uploads only those.
    struct RowChange {
        uint64_t version = 0;
        int begin = 0, end = 0;
    };
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> rgba_;
    uint64_t version_ = 1;
    std::array<RowChange, 16> changes_{};
};

// ---- Materials ----------------------------------------------------------------

enum class BlendMode { Opaque, Transparent, Additive };
template <>
struct EnumNames<BlendMode> {
    static constexpr std::array names{"Opaque", "Transparent", "Additive"};
};

/// Colour, texture, transparency and emission. Named properties and keywords let game
/// code address them by the names artists know: "_Color", "_EmissionColor" and the
/// keyword "_EMISSION" (which switches the emission on and off).
class Material : public Asset {
public:
    Color color = Color::white();
    std::shared_ptr<Texture> texture;
    Vec2 textureScale{1, 1};
    Vec2 textureOffset{0, 0};
    BlendMode blend = BlendMode::Opaque;
    /// Lit by the scene's lights; unlit materials show their colour as it is.
    bool lit = true;
    /// Added to the lit colour while emissionEnabled; only lit materials have it.
    Color emissionColor = Color::black();
    bool emissionEnabled = false;
    /// Draw both faces (no back-face culling).
    bool doubleSided = false;
    /// Order among transparent draws (larger later); ties sort back to front.
    int renderQueue = 0;

    void describe(Fields& f);

    /// The material at a content path (materials/<name>.json), loaded once and kept.
    static std::shared_ptr<Material> load(std::string_view path);
    /// A new material with this one's values (a per-object copy).
    std::shared_ptr<Material> clone() const;

    /// True for "_Color", and for "_EmissionColor" on lit materials.
    bool hasProperty(std::string_view name) const;
    /// Sets or reads a colour property; unknown names are ignored (and read black).
    void setColor(std::string_view name, Color c);
    Color getColor(std::string_view name) const;
    void enableKeyword(std::string_view keyword);
    void disableKeyword(std::string_view keyword);
    bool isKeywordEnabled(std::string_view keyword) const;
};

// ---- Meshes -------------------------------------------------------------------

/// Triangles with per-vertex positions, normals, tangents, colours and texture
/// coordinates, in sub-meshes that each take one material of the renderer.
/// Setters copy into the mesh's own arrays (no allocation once they are large enough).
class Mesh : public Asset {
public:
    /// A mesh at a content path (.glb, glTF 2.0: every primitive of every node, node
    /// transforms applied), or a built-in shape: "builtin:cube", "builtin:plane" (10 × 10 m
    /// in x and z), "builtin:quad" (1 × 1 m facing -z), "builtin:sphere", "builtin:cylinder".
    /// Loaded once and kept; nullptr and a log line when missing.
    static std::shared_ptr<Mesh> load(std::string_view path);
    static std::shared_ptr<Mesh> create();
    std::shared_ptr<Mesh> clone() const;

    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<Vec3>& normals() const { return normals_; }
    const std::vector<Vec4>& tangents() const { return tangents_; }
    const std::vector<Color>& colors() const { return colors_; }
    const std::vector<Vec2>& uv() const { return uv_; }
    /// Indices of every sub-mesh, one after the other.
    const std::vector<int>& triangles() const { return triangles_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }

    void setVertices(const std::vector<Vec3>& v);
    void setNormals(const std::vector<Vec3>& n);
    void setTangents(const std::vector<Vec4>& t);
    void setColors(const std::vector<Color>& c);
    void setUv(const std::vector<Vec2>& uv);
    /// Replaces the triangles of one sub-mesh (three indices each); indices outside
    /// the vertex array are refused with a log line and leave the mesh as it was.
    bool setTriangles(const std::vector<int>& indices, int subMesh = 0);
    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    /// Indices of one sub-mesh.
    std::vector<int> subMeshTriangles(int subMesh) const;
    /// Removes every vertex and triangle (keeps the arrays' memory).
    void clear();

    /// Smooth normals from the triangles, area-weighted.
    void recalculateNormals();
    void recalculateBounds();
    /// Box around the vertices in the mesh's own space.
    const Bounds& bounds() const { return bounds_; }

    /// Materials the model file gave its primitives (one per sub-mesh), for renderers
    /// that set none of their own.
    const std::vector<std::shared_ptr<Material>>& modelMaterials() const { return modelMaterials_; }

    uint64_t version() const { return version_; }

    struct SubMesh {
        int start = 0;  // first index in triangles()
        int count = 0;
    };
    const std::vector<SubMesh>& subMeshes() const { return subMeshes_; }

private:
    friend struct MeshAccess;
    void touched();
    std::vector<Vec3> vertices_, normals_;
    std::vector<Vec4> tangents_;
    std::vector<Color> colors_;
    std::vector<Vec2> uv_;
    std::vector<int> triangles_;
    std::vector<SubMesh> subMeshes_;
    std::vector<std::shared_ptr<Material>> modelMaterials_;
    Bounds bounds_;
    uint64_t version_ = 1;
};

// Asset references in data files: a path string, null for none, or (materials) a record.
template <>
struct FieldCodec<std::shared_ptr<Texture>> {
    static void read(const nlohmann::json& v, std::shared_ptr<Texture>& m, FieldReader& r);
    static void write(nlohmann::json& v, const std::shared_ptr<Texture>& m, FieldWriter& w);
};
template <>
struct FieldCodec<std::shared_ptr<Material>> {
    static void read(const nlohmann::json& v, std::shared_ptr<Material>& m, FieldReader& r);
    static void write(nlohmann::json& v, const std::shared_ptr<Material>& m, FieldWriter& w);
};
template <>
struct FieldCodec<std::shared_ptr<Mesh>> {
    static void read(const nlohmann::json& v, std::shared_ptr<Mesh>& m, FieldReader& r);
    static void write(nlohmann::json& v, const std::shared_ptr<Mesh>& m, FieldWriter& w);
};

// ---- Renderers ----------------------------------------------------------------

/// Holds the mesh that the MeshRenderer on the same object draws.
class MeshFilter final : public Component {
public:
    std::shared_ptr<Mesh> mesh;
    void describe(Fields& f) override { f("mesh", mesh); }
};

/// What every drawn thing has: an on/off switch, world bounds and materials.
class Renderer : public Component {
public:
    /// Materials by sub-mesh; an empty list takes the mesh's own materials.
    std::vector<std::shared_ptr<Material>> materials;
    /// Baked lighting: which light map, and its scale (x, y) and offset (z, w). Stored for
    /// content that copies it between objects; the renderer draws real-time light only.
    int lightmapIndex = -1;
    Vec4 lightmapScaleOffset{1, 1, 0, 0};
    /// Casts a shadow onto the ground below it: a soft dark footprint under its box, or near
    /// the camera at the levels with a shadow map its shape in the light (and it receives none).
    bool castShadows = false;

    void describe(Fields& f) override;

    /// The box around what this renderer draws, in world space. Works headless.
    virtual Bounds bounds() const = 0;
    /// Drawn while enabled on an active object.
    bool isVisible() const { return isActiveAndEnabled(); }
    void onEnable() override;
    void onDisable() override;

    /// The first material, shared with every renderer that uses it.
    std::shared_ptr<Material> sharedMaterial() const;
    /// Material i as shared (the mesh's own when the renderer sets none), or nullptr.
    std::shared_ptr<Material> sharedMaterialAt(int index) const;
    /// The first material as this renderer's own copy (made on first call, then kept).
    std::shared_ptr<Material> material();
    /// Material i as this renderer's own copy (copies made as for material()).
    std::shared_ptr<Material> materialAt(int index);
    int materialCount() const;

protected:
    virtual std::shared_ptr<Material> defaultMaterial(int index) const;

private:
    std::unordered_set<const Material*> ownCopies_;  // slots already copied for this renderer
};

class MeshRenderer final : public Renderer {
public:
    Bounds bounds() const override;
    /// The mesh of the MeshFilter on the same object, or nullptr.
    Mesh* mesh() const;

protected:
    std::shared_ptr<Material> defaultMaterial(int index) const override;
};

// ---- Cameras ------------------------------------------------------------------

enum class ClearMode { Color, Depth, Nothing };
template <>
struct EnumNames<ClearMode> {
    static constexpr std::array names{"Color", "Depth", "Nothing"};
};

/// A perspective view from its object along +z. Enabled cameras draw in order of
/// depth (lower first) into the screen, each over what the previous ones drew.
class Camera final : public Component {
public:
    /// Vertical field of view, degrees.
    double fieldOfView = 60.0;
    double nearClipPlane = 0.3;  ///< m
    double farClipPlane = 1000.0;  ///< m
    /// Drawing order among cameras: lower first.
    double depth = 0;
    ClearMode clear = ClearMode::Color;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    /// Layers this camera draws (bit i = layer i).
    uint32_t cullingMask = 0xFFFFFFFFu;
    /// Part of the screen drawn into, as fractions (x, y, width, height).
    Vec4 viewport{0, 0, 1, 1};

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

    /// The first enabled camera on an active object tagged "MainCamera", or nullptr.
    static Camera* main();
    /// Enabled cameras on active objects, by depth.
    static const std::vector<Camera*>& allCameras();

    /// Width over height of what it draws.
    double aspect() const;
    /// A world point in drawable pixels (bottom-left origin), z = distance along the
    /// view axis in m (negative behind the camera).
    Vec3 worldToScreenPoint(Vec3 world) const;
    /// The world direction through a screen pixel.
    Vec3 screenPointToDirection(Vec2 screen) const;
};

// ---- Lights -------------------------------------------------------------------

enum class LightType { Directional, Point, Spot };
template <>
struct EnumNames<LightType> {
    static constexpr std::array names{"Directional", "Point", "Spot"};
};
/// Per-pixel lights are exact; per-vertex lights are cheaper and blur over large
/// triangles. Auto lets the quality level decide (its pixel light count).
enum class LightRenderMode { Auto, ForcePixel, ForceVertex };
template <>
struct EnumNames<LightRenderMode> {
    static constexpr std::array names{"Auto", "ForcePixel", "ForceVertex"};
};

class Light final : public Component {
public:
    /// "lightType" in data files ("type" names the component there).
    LightType type = LightType::Point;
    Color color = Color::white();
    double intensity = 1.0;
    /// Reach of point and spot lights, m; the light fades to nothing there.
    double range = 10.0;
    /// Full cone angle of spot lights, degrees.
    double spotAngle = 30.0;
    LightRenderMode renderMode = LightRenderMode::Auto;
    /// Layers this light reaches (bit i = layer i); 0 lights nothing.
    uint32_t cullingMask = 0xFFFFFFFFu;
    /// A flare image drawn by the light itself (a LensFlare component draws its own).
    std::shared_ptr<Texture> flare;

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;
};

/// A glow sprite drawn over the scene at the screen position of its object, facing
/// the camera, additive. It fades towards its brightness at fadeSpeed per second.
class LensFlare final : public Component {
public:
    double brightness = 1.0;
    Color color = Color::white();
    /// Per second, how fast the drawn brightness follows `brightness` (0: at once).
    double fadeSpeed = 3.0;
    std::shared_ptr<Texture> flare;

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;
    /// The brightness drawn now (after fading).
    double shownBrightness() const { return shown_; }

private:
    friend class EffectsDrawer;
    double shown_ = 0;
};

/// Projects its material onto the surfaces in front of it (a headlight pattern on the
/// road): the material's texture and colour are added, lit, where its frustum meets
/// renderers of layers not in ignoreLayers.
class Projector final : public Component {
public:
    std::shared_ptr<Material> material;
    /// Vertical field of view, degrees.
    double fieldOfView = 30.0;
    double aspectRatio = 1.0;
    double nearClipPlane = 0.1;  ///< m
    double farClipPlane = 20.0;  ///< m
    /// Layers the projection skips (bit i = layer i).
    uint32_t ignoreLayers = 0;

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;
};

/// A ribbon that follows its object: each point lives `time` seconds, the width runs
/// from startWidth at the object to endWidth at the tail, the colour likewise.
class TrailRenderer final : public Renderer {
public:
    double time = 0.5;  ///< s
    double startWidth = 0.2;  ///< m
    double endWidth = 0.0;  ///< m
    Color startColor = Color::white();
    Color endColor{1, 1, 1, 0};
    /// New points are added only while emitting.
    bool emitting = true;
    /// Points closer than this to the last one are not added, m.
    double minVertexDistance = 0.1;

    void describe(Fields& f) override;
    void onEnable() override;
    void onLateFrame() override;
    Bounds bounds() const override;
    /// Removes every point.
    void clear();
    int pointCount() const { return static_cast<int>(points_.size()); }

    struct Point {
        Vec3 position;
        double bornAt;
    };
    const std::vector<Point>& points() const { return points_; }

private:
    std::vector<Point> points_;
};

// ---- Particles ----------------------------------------------------------------

/// Camera-facing quads that fly from the object along its +z within a cone, fade out
/// over their lifetime and live in world space. Simulated in game time with a random
/// source of its own, so it never changes the game's random sequence.
class ParticleSystem final : public Renderer {
public:
    bool playOnEnable = true;
    bool emissionEnabled = true;
    /// Particles per second while emitting.
    double emissionRate = 10.0;
    double startLifetime = 2.0;  ///< s
    double startSize = 1.0;  ///< m
    double startSpeed = 5.0;  ///< m/s
    Color startColor = Color::white();
    /// Half-angle of the emission cone, degrees (0: straight along +z).
    double coneAngle = 25.0;
    /// Multiplies gravity (9.81 m/s^2 down) on the particles.
    double gravityModifier = 0.0;
    int maxParticles = 1000;
    /// Size at the end of life as a fraction of the start size.
    double endSizeFactor = 1.0;
    bool looping = true;
    /// Seconds one cycle lasts; a non-looping system stops emitting after it.
    double duration = 5.0;

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;
    Bounds bounds() const override;

    void play();
    /// Stops emitting; particles in the air live out their life.
    void stop();
    /// Stops and removes every particle.
    void clear();
    bool isPlaying() const { return playing_; }
    /// Emits `count` particles at once.
    void emit(int count);
    int particleCount() const { return static_cast<int>(particles_.size()); }

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        Color color;
        float size;
        float age;
        float lifetime;
    };
    const std::vector<Particle>& particles() const { return particles_; }

protected:
    std::shared_ptr<Material> defaultMaterial(int index) const override;

private:
    void spawn();
    std::vector<Particle> particles_;
    double emitDebt_ = 0;
    double cycleTime_ = 0;
    uint64_t rng_ = 0;
    bool playing_ = false;
};

// ---- Precipitation ------------------------------------------------------------

enum class PrecipitationKind { Rain, Snow };
template <>
struct EnumNames<PrecipitationKind> {
    static constexpr std::array names{"Rain", "Snow"};
};

/// Rain or snow falling through a box that follows each camera: streaks or flakes fixed in
/// the world (so they stream past a moving camera), fading out towards the box's sides.
/// Worked out wholly on the GPU from the time and the camera's place, in one draw; the
/// quality level sets what share of `count` is drawn.
class Precipitation final : public Component {
public:
    PrecipitationKind kind = PrecipitationKind::Rain;
    /// Drops or flakes in the box at the best levels.
    int count = 2400;
    /// Half the box's width and depth, and its height, around the camera, m.
    double radius = 16.0;
    double height = 14.0;
    /// Falling speed, m/s, and the sideways drift (wind), m/s.
    double fallSpeed = 11.0;
    Vec3 wind{0.6, 0, 0.3};
    /// A streak's length and width, or a flake's size, m.
    double length = 0.7;
    double width = 0.015;
    Color color{0.75f, 0.8f, 0.88f, 0.35f};

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;
};

// ---- 3D text ------------------------------------------------------------------

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
template <>
struct EnumNames<TextAnchor> {
    static constexpr std::array names{"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                      "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
};

/// Text standing in the world, facing along its object's -z (readable from a camera
/// looking along +z at it), unlit.
class TextMesh final : public Renderer {
public:
    std::string text;
    /// A font file name under the system's DejaVu folder or a content path.
    std::string font = "DejaVuSans-Bold";
    /// Glyph size the text is rasterised at, pixels.
    int fontSize = 48;
    /// World height of one line, m.
    double characterSize = 1.0;
    TextAnchor anchor = TextAnchor::MiddleCenter;
    Color color = Color::white();

    void describe(Fields& f) override;
    Bounds bounds() const override;
};

// ---- Environment --------------------------------------------------------------

/// Scene-wide lighting and air: the ambient light added to every lit surface, the fog that
/// fades lit surfaces into the horizon with distance, the sky drawn behind everything, and
/// what lies on upward faces (snow, or rain that darkens them and mirrors the horizon at a
/// glancing view). The first active one counts; without one the ambient is a dim blue-grey,
/// with no fog, no sky (the cameras' background shows) and dry ground.
class Environment final : public Component {
public:
    Color ambientColor{0.32f, 0.34f, 0.38f, 1.0f};
    /// Fog from fogStart to full at fogEnd, m from the camera; no fog while fogEnd is 0.
    Color fogColor{0.7f, 0.76f, 0.84f, 1.0f};
    double fogStart = 0;
    double fogEnd = 0;
    /// A sky from horizonColor at the horizon to skyColor overhead, drawn where nothing else
    /// is; below the horizon it is fogColor, the colour far ground fades to, so the edge of
    /// the world looks like distance.
    bool sky = false;
    Color skyColor{0.24f, 0.47f, 0.82f, 1.0f};
    Color horizonColor{0.72f, 0.8f, 0.9f, 1.0f};
    /// Upward faces of the layers in groundLayers take groundCover's colour by its alpha
    /// (snow), and are darkened by wetness (0 dry to 1 soaked), which also mirrors the horizon.
    Color groundCover{1, 1, 1, 0};
    double wetness = 0;
    uint32_t groundLayers = 0xFFFFFFFFu;

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;
    /// The ambient colour in force.
    static Color ambient();
    /// The environment in force, or nullptr (the defaults above apply).
    static const Environment* active();
};

// ---- Quality ------------------------------------------------------------------

/// The engine's six picture quality levels, 0 (fastest) to 5 (best). Each scales the
/// drawing resolution and sets whether anything is lit per pixel and how many lights are,
/// whether particles, flares, projectors and trails are drawn, and whether the UI and text
/// are smoothed. On a software renderer the pixels are the cost: the resolution and the
/// per-pixel lights make most of the difference between the levels.
struct Quality {
    struct Level {
        std::string name;
        /// Drawing resolution as a fraction of the screen's.
        double resolutionScale;
        /// Point and spot lights per draw lit per pixel; the rest per vertex.
        int pixelLightCount;
        bool particles;
        bool lensFlares;
        bool projectors;
        bool trails;
        /// The directional light and the pixel lights are lit per pixel; without, every
        /// light is lit per vertex: cheaper, and flatter across large triangles.
        bool pixelLighting = true;
        /// With pixelLighting, a draw that no point or spot light reaches per pixel lights the
        /// directional light per pixel too; without, per vertex, which shows only on curved
        /// surfaces, as slightly flatter shading.
        bool pixelSun = true;
        /// Share of a precipitation's drops that are drawn (0: none).
        double precipitation = 1.0;
        /// Shadows of the renderers that cast them, as soft footprints on the ground.
        bool shadows = true;
        /// Smooths the scene's stair-stepped edges with a filter over the drawn picture: cheap.
        bool edgeSmoothing = false;
        /// Samples per pixel of multisampled anti-aliasing (0: none): smoother, and on a
        /// software renderer dearer than the rest of the frame together.
        int multisamples = 0;
        /// Lamps that ask to be lit per pixel, lit per vertex here, still leave their light on
        /// the ground below the car they belong to: a head lamp's beam, a brake lamp's glow,
        /// drawn as soft pools a few pixels of which cost what one lit pixel does.
        bool lampPools = false;
        /// Texels a side of the directional light's shadow map of the cars near the camera
        /// (0: none, the cars keep their footprints).
        int shadowMapSize = 0;
    };
    /// "Low", "Medium", "High", "VeryHigh", "Ultra", "Extreme": the settings' low, medium and
    /// high buttons choose the first three, and a game starts at "Medium".
    static const std::vector<Level>& levels();
    static int level();
    /// Changes the level from the next frame on. `applyExpensiveChanges` is accepted for
    /// callers that distinguish it; every change here is cheap enough to apply at once.
    static void setLevel(int level, bool applyExpensiveChanges = true);
    static const Level& current();
    /// The player's render scale on top of the level's: the scene is drawn at
    /// resolutionScale times this of the screen's resolution (0.25 to 1; 1 at start), then
    /// stretched; the interface stays sharp. Fewer pixels cost less on any level.
    static void setRenderScale(double scale);
    static double renderScale();
};

/// Numbers of the last drawn frame, for benchmarks and tests.
struct RenderStats {
    int drawCalls = 0;
    int renderersVisible = 0;
    int renderersCulled = 0;
    int materialChanges = 0;
    int triangles = 0;
    /// CPU time of the last render (culling, sorting, submitting), s.
    double cpuSeconds = 0;
    static const RenderStats& last();

    /// The frame-time overlay in the top-left corner (fps, frame time, draws, triangles);
    /// F3 switches it in a window. Off at start.
    static void setOverlayShown(bool shown);
    static bool overlayShown();
};

/// Wall time from one drawn frame to the next, and the draws and triangles of those
/// frames, kept by the renderer for the frame-time overlay and a run's figures.
struct FrameTimes {
    /// Percentiles of the frame time (nearest rank), ms.
    double p50Ms = 0, p95Ms = 0, p99Ms = 0;
    /// Means per frame.
    double drawCalls = 0, triangles = 0;
    /// Frame times measured (one fewer than the frames drawn since restart()).
    int64_t frames = 0;

    /// Forgets the frames so far: a run calls it once its scene is loaded, so loading
    /// is not counted. Keeps room for an hour at 60 frames a second without allocating.
    static void restart();
    /// The figures of the frames drawn since restart() (all zero before two frames).
    static FrameTimes sinceRestart();
};

}  // namespace engine
