/*
 * Gives Part its box and cylinder shapes and writes a list of Parts as one binary glTF file. The
 * shapes append positions, normals and indices in the engine's axes. writeGlb then turns each Part
 * into a material and a primitive of a single mesh, with all their data packed into one buffer.
 * The change to glTF's axes happens only while writing, so code that builds shapes should stay in
 * engine axes and leave the Parts unmirrored.
 */
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "assetgen/Writers.h"

namespace assetgen {

namespace {
using V3 = std::array<float, 3>;
V3 sub(V3 a, V3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 crossv(V3 a, V3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
float dotv(V3 a, V3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

/// Appends a triangle facing along `out` (clockwise seen from there, the engine's front).
void triangle(Part& p, uint32_t a, uint32_t b, uint32_t c, V3 out) {
    // Reads the corners back by index, so the vertices must be appended first. A triangle without
    // area keeps its order and is still added.
    V3 n = crossv(sub(p.positions[b], p.positions[a]), sub(p.positions[c], p.positions[a]));
    if (dotv(n, out) >= 0) p.indices.insert(p.indices.end(), {a, b, c});
    else p.indices.insert(p.indices.end(), {a, c, b});
}
// Adds no vertex colour, so these shapes take their colour from the Part's material.
uint32_t vertex(Part& p, V3 pos, V3 n) {
    p.positions.push_back(pos);
    p.normals.push_back(n);
    return static_cast<uint32_t>(p.positions.size() - 1);
}
}  // namespace

void Part::box(V3 c, V3 s) {
    const V3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (V3 n : normals) {
        // The helper axis must not be parallel to the normal, or the cross product below would be
        // zero: x serves the top and bottom, y the four sides.
        V3 u = std::abs(n[1]) > 0.5f ? V3{1, 0, 0} : V3{0, 1, 0};
        V3 v = crossv(n, u);
        auto corner = [&](float a, float b) {
            V3 p;
            // On each axis only one of n, u and v is non-zero, so the sum is half the size either
            // way. For a 1.8 wide box at x = 0, the +x face lies at 0.5 * 1.8 = 0.9.
            for (int i = 0; i < 3; ++i) p[size_t(i)] = c[size_t(i)] + (n[size_t(i)] * 0.5f + u[size_t(i)] * a + v[size_t(i)] * b) * s[size_t(i)];
            return p;
        };
        // The corners go round the face in order, so i0 to i2 is a diagonal and the two triangles
        // below cover it exactly.
        uint32_t i0 = vertex(*this, corner(-0.5f, -0.5f), n), i1 = vertex(*this, corner(-0.5f, 0.5f), n);
        uint32_t i2 = vertex(*this, corner(0.5f, 0.5f), n), i3 = vertex(*this, corner(0.5f, -0.5f), n);
        triangle(*this, i0, i1, i2, n);
        triangle(*this, i0, i2, i3, n);
    }
}

void Part::cylinderX(V3 c, float r, float w, int segments) {
    const float pi = 3.14159265f;
    for (int s = 0; s < segments; ++s) {
        float a0 = 2 * pi * s / segments, a1 = 2 * pi * (s + 1) / segments;
        // The normals point out from the axis and differ between the two edges, so the curved side
        // shades smoothly despite its flat segments.
        V3 n0{0, std::cos(a0), std::sin(a0)}, n1{0, std::cos(a1), std::sin(a1)};
        auto at = [&](float side, V3 n) { return V3{c[0] + side * w * 0.5f, c[1] + n[1] * r, c[2] + n[2] * r}; };
        uint32_t i0 = vertex(*this, at(-1, n0), n0), i1 = vertex(*this, at(1, n0), n0);
        uint32_t i2 = vertex(*this, at(1, n1), n1), i3 = vertex(*this, at(-1, n1), n1);
        // Only decides which way the triangles face, so it need not have unit length.
        V3 mid{0, (n0[1] + n1[1]) * 0.5f, (n0[2] + n1[2]) * 0.5f};
        triangle(*this, i0, i1, i2, mid);
        triangle(*this, i0, i2, i3, mid);
        for (float side : {-1.0f, 1.0f}) {
            V3 n{side, 0, 0};
            // The end discs need their own vertices, since their normals point along x and not
            // outwards. A segment thus takes 4 + 2 * 3 = 10 vertices and 4 triangles; 20 segments
            // make 200 and 80.
            uint32_t cc = vertex(*this, {c[0] + side * w * 0.5f, c[1], c[2]}, n);
            uint32_t e0 = vertex(*this, at(side, n0), n), e1 = vertex(*this, at(side, n1), n);
            triangle(*this, cc, e0, e1, n);
        }
    }
}

bool writeGlb(const std::string& path, const std::vector<Part>& parts) {
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "highway asset generator";
    tinygltf::Buffer buffer;
    tinygltf::Mesh mesh;
    for (const Part& p : parts) {
        tinygltf::Material m;
        m.name = p.material;
        m.pbrMetallicRoughness.baseColorFactor = {p.color[0], p.color[1], p.color[2], p.color[3]};
        // glTF's default is 1, fully metallic, so it has to be set.
        m.pbrMetallicRoughness.metallicFactor = 0.0;
        m.emissiveFactor = {p.emission[0], p.emission[1], p.emission[2]};
        model.materials.push_back(m);

        auto addView = [&](const void* data, size_t bytes, int target) {
            // The offset is kept as a number because resize may move the storage. Padding to four
            // bytes keeps the next view aligned and is left out of byteLength; floats and 32-bit
            // indices never need it.
            size_t offset = buffer.data.size();
            buffer.data.resize(offset + bytes);
            std::memcpy(buffer.data.data() + offset, data, bytes);
            while (buffer.data.size() % 4) buffer.data.push_back(0);
            tinygltf::BufferView view;
            view.buffer = 0;
            view.byteOffset = offset;
            view.byteLength = bytes;
            view.target = target;
            model.bufferViews.push_back(view);
            return static_cast<int>(model.bufferViews.size() - 1);
        };
        // glTF's +x is the engine's -x: mirror positions and normals; the mirror also
        // turns our clockwise fronts into glTF's counter-clockwise ones.
        std::vector<float> pos, nrm;
        // glTF requires the bounds of positions. They are gathered after the mirroring, so they
        // match the written data; taken before, the x limits would be swapped in sign.
        std::vector<double> lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
        for (size_t i = 0; i < p.positions.size(); ++i) {
            // Expects one normal for each position.
            V3 q = p.positions[i], n = p.normals[i];
            q[0] = -q[0], n[0] = -n[0];
            for (int k = 0; k < 3; ++k) {
                pos.push_back(q[size_t(k)]);
                nrm.push_back(n[size_t(k)]);
                lo[size_t(k)] = std::min(lo[size_t(k)], double(q[size_t(k)]));
                hi[size_t(k)] = std::max(hi[size_t(k)], double(q[size_t(k)]));
            }
        }
        auto accessor = [&](int view, int componentType, int type, size_t count) {
            tinygltf::Accessor a;
            a.bufferView = view;
            a.componentType = componentType;
            a.type = type;
            a.count = count;
            model.accessors.push_back(a);
            return static_cast<int>(model.accessors.size() - 1);
        };
        // Twelve bytes a vertex: pos holds three floats for each, while the accessor counts whole
        // vertices.
        int posAcc = accessor(addView(pos.data(), pos.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER),
                              TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, p.positions.size());
        model.accessors[size_t(posAcc)].minValues = lo;
        model.accessors[size_t(posAcc)].maxValues = hi;
        int nrmAcc = accessor(addView(nrm.data(), nrm.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER),
                              TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, p.normals.size());
        // Indices go out unchanged: they count from the Part's own first vertex, and the primitive
        // has its own accessors to match.
        int idxAcc = accessor(addView(p.indices.data(), p.indices.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                              TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, p.indices.size());
        tinygltf::Primitive prim;
        prim.attributes["POSITION"] = posAcc;
        prim.attributes["NORMAL"] = nrmAcc;
        // Colours are written only if there is one for each vertex. Mixing Part::box or cylinderX
        // with coloured Builder faces in one Part breaks that match, and the whole Part then loses
        // its vertex colours. Where present, glTF multiplies them by the material's base colour.
        if (!p.colors.empty() && p.colors.size() == p.positions.size())
            prim.attributes["COLOR_0"] = accessor(addView(p.colors.data(), p.colors.size() * 16, TINYGLTF_TARGET_ARRAY_BUFFER),
                                                  TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, p.colors.size());
        prim.indices = idxAcc;
        // The material pushed at the top of this round is the last one.
        prim.material = static_cast<int>(model.materials.size() - 1);
        prim.mode = TINYGLTF_MODE_TRIANGLES;
        mesh.primitives.push_back(prim);
    }
    // Copied into the model only after the loop, once all Parts have added their data; the views
    // already refer to it as buffer 0.
    model.buffers.push_back(buffer);
    model.meshes.push_back(mesh);
    tinygltf::Node node;
    // A mesh is shown only through a node in a scene, so one of each is added. The node's name is
    // the same for every model.
    node.mesh = 0;
    node.name = "Car";
    model.nodes.push_back(node);
    tinygltf::Scene scene;
    scene.nodes = {0};
    model.scenes.push_back(scene);
    model.defaultScene = 0;
    tinygltf::TinyGLTF writer;
    // The flags embed images and buffers, turn off pretty printing and choose the binary form, so
    // the .glb needs no side files. Returns false if writing fails.
    return writer.WriteGltfSceneToFile(&model, path, true, true, false, true);
}

}  // namespace assetgen
