// glTF 2.0 binary models through tinygltf: every triangle primitive of the default
// scene, node transforms applied, one sub-mesh and one material per primitive.

#include <tiny_gltf.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>

#include "engine/core/AssetPaths.h"
#include "engine/render/AssetRegistry.h"
#include "engine/render/Mat4.h"
#include "engine/render/MeshAccess.h"
#include "engine/render/MeshLoader.h"
#include "platform/log.h"

namespace engine {

namespace {

/// Component `c` of element `i` of an accessor, as float (normalised integers to 0..1).
double readComponent(const tinygltf::Model& model, const tinygltf::Accessor& acc, size_t i, int c) {
    // With tightly packed float triples the stride is 3 * 4 = 12, so component 1 of element 2 lies
    // 28 bytes past the offsets. Nothing is checked here: the accessor must have passed
    // validAccessor() and i must be below its count.
    const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(acc.bufferView)];
    const tinygltf::Buffer& buf = model.buffers[static_cast<size_t>(view.buffer)];
    int compSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(acc.componentType));
    int comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(acc.type));
    size_t stride = view.byteStride ? view.byteStride : static_cast<size_t>(compSize * comps);
    const unsigned char* p = buf.data.data() + view.byteOffset + acc.byteOffset + i * stride +
                             static_cast<size_t>(c * compSize);
    switch (acc.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            // Copied out rather than cast, since the stride and offsets need not leave p aligned
            // for a float.
            std::memcpy(&f, p, 4);
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return acc.normalized ? *p / 255.0 : *p;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return acc.normalized ? v / 65535.0 : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        default: return 0.0;
    }
}

/// True when the accessor's elements lie inside its buffer and hold at least `minComponents`
/// numbers each (a position read from a scalar accessor would read past its element).
bool validAccessor(const tinygltf::Model& model, int index, int minComponents = 1) {
    // Follows the index from accessor to view to buffer and refuses a link outside its list, so
    // that readComponent() can take the same path unchecked. An absent reference, -1 in tinygltf,
    // fails here as well.
    if (index < 0 || static_cast<size_t>(index) >= model.accessors.size()) return false;
    const auto& acc = model.accessors[static_cast<size_t>(index)];
    if (acc.bufferView < 0 || static_cast<size_t>(acc.bufferView) >= model.bufferViews.size()) return false;
    const auto& view = model.bufferViews[static_cast<size_t>(acc.bufferView)];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size()) return false;
    int compSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(acc.componentType));
    int comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(acc.type));
    if (compSize <= 0 || comps < minComponents || comps > 16) return false;
    size_t stride = view.byteStride ? view.byteStride : static_cast<size_t>(compSize * comps);
    size_t have = model.buffers[static_cast<size_t>(view.buffer)].data.size();
    if (acc.count == 0) return true;
    // Each step checked against the buffer's size, so a forged count or offset cannot wrap.
    size_t element = static_cast<size_t>(compSize * comps);
    if (view.byteOffset > have || acc.byteOffset > have - view.byteOffset) return false;
    size_t room = have - view.byteOffset - acc.byteOffset;
    if (element > room) return false;
    // The last element has to fit whole, but not the gap after it. With 12-byte elements, a stride
    // of 16 and 44 bytes of room, (44 - 12) / 16 = 2, so up to three elements pass, at 0, 16 and
    // 32.
    return stride == 0 || acc.count - 1 <= (room - element) / stride;
}

// A node gives either a full matrix, copied in the file's order without transposing, or separate
// translation, rotation (x, y, z, w) and scale. A missing scale counts as 1 on each axis, since 0
// would flatten the node.
Mat4 nodeMatrix(const tinygltf::Node& n) {
    Mat4 m;
    if (n.matrix.size() == 16) {
        for (size_t i = 0; i < 16; ++i) m.m[i] = n.matrix[i];
        return m;
    }
    Vec3 t = n.translation.size() == 3 ? Vec3{n.translation[0], n.translation[1], n.translation[2]} : Vec3{};
    Quat q = n.rotation.size() == 4 ? Quat{n.rotation[0], n.rotation[1], n.rotation[2], n.rotation[3]} : Quat{};
    Vec3 s = n.scale.size() == 3 ? Vec3{n.scale[0], n.scale[1], n.scale[2]} : Vec3{1, 1, 1};
    return Mat4::trs(t, q, s);
}

// Gathers the model into one mesh: node() carries the world matrix down the tree and calls
// primitive(), which appends to the mesh's shared lists. The first failure sets error and returns
// false up through the callers, leaving the mesh half filled. The model and mesh are only referred
// to, so both must outlive this.
struct GltfBuild {
    const tinygltf::Model& model;
    Mesh& mesh;
    std::vector<std::shared_ptr<Material>> materials;  // by glTF material index
    std::shared_ptr<Material> fallback;
    std::string error;

    // Must run before the first node(), since primitive() looks materials up by index. One entry
    // is added for each glTF material, whatever it lacks, to keep those indices in step.
    void materialsFromModel() {
        for (const tinygltf::Material& gm : model.materials) {
            auto m = std::make_shared<Material>();
            const auto& pbr = gm.pbrMetallicRoughness;
            if (pbr.baseColorFactor.size() == 4)
                m->color = Color(float(pbr.baseColorFactor[0]), float(pbr.baseColorFactor[1]),
                                 float(pbr.baseColorFactor[2]), float(pbr.baseColorFactor[3]));
            if (gm.emissiveFactor.size() == 3 && (gm.emissiveFactor[0] > 0 || gm.emissiveFactor[1] > 0 || gm.emissiveFactor[2] > 0)) {
                m->emissionColor = Color(float(gm.emissiveFactor[0]), float(gm.emissiveFactor[1]), float(gm.emissiveFactor[2]));
                m->emissionEnabled = true;
            }
            if (gm.alphaMode == "BLEND") m->blend = BlendMode::Transparent;
            m->doubleSided = gm.doubleSided;
            int texIndex = pbr.baseColorTexture.index;
            if (texIndex >= 0 && static_cast<size_t>(texIndex) < model.textures.size()) {
                int src = model.textures[static_cast<size_t>(texIndex)].source;
                if (src >= 0 && static_cast<size_t>(src) < model.images.size()) {
                    const tinygltf::Image& img = model.images[static_cast<size_t>(src)];
                    // The picture is used only as four 8-bit channels with exactly width * height
                    // * 4 bytes, 64 for 4 by 4 pixels; otherwise the material keeps just its
                    // colour.
                    if (img.component == 4 && img.bits == 8 && img.width > 0 && img.height > 0 &&
                        img.image.size() == static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4)
                        m->texture = Texture::fromPixels(img.width, img.height, img.image);
                }
            }
            materials.push_back(std::move(m));
        }
    }

    // Appends one primitive with its vertices already taken through the world matrix, so a mesh
    // used by two nodes is stored twice, once per placement. Bad positions or indices fail the
    // whole model, while other attributes that can't be used are passed over.
    bool primitive(const tinygltf::Primitive& prim, const Mat4& world) {
        // An unset mode of -1 counts as triangles, which is glTF's default. Strips and fans are
        // passed over too.
        if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) return true;  // lines and points: not drawn
        auto pos = prim.attributes.find("POSITION");
        if (pos == prim.attributes.end() || !validAccessor(model, pos->second, 3)) {
            error = "a primitive without valid positions";
            return false;
        }
        const auto& posAcc = model.accessors[static_cast<size_t>(pos->second)];
        // An attribute that is absent, invalid or of another count than the positions yields null
        // and is ignored, so the loop below can read each one with the position's index.
        auto accessorFor = [&](const char* name, int components) -> const tinygltf::Accessor* {
            auto it = prim.attributes.find(name);
            if (it == prim.attributes.end() || !validAccessor(model, it->second, components)) return nullptr;
            const auto& a = model.accessors[static_cast<size_t>(it->second)];
            return a.count == posAcc.count ? &a : nullptr;
        };
        const tinygltf::Accessor* nrm = accessorFor("NORMAL", 3);
        const tinygltf::Accessor* tan = accessorFor("TANGENT", 4);
        const tinygltf::Accessor* uv0 = accessorFor("TEXCOORD_0", 2);
        const tinygltf::Accessor* col = accessorFor("COLOR_0", 3);

        auto& verts = MeshAccess::vertices(mesh);
        auto& norms = MeshAccess::normals(mesh);
        auto& tans = MeshAccess::tangents(mesh);
        auto& uvs = MeshAccess::uv(mesh);
        auto& cols = MeshAccess::colors(mesh);
        // The vertices already there from earlier primitives. This primitive's indices count from
        // 0 and are shifted by it.
        const size_t base = verts.size();
        const bool hadColors = !cols.empty();
        // Colours stay empty until a primitive brings some; then the earlier vertices are filled
        // in as white. After 10 uncoloured vertices, a coloured primitive of 5 first gets 10
        // whites and then adds its own, so the list again matches the vertices.
        if (col && !hadColors) cols.assign(base, Color::white());
        for (size_t i = 0; i < posAcc.count; ++i) {
            Vec3 p = world.transformPoint({readComponent(model, posAcc, i, 0), readComponent(model, posAcc, i, 1),
                                           readComponent(model, posAcc, i, 2)});
            // Checked after the transform, so a node matrix that is not finite or overflows is
            // caught as well.
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                error = "a vertex position that is not a finite number";
                return false;
            }
            // Mirroring x turns glTF's right-handed space into a left-handed one; normals and
            // tangents below are mirrored the same way.
            verts.push_back({-p.x, p.y, p.z});
            Vec3 n = nrm ? world.transformDirection({readComponent(model, *nrm, i, 0), readComponent(model, *nrm, i, 1),
                                                     readComponent(model, *nrm, i, 2)}).normalized()
                         : Vec3{0, 1, 0};
            norms.push_back({-n.x, n.y, n.z});
            if (tan) {
                Vec3 t = world.transformDirection({readComponent(model, *tan, i, 0), readComponent(model, *tan, i, 1),
                                                   readComponent(model, *tan, i, 2)}).normalized();
                // The mirror reverses the cross product of normal and tangent, so the sign in w is
                // turned to keep the bitangent the mirror image of the model's.
                tans.push_back({-t.x, t.y, t.z, -readComponent(model, *tan, i, 3)});
            }
            // glTF counts v from the top of the picture, while a v of 0 here samples the bottom
            // row, hence 1 - v: 0.25 becomes 0.75.
            uvs.push_back(uv0 ? Vec2{readComponent(model, *uv0, i, 0), 1.0 - readComponent(model, *uv0, i, 1)} : Vec2{});
            if (col) {
                int n4 = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(col->type));
                cols.push_back(Color(float(readComponent(model, *col, i, 0)), float(readComponent(model, *col, i, 1)),
                                     float(readComponent(model, *col, i, 2)),
                                     n4 == 4 ? float(readComponent(model, *col, i, 3)) : 1.0f));
            } else if (!cols.empty()) {
                cols.push_back(Color::white());
            }
        }
        auto& tris = MeshAccess::triangles(mesh);
        int start = static_cast<int>(tris.size());
        if (prim.indices >= 0) {
            if (!validAccessor(model, prim.indices)) {
                error = "a primitive with broken indices";
                return false;
            }
            const auto& ia = model.accessors[static_cast<size_t>(prim.indices)];
            if (ia.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                ia.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                ia.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
                error = "indices that are not unsigned integers";
                return false;
            }
            for (size_t i = 0; i < ia.count; ++i) {
                auto idx = static_cast<size_t>(readComponent(model, ia, i, 0));
                // Compared with this primitive's own count, before the shift: an index past it
                // would reach another primitive's vertices or run off the end of the list.
                if (idx >= posAcc.count) {
                    error = "an index beyond the primitive's vertices";
                    return false;
                }
                tris.push_back(static_cast<int>(base + idx));
            }
        } else {
            for (size_t i = 0; i < posAcc.count; ++i) tris.push_back(static_cast<int>(base + i));
        }
        // Drops one or two leftover indices: 8 new ones become 8 / 3 * 3 = 6. The sub-mesh below
        // then holds whole triangles, and the next primitive starts on a triangle boundary.
        tris.resize(static_cast<size_t>(start) + (tris.size() - static_cast<size_t>(start)) / 3 * 3);
        MeshAccess::subMeshes(mesh).push_back({start, static_cast<int>(tris.size()) - start});
        // Each sub-mesh gets exactly one material, so both lists share one index. An absent or
        // out-of-range material takes the shared fallback.
        std::shared_ptr<Material> mat = prim.material >= 0 && static_cast<size_t>(prim.material) < materials.size()
                                            ? materials[static_cast<size_t>(prim.material)]
                                            : fallback;
        MeshAccess::materials(mesh).push_back(mat);
        return true;
    }

    std::vector<bool> visited;  // glTF nodes form a tree: a node reached twice is a cycle or a shared child

    bool node(int index, const Mat4& parent, int depth) {
        // Sizes the list on the first call and changes nothing on later ones. The marks last
        // across roots, so a node reached from two of them is refused too.
        visited.resize(model.nodes.size());
        // The depth limit bounds the recursion, as a long chain of nodes without a cycle could
        // otherwise use up the stack. A root has depth 0, so 64 levels below it are allowed.
        if (index < 0 || static_cast<size_t>(index) >= model.nodes.size() || depth > 64 ||
            visited[static_cast<size_t>(index)]) {
            error = "a broken node hierarchy";
            return false;
        }
        visited[static_cast<size_t>(index)] = true;
        const tinygltf::Node& n = model.nodes[static_cast<size_t>(index)];
        Mat4 world = parent * nodeMatrix(n);
        if (n.mesh >= 0 && static_cast<size_t>(n.mesh) < model.meshes.size())
            for (const auto& prim : model.meshes[static_cast<size_t>(n.mesh)].primitives)
                if (!primitive(prim, world)) return false;
        for (int child : n.children)
            if (!node(child, world, depth + 1)) return false;
        return true;
    }
};

}  // namespace

// Parses the bytes, walks the roots of the scene and hands the mesh back only when each step
// succeeded; a half-filled one is dropped with the local pointer. Without a usable default scene
// the first scene is taken.
std::shared_ptr<Mesh> meshFromGlb(const unsigned char* data, size_t size, std::string& error) {
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string warn;
    if (!loader.LoadBinaryFromMemory(&model, &error, &warn, data, static_cast<unsigned int>(size))) {
        if (error.empty()) error = "not a glTF binary";
        return nullptr;
    }
    auto mesh = std::make_shared<Mesh>();
    GltfBuild build{model, *mesh, {}, std::make_shared<Material>(), {}};
    build.materialsFromModel();
    std::vector<int> roots;
    if (model.defaultScene >= 0 && static_cast<size_t>(model.defaultScene) < model.scenes.size())
        roots = model.scenes[static_cast<size_t>(model.defaultScene)].nodes;
    else if (!model.scenes.empty())
        roots = model.scenes[0].nodes;
    for (int r : roots)
        if (!build.node(r, Mat4::identity(), 0)) {
            error = build.error;
            return nullptr;
        }
    // A model of only lines and points, or one without a scene, gets here without an error, since
    // primitive() skips those and still returns true.
    if (MeshAccess::subMeshes(*mesh).empty()) {
        error = "no triangles in the model";
        return nullptr;
    }
    MeshAccess::finish(*mesh);
    return mesh;
}

std::shared_ptr<Mesh> loadMeshAsset(std::string_view path) {
    std::string error;
    auto mesh = loadMeshAsset(path, error);
    if (!mesh) logLine("Mesh ", error);
    return mesh;
}

// Calls with the same path share one Mesh object, so a change to it shows wherever it is used, and
// the static cache holds it until the program ends. A failure isn't stored, so the next call tries
// again. The lock is held while loading: a second thread waits and then finds the mesh cached, and
// nothing called from here may call back in, as the mutex isn't recursive.
std::shared_ptr<Mesh> loadMeshAsset(std::string_view path, std::string& error) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<Mesh>> cache;
    std::lock_guard lock(mutex);
    std::string key(path);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::shared_ptr<Mesh> mesh;
    if (key == "builtin:cube") mesh = makeCube();
    else if (key == "builtin:plane") mesh = makePlane();
    else if (key == "builtin:quad") mesh = makeQuad();
    else if (key == "builtin:sphere") mesh = makeSphere();
    else if (key == "builtin:cylinder") mesh = makeCylinder();
    else if (key.starts_with("builtin:")) {
        error = key + ": no such built-in shape (cube, plane, quad, sphere, cylinder)";
        return nullptr;
    } else {
        std::string file = resolveAssetPath(key);
        if (file.empty()) {
            error = key + ": no such file in the content or generated folders";
            return nullptr;
        }
        std::ifstream in(file, std::ios::binary);
        // A file that can't be opened reads as no bytes, which meshFromGlb() refuses as too short
        // for a glTF binary.
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string why;
        mesh = meshFromGlb(bytes.data(), bytes.size(), why);
        if (!mesh) {
            error = file + ": " + why;
            return nullptr;
        }
        AssetAccess::setPath(*mesh, key);
    }
    cache.emplace(key, mesh);
    return mesh;
}

}  // namespace engine
