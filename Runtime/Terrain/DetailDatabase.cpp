// The detail layers: prototype geometry, the detail atlas, and the patch
// meshes built from the stored counts. Every instance is a function of the
// stored data alone, so a patch rebuilt later is the same patch.
#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/PackTextureAtlas.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainLayers.h"
#include "External/facetry/Library/FastPropertyName.h"

namespace
{
// The 8 x 8 ordered-dither matrix plus one: (entry - 0.5) / 64 rounds a
// fractional instance count up in that share of the cells.
constexpr float kDitherTable[64] = {
    1,  49, 13, 61, 4,  52, 16, 64, 33, 17, 45, 29, 36, 20, 48, 32, 9,  57, 5,  53, 12, 60,
    8,  56, 41, 25, 37, 21, 44, 28, 40, 24, 3,  51, 15, 63, 2,  50, 14, 62, 35, 19, 47, 31,
    34, 18, 46, 30, 11, 59, 7,  55, 10, 58, 6,  54, 43, 27, 39, 23, 42, 26, 38, 22};

constexpr int kMaxAtlasSize = 2048;

// Scales a stored count by density and truncates, after adding an offset that depends on the cell.
// With density 0.5 and count 3 the product is 1.5, so a cell whose table entry is 1 gives
// int(1.508) = 1 and one whose entry is 64 gives int(2.492) = 2; entries from 33 up round up,
// which is half of the cells. The offset stays below 1, so at density 1 the stored count comes
// back unchanged.
int DitheredCount(float density, int count, int row, int col)
{
    // The remainders repeat the 8 x 8 pattern across a patch of any size, with the column choosing
    // the group of eight and the row the place inside it.
    const float dither = (kDitherTable[(col % 8) * 8 + (row % 8)] - 0.5f) / 64.0f;
    return static_cast<int>(density * static_cast<float>(count) + dither);
}

// Each channel of the prototype colour scaled by the instance's.
ColorRGBA32 DetailCopyColor(const ColorRGBA32& prototype, const ColorRGBA32& instance)
{
    // Adding 1 to b makes 255 the exact identity: (a * 256) >> 8 is a. With b = 0 the result is 0,
    // and 160 scaled by 128 gives 20640 >> 8 = 80.
    auto mix = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * (b + 1)) >> 8); };
    return ColorRGBA32(mix(prototype.r, instance.r), mix(prototype.g, instance.g), mix(prototype.b, instance.b),
                       mix(prototype.a, instance.a));
}

// A weight of 1 gives the healthy colour and 0 the dry one. The weight is not clamped here, so a
// value outside that range extrapolates.
ColorRGBAf BlendDetailColor(const ColorRGBAf& healthy, const ColorRGBAf& dry, float t)
{
    return ColorRGBAf(healthy.r * t + dry.r * (1.0f - t), healthy.g * t + dry.g * (1.0f - t),
                      healthy.b * t + dry.b * (1.0f - t), healthy.a * t + dry.a * (1.0f - t));
}

// An empty vertex array is the mark of an unusable prototype: the counting and the mesh pass both
// skip a layer whose vertex count is 0.
void ClearPrototypeGeometry(DetailPrototype& prototype)
{
    prototype.vertices.clear();
    prototype.uvs.clear();
    prototype.colors.clear();
    prototype.triangles.clear();
}

// The mesh of a mesh prototype, or false when the game object does not
// carry exactly what the layer needs.
bool TakePrototypeMesh(DetailPrototype& prototype, Texture2D*& texture)
{
    Vexel::GameObject* object = prototype.prototype;
    if (object == nullptr)
        return false;
    Renderer* renderer = object->QueryComponent<Renderer>();
    MeshFilter* filter = object->QueryComponent<MeshFilter>();
    // Exactly one material is required because a prototype contributes a single texture, and so a
    // single atlas rectangle.
    if (renderer == nullptr || renderer->GetMaterialCount() != 1 || filter == nullptr)
        return false;
    Vexel::Material* material = renderer->GetMaterial(0);
    Mesh* mesh = filter->GetSharedMesh();
    if (material == nullptr || mesh == nullptr || mesh->GetVertexCount() == 0)
        return false;
    const VertexData& data = mesh->GetVertexData();
    // Without a first uv set there would be nothing to move into the atlas rectangle.
    if (!data.HasChannel(kShaderChannelTexCoord0))
        return false;
    std::vector<uint32_t> triangles;
    mesh->GetTriangles(triangles);
    const uint32_t n = mesh->GetVertexCount();
    // Indices are kept at 16 bits; a mesh beyond that would wrap them.
    if (triangles.empty() || n > 65535u)
        return false;
    // GenerateMesh adds a vertex offset to these indices without checking them again, so one index
    // past the end rejects the whole mesh here, before anything is written to the prototype.
    for (uint32_t index : triangles)
        if (index >= n)
            return false;

    prototype.vertices.resize(n);
    mesh->ExtractVertexArray(prototype.vertices.data());
    prototype.uvs.resize(n);
    mesh->ExtractUvArray(0, prototype.uvs.data());
    // White is neutral in DetailCopyColor, so a mesh without vertex colours shows the instance
    // colour as it is.
    prototype.colors.assign(n, ColorRGBA32(255, 255, 255, 255));
    if (data.HasChannel(kShaderChannelColor))
    {
        StrideIterator<ColorRGBA32> color = data.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
        for (uint32_t i = 0; i < n; ++i, ++color)
            prototype.colors[i] = *color;
    }
    // Meshes without normals get straight-up ones, which keeps the array as long as the vertex
    // array.
    prototype.normals.assign(n, Vector3f(0.0f, 1.0f, 0.0f));
    if (data.HasChannel(kShaderChannelNormal))
    {
        StrideIterator<Vector3f> normal = data.MakeStrideIterator<Vector3f>(kShaderChannelNormal);
        for (uint32_t i = 0; i < n; ++i, ++normal)
            prototype.normals[i] = *normal;
    }
    prototype.triangles.assign(triangles.begin(), triangles.end());
    Texture* mainTex = material->GetTexture(Facetry::FastPropertyName("_MainTex"));
    // A missing main texture, or one that is not a Texture2D, does not reject the mesh: the
    // geometry is kept and the texture slot is null.
    texture = mainTex != nullptr && mainTex->IsDerivedFrom(Texture2D::kClassID) ? static_cast<Texture2D*>(mainTex)
                                                                                 : nullptr;
    return true;
}

// The quad is one unit wide, centred on x, and one unit high from y = 0, so scaling it by a width
// and a height gives exactly that size standing on the ground. The corner order is bottom left,
// top left, top right, bottom right, and GenerateMesh lists its billboard offsets in the same
// order.
void MakeTextureQuad(DetailPrototype& prototype)
{
    prototype.vertices = {Vector3f(-0.5f, 0.0f, 0.0f), Vector3f(-0.5f, 1.0f, 0.0f), Vector3f(0.5f, 1.0f, 0.0f),
                          Vector3f(0.5f, 0.0f, 0.0f)};
    // Alpha marks the vertices that wave: the two at the top.
    const ColorRGBA32 bottom(160, 160, 160, 0);
    const ColorRGBA32 top(255, 255, 255, 255);
    prototype.colors = {bottom, top, top, bottom};
    prototype.uvs = {Vector2f(0.0f, 0.0f), Vector2f(0.0f, 1.0f), Vector2f(1.0f, 1.0f), Vector2f(1.0f, 0.0f)};
    prototype.triangles = {0, 1, 2, 2, 3, 0};
}

// One texture with a stored colour space other than 0 is enough to give the whole atlas 1. Null
// entries are passed over, and an empty list gives 0.
TextureColorSpace AtlasColorSpace(const std::vector<Texture2D*>& textures)
{
    for (Texture2D* texture : textures)
        if (texture != nullptr && texture->GetStoredColorSpace() != static_cast<TextureColorSpace>(0))
            return static_cast<TextureColorSpace>(1);
    return static_cast<TextureColorSpace>(0);
}
}

DetailDatabase::~DetailDatabase()
{
    if (Texture2D* atlas = GetAtlasTexture())
        DestroySingleObject(atlas);
    m_AtlasID = 0;
    // Never entered into the object table, so nothing else refers to it.
    delete m_PendingAtlas;
    m_PendingAtlas = nullptr;
}

// The atlas is held by instance id, where 0 means that none has been entered yet. An atlas still
// waiting in m_PendingAtlas is not returned.
Texture2D* DetailDatabase::GetAtlasTexture() const
{
    return m_AtlasID != 0 ? static_cast<Texture2D*>(PPtr<Texture2D>(m_AtlasID)) : nullptr;
}

// A position outside the grid counts as empty, which lets BuildMesh index m_Patches directly after
// this test. Empty means that no count array is stored; a patch whose counts are all zero is not
// empty here.
bool DetailDatabase::IsPatchEmpty(int x, int y) const
{
    // Patches are stored row by row: with 16 patches a side, x = 3 and y = 2 give 3 + 2 * 16 = 35.
    // The 64-bit product cannot overflow before the range test has run.
    const int64_t index = static_cast<int64_t>(x) + static_cast<int64_t>(y) * m_PatchCount;
    if (x < 0 || y < 0 || x >= m_PatchCount || y >= m_PatchCount || index >= static_cast<int64_t>(m_Patches.size()))
        return true;
    return m_Patches[static_cast<size_t>(index)].numberOfObjects.empty();
}

// A position outside the grid is reported as not dirty, so ReloadDirtyDetails leaves such a cache
// entry alone.
bool DetailDatabase::IsPatchDirty(int x, int y) const
{
    const int64_t index = static_cast<int64_t>(x) + static_cast<int64_t>(y) * m_PatchCount;
    if (x < 0 || y < 0 || x >= m_PatchCount || y >= m_PatchCount || index >= static_cast<int64_t>(m_Patches.size()))
        return false;
    return m_Patches[static_cast<size_t>(index)].dirty;
}

// The renderer calls this before it reads the atlas or builds a patch, because BuildMesh copies
// the prototype geometry and uvs as they stand.
void DetailDatabase::UpdateDetailPrototypesIfDirty()
{
    if (m_PrototypesDirty)
        RefreshPrototypes();
}

// Rebuilds the geometry of each prototype and returns one texture slot per prototype, in the same
// order. The uvs are written afresh from their source, which is what allows RemapPrototypeUVs to
// be applied again after each refresh.
void DetailDatabase::RefreshPrototypesStep1(std::vector<Texture2D*>& textures)
{
    textures.assign(m_DetailPrototypes.size(), nullptr);
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    {
        DetailPrototype& prototype = m_DetailPrototypes[i];
        Texture2D* texture = nullptr;
        bool made = false;
        if (prototype.usePrototypeMesh != 0)
            made = TakePrototypeMesh(prototype, texture);
        else if (Texture2D* quadTexture = prototype.prototypeTexture)
        {
            MakeTextureQuad(prototype);
            texture = quadTexture;
            made = true;
        }
        // A prototype that cannot be used keeps its place, with no geometry and a null texture.
        // Removing it would shift the layer indices stored in the patches and the pairing with the
        // atlas rectangles.
        if (!made)
        {
            ClearPrototypeGeometry(prototype);
            texture = nullptr;
        }
        textures[i] = texture;
    }
}

// Moves uvs from the range of their own texture into its atlas rectangle. With a rectangle at
// (0.5, 0) of size (0.25, 0.5), the uv (1, 1) becomes (0.75, 0.5). It works in place, so it may
// run only once for each RefreshPrototypesStep1; a second pass would shrink the uvs into the
// rectangle again.
void DetailDatabase::RemapPrototypeUVs(const std::vector<Rectf>& rects)
{
    // The rectangles may come from the preload list, whose length can differ from the number of
    // prototypes, so the shorter of the two ends the loop.
    for (size_t i = 0; i < m_DetailPrototypes.size() && i < rects.size(); ++i)
    {
        const Rectf& rect = rects[i];
        for (Vector2f& uv : m_DetailPrototypes[i].uvs)
            uv = Vector2f(rect.x + rect.width * uv.x, rect.y + rect.height * uv.y);
    }
}

// Fills the atlas and m_AtlasRects, one rectangle per texture slot, but leaves the uvs alone; the
// caller applies them with RemapPrototypeUVs. The loading thread passes false for upload, the
// refresh passes true.
void DetailDatabase::PackAtlas(Texture2D* atlas, std::vector<Texture2D*>& textures, bool upload)
{
    atlas->SetStoredColorSpaceNoDirtyNoApply(AtlasColorSpace(textures));
    // Resized before packing because the packer writes through a raw pointer and needs one element
    // per texture.
    m_AtlasRects.assign(textures.size(), Rectf());
    if (!textures.empty())
        PackTextureAtlasSimple(atlas, kMaxAtlasSize, static_cast<int>(textures.size()), textures.data(),
                               m_AtlasRects.data(), 0, upload, false);
}

// Runs in a fixed order: geometry first, then the atlas, then the uvs, which need both. An atlas
// that already exists is packed again in place and keeps its instance id.
void DetailDatabase::RefreshPrototypes()
{
    std::vector<Texture2D*> textures;
    RefreshPrototypesStep1(textures);

    Texture2D* atlas = GetAtlasTexture();
    if (atlas == nullptr && m_PendingAtlas != nullptr)
    {
        // Packed on the loading thread: entered here and its rectangles
        // applied, the sources are not packed again.
        atlas = m_PendingAtlas;
        // Ownership passes from the pending pointer to the instance id, so the destructor does not
        // delete the same texture a second time.
        m_PendingAtlas = nullptr;
        // The id has to be assigned before it is read on the next line, since the factory made
        // this texture without entering it.
        Object::AllocateAndAssignInstanceID(atlas);
        m_AtlasID = atlas->GetInstanceID();
        atlas->SetHideFlags(13);
        atlas->SetWrapMode(kTexWrapClamp);
        RemapPrototypeUVs(m_AtlasRects);
        atlas->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    else
    {
        if (atlas == nullptr)
        {
            atlas = CreateObjectFromCode<Texture2D>();
            if (atlas != nullptr)
            {
                m_AtlasID = atlas->GetInstanceID();
                atlas->SetHideFlags(13);
                atlas->InitTexture(2, 2, kTexFormatARGB32);
                atlas->SetWrapMode(kTexWrapClamp);
            }
        }
        if (atlas != nullptr)
        {
            PackAtlas(atlas, textures, true);
            RemapPrototypeUVs(m_AtlasRects);
        }
    }
    // Cleared on both paths, so the work is not repeated until the flag is set again.
    m_PrototypesDirty = false;
}

// Packs the atlas ahead of time on the loading thread and leaves it in m_PendingAtlas for
// RefreshPrototypes to enter. It does nothing without preload data, or when an atlas is already
// pending or entered.
void DetailDatabase::GenerateTextureAtlasThreaded()
{
    if (m_PreloadTextureAtlasData.empty() || m_PendingAtlas != nullptr || m_AtlasID != 0)
        return;
    std::vector<Texture2D*> textures;
    textures.reserve(m_PreloadTextureAtlasData.size());
    // The order of this list matters: rectangle number i is later applied to prototype number i.
    for (const PPtr<Texture2D>& entry : m_PreloadTextureAtlasData)
    {
        Object* found = InstanceIDToObjectThreadSafe(entry.GetInstanceID());
        // One texture that cannot be found abandons the whole attempt. Nothing is pending then,
        // and RefreshPrototypes packs from the prototypes' own textures.
        if (found == nullptr || !found->IsDerivedFrom(Texture2D::kClassID))
            return;
        textures.push_back(static_cast<Texture2D*>(found));
    }
    // Straight from the factory: the creation path would enter it into the
    // object table from this thread.
    Object::RTTI* rtti = Object::ClassIDToRTTI(Texture2D::kClassID);
    Texture2D* atlas = rtti != nullptr && rtti->factory != nullptr
                           ? static_cast<Texture2D*>(rtti->factory(kMemBaseObject, kCreateObjectFromNonMainThread))
                           : nullptr;
    if (atlas == nullptr)
        return;
    atlas->Reset();
    atlas->AwakeFromLoadThreaded();
    PackAtlas(atlas, textures, false);
    // Set last, when the pixels and m_AtlasRects are both complete, because a non-null pointer
    // tells RefreshPrototypes that the rectangles can be applied.
    m_PendingAtlas = atlas;
}

// Expands one number into the four state words, each derived from the one before. Seed 0 gives 0,
// 1, 1812433254 and so on; the state is never all zero, which a xorshift generator could not
// leave.
void DetailDatabase::Seed(uint32_t seed)
{
    m_Random[0] = seed;
    m_Random[1] = 1812433253u * m_Random[0] + 1u;
    m_Random[2] = 1812433253u * m_Random[1] + 1u;
    m_Random[3] = 1812433253u * m_Random[2] + 1u;
}

// One step of a 128-bit xorshift generator: the words move down by one place and the new last word
// is both stored and returned. The result depends on the number of steps since Seed, so an added
// or removed draw changes all later ones.
uint32_t DetailDatabase::NextRandom()
{
    const uint32_t t = m_Random[0] ^ (m_Random[0] << 11);
    m_Random[0] = m_Random[1];
    m_Random[1] = m_Random[2];
    m_Random[2] = m_Random[3];
    m_Random[3] = m_Random[3] ^ (m_Random[3] >> 19) ^ t ^ (t >> 8);
    return m_Random[3];
}

// Works out the array sizes for one render mode before GenerateMesh fills them. Both walk the
// layers with the same skip tests and the same dithering, and a change to one has to be made in
// the other.
void DetailDatabase::ComputeVertexAndTriangleCount(const DetailPatch& patch, int renderMode, float density,
                                                   int& vertexCount, int& indexCount) const
{
    vertexCount = 0;
    indexCount = 0;
    const int s = m_PatchSamples;
    // The counts of a patch lie layer after layer, each a block of samples times samples.
    const size_t perLayer = static_cast<size_t>(s) * static_cast<size_t>(s);
    for (size_t l = 0; l < patch.layerIndices.size(); ++l)
    {
        const size_t layer = patch.layerIndices[l];
        // Passes over a layer whose prototype no longer exists or whose block of counts is not
        // completely stored.
        if (layer >= m_DetailPrototypes.size() || patch.numberOfObjects.size() < (l + 1) * perLayer)
            continue;
        const DetailPrototype& prototype = m_DetailPrototypes[layer];
        const int n = static_cast<int>(prototype.vertices.size());
        if (prototype.renderMode != renderMode || n == 0)
            continue;
        int64_t total = 0;
        for (int row = 0; row < s; ++row)
            for (int col = 0; col < s; ++col)
            {
                // Layer slot first, then row, then column: with 8 samples, l = 1, row = 2 and col
                // = 3 give (8 + 2) * 8 + 3 = 83. The slot l is the position in layerIndices, not
                // the prototype number.
                const int c = patch.numberOfObjects[(l * s + row) * s + col];
                if (c != 0)
                    total += std::max(0, DitheredCount(density, c, row, col));
            }
        // Only whole instances are admitted: with room for 102 vertices and 4 per instance, at
        // most 25 fit. The total is summed in 64 bits and cut down before it is narrowed to int.
        const int e = static_cast<int>(std::min<int64_t>(total, (kMaxPatchVertices - vertexCount) / n));
        indexCount += static_cast<int>(prototype.triangles.size()) * e;
        vertexCount += n * e;
    }
}

// Returns null when the patch has nothing to show in this mode, which is an ordinary result.
// Otherwise the caller owns the mesh and has to destroy it, as DetailRenderer does.
Mesh* DetailDatabase::BuildMesh(int patchX, int patchY, const Vector3f& terrainSize, int renderMode, float density)
{
    if (IsPatchEmpty(patchX, patchY))
        return nullptr;
    // Beyond [0, 1] the counts would be scaled past what is stored, and NaN
    // would give undefined integer conversions.
    density = density > 0.0f ? std::min(density, 1.0f) : 0.0f;
    const DetailPatch& patch = m_Patches[static_cast<size_t>(patchX + patchY * m_PatchCount)];
    int vertexCount = 0;
    int indexCount = 0;
    // The clamped density has to go to both this count and GenerateMesh, or the arrays would be
    // sized for a different number of instances.
    ComputeVertexAndTriangleCount(patch, renderMode, density, vertexCount, indexCount);
    if (vertexCount == 0 || indexCount == 0)
        return nullptr;
    // Produced with its instance id already assigned.
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (mesh == nullptr)
        return nullptr;
    mesh->Reset();
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    mesh->SetHideFlags(13);
    GenerateMesh(*mesh, patchX, patchY, terrainSize, renderMode, density, vertexCount, indexCount);
    return mesh;
}

// Collects all instances of one render mode in plain arrays, then copies them into the channels of
// the mesh. Positions are relative to the terrain's corner; the renderer adds the terrain position
// when it draws.
void DetailDatabase::GenerateMesh(Mesh& mesh, int patchX, int patchY, const Vector3f& terrainSize, int renderMode,
                                  float density, int vertexCount, int indexCount)
{
    const DetailPatch& patch = m_Patches[static_cast<size_t>(patchX + patchY * m_PatchCount)];
    const int pc = m_PatchCount;
    const int s = m_PatchSamples;
    const size_t perLayer = static_cast<size_t>(s) * static_cast<size_t>(s);
    const bool billboard = renderMode == kBillboardGrass;
    const ::Heightmap& heightmap = m_TerrainData->GetHeightmap();

    std::vector<Vector3f> vertices(static_cast<size_t>(vertexCount));
    std::vector<Vector3f> normals(static_cast<size_t>(vertexCount));
    std::vector<ColorRGBA32> colors(static_cast<size_t>(vertexCount));
    std::vector<Vector2f> uvs(static_cast<size_t>(vertexCount));
    std::vector<Vector2f> uvs2(static_cast<size_t>(vertexCount));
    // Only billboards use tangents, which carry the corner offsets.
    std::vector<Vector4f> tangents(billboard ? static_cast<size_t>(vertexCount) : 0);
    std::vector<uint16_t> indices(static_cast<size_t>(indexCount));
    // v and i count what has really been written. The counts passed in are upper limits, so the
    // mesh is sized by these two at the end.
    int v = 0;
    int i = 0;
    float maxHeight = 0.0f;
    float maxHalfWidth = 0.0f;

    for (size_t l = 0; l < patch.layerIndices.size(); ++l)
    {
        const size_t layer = patch.layerIndices[l];
        if (layer >= m_DetailPrototypes.size() || patch.numberOfObjects.size() < (l + 1) * perLayer)
            continue;
        const DetailPrototype& prototype = m_DetailPrototypes[layer];
        const int n = static_cast<int>(prototype.vertices.size());
        const int k = static_cast<int>(prototype.triangles.size());
        if (prototype.renderMode != renderMode || n == 0)
            continue;
        // Normals are used only when there is one for each vertex; otherwise the mesh branch falls
        // back to straight up.
        const bool hasNormals = prototype.normals.size() == static_cast<size_t>(n);
        for (int row = 0; row < s; ++row)
            for (int col = 0; col < s; ++col)
            {
                const size_t countIndex = (l * s + row) * s + col;
                const int c = patch.numberOfObjects[countIndex];
                if (c == 0)
                    continue;
                // Limits the stored count to the instances that still fit under the vertex limit,
                // before density is applied.
                const int m = std::min(c, (kMaxPatchVertices - v) / n);
                const int instances = std::max(0, DitheredCount(density, m, row, col));
                // Unsigned, so that a large grid wraps instead of overflowing.
                Seed((static_cast<uint32_t>(pc) * static_cast<uint32_t>(patchX) + static_cast<uint32_t>(patchY)) *
                         1013u +
                     static_cast<uint32_t>(countIndex));
                // The generator is seeded anew for each cell and layer, so an instance does not
                // depend on how many were placed before its cell. With 16 patches a side, patch
                // (2, 3) starts from 35 * 1013 = 35455 plus the count index. A lower density keeps
                // the first instances of a cell where they were and drops the later ones.
                for (int instance = 0; instance < instances; ++instance)
                {
                    // Guards the arrays: an instance is written completely or not at all.
                    if (v + n > vertexCount || i + k > indexCount)
                        break;
                    // Two separate statements fix the order of the draws; as arguments of one call
                    // their order would be unspecified.
                    const float r1 = NextRandomFloat();
                    const float r2 = NextRandomFloat();
                    // Position as a share of the whole terrain. With 16 patches of 8 samples,
                    // patchX = 2, col = 4 and r1 = 0.5 give 0.125 + 4.5 / 128 = 0.160. Columns run
                    // along x and rows along z.
                    const float u = static_cast<float>(patchX) / pc + (col + r1) / static_cast<float>(pc * s);
                    const float w = static_cast<float>(patchY) / pc + (row + r2) / static_cast<float>(pc * s);
                    const Vector3f ground(terrainSize.x * u, heightmap.GetInterpolatedHeight(u, w),
                                          terrainSize.z * w);
                    // Shifts and scales the noise so that -0.69 becomes 0 and 0.793 becomes 1. The
                    // noise is sampled at the ground position, so neighbours get similar values,
                    // and the same t drives both colour and size: the healthier the colour, the
                    // larger the plant.
                    const float t = (PerlinNoise::Noise(prototype.noiseSpread * ground.x,
                                                        prototype.noiseSpread * ground.z) +
                                     0.69f) /
                                    1.483f;
                    ColorRGBA32 instanceColor;
                    instanceColor.Set(BlendDetailColor(prototype.healthyColor, prototype.dryColor, t));
                    const int first = v;
                    for (int p = 0; p < n; ++p)
                    {
                        // The second uv set holds the place on the whole terrain, the same for all
                        // vertices of an instance.
                        uvs2[first + p] = Vector2f(u, w);
                        uvs[first + p] = prototype.uvs[p];
                        colors[first + p] = DetailCopyColor(prototype.colors[p], instanceColor);
                    }
                    if (billboard)
                    {
                        const float h = prototype.minHeight + (prototype.maxHeight - prototype.minHeight) * t;
                        // Half the width, since the corners lie on both sides of the centre:
                        // widths from 1 to 2 with t = 0.5 give 0.5 + 0.25 = 0.75.
                        const float hw =
                            prototype.minWidth / 2.0f + (prototype.maxWidth - prototype.minWidth) / 2.0f * t;
                        // The largest sizes are remembered for the bounds, because the vertex
                        // positions of a billboard do not show them.
                        maxHeight = std::max(maxHeight, h);
                        maxHalfWidth = std::max(maxHalfWidth, hw);
                        const Vector3f normal = heightmap.GetInterpolatedNormal(u, w);
                        // Corner offsets in the order of the texture quad;
                        // a quad is what this mode is made for.
                        const Vector4f corners[4] = {Vector4f(-hw, 0.0f, 0.0f, 0.0f), Vector4f(-hw, h, 0.0f, 0.0f),
                                                     Vector4f(hw, h, 0.0f, 0.0f), Vector4f(hw, 0.0f, 0.0f, 0.0f)};
                        for (int p = 0; p < n; ++p)
                        {
                            // All corners share the ground point, and only the tangent tells them
                            // apart.
                            vertices[first + p] = ground;
                            normals[first + p] = normal;
                            tangents[first + p] = corners[p % 4];
                        }
                    }
                    else
                    {
                        // The third draw of an instance, made only for meshes. It comes after the
                        // position draws, so both branches place their instances alike.
                        const float angle = NextRandomFloat() * 6.2831850f;
                        // A turn about the vertical axis; a quaternion takes the sine and cosine
                        // of half the angle.
                        const Quaternionf rotation(0.0f, std::sin(angle / 2.0f), 0.0f, std::cos(angle / 2.0f));
                        const float W = prototype.minWidth * (1.0f - t) + prototype.maxWidth * t;
                        const float H = prototype.minHeight * (1.0f - t) + prototype.maxHeight * t;
                        Matrix4x4f matrix;
                        matrix.SetTRS(ground, rotation, Vector3f(W, H, W));
                        // Grass meshes take the normal of the ground below them, so they are lit
                        // like the terrain; the other mesh mode turns the prototype's own normals
                        // with the instance.
                        const Vector3f terrainNormal =
                            renderMode == kGrassMesh ? heightmap.GetInterpolatedNormal(u, w) : Vector3f::zero;
                        for (int p = 0; p < n; ++p)
                        {
                            vertices[first + p] = matrix.MultiplyPoint3(prototype.vertices[p]);
                            if (renderMode == kGrassMesh)
                                normals[first + p] = terrainNormal;
                            else
                                normals[first + p] = hasNormals ? RotateVectorByQuat(rotation, prototype.normals[p])
                                                                : Vector3f(0.0f, 1.0f, 0.0f);
                        }
                    }
                    // Moves the prototype's indices to this instance's vertices: with first = 8
                    // the quad becomes 8, 9, 10, 10, 11, 8.
                    for (int p = 0; p < k; ++p)
                        indices[i + p] = static_cast<uint16_t>(prototype.triangles[p] + first);
                    v += n;
                    i += k;
                }
            }
    }

    uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) |
                        (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1);
    if (billboard)
        channels |= 1u << kShaderChannelTangent;
    mesh.Clear(false);
    // The channels have to exist before the iterators below are made, since those point into the
    // vertex data laid out here.
    mesh.ResizeVertices(static_cast<uint32_t>(v), channels);
    VertexData& data = mesh.GetVertexData();
    StrideIterator<Vector3f> outPosition = data.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    StrideIterator<Vector3f> outNormal = data.MakeStrideIterator<Vector3f>(kShaderChannelNormal);
    StrideIterator<ColorRGBA32> outColor = data.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
    StrideIterator<Vector2f> outUv = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
    StrideIterator<Vector2f> outUv2 = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord1);
    for (int p = 0; p < v; ++p, ++outPosition, ++outNormal, ++outColor, ++outUv, ++outUv2)
    {
        *outPosition = vertices[p];
        *outNormal = normals[p];
        *outColor = colors[p];
        *outUv = uvs[p];
        *outUv2 = uvs2[p];
    }
    if (billboard)
    {
        StrideIterator<Vector4f> outTangent = data.MakeStrideIterator<Vector4f>(kShaderChannelTangent);
        for (int p = 0; p < v; ++p, ++outTangent)
            *outTangent = tangents[p];
    }
    mesh.SetIndicesComplex(indices.data(), static_cast<uint32_t>(i), 0, kPrimitiveTriangles, kIndexFlagShortIndices);
    mesh.SetChannelsDirty(channels, true);
    mesh.RecalculateBounds();
    if (billboard)
    {
        // The vertices sit on the ground; the quads the shader unfolds
        // reach up and out from there.
        const float M = std::max(maxHalfWidth, maxHeight);
        AABB bounds = mesh.GetLocalAABB();
        bounds.m_Center.y += maxHeight / 2.0f;
        // With a height of 2 and a half width of 0.5, the centre rises by 1 and the extents grow
        // by (2, 1, 2): the bottom stays where it was and the top rises by the full 2.
        bounds.m_Extent += Vector3f(M, maxHeight / 2.0f, M);
        // Must follow RecalculateBounds, which sees only the ground points and would replace the
        // enlarged box.
        mesh.SetBounds(bounds);
    }
}
