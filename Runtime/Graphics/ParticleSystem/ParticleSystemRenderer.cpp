// The particle system renderer (see ParticleSystemRenderer.h). Sections:
// the camera input, the component, the recursive walks over child systems,
// batching (RenderMultiple, RenderBatch) and one system's draw
// (RenderInternal: billboards, then mesh particles).
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Filters/Particles/ParticleCamera.h"
#include "Runtime/GfxDevice/BatchInstanceData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/Rand.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/VBO.h"

namespace
{
// Position, normal, colour, first texture coordinate and tangent.
const uint32_t kBillboardChannels = 0x2F;
// Position, colour and first texture coordinate; normals and tangents
// join as the shader reads them.
const uint32_t kMeshBaseChannels = 0x0D;
// Added to each particle's seed before its mesh is picked; the unsigned sum may wrap. Another
// value would change which mesh a particle shows.
const uint32_t kMeshRandomOffset = 3159510623u;

// Valid only for instances whose renderer is a ParticleSystemRenderer, as the cast is unchecked.
// Returns null without a game object or a particle system, and the callers skip such instances.
ParticleSystem* SystemOf(const BatchInstanceData& instance)
{
    const ParticleSystemRenderer* renderer = static_cast<const ParticleSystemRenderer*>(instance.renderer);
    Vexel::GameObject* go = renderer->GetGameObjectPtr();
    return go != nullptr ? go->QueryComponent<ParticleSystem>() : nullptr;
}

// Whether the walk visits this system: the first always, any other only
// while its game object has no renderer of its own.
bool VisitsSystem(const ParticleSystem& system, bool isFirst)
{
    if (isFirst)
        return true;
    // A child with a renderer of its own is left to that renderer. The walks return before they
    // descend, so everything below such a child is left out as well.
    Vexel::GameObject* go = system.GetGameObjectPtr();
    return go == nullptr || go->QueryComponent<ParticleSystemRenderer>() == nullptr;
}

// Calls visit for the particle system of every child game object, in
// child order.
template <class Visit>
void ForEachChildSystem(ParticleSystem& system, Visit visit)
{
    Vexel::GameObject* go = system.GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return;
    // Goes one level deep; the visitors recurse for the rest. A child without a particle system is
    // passed over, so systems further below it aren't reached.
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        Vexel::GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (ParticleSystem* childSystem = childObject != nullptr ? childObject->QueryComponent<ParticleSystem>() : nullptr)
            visit(*childSystem);
    }
}

// Placement from position and rotation, leaving out the transform's scale; identity when there is
// no transform.
Matrix4x4f LocalToWorldNoScale(ParticleSystem& system)
{
    Matrix4x4f m = Matrix4x4f::identity;
    Vexel::GameObject* go = system.GetGameObjectPtr();
    if (const Transform* transform = go != nullptr ? go->QueryComponent<Transform>() : nullptr)
        m.SetTR(transform->GetPosition(), transform->GetRotation());
    return m;
}

// Returns a * b without changing a; applied to a point, b acts first, as in view times
// particle-to-world.
Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out = a;
    out *= b;
    return out;
}

Matrix4x4f CurrentViewMatrix(GfxDevice& device)
{
    // A copy is needed because the draws below change the device's view matrix and later restore
    // it from this value.
    Matrix4x4f v;
    std::memcpy(v.GetPtr(), device.GetViewMatrix(), sizeof(float) * 16);
    return v;
}

// One usable mesh slot's channels, copied into plain arrays.
struct ParticleMeshCopy
{
    std::vector<Vector3f> positions, normals;
    std::vector<float> tangents, uvs;
    std::vector<ColorRGBA32> colors;
    std::vector<uint16_t> indices;
    // Holds raw pointers into the vectors above, so it is valid only while this struct lives and
    // its vectors keep their storage. A copied struct would still point into the original.
    ParticleMeshData data;
};

// False when the mesh has no vertices or no triangles; indices that point
// past the vertices drop their triangle.
bool CopyParticleMesh(const Mesh& mesh, ParticleMeshCopy& out)
{
    const VertexData& vertices = mesh.GetVertexData();
    const int count = static_cast<int>(mesh.GetVertexCount());
    if (count == 0 || !vertices.HasChannel(kShaderChannelVertex))
        return false;
    out.positions.resize(count);
    StrideIterator<Vector3f> p = vertices.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    for (int v = 0; v < count; ++v)
        out.positions[v] = p[v];
    // Channels the mesh lacks leave their vector empty, which becomes a null pointer in data.
    if (vertices.HasChannel(kShaderChannelNormal))
    {
        out.normals.resize(count);
        StrideIterator<Vector3f> n = vertices.MakeStrideIterator<Vector3f>(kShaderChannelNormal);
        for (int v = 0; v < count; ++v)
            out.normals[v] = n[v];
    }
    if (vertices.HasChannel(kShaderChannelTangent))
    {
        out.tangents.resize(4 * count);
        StrideIterator<Vector4f> t = vertices.MakeStrideIterator<Vector4f>(kShaderChannelTangent);
        for (int v = 0; v < count; ++v)
            std::memcpy(&out.tangents[4 * v], &t[v], sizeof(float) * 4);
    }
    if (vertices.HasChannel(kShaderChannelColor))
    {
        out.colors.resize(count);
        StrideIterator<ColorRGBA32> c = vertices.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
        for (int v = 0; v < count; ++v)
            out.colors[v] = c[v];
    }
    if (vertices.HasChannel(kShaderChannelTexCoord0))
    {
        out.uvs.resize(2 * count);
        StrideIterator<Vector2f> t = vertices.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
        for (int v = 0; v < count; ++v)
        {
            out.uvs[2 * v] = t[v].x;
            out.uvs[2 * v + 1] = t[v].y;
        }
    }
    const Mesh::IndexContainer& bytes = mesh.GetIndexBuffer();
    for (uint32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& sub = mesh.GetSubMesh(s);
        if (sub.topology != kPrimitiveTriangles)
            continue;
        // Indices are 16 bits wide, so byte offsets are halved to count in indices.
        const size_t first = sub.firstByte / 2;
        // A submesh that starts past the end of the buffer gets zero here instead of a wrapped
        // difference.
        const size_t available = bytes.size() / 2 > first ? bytes.size() / 2 - first : 0;
        // Cut to what the buffer holds, then to whole triangles: 100 indices wanted with 50
        // available gives 50 / 3 * 3 = 48.
        const size_t n = std::min<size_t>(sub.indexCount, available) / 3 * 3;
        for (size_t i = 0; i < n; i += 3)
        {
            uint16_t tri[3];
            std::memcpy(tri, &bytes[2 * (first + i)], sizeof(tri));
            // Triangles of all submeshes are appended to one list, so out has to be fresh when the
            // function is called.
            if (tri[0] < count && tri[1] < count && tri[2] < count)
                out.indices.insert(out.indices.end(), tri, tri + 3);
        }
    }
    if (out.indices.empty())
        return false;
    // The pointers are taken last, once no vector grows any more, since growing could move the
    // storage.
    out.data.vertexCount = count;
    out.data.positions = out.positions.data();
    out.data.normals = out.normals.empty() ? nullptr : out.normals.data();
    out.data.tangents = out.tangents.empty() ? nullptr : out.tangents.data();
    out.data.colors = out.colors.empty() ? nullptr : out.colors.data();
    out.data.uvs = out.uvs.empty() ? nullptr : out.uvs.data();
    out.data.indexCount = static_cast<int>(out.indices.size());
    out.data.indices = out.indices.data();
    return true;
}

size_t TransformParticleMeshVariant(uint32_t normalTangentMask, const ParticleMeshData& mesh, ColorRGBA32 color,
                                    const Matrix4x4f& s, const Matrix4x4f& r, float* out)
{
    // Bit 0x02 asks for normals and 0x20 for tangents. The caller never passes tangents alone, so
    // three variants cover every mask. The result is the number of floats to advance the output
    // by.
    if (normalTangentMask == 0x22)
        return TransformParticleMesh<true, true>(mesh, color, s, r, out);
    if (normalTangentMask == 2)
        return TransformParticleMesh<true, false>(mesh, color, s, r, out);
    return TransformParticleMesh<false, false>(mesh, color, s, r, out);
}

void DrawMeshParticles(const ParticleSystemRenderer& renderer, const ChannelAssigns& channels,
                       const ParticleSystemParticles& particles, const ParticleSystemParticlesTempData& temp,
                       const Matrix4x4f& view, const Matrix4x4f& particleToWorld)
{
    // Draws every particle as one of the renderer's meshes, packing as many whole meshes as fit
    // into each dynamic chunk and issuing one draw per chunk. The mesh data is copied once up
    // front and reused for all particles.
    ParticleMeshCopy copies[ParticleSystemRenderer::kMaxNumParticleMeshes];
    int usable = 0;
    for (int k = 0; k < ParticleSystemRenderer::kMaxNumParticleMeshes; ++k)
    {
        Mesh* mesh = renderer.GetMesh(k);
        // The first empty or unusable slot ends the list: with slots 0 and 2 set and 1 empty, only
        // slot 0 is used.
        if (mesh == nullptr || !CopyParticleMesh(*mesh, copies[usable]))
            break;
        ++usable;
    }
    if (usable == 0)
        return;
    const uint32_t shaderMask = channels.GetSourceMap();
    // Tangent bit 0x20 shifted right by four becomes normal bit 0x02, so tangents always bring
    // normals along: 0x20 turns into 0x22.
    const uint32_t normalTangentMask = (shaderMask & 0x22) | ((shaderMask >> 4) & 2);
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    const size_t count = particles.array_size();
    // The choice is made once and stored, so that sizing a chunk and filling it see the same mesh.
    std::vector<int> meshOf(count);
    for (size_t i = 0; i < count; ++i)
    {
        // Derived from the particle's seed, so the mesh stays the same from frame to frame and
        // through sorting.
        const float r = GenerateRandom(particles.randomSeed[i] + kMeshRandomOffset);
        int pick = 0;
        // Splits 0..1 into equal parts. With three meshes, r = 0.5 misses 0..0.333 and falls in
        // 0.333..0.667, picking mesh 1. A value on a shared border goes to the lower mesh.
        for (int k = 0; k < usable; ++k)
            if (static_cast<float>(k) / usable <= r && r <= static_cast<float>(k + 1) / usable)
            {
                pick = k;
                break;
            }
        meshOf[i] = pick;
    }
    size_t next = 0;
    while (next < count)
    {
        size_t vertexTotal = 0, indexTotal = 0, end = next;
        while (end < count)
        {
            const ParticleMeshData& m = copies[meshOf[end]].data;
            // Both totals stay strictly below their limits; the particle that would reach one
            // opens the next chunk.
            if (vertexTotal + m.vertexCount >= ParticleSystemRenderer::kMaxMeshChunkVertices ||
                indexTotal + m.indexCount >= ParticleSystemRenderer::kMaxMeshChunkIndices)
                break;
            vertexTotal += m.vertexCount;
            indexTotal += m.indexCount;
            ++end;
        }
        // One mesh larger than a chunk can hold is never drawn.
        if (end == next)
            return;
        void* vertexOut = nullptr;
        void* indexOut = nullptr;
        if (!vbo.GetChunk(kMeshBaseChannels | normalTangentMask, static_cast<uint32_t>(vertexTotal),
                          static_cast<uint32_t>(indexTotal), DynamicVBO::kDrawIndexedTriangles, &vertexOut, &indexOut))
            return;
        float* out = static_cast<float*>(vertexOut);
        uint16_t* index = static_cast<uint16_t*>(indexOut);
        // Indices restart at zero in every chunk, and base moves each mesh's indices past the
        // vertices already written. After one mesh of 24 vertices, index 5 becomes 29.
        uint32_t base = 0;
        for (size_t i = next; i < end; ++i)
        {
            const ParticleMeshData& m = copies[meshOf[i]].data;
            Vector3f axis = particles.usesAxisOfRotation ? particles.axisOfRotation[i] : Vector3f(0, 1, 0);
            const float length = Magnitude(axis);
            // A quaternion needs a unit axis; one too short to normalise falls back to up instead
            // of dividing by almost zero.
            axis = length > Vector3f::epsilon ? axis / length : Vector3f(0, 1, 0);
            // Quaternions take half the angle, in radians: a rotation of pi about up gives a half
            // of pi / 2 and q = (0, 1, 0, 0).
            const float half = 0.5f * particles.rotation[i];
            const float s = std::sin(half);
            const Quaternionf q(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
            Matrix4x4f rotationMatrix;
            rotationMatrix.SetTR(particles.position[i], q);
            // Copied before Scale changes it in place, because the transform takes both the scaled
            // and the unscaled matrix.
            Matrix4x4f scaled = rotationMatrix;
            scaled.Scale(Vector3f(temp.size[i], temp.size[i], temp.size[i]));
            out += TransformParticleMeshVariant(normalTangentMask, m, temp.color[i], scaled, rotationMatrix, out);
            for (int k = 0; k + 2 < m.indexCount; k += 3)
            {
                *index++ = static_cast<uint16_t>(m.indices[k] + base);
                *index++ = static_cast<uint16_t>(m.indices[k + 1] + base);
                *index++ = static_cast<uint16_t>(m.indices[k + 2] + base);
            }
            // Advances by all the mesh's vertices, including those whose triangles were dropped,
            // to match the space counted in vertexTotal.
            base += static_cast<uint32_t>(m.vertexCount);
        }
        vbo.ReleaseChunk(static_cast<uint32_t>(vertexTotal), static_cast<uint32_t>(indexTotal));
        // Unlike billboards, these vertices are still in the particles' own space, so the device
        // needs the real view and world matrices.
        device.SetViewMatrix(view.GetPtr());
        device.SetWorldMatrix(particleToWorld.GetPtr());
        vbo.DrawChunk(channels);
        next = end;
    }
}
}  // namespace

// --- the component ---

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererParticleSystem, label, mode)
{
}

ParticleSystemRenderer::~ParticleSystemRenderer() = default;

void ParticleSystemRenderer::InitializeClass()
{
    // A system drawing meshes builds a chunk of its own per system.
    BatchRenderer::RegisterRenderMultiple(kRendererParticleSystem, &ParticleSystemRenderer::RenderMultiple,
                                          [](const BaseRenderer& renderer) {
                                              // Asked per renderer; mesh mode answers false.
                                              return static_cast<const ParticleSystemRenderer&>(renderer)
                                                         .GetData()
                                                         .renderMode != kParticleRenderModeMesh;
                                          });
}

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    RepairSettings();
}

void ParticleSystemRenderer::RepairSettings()
{
    // A default-constructed set supplies the fallback values, so they stay in step with the
    // struct's own defaults.
    const ParticleSystemRendererData defaults;
    if (m_Data.renderMode < kParticleRenderModeBillboard || m_Data.renderMode > kParticleRenderModeMesh)
        m_Data.renderMode = kParticleRenderModeBillboard;
    if (m_Data.sortMode < kParticleSortModeNone || m_Data.sortMode > kParticleSortModeOldestFirst)
        m_Data.sortMode = kParticleSortModeNone;
    // Paired by position with the fallback array below; both need the same order and length.
    float* values[] = {&m_Data.maxParticleSize, &m_Data.cameraVelocityScale, &m_Data.velocityScale,
                       &m_Data.lengthScale, &m_Data.sortingFudge};
    const float fallback[] = {defaults.maxParticleSize, defaults.cameraVelocityScale, defaults.velocityScale,
                              defaults.lengthScale, defaults.sortingFudge};
    // Only NaN and infinities are replaced; finite values, negative ones included, are kept.
    for (size_t i = 0; i < sizeof(values) / sizeof(values[0]); ++i)
        if (!std::isfinite(*values[i]))
            *values[i] = fallback[i];
    // Clamping alone would let NaN through, so finiteness is tested first. 1.5 becomes 1, while
    // infinity becomes the default.
    m_Data.normalDirection =
        std::isfinite(m_Data.normalDirection) ? std::clamp(m_Data.normalDirection, 0.0f, 1.0f) : defaults.normalDirection;
}

void ParticleSystemRenderer::SetMesh(int slot, PPtr<Mesh> mesh)
{
    // A slot out of range is ignored without notice.
    if (slot >= 0 && slot < kMaxNumParticleMeshes)
        m_Meshes[slot] = mesh;
}

void ParticleSystemRenderer::Update(const AABB& localBounds)
{
    // Stored before the change is announced, because UpdateLocalAABB hands out this box and
    // computes none itself.
    m_LocalBounds = localBounds;
    BoundsChanged();
    UpdateManagerState(true);
}

void ParticleSystemRenderer::UpdateLocalAABB()
{
    m_TransformInfo.localAABB = m_LocalBounds;
}

void ParticleSystemRenderer::Render(int, const ChannelAssigns& channels)
{
    // A single draw goes through the batch path as a batch of one, so the job sync and the chunk
    // handling exist in one place.
    BatchInstanceData instance;
    instance.renderer = this;
    RenderMultiple(&instance, 1, channels);
}

// --- the walks over child systems ---

void ParticleSystemRenderer::CalculateTotalParticleCount(size_t& count, ParticleSystem& system, bool isFirst)
{
    if (!VisitsSystem(system, isFirst))
        return;
    // Adds to the caller's running count, which must start at zero.
    count += system.GetParticleCount();
    ForEachChildSystem(system, [&count](ParticleSystem& child) { CalculateTotalParticleCount(count, child, false); });
}

void ParticleSystemRenderer::SetUsesAxisOfRotationRec(ParticleSystem& system, bool isFirst)
{
    if (!VisitsSystem(system, isFirst))
        return;
    // Every system that may be merged needs the axis array, because the merge copies it from each
    // of them.
    system.SetUsesAxisOfRotation();
    ForEachChildSystem(system, [](ParticleSystem& child) { SetUsesAxisOfRotationRec(child, false); });
}

// Appends this system's particles to out at offset, then those of its children, depth first. It
// follows the same visiting rule as CalculateTotalParticleCount, which sized out; if the two
// differed, the writes could run past the end. With 30 particles in the parent and 20 in a child,
// the child fills 30 to 49 and offset ends at 50.
void ParticleSystemRenderer::CombineParticleBuffersRec(size_t& offset, ParticleSystemParticles& out,
                                                       ParticleSystemParticlesTempData& temp, ParticleSystem& system,
                                                       bool isFirst, bool copyAxisOfRotation)
{
    if (!VisitsSystem(system, isFirst))
        return;
    const ParticleSystemParticles& own = system.GetParticles();
    const size_t n = own.array_size();
    out.array_merge_preallocated(own, static_cast<int>(offset), copyAxisOfRotation, false);
    // Merged particles share one buffer drawn with an identity placement, so local-space ones are
    // brought into the world here. Positions get the translation too, directions just the
    // rotation.
    if (system.GetReadOnlyState().useLocalSpace)
    {
        const Matrix4x4f m = LocalToWorldNoScale(system);
        for (size_t i = offset; i < offset + n; ++i)
        {
            out.position[i] = m.MultiplyPoint3(out.position[i]);
            out.velocity[i] = m.MultiplyVector3(out.velocity[i]);
            out.animatedVelocity[i] = m.MultiplyVector3(out.animatedVelocity[i]);
            if (copyAxisOfRotation && out.usesAxisOfRotation)
                out.axisOfRotation[i] = m.MultiplyVector3(out.axisOfRotation[i]);
        }
    }
    // Runs on this system's own range with its own modules, which is possible only while the
    // ranges are still apart, before any sorting.
    ParticleSystem::UpdateModulesNonIncremental(system, out, temp, offset, offset + n);
    // Offset is shared by reference through the recursion, so it has to move on before the
    // children append.
    offset += n;
    ForEachChildSystem(system, [&](ParticleSystem& child) {
        CombineParticleBuffersRec(offset, out, temp, child, false, copyAxisOfRotation);
    });
}

namespace
{
// The renderer's transform: the space its bounds are given in.
void CombineBoundsInto(ParticleSystem& system, MinMaxAABB& box, bool isFirst, const Transform* rendererTransform)
{
    if (!VisitsSystem(system, isFirst))
        return;
    const MinMaxAABB& bounds = system.GetState().emitterBounds;
    // A system without valid bounds adds nothing itself, but its children are still visited.
    if (bounds.IsValid())
    {
        AABB own(bounds);
        // World-space systems are brought into the renderer's space; a
        // local-space child is taken through its own placement into the
        // world first, as the renderer of the first system draws it.
        if (!isFirst && system.GetReadOnlyState().useLocalSpace)
        {
            AABB world;
            TransformAABB(own, LocalToWorldNoScale(system), world);
            own = world;
        }
        // Just one case needs no conversion: the first system in local space, whose bounds are
        // already in the renderer's space.
        if ((!isFirst || !system.GetReadOnlyState().useLocalSpace) && rendererTransform != nullptr)
        {
            AABB local;
            InverseTransformAABB(own, rendererTransform->GetPosition(), rendererTransform->GetRotation(), local);
            own = local;
        }
        // For an axis-aligned box, the two extreme corners are enough to enclose all of it.
        box.Encapsulate(own.GetMin());
        box.Encapsulate(own.GetMax());
    }
    ForEachChildSystem(system, [&](ParticleSystem& child) { CombineBoundsInto(child, box, false, rendererTransform); });
}
}  // namespace

// Takes the reference transform from the given system's own game object, so the walk has to start
// at the system that sits beside the renderer. The box is only ever grown, so its starting value
// is up to the caller.
void ParticleSystemRenderer::CombineBoundsRec(ParticleSystem& system, MinMaxAABB& box, bool isFirst)
{
    Vexel::GameObject* go = system.GetGameObjectPtr();
    const Transform* transform = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
    CombineBoundsInto(system, box, isFirst, transform);
}

// --- batching ---

void ParticleSystemRenderer::RenderMultiple(const BatchInstanceData* instances, size_t count,
                                            const ChannelAssigns& channels)
{
    // Simulation jobs must be finished before anything here counts, sorts or reads particles.
    ParticleSystem::SyncJobs();
    size_t batchStart = 0;
    size_t batchSum = 0;
    size_t i = 0;
    while (i < count)
    {
        ParticleSystem* system = SystemOf(instances[i]);
        if (system == nullptr)
        {
            // The instance stays inside the current batch's range; RenderBatch skips it again.
            ++i;
            continue;
        }
        size_t n = 0;
        CalculateTotalParticleCount(n, *system, true);
        // Packs neighbouring instances until the next would overflow a chunk. If the limit were
        // 1000, counts of 600, 300 and 200 would draw the first two together as 900 and start a
        // new batch with the third.
        if (batchSum + n <= kMaxParticlesPerChunk)
        {
            batchSum += n;
            ++i;
        }
        else if (batchSum > 0)
        {
            // i isn't advanced, so the instance that didn't fit is looked at again with an empty
            // batch.
            RenderBatch(instances + batchStart, i - batchStart, batchSum, channels);
            batchStart = i;
            batchSum = 0;
        }
        else
        {
            // Too large for any chunk even alone, so it is drawn by itself and split up in
            // RenderInternal. Instances passed over since batchStart held no particles, so nothing
            // is lost by moving past them.
            RenderBatch(instances + i, 1, n, channels);
            batchStart = ++i;
        }
    }
    if (batchSum > 0)
        RenderBatch(instances + batchStart, count - batchStart, batchSum, channels);
}

void ParticleSystemRenderer::RenderBatch(const BatchInstanceData* instances, size_t count, size_t particleCount,
                                         const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    // The first instance's properties apply to the whole batch.
    if (count > 0 && instances[0].renderer->GetCustomProperties() != nullptr)
        device.SetMaterialProperties(*instances[0].renderer->GetCustomProperties());
    const Matrix4x4f view = CurrentViewMatrix(device);
    DynamicVBO& vbo = device.GetDynamicVBO();
    // Mesh particles take chunks of their own while they are built, so a
    // batch holding any draws without a shared one.
    bool anyMesh = false;
    for (size_t i = 0; i < count; ++i)
        anyMesh = anyMesh || static_cast<const ParticleSystemRenderer*>(instances[i].renderer)->m_Data.renderMode ==
                                 kParticleRenderModeMesh;
    ParticleSystemVertex* chunk = nullptr;
    // Either all instances write into one shared chunk that is drawn once below, or chunk stays
    // null and each RenderInternal call gets and draws chunks of its own.
    if (particleCount <= kMaxParticlesPerChunk && !anyMesh)
    {
        void* vertices = nullptr;
        if (!vbo.GetChunk(kBillboardChannels, static_cast<uint32_t>(particleCount * 4), 0, DynamicVBO::kDrawQuads,
                          &vertices, nullptr))
            return;
        chunk = static_cast<ParticleSystemVertex*>(vertices);
    }
    size_t sum = 0;
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystem* system = SystemOf(instances[i]);
        if (system == nullptr)
            continue;
        size_t c = 0;
        // Has to reach the same count as RenderMultiple did, since the chunk was sized from that
        // sum.
        CalculateTotalParticleCount(c, *system, true);
        if (c == 0)
            continue;
        const ParticleSystemRenderer& renderer = *static_cast<const ParticleSystemRenderer*>(instances[i].renderer);
        // Each particle takes four vertices, so after a system of 10 particles the next one starts
        // at vertex 40.
        RenderInternal(*system, renderer, channels, chunk != nullptr ? chunk + sum * 4 : nullptr, c);
        sum += c;
    }
    if (chunk == nullptr)
        return;
    vbo.ReleaseChunk(static_cast<uint32_t>(particleCount * 4), 0);
    // Billboard vertices are written in view space already; the real view matrix would apply the
    // camera twice.
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    vbo.DrawChunk(channels);
    // Counted only when instances were really merged, with two triangles and four vertices per
    // particle.
    if (count >= 2)
        device.AddBatchingStats(static_cast<int>(particleCount * 2), static_cast<int>(particleCount * 4),
                                static_cast<int>(count));
    device.SetViewMatrix(view.GetPtr());
}

// --- one system's draw ---

void ParticleSystemRenderer::RenderInternal(ParticleSystem& system, const ParticleSystemRenderer& renderer,
                                            const ChannelAssigns& channels, ParticleSystemVertex* vertices,
                                            size_t particleCount)
{
    // Draws one system together with the child systems that have no renderer. A lone system is
    // drawn from its own buffer; with children, everything is first merged into a temporary block.
    // Billboards go to the caller's vertices if given, else to chunks obtained here.
    if (particleCount == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view = CurrentViewMatrix(device);
    const ParticleSystemRendererData& data = renderer.m_Data;
    const bool meshMode = data.renderMode == kParticleRenderModeMesh;
    // Done before the buffers are read or merged, because it can add an array to them.
    if (meshMode)
        SetUsesAxisOfRotationRec(system, true);

    ParticleSystemParticles& own = system.GetParticles();
    // particleCount includes the visited children, so a smaller own buffer means that some of them
    // have particles.
    const bool combined = own.array_size() < particleCount;
    ParticleSystemParticles block;
    void* blockMemory = nullptr;
    Matrix4x4f particleToWorld = Matrix4x4f::identity;
    // A lone local-space system keeps its particles as they are and lets this matrix place them;
    // merged particles are already in world space.
    if (!combined && system.GetReadOnlyState().useLocalSpace)
        particleToWorld = LocalToWorldNoScale(system);

    std::vector<ColorRGBA32> colors(particleCount);
    std::vector<float> sizes(particleCount);
    ParticleSystemParticlesTempData temp;
    temp.color = colors.data();
    temp.size = sizes.data();
    temp.particleCount = particleCount;

    ParticleSystemParticles* source = &own;
    if (combined)
    {
        // 84 bytes per particle is enough for every optional array. The block needs less: 60 for
        // billboards, or 72 with the axis that mesh mode adds.
        blockMemory = VX_MALLOC_ALIGNED(kMemTempAlloc, ParticleSystemParticles::GetParticleSize() * particleCount, 16);
        // Must precede the assignment below, which gives the axis array a slice only if the flag
        // is set.
        block.usesAxisOfRotation = meshMode;
        block.array_assign_external(blockMemory, static_cast<int>(particleCount));
        size_t offset = 0;
        CombineParticleBuffersRec(offset, block, temp, system, true, meshMode);
        // Colours and sizes were already computed during the merge, so the sort is handed temp to
        // keep them matched to their particles. Positions are in world space, so the view alone
        // suffices.
        if (data.sortMode != kParticleSortModeNone)
            Sort(view, block, static_cast<ParticleSystemSortMode>(data.sortMode), &temp, true);
        source = &block;
    }
    else
    {
        // Here sorting comes first and reorders the system's own buffer, so the module pass below
        // fills temp in the sorted order and needs no swapping.
        if (data.sortMode != kParticleSortModeNone)
            Sort(Multiply(view, particleToWorld), own, static_cast<ParticleSystemSortMode>(data.sortMode), nullptr, false);
        ParticleSystem::UpdateModulesNonIncremental(system, own, temp, 0, particleCount);
    }

    const ParticleCameraValues values = GetParticleCameraValues();
    ParticleSystemCameraInput camera;
    camera.cameraVelocity = values.velocity;
    camera.farPlaneWidth = values.farPlaneWidth;
    camera.farClip = values.farClip;
    camera.orthographic = values.orthographic;
    camera.viewMatrix = view;
    int tilesX = 1, tilesY = 1;
    // The tile counts come from the first system and serve the merged children too.
    system.GetNumTiles(tilesX, tilesY);
    ParticleSystemGeomConstInputData input;
    // Has to follow the module pass, as sheetIndex stays null until that pass allocates it.
    input.Setup(camera, data, tilesX, tilesY, temp.sheetIndex != nullptr);
    const Matrix4x4f toView = Multiply(view, particleToWorld);
    Matrix4x4f viewToWorld;
    // A view matrix that can't be inverted falls back to identity, so the result is never used
    // half filled.
    if (!InvertMatrix4x4_General3D(view.GetPtr(), viewToWorld.GetPtr()))
        viewToWorld = Matrix4x4f::identity;

    const size_t count = source->array_size();
    if (!meshMode)
    {
        if (vertices != nullptr)
        {
            // Only fills the caller's chunk; RenderBatch releases and draws it once all its
            // systems are written.
            DrawParticlesInternal(input, data, toView, viewToWorld, *source, temp, vertices, 0, count, data.renderMode);
        }
        else
        {
            DynamicVBO& vbo = device.GetDynamicVBO();
            // Draws in pieces of at most one chunk: if the limit were 1000, 2500 particles would
            // go out as 1000, 1000 and 500.
            for (size_t from = 0; from < count; from += kMaxParticlesPerChunk)
            {
                const size_t piece = std::min(kMaxParticlesPerChunk, count - from);
                void* chunk = nullptr;
                // Leaves the loop rather than the function, so that the temporary block is still
                // freed below.
                if (!vbo.GetChunk(kBillboardChannels, static_cast<uint32_t>(piece * 4), 0, DynamicVBO::kDrawQuads,
                                  &chunk, nullptr))
                    break;
                DrawParticlesInternal(input, data, toView, viewToWorld, *source, temp,
                                      static_cast<ParticleSystemVertex*>(chunk), from, piece, data.renderMode);
                vbo.ReleaseChunk(static_cast<uint32_t>(piece * 4), 0);
                device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
                vbo.DrawChunk(channels);
                // Restored after every piece, so neither the next piece nor the caller sees the
                // identity view.
                device.SetViewMatrix(view.GetPtr());
            }
        }
    }
    else
    {
        DrawMeshParticles(renderer, channels, *source, temp, view, particleToWorld);
        device.SetViewMatrix(view.GetPtr());
    }
    // Freed last, because source and the arrays of block are views into this memory in the
    // combined case.
    if (blockMemory != nullptr)
        VX_FREE(kMemTempAlloc, blockMemory);
}
