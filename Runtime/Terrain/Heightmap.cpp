// Heightmap: sampling, normals, patch errors and ranges, patch boxes, and
// the physics height field with the colliders built on it.
#include "Runtime/Terrain/Heightmap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainIndexGenerator.h"
#include "Runtime/Terrain/TerrainRenderer.h"

namespace
{
// Above this many levels a side has more samples than any file can hold,
// and 16 << levels would overflow an int.
constexpr int kMaxHeightmapLevels = 12;

// An empty side (size 0) also gives 0, which is not a readable index then, so GetHeight tests for
// an empty map before it clamps.
int ClampSample(int value, int size) { return std::clamp(value, 0, std::max(size - 1, 0)); }

// A sample coordinate held on the map, so that points off it take the
// edge's values: the cast alone truncates toward zero, which set points
// within a cell below the low edges on the edge cell's slope carried on,
// and it is undefined beyond an int (in practice the low edge, whichever
// side the point was on). NaN stays NaN.
float ClampCoordinate(float p, int size)
{
    const float last = static_cast<float>(std::max(size - 1, 0));
    // Both comparisons are false for NaN, which is how it falls through unchanged.
    return p < 0.0f ? 0.0f : (p > last ? last : p);
}

// The sample cell under normalised (fx, fy) and the position inside it.
struct SampleCell
{
    // With a width of 33, fx = 0.7 gives px = 22.4, so ix = 22 and tx = 0.4. At fx = 1 the cell is
    // the last sample with tx = 0; ix + 1 is then off the map, but GetHeight clamps it and it
    // carries no weight.
    SampleCell(float fx, float fy, int width, int height)
    {
        const float px = ClampCoordinate(fx * (width - 1), width);
        const float py = ClampCoordinate(fy * (height - 1), height);
        // Casting NaN to an int is undefined, so the index falls back to 0. tx keeps the NaN, and
        // it reaches the interpolated result instead of passing for a real height.
        ix = std::isnan(px) ? 0 : static_cast<int>(px);
        iy = std::isnan(py) ? 0 : static_cast<int>(py);
        tx = px - ix;
        ty = py - iy;
    }
    int ix, iy;
    float tx, ty;
};
}

float Heightmap::GetHeight(int x, int y) const
{
    if (m_Heights.empty())
        return 0.0f;
    x = ClampSample(x, m_Width);
    y = ClampSample(y, m_Height);
    // Samples run along y first, so x is multiplied by m_Height. With m_Scale.y = 600 a stored
    // 16383 is 16383 * 600 / 32766 = 300. The cast widens the product before it can overflow an
    // int.
    return m_Heights[static_cast<size_t>(x) * m_Height + y] * m_Scale.y / kMaxHeight;
}

// The height on the flat triangle under the point, not a bilinear blend. With h00 = 0, h10 = 10,
// h11 = 30, tx = 0.75 and ty = 0.25 the first branch gives 0 + 7.5 + 5 = 12.5. On the diagonal
// both branches come to h00 + t * (h11 - h00), so the surface has no step there.
float Heightmap::GetInterpolatedHeight(float fx, float fy) const
{
    const SampleCell cell(fx, fy, m_Width, m_Height);
    const int ix = cell.ix, iy = cell.iy;
    const float tx = cell.tx, ty = cell.ty;
    const float h00 = GetHeight(ix, iy);
    // The cell's two triangles meet along the diagonal (ix, iy)-(ix+1, iy+1).
    if (tx > ty)
    {
        const float h10 = GetHeight(ix + 1, iy);
        const float h11 = GetHeight(ix + 1, iy + 1);
        return h00 + tx * (h10 - h00) + ty * (h11 - h10);
    }
    const float h01 = GetHeight(ix, iy + 1);
    const float h11 = GetHeight(ix + 1, iy + 1);
    return h00 + tx * (h11 - h01) + ty * (h01 - h00);
}

namespace
{
// The neighbour in a direction when it and its terrain data still exist.
const TerrainRenderer* LiveNeighbor(const TerrainRenderer* renderer, int direction)
{
    // A null renderer is a valid argument: every lookup then stays on the map's own clamped edge
    // samples.
    if (renderer == nullptr)
        return nullptr;
    const TerrainRenderer* neighbor = renderer->GetNeighbor(direction);
    return neighbor != nullptr && neighbor->GetTerrainData() != nullptr ? neighbor : nullptr;
}

// The 1-2-1 weights sum to 4 and the two sides lie two samples apart, so dx and dz are 8 times the
// slope; the 8 in the normal's y cancels that. Heights rising 1 per sample at scale.x = 2 give dx
// = 8 / 2 = 4 and a normal along (-4, 8, 0), a slope of 0.5. For finite heights the length is at
// least 8, so the division needs no guard.
template <class HeightAt>
Vector3f SobelNormal(int x, int y, const Vector3f& scale, HeightAt h)
{
    const float dx = ((h(x + 1, y - 1) + 2.0f * h(x + 1, y) + h(x + 1, y + 1)) -
                      (h(x - 1, y - 1) + 2.0f * h(x - 1, y) + h(x - 1, y + 1))) /
                     scale.x;
    const float dz = ((h(x - 1, y + 1) + 2.0f * h(x, y + 1) + h(x + 1, y + 1)) -
                      (h(x - 1, y - 1) + 2.0f * h(x, y - 1) + h(x + 1, y - 1))) /
                     scale.z;
    const Vector3f n(-dx, 8.0f, -dz);
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return Vector3f(n.x / length, n.y / length, n.z / length);
}
}

// Takes at most one step in x and then one in y. Without a live neighbour the coordinate is left
// off the map, and the final GetHeight clamps it to the edge.
float Heightmap::GetHeightRespectingNeighbors(int x, int y, const TerrainRenderer* renderer) const
{
    const Heightmap* map = this;
    if (x < 0)
    {
        if (const TerrainRenderer* left = LiveNeighbor(renderer, TerrainRenderer::kLeft))
        {
            map = &left->GetTerrainData()->GetHeightmap();
            // Adjoining terrains share their border samples: column 0 here is the neighbour's last
            // column. At a width of 33, x = -1 therefore becomes 31, not 32. The neighbour's own
            // width counts, so map is switched first.
            x += map->m_Width - 1;
            // The y step continues from this terrain's neighbours, so a corner sample is reached
            // through the side neighbour.
            renderer = left;
        }
    }
    else if (x >= map->m_Width)
    {
        if (const TerrainRenderer* right = LiveNeighbor(renderer, TerrainRenderer::kRight))
        {
            // Here this map's width counts, so x is moved before map is switched. At a width of
            // 33, x = 33 becomes 1, because the neighbour's column 0 is the same border as column
            // 32 here.
            x += 1 - map->m_Width;
            map = &right->GetTerrainData()->GetHeightmap();
            renderer = right;
        }
    }
    if (y < 0)
    {
        if (const TerrainRenderer* bottom = LiveNeighbor(renderer, TerrainRenderer::kBottom))
        {
            map = &bottom->GetTerrainData()->GetHeightmap();
            y += map->m_Height - 1;
        }
    }
    else if (y >= map->m_Height)
    {
        if (const TerrainRenderer* top = LiveNeighbor(renderer, TerrainRenderer::kTop))
        {
            y += 1 - map->m_Height;
            map = &top->GetTerrainData()->GetHeightmap();
        }
    }
    // The map that was reached converts the sample with its own height scale.
    return map->GetHeight(x, y);
}

Vector3f Heightmap::CalculateNormalSobelRespectingNeighbors(int x, int y, const TerrainRenderer* renderer) const
{
    // The spacing is this map's m_Scale, for samples taken from a neighbour as well.
    return SobelNormal(x, y, m_Scale, [&](int i, int j) { return GetHeightRespectingNeighbors(i, j, renderer); });
}

Vector3f Heightmap::CalculateNormalSobel(int x, int y) const
{
    return SobelNormal(x, y, m_Scale, [this](int i, int j) { return GetHeight(i, j); });
}

// Blends the normals of the cell's four corners bilinearly, unlike GetInterpolatedHeight, which
// follows the triangles; the shading normal thus varies smoothly across the diagonal.
Vector3f Heightmap::GetInterpolatedNormal(float fx, float fy) const
{
    const SampleCell cell(fx, fy, m_Width, m_Height);
    const int ix = cell.ix, iy = cell.iy;
    const float tx = cell.tx, ty = cell.ty;
    auto lerp = [](const Vector3f& a, const Vector3f& b, float t) {
        return Vector3f(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
    };
    const Vector3f a = lerp(CalculateNormalSobel(ix, iy), CalculateNormalSobel(ix + 1, iy), tx);
    const Vector3f b = lerp(CalculateNormalSobel(ix, iy + 1), CalculateNormalSobel(ix + 1, iy + 1), tx);
    const Vector3f n = lerp(a, b, ty);
    // A blend of differing unit vectors is shorter than 1 and has to be normalised again.
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length == 0.0f)
        return n;
    return Vector3f(n.x / length, n.y / length, n.z / length);
}

Vector3f Heightmap::GetSize() const
{
    // A side of n samples has n - 1 intervals: 33 samples at a spacing of 2 are 64 long. The y
    // part is the full height of the scale, not the highest sample.
    return Vector3f(m_Scale.x * (m_Width - 1), m_Scale.y, m_Scale.z * (m_Height - 1));
}

// Level k has 2^(levels - k) patches a side. With levels = 2 the levels hold 16, 4 and 1 patches,
// so patch (1, 1) of level 1 is 16 + 1 + 1 * 2 = 19. The arguments are not checked.
// m_PrecomputedError uses this index directly, m_MinMaxPatchHeights uses twice it.
int Heightmap::PatchIndex(int levels, int x, int y, int level)
{
    int offset = 0;
    for (int k = 0; k < level; ++k)
        offset += 1 << (2 * (levels - k));
    return offset + x + y * (1 << (levels - level));
}

int Heightmap::GetTotalPatchCount() const
{
    int count = 0;
    for (int l = 0; l <= m_Levels; ++l)
        count += 1 << (2 * (m_Levels - l));
    return count;
}

// In height units, as ComputeMaximumHeightError leaves it. Infinity means that the patch has not
// been computed since it was marked invalid.
float Heightmap::GetMaximumHeightError(int x, int y, int level) const
{
    return m_PrecomputedError[GetPatchIndex(x, y, level)];
}

AABB Heightmap::GetBounds(int x, int y, int level) const
{
    const int index = GetPatchIndex(x, y, level);
    // Sample intervals along a side of the patch: 16 at level 0, 32 at level 1. Patch x = 1 of
    // level 1 at m_Scale.x = 2 spans 64 to 128.
    const float s = static_cast<float>(16 << level);
    // The stored range is a fraction of m_Scale.y, low value first, so it is scaled back to a
    // height below.
    const float minHeight = m_MinMaxPatchHeights[2 * index];
    const float maxHeight = m_MinMaxPatchHeights[2 * index + 1];
    const Vector3f min(s * x * m_Scale.x, minHeight * m_Scale.y, s * y * m_Scale.z);
    const Vector3f max(s * (x + 1) * m_Scale.x, maxHeight * m_Scale.y, s * (y + 1) * m_Scale.z);
    return AABB(MinMaxAABB(min, max));
}

// Writes 289 heights to out, x outermost, taking every 2^level-th sample. Sample 16 of a patch is
// sample 0 of the next, so adjacent patches share their border. Nothing is clamped: the patch must
// lie on a map that has its samples.
void Heightmap::GetPatchData(int x, int y, int level, float* out) const
{
    const int step = 1 << level;
    for (int i = 0; i < kPatchSize; ++i)
        for (int j = 0; j < kPatchSize; ++j)
        {
            // The step multiplies row and column alike: this is (16x + i) * step * m_Height + (16y
            // + j) * step.
            const size_t index = (static_cast<size_t>(16 * x + i) * m_Height + (16 * y + j)) * step;
            out[i * kPatchSize + j] = m_Heights[index] * m_Scale.y / kMaxHeight;
        }
}

// Bilinear lookup in the 17 x 17 grid of GetPatchData. One grid sample is 1/17 in u and v, so the
// last sample lies at 16/17. Both must be at least 0 and below 1, since only the second sample of
// each pair is held on the grid.
float Heightmap::InterpolatePatchHeight(const float* samples, float u, float v)
{
    const float px = kPatchSize * u;
    const float py = kPatchSize * v;
    const int ix = static_cast<int>(px);
    const int iy = static_cast<int>(py);
    const float tx = px - ix;
    const float ty = py - iy;
    const int ix1 = std::min(ix + 1, kPatchSize - 1);
    const int iy1 = std::min(iy + 1, kPatchSize - 1);
    auto s = [samples](int i, int j) { return samples[i * kPatchSize + j]; };
    return (1.0f - ty) * ((1.0f - tx) * s(ix, iy) + tx * s(ix1, iy)) +
           ty * ((1.0f - tx) * s(ix, iy1) + tx * s(ix1, iy1));
}

// The largest vertical distance between the full-resolution samples under the patch and the
// patch's own coarser grid. Level 0 uses every sample, so its error is zero without a search.
float Heightmap::ComputeMaximumHeightError(int x, int y, int level) const
{
    if (level == 0)
        return 0.0f;
    std::vector<float> coarse(kPatchSize * kPatchSize);
    GetPatchData(x, y, level, coarse.data());
    const int n = 16 << level;
    // Matches the 1/17 unit of InterpolatePatchHeight. At level 1 the step is 1/34, so fine sample
    // i = 3 lands at grid position 1.5, halfway between coarse samples 1 and 2.
    const float step = 1.0f / (kPatchSize * static_cast<float>(1 << level));
    float largest = 0.0f;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
        {
            const float fine = GetHeight(n * x + i, n * y + j);
            largest = std::max(largest, std::fabs(fine - InterpolatePatchHeight(coarse.data(), i * step, j * step)));
        }
    return largest;
}

// Takes the range over the same 17 x 17 samples that the patch's mesh uses at this level. The
// range is stored relative to m_Scale.y, the form GetBounds expects.
void Heightmap::RecalculateMinMaxHeight(int x, int y, int level)
{
    float coarse[kPatchSize * kPatchSize];
    GetPatchData(x, y, level, coarse);
    const auto [low, high] = std::minmax_element(coarse, coarse + kPatchSize * kPatchSize);
    const int index = GetPatchIndex(x, y, level);
    // A zero full height stores heights of zero, not a division by zero.
    const float scale = m_Scale.y != 0.0f ? m_Scale.y : 1.0f;
    m_MinMaxPatchHeights[2 * index] = *low / scale;
    m_MinMaxPatchHeights[2 * index + 1] = *high / scale;
}

// Infinity in m_PrecomputedError is the mark of an invalid patch. Code that changes samples has to
// set it for each patch they touch, or the old error and range stay in use. The list receives the
// patch indices done in this call and loses what it held before.
void Heightmap::RecomputeInvalidPatches(std::vector<int>& recomputed)
{
    recomputed.clear();
    for (int l = 0; l <= m_Levels; ++l)
    {
        const int side = 1 << (m_Levels - l);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                const int index = GetPatchIndex(x, y, l);
                if (m_PrecomputedError[index] != std::numeric_limits<float>::infinity())
                    continue;
                // Overwriting the infinity also clears the mark, so the next call skips this
                // patch. Each patch is computed from the samples alone, so the order of levels
                // does not matter.
                m_PrecomputedError[index] = ComputeMaximumHeightError(x, y, l);
                RecalculateMinMaxHeight(x, y, l);
                recomputed.push_back(index);
            }
    }
}

std::string Heightmap::FindDamage() const
{
    // An empty map, the state Clear leaves, counts as sound. Without this exit it would be
    // reported, since zero levels call for 17 x 17 samples.
    if (m_Width == 0 && m_Height == 0 && m_Heights.empty())
        return {};
    // Has to come before the shift below, which is undefined for a negative count and overflows
    // for a large one.
    if (m_Levels < 0 || m_Levels > kMaxHeightmapLevels)
        return "has " + std::to_string(m_Levels) + " levels";
    const int resolution = (16 << m_Levels) + 1;
    if (m_Width != resolution || m_Height != resolution)
        return "is " + std::to_string(m_Width) + " x " + std::to_string(m_Height) + " samples, not " +
               std::to_string(resolution) + " x " + std::to_string(resolution) + " for " + std::to_string(m_Levels) +
               " levels";
    // The cast matters at the top level: 65537 x 65537 does not fit a 32-bit int.
    if (m_Heights.size() != static_cast<size_t>(m_Width) * m_Height)
        return "holds " + std::to_string(m_Heights.size()) + " samples for " + std::to_string(m_Width) + " x " +
               std::to_string(m_Height);
    const size_t patches = static_cast<size_t>(GetTotalPatchCount());
    if (m_PrecomputedError.size() != patches || m_MinMaxPatchHeights.size() != 2 * patches)
        return "holds patch data for " + std::to_string(m_PrecomputedError.size()) + " patches, not " +
               std::to_string(patches);
    for (float value : {m_Scale.x, m_Scale.y, m_Scale.z})
        if (!std::isfinite(value) || value <= 0.0f)
            return "has a scale that is not finite and positive";
    // Infinity passes on purpose of the check's form: it is neither NaN nor negative, and it is
    // the mark RecomputeInvalidPatches looks for.
    for (float error : m_PrecomputedError)
        if (std::isnan(error) || error < 0.0f)
            return "holds a patch error that is not a number or negative";
    return {};
}

// The collider list and the field pointer are left at their defaults. Both maps release their
// field when destroyed, so a shared pointer would be released twice.
Heightmap::Heightmap(const Heightmap& other)
    : m_TerrainData(other.m_TerrainData), m_Heights(other.m_Heights), m_PrecomputedError(other.m_PrecomputedError),
      m_MinMaxPatchHeights(other.m_MinMaxPatchHeights), m_Width(other.m_Width), m_Height(other.m_Height),
      m_Levels(other.m_Levels), m_Scale(other.m_Scale), m_DefaultPhysicMaterial(other.m_DefaultPhysicMaterial)
{
}

Heightmap& Heightmap::operator=(const Heightmap& other)
{
    if (this == &other)
        return *this;
    m_TerrainData = other.m_TerrainData;
    m_Heights = other.m_Heights;
    m_PrecomputedError = other.m_PrecomputedError;
    m_MinMaxPatchHeights = other.m_MinMaxPatchHeights;
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    m_Levels = other.m_Levels;
    m_Scale = other.m_Scale;
    m_DefaultPhysicMaterial = other.m_DefaultPhysicMaterial;
    // Reloads this map's own field from the new samples, if it has one; otherwise the field waits
    // for CreateNx. The collider list is left as it was.
    UpdateNx();
    return *this;
}

Heightmap::~Heightmap()
{
    CleanupNx();
    m_TerrainColliders.clear();
}

void Heightmap::AwakeFromLoad()
{
    // The field comes first because the colliders below make their shapes from it.
    CreateNx();
    // A collider's re-creation unlinks it and, when its shape is made,
    // links it back in at the front: the successor is read first, so every
    // collider on the list now is made again once and the walk ends.
    HeightmapColliderNode* const end = &*m_TerrainColliders.end();
    for (HeightmapColliderNode* node = &*m_TerrainColliders.begin(); node != end;)
    {
        HeightmapColliderNode* next = node->GetNext();
        node->GetData()->RecreateFromHeightmap();
        node = next;
    }
}

int Heightmap::GetMaterialIndex() const
{
    IPhysics* physics = GetIPhysics();
    return physics != nullptr && m_DefaultPhysicMaterial.instanceID != 0
               ? physics->GetPhysicMaterialIndex(m_DefaultPhysicMaterial.instanceID)
               : 0;
}

// A failed creation is not remembered: while the result is null, each call tries again.
NxHeightField* Heightmap::GetNxHeightField()
{
    if (m_NxHeightField == nullptr)
        CreateNx();
    return m_NxHeightField;
}

bool Heightmap::BuildDesc(NxHeightFieldDesc& desc) const
{
    desc = NxHeightFieldDesc();
    desc.format = NxHeightFieldDesc::NX_HF_S16_TM;
    // Negative sizes are raised to 0 before the cast, which would otherwise turn them into huge
    // counts.
    const size_t count = static_cast<size_t>(std::max(m_Width, 0)) * static_cast<size_t>(std::max(m_Height, 0));
    // A map cleared for damage, or one whose samples do not fill its
    // sizes, has no field: reading past its samples is never done.
    if (m_Width < 2 || m_Height < 2 || m_Heights.size() != count)
        return false;
    // Rows run along x and columns along y, the order of m_Heights, so the samples can be copied
    // straight through.
    desc.nbRows = static_cast<uint32_t>(m_Width);
    desc.nbColumns = static_cast<uint32_t>(m_Height);
    desc.sampleStride = sizeof(uint32_t);
    desc.convexEdgeThreshold = 4.0f;
    const uint32_t material = static_cast<uint32_t>(GetMaterialIndex()) & 0x7Fu;
    // The height takes the low 16 bits of a sample. The 7-bit material index is stored twice, from
    // bit 16 and from bit 24, with bit 23 set between them: material 5 gives 0x05850000.
    const uint32_t tags = material << 16 | 1u << 23 | material << 24;
    uint32_t* samples = static_cast<uint32_t*>(VX_MALLOC_ALIGNED(kMemTerrain, count * sizeof(uint32_t), 16));
    // The cast to uint16_t stops sign extension: a height of -1 must add 0xFFFF, not 0xFFFFFFFF,
    // which would overwrite the tag bits.
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<uint16_t>(m_Heights[i]) | tags;
    desc.samples = samples;
    return true;
}

void Heightmap::FreeDescSamples(NxHeightFieldDesc& desc)
{
    if (desc.samples != nullptr)
        VX_FREE(kMemTerrain, const_cast<uint32_t*>(desc.samples));
    // Clearing the pointer makes a second call on the same description do nothing.
    desc.samples = nullptr;
}

void Heightmap::CreateNx()
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    if (m_NxHeightField != nullptr)
    {
        // An existing field is reloaded in place, so the pointer GetNxHeightField has handed out
        // does not change.
        UpdateNx();
        return;
    }
    NxHeightFieldDesc desc;
    if (!BuildDesc(desc))
        return;
    m_NxHeightField = physics->CreateNxHeightField(desc);
    // The sample buffer lives only for the creation call, so the field cannot go on reading from
    // it.
    FreeDescSamples(desc);
}

// Only refreshes a field that already exists, so changing samples does not create one for a
// terrain that nothing has asked to collide with.
void Heightmap::UpdateNx()
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr || m_NxHeightField == nullptr)
        return;
    NxHeightFieldDesc desc;
    // Samples that no longer make a field: the field goes, so that nothing
    // is built on heights the map no longer has.
    if (!BuildDesc(desc))
    {
        CleanupNx();
        return;
    }
    physics->LoadHeightFieldFromDesc(*m_NxHeightField, desc);
    FreeDescSamples(desc);
}

void Heightmap::CleanupNx()
{
    if (m_NxHeightField == nullptr)
        return;
    if (IPhysics* physics = GetIPhysics())
        physics->ReleaseHeightField(*m_NxHeightField);
    // The pointer is dropped even when the physics module is gone and there is nothing left to
    // release the field through.
    m_NxHeightField = nullptr;
}

// Afterwards GetHeight returns 0 and BuildDesc refuses to build a field. The scale, the material
// reference and the collider list are kept, and the linked colliders are not made again here.
void Heightmap::Clear()
{
    CleanupNx();
    m_Heights.clear();
    m_PrecomputedError.clear();
    m_MinMaxPatchHeights.clear();
    m_Width = 0;
    m_Height = 0;
    m_Levels = 0;
}

void Heightmap::SetHeights(int resolution, const std::vector<int16_t>& heights, const Vector3f& scale)
{
    int levels = 0;
    // Finds the smallest level count whose side reaches the resolution. 33 stops at levels = 1 and
    // fits; 40 stops at levels = 2, whose side is 65, and the map is cleared.
    while ((16 << levels) + 1 < resolution && levels < kMaxHeightmapLevels)
        ++levels;
    if ((16 << levels) + 1 != resolution || heights.size() != static_cast<size_t>(resolution) * resolution)
    {
        Clear();
        return;
    }
    m_Width = m_Height = resolution;
    m_Levels = levels;
    m_Scale = scale;
    m_Heights = heights;
    // The patch count depends on m_Levels, and the recomputation below reads the sizes, scale and
    // samples, so all of them are set before this point.
    const size_t patches = static_cast<size_t>(GetTotalPatchCount());
    // Marks every patch invalid, so that RecomputeInvalidPatches fills in all of them.
    m_PrecomputedError.assign(patches, std::numeric_limits<float>::infinity());
    m_MinMaxPatchHeights.assign(2 * patches, 0.0f);
    std::vector<int> recomputed;
    RecomputeInvalidPatches(recomputed);
    UpdateNx();
}

void Heightmap::UpdatePatchMesh(VBO& vbo, SubMesh& subMesh, int x, int y, int level, int,
                                const TerrainRenderer* renderer) const
{
    constexpr int kVertexCount = kPatchSize * kPatchSize;
    // Eight floats, 32 bytes a vertex. The channel offsets 0, 12 and 24 and the order of values in
    // the loop must change together with it.
    constexpr int kStride = (3 + 3 + 2) * sizeof(float);
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
    data.channels[kShaderChannelTexCoord0] = {0, 24, kChannelFormatFloat, 2};
    data.channels[kShaderChannelTexCoord1] = data.channels[kShaderChannelTexCoord0];
    data.streams[0].channelMask = 27;
    data.streams[0].stride = kStride;
    data.vertexCount = kVertexCount;
    data.bufferSize = (kStride * kVertexCount + 15) & ~15;
    std::vector<float> buffer(static_cast<size_t>(data.bufferSize) / sizeof(float), 0.0f);
    const int step = 1 << level;
    // A map without intervals gets texture coordinates of 0 instead of a division by zero.
    const float invWidth = m_Width > 1 ? 1.0f / (m_Width - 1) : 0.0f;
    const float invHeight = m_Height > 1 ? 1.0f / (m_Height - 1) : 0.0f;
    float* out = buffer.data();
    // Vertex i * 17 + j lies at (i, j), with y running fastest; the index strip has to be made for
    // this order.
    for (int i = 0; i < kPatchSize; ++i)
        for (int j = 0; j < kPatchSize; ++j)
        {
            // From patch grid to map sample: x = 1, i = 3 at level 1 is (16 + 3) * 2 = 38.
            const int gx = (16 * x + i) * step;
            const int gy = (16 * y + j) * step;
            // The normal uses the samples directly beside the vertex at every level, not those a
            // step away, so a vertex keeps its normal when the level changes or a coarser patch
            // shares it.
            const Vector3f normal = CalculateNormalSobelRespectingNeighbors(gx, gy, renderer);
            const float values[8] = {gx * m_Scale.x, GetHeight(gx, gy), gy * m_Scale.z, normal.x, normal.y, normal.z,
                                     gx * invWidth, gy * invHeight};
            std::copy(values, values + 8, out);
            out += 8;
        }
    data.buffer = reinterpret_cast<uint8_t*>(buffer.data());
    vbo.UpdateVertexData(data);
    // Uses the stored height range, so an invalid patch has to be recomputed before its mesh is
    // updated.
    subMesh.localAABB = GetBounds(x, y, level);
    subMesh.vertexCount = kVertexCount;
}

// The strip depends on the edge mask alone, because each patch has the same 17 x 17 vertex layout;
// position and level are therefore ignored.
void Heightmap::UpdatePatchIndices(VBO& vbo, SubMesh& subMesh, int, int, int, int edgeMask) const
{
    int count = 0;
    const uint16_t* strip = TerrainIndexGenerator::GetOptimizedIndexStrip(edgeMask, count);
    IndexBufferData data;
    // The cast only satisfies the field's type. The strip is the generator's cached one, so it
    // must be neither written to nor freed here.
    data.indices = const_cast<uint16_t*>(strip);
    data.count = count;
    data.hasTopologies = 1u << kPrimitiveTriangleStrip;
    vbo.UpdateIndexData(data);
    subMesh.indexCount = static_cast<uint32_t>(count);
    subMesh.topology = kPrimitiveTriangleStrip;
}
