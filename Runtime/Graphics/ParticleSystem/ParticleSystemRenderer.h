// ParticleSystemRenderer: the renderer component that draws the particle
// system of its game object, together with the systems of descendant game
// objects that have no renderer of their own. Geometry is built in view
// space every time it is drawn (billboard modes: four vertices a particle;
// mesh mode: a transformed copy of a mesh a particle) into the device's
// dynamic vertex buffer; renderers the batch renderer hands over together
// share one chunk and one draw. It also reports the bounds of what it draws.
#pragma once

#include <cstddef>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGeometry.h"

class ParticleSystem;
struct BatchInstanceData;

class ParticleSystemRenderer : public Renderer
{
    VX_DECLARE_OBJECT(ParticleSystemRenderer, Renderer, 199, false)
    VX_DECLARE_TRANSFER_REDIRECTS(ParticleSystemRenderer)
public:
    enum { kMaxNumParticleMeshes = 4 };
    // One chunk of four vertices a particle stays addressable with 16-bit
    // quad indices.
    static constexpr size_t kMaxParticlesPerChunk = 5333;
    static constexpr size_t kMaxMeshChunkVertices = 65536;
    static constexpr size_t kMaxMeshChunkIndices = 32000;

    ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode);
    ~ParticleSystemRenderer() override;

    static void InitializeClass();

    void CheckConsistency() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void UpdateLocalAABB() override;

    ParticleSystemRendererData& GetData() { return m_Data; }
    const ParticleSystemRendererData& GetData() const { return m_Data; }
    void SetMesh(int slot, PPtr<Mesh> mesh);
    PPtr<Mesh> GetMesh(int slot) const { return m_Meshes[slot]; }

    // The bounds of the particles in the renderer's space, from the frame's
    // finish.
    void Update(const AABB& localBounds);

    static void RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels);
    static void RenderBatch(const BatchInstanceData* instances, size_t count, size_t particleCount,
                            const ChannelAssigns& channels);
    // With vertices null the function takes and draws chunks of its own.
    static void RenderInternal(ParticleSystem& system, const ParticleSystemRenderer& renderer,
                               const ChannelAssigns& channels, ParticleSystemVertex* vertices, size_t particleCount);

    // The recursive walks over the system and the systems of descendant
    // game objects; a descendant with its own renderer is skipped with its
    // subtree unless it is the first.
    static void CalculateTotalParticleCount(size_t& count, ParticleSystem& system, bool isFirst);
    static void CombineParticleBuffersRec(size_t& offset, ParticleSystemParticles& out,
                                          ParticleSystemParticlesTempData& temp, ParticleSystem& system,
                                          bool isFirst, bool copyAxisOfRotation);
    static void SetUsesAxisOfRotationRec(ParticleSystem& system, bool isFirst);
    // Widens box by the bounds of every system the renderer of the first
    // system draws, in that renderer's space.
    static void CombineBoundsRec(ParticleSystem& system, MinMaxAABB& box, bool isFirst);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kMeshNames[kMaxNumParticleMeshes] = {"m_Mesh", "m_Mesh1", "m_Mesh2", "m_Mesh3"};
        Super::Transfer(transfer);
        transfer.Transfer(m_Data.renderMode, "m_RenderMode");
        transfer.Transfer(m_Data.sortMode, "m_SortMode");
        transfer.Transfer(m_Data.maxParticleSize, "m_MaxParticleSize");
        transfer.Transfer(m_Data.cameraVelocityScale, "m_CameraVelocityScale");
        transfer.Transfer(m_Data.velocityScale, "m_VelocityScale");
        transfer.Transfer(m_Data.lengthScale, "m_LengthScale");
        transfer.Transfer(m_Data.sortingFudge, "m_SortingFudge");
        transfer.Transfer(m_Data.normalDirection, "m_NormalDirection");
        for (int i = 0; i < kMaxNumParticleMeshes; ++i)
            transfer.Transfer(m_Meshes[i], kMeshNames[i]);
        if (transfer.IsReading())
            RepairSettings();
    }

    // Stored settings are outside input: an unknown mode draws billboards,
    // an unknown sort mode does not sort, undefined sizes and scales take
    // their defaults and the normal direction stays in [0, 1].
    void RepairSettings();

private:
    ParticleSystemRendererData m_Data;
    PPtr<Mesh> m_Meshes[kMaxNumParticleMeshes];
    AABB m_LocalBounds = AABB(Vector3f::zero, Vector3f::zero);
};
