/*
 * Keeps GPU copies of meshes and textures, found by asset id, and uploads one again when the
 * asset's version differs from the stored one. Each entry watches its asset through a weak
 * pointer; sweep() removes entries whose asset is gone and keeps mesh buffers in a spare list,
 * from which mesh() serves new meshes. The quad batch is separate: upload() sends its vertices as
 * a whole, then drawQuads() draws ranges of them. All of it needs the GL context current,
 * destructors included.
 */
#include "engine/render/GpuCache.h"

#include <cstddef>

#include "engine/render/ShaderProgram.h"
#include "engine/render/TextureAccess.h"

namespace engine {

namespace {
// Rounds to the nearest step after clamping: 0.5 gives 127.5 + 0.5 = 128, and 1.2 gives 255.
uint8_t toByte(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); }

// Each pointer call records the GL_ARRAY_BUFFER bound at that moment in the bound vertex array, so
// both must be bound before this runs.
void setMeshAttributes() {
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(kSlotPosition);
    glVertexAttribPointer(kSlotPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, px)));
    glEnableVertexAttribArray(kSlotNormal);
    glVertexAttribPointer(kSlotNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, nx)));
    glEnableVertexAttribArray(kSlotColor);
    glVertexAttribPointer(kSlotColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, r)));
    glEnableVertexAttribArray(kSlotUv);
    glVertexAttribPointer(kSlotUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, u)));
}
}  // namespace

GpuCache::GpuCache() {
    meshes_.reserve(1024);
    textures_.reserve(256);
    spareMeshes_.reserve(256);
    // Entries without buffers yet for the first meshes the game makes while it runs, before
    // a sweep has found gone ones to pass on: a new mesh then never allocates an entry.
    std::unordered_map<uint64_t, GpuMesh> made;
    made.reserve(kFirstSpareMeshes);
    for (uint64_t i = 0; i < kFirstSpareMeshes; ++i) made.emplace(i, GpuMesh{});
    while (!made.empty()) spareMeshes_.push_back(made.extract(made.begin()));
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GpuCache::~GpuCache() {
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    // Spare entries may never have had buffers; their ids are then 0, which GL ignores on
    // deletion.
    for (auto& node : spareMeshes_) {
        glDeleteVertexArrays(1, &node.mapped().vao);
        glDeleteBuffers(1, &node.mapped().vbo);
        glDeleteBuffers(1, &node.mapped().ibo);
    }
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &white_);
}

// A new mesh takes over a spare entry with its buffers, or a fresh entry when none is left; a
// known one with an unchanged version returns at once. Only an upload leaves the vertex array
// bound, so callers must bind it themselves.
const GpuMesh& GpuCache::mesh(const Mesh& m) {
    auto found = meshes_.find(m.assetId());
    if (found == meshes_.end() && !spareMeshes_.empty()) {
        auto node = std::move(spareMeshes_.back());
        spareMeshes_.pop_back();
        node.key() = m.assetId();
        node.mapped().version = 0;  // uploads into the kept buffers below, made there if none
        node.mapped().owner = m.weak_from_this();
        found = meshes_.insert(std::move(node)).position;
    }
    GpuMesh& g = found != meshes_.end() ? found->second : meshes_[m.assetId()];
    if (g.version == m.version() && g.vao) return g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        // Made while the vertex array is bound, this binding becomes part of it, and the index
        // upload below relies on that.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        setMeshAttributes();
        g.owner = m.weak_from_this();
    }
    glBindVertexArray(g.vao);
    const auto& pos = m.vertices();
    const auto& nrm = m.normals();
    const auto& col = m.colors();
    const auto& uv = m.uv();
    vertexScratch_.resize(pos.size());
    for (size_t i = 0; i < pos.size(); ++i) {
        MeshVertex& v = vertexScratch_[i];
        v.px = float(pos[i].x), v.py = float(pos[i].y), v.pz = float(pos[i].z);
        // The other lists may be shorter than the positions or empty: missing normals point up and
        // missing colours are white.
        Vec3 n = i < nrm.size() ? nrm[i] : Vec3{0, 1, 0};
        v.nx = float(n.x), v.ny = float(n.y), v.nz = float(n.z);
        Color c = i < col.size() ? col[i] : Color::white();
        v.r = toByte(c.r), v.g = toByte(c.g), v.b = toByte(c.b), v.a = toByte(c.a);
        Vec2 t = i < uv.size() ? uv[i] : Vec2{};
        v.u = float(t.x), v.v = float(t.y);
    }
    // Grown by half again when too small, so a mesh remade a little larger every frame (skid
    // marks) soon stops allocating here.
    const auto& tris = m.triangles();
    // With room for 1000 indices, a need of 1010 reserves 1500, while a need of 4000 reserves
    // 4000.
    if (tris.size() > indexScratch_.capacity())
        indexScratch_.reserve(std::max(tris.size(), indexScratch_.capacity() + indexScratch_.capacity() / 2));
    indexScratch_.assign(tris.begin(), tris.end());
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexScratch_.size() * sizeof(MeshVertex)),
                 vertexScratch_.data(), GL_DYNAMIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexScratch_.size() * sizeof(uint32_t)),
                 indexScratch_.data(), GL_DYNAMIC_DRAW);
    g.version = m.version();
    return g;
}

// Uploads first if the version changed: the whole picture, or only the changed rows where that is
// enough. A null or empty texture gives the white pixel, so callers get an id to bind either way.
// An upload also changes the texture bound on the active unit.
GLuint GpuCache::texture(const Texture* t) {
    if (!t || t->width() <= 0 || t->height() <= 0) return white_;
    GpuTexture& g = textures_[t->assetId()];
    if (g.id && g.version == t->version()) return g.id;
    // Images come with their top row first; GL's first row is the bottom one, where a
    // texture coordinate v of 0 samples.
    const size_t row = static_cast<size_t>(t->width()) * 4;
    const auto& src = t->pixels();
    auto flipped = [&](int top, int end) {  // rows [top, end) from the top, bottom row first
        // For rows 10 to 12 (end = 13), row 10 goes to place 13 - 1 - 10 = 2 and row 12 to place
        // 0.
        pixelScratch_.resize(row * static_cast<size_t>(end - top));
        for (int y = top; y < end; ++y)
            std::copy_n(src.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)), row,
                        pixelScratch_.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(end - 1 - y)));
    };
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int top = 0, end = 0;
    // Not with mipmaps, before or now: glTexSubImage2D replaces just the largest level, and the
    // smaller ones would keep the old picture.
    if (g.id && !g.mipmaps && !t->mipmaps && TextureAccess::rowsChangedSince(*t, g.version, top, end)) {
        // A few new glyphs: only their rows go up, not the whole atlas.
        glBindTexture(GL_TEXTURE_2D, g.id);
        if (end > top) {
            flipped(top, end);
            // The offset counts from GL's bottom row: rows 10 up to 20 of a texture 256 high start
            // at 256 - 20 = 236.
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, t->height() - end, t->width(), end - top, GL_RGBA, GL_UNSIGNED_BYTE,
                            pixelScratch_.data());
        }
        g.version = t->version();
        return g.id;
    }
    if (!g.id) {
        glGenTextures(1, &g.id);
        g.owner = t->weak_from_this();
    }
    glBindTexture(GL_TEXTURE_2D, g.id);
    flipped(0, t->height());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixelScratch_.data());
    g.mipmaps = t->mipmaps;
    if (g.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, g.mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    g.version = t->version();
    return g.id;
}

// An expired owner means the last shared pointer to the asset is gone. Mesh entries move to the
// spare list while it has room and are deleted otherwise; textures are deleted at once. An asset
// never held by a shared pointer has an empty owner and is swept too.
void GpuCache::sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (!it->second.owner.expired()) {
            ++it;
            continue;
        }
        // Taken before the entry leaves the map, as extracting or erasing it invalidates the
        // iterator.
        auto next = std::next(it);
        // Stops at the capacity, so push_back here never allocates.
        if (spareMeshes_.size() < spareMeshes_.capacity()) {
            spareMeshes_.push_back(meshes_.extract(it));
        } else {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            meshes_.erase(it);
        }
        it = next;
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- QuadBatch ----------------------------------------------------------------

QuadBatch::QuadBatch() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
    glEnableVertexAttribArray(kSlotPosition);
    glVertexAttribPointer(kSlotPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, x)));
    glEnableVertexAttribArray(kSlotColor);
    glVertexAttribPointer(kSlotColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, r)));
    glEnableVertexAttribArray(kSlotUv);
    glVertexAttribPointer(kSlotUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, u)));
    // With its array off, each vertex of a quad takes the constant normal set below. That value
    // belongs to the context rather than the vertex array, so setting this slot elsewhere changes
    // it for the quads too.
    glDisableVertexAttribArray(kSlotNormal);
    glVertexAttrib3f(kSlotNormal, 0, 0, -1);
    glBindVertexArray(0);
}

QuadBatch::~QuadBatch() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
}

// Quad q uses vertices 4q to 4q + 3 as two triangles: quad 1 gives 4, 5, 6 and 4, 6, 7. The
// pattern doesn't depend on the vertices, so it is rebuilt only to grow, at least doubling: 300
// quads after 256 make room for 512. vao_ must be bound, since the index buffer is reached through
// it.
void QuadBatch::ensureIndices(int quads) {
    if (quads <= indexQuads_) return;
    int n = std::max(quads, std::max(256, indexQuads_ * 2));
    indexScratch_.resize(static_cast<size_t>(n) * 6);
    for (int q = 0; q < n; ++q) {
        uint32_t b = static_cast<uint32_t>(q) * 4;
        uint32_t* i = &indexScratch_[static_cast<size_t>(q) * 6];
        i[0] = b, i[1] = b + 1, i[2] = b + 2, i[3] = b, i[4] = b + 2, i[5] = b + 3;
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexScratch_.size() * sizeof(uint32_t)),
                 indexScratch_.data(), GL_STATIC_DRAW);
    indexQuads_ = n;
}

// Leaves vao_ bound, as ensureIndices() and drawQuads() need it. Call it after the last vertex is
// added and before drawing.
void QuadBatch::upload() {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    size_t bytes = vertices_.size() * sizeof(QuadVertex);
    if (bytes > vboCapacity_) {
        // At least doubling keeps a slowly growing batch from reallocating at each upload.
        vboCapacity_ = std::max(bytes, vboCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity_), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
    ensureIndices(quadCount());
}

void QuadBatch::drawQuads(int first, int count) {
    if (count <= 0) return;
    // The last argument is a byte offset into the index buffer: first = 10 gives 10 * 6 * 4 = 240.
    glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(first) * 6 * sizeof(uint32_t)));
}

}  // namespace engine

