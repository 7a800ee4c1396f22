#pragma once
// GPU copies of meshes and textures, uploaded when the asset's version changed and
// dropped once the asset is gone. Keyed by asset id.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/Gl.h"
#include "platform/rendering.h"

namespace engine {

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    uint64_t version = 0;
    std::weak_ptr<const Asset> owner;
};

struct GpuTexture {
    GLuint id = 0;
    uint64_t version = 0;
    bool mipmaps = true;  // as uploaded
    std::weak_ptr<const Asset> owner;
};

/// Interleaved vertex of lit meshes: position, normal, colour, texture coordinate.
struct MeshVertex {
    float px, py, pz;
    float nx, ny, nz;
    uint8_t r, g, b, a;
    float u, v;
};

/// Vertex of everything drawn unlit from the CPU each frame (particles, trails, text, UI).
struct QuadVertex {
    float x, y, z;
    uint8_t r, g, b, a;
    float u, v;
};

class GpuCache {
public:
    GpuCache();
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    /// The uploaded mesh, uploading first when it changed. Cost: one upload per change.
    const GpuMesh& mesh(const Mesh& m);
    /// The texture's GL name; the 1 × 1 white texture for nullptr.
    GLuint texture(const Texture* t);
    GLuint white() const { return white_; }
    /// Frees what belongs to assets that no longer exist; call once in a while.
    void sweep();

private:
    static constexpr uint64_t kFirstSpareMeshes = 64;
    std::unordered_map<uint64_t, GpuMesh> meshes_;
    /// Entries of meshes that are gone, kept with their buffers for the next new mesh, so
    /// the meshes the game makes while it runs cost neither allocations nor new GL names.
    std::vector<std::unordered_map<uint64_t, GpuMesh>::node_type> spareMeshes_;
    std::unordered_map<uint64_t, GpuTexture> textures_;
    std::vector<MeshVertex> vertexScratch_;
    std::vector<uint32_t> indexScratch_;
    std::vector<uint8_t> pixelScratch_;
    GLuint white_ = 0;
};

/// A growing vertex buffer for geometry made on the CPU every frame, drawn as quads
/// (four vertices each) with one shared index buffer.
class QuadBatch {
public:
    QuadBatch();
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    std::vector<QuadVertex>& vertices() { return vertices_; }
    /// Adds one quad (corners in order around it).
    void quad(const QuadVertex& a, const QuadVertex& b, const QuadVertex& c, const QuadVertex& d) {
        vertices_.push_back(a);
        vertices_.push_back(b);
        vertices_.push_back(c);
        vertices_.push_back(d);
    }
    /// Uploads the vertices and binds the batch for drawing.
    void upload();
    /// Draws quads [first, first + count) of the uploaded vertices.
    void drawQuads(int first, int count);
    int quadCount() const { return static_cast<int>(vertices_.size() / 4); }
    void clear() { vertices_.clear(); }

private:
    void ensureIndices(int quads);
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    size_t vboCapacity_ = 0;
    int indexQuads_ = 0;
    std::vector<QuadVertex> vertices_;
    std::vector<uint32_t> indexScratch_;
};

}  // namespace engine
