// Vexel::SkinnedCloth: part of a skinned mesh behaving as cloth. Each frame
// the renderer's skinned positions (and normals) become the targets the
// kit cloth's vertices are held near, each within its own maximum
// distance, and the simulated result goes back into the renderer's skinned
// buffer before upload. The cloth lives in one of the cloth scenes, which
// are stepped once a frame, one job each; it does not collide. The root
// bone's motion reaches the cloth as drag and inertia.
#pragma once

#include <vector>

#include "Runtime/Dynamics/DeformableMesh.h"
#include "Runtime/Math/Matrix3x3.h"

class SkinnedMeshRenderer;

namespace Vexel
{
class SkinnedCloth;

// The cloth scenes: at most this many, made on demand.
constexpr int kMaxClothingScenes = 32;
// For a new skinned cloth: the first scene whose cloths hold no particles
// (made when its slot is empty), else the one with the fewest; null while
// there are no slots.
PhysicsKit::Scene* GetClothingScene();
int GetClothingSceneCount();
// The slots with the main scene: 1 on a single processor, else 4 per
// processor up to kMaxClothingScenes; every slot empty.
void ResetClothingSceneSlots(int processors);
int GetClothingSceneSlotCount();
// The frame's skinned-cloth step: the renderers with cloth skin, every
// cloth scene holding cloths is stepped by the smoothed frame time (one job
// each when a job scheduler exists) and its cloths read back into their
// renderers' buffers, which are uploaded once all jobs are done. Scenes
// left without cloths are released.
void UpdateSkinnedClothes();
// Releases every cloth scene, the cloths in them losing their kit cloths.
void ReleaseClothingScenes();

class SkinnedCloth : public Cloth
{
    VX_DECLARE_OBJECT(SkinnedCloth, Cloth, 163, false)
    VX_DECLARE_TRANSFER_REDIRECTS(SkinnedCloth)
public:
    struct ClothConstrainCoefficients
    {
        float maxDistance = 0.05f;
        float maxDistanceBias = 0.0f;
        float collisionSphereRadius = 0.5f;
        float collisionSphereDistance = 0.0f;

        static const char* GetTypeString() { return "ClothConstrainCoefficients"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(maxDistance, "maxDistance");
            transfer.Transfer(maxDistanceBias, "maxDistanceBias");
            transfer.Transfer(collisionSphereRadius, "collisionSphereRadius");
            transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
        }
    };

    SkinnedCloth(MemLabelId label, ObjectCreationMode mode);
    ~SkinnedCloth() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
        transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
        transfer.Transfer(m_Coefficients, "m_Coefficients", 1);
    }

    void Reset() override;
    void LateUpdate() override;
    void SetEnabled(bool enabled) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Create() override;
    void Cleanup() override;

    void SetupCoefficients();
    // Called by the renderer after it has skinned this frame: positions,
    // normals and tangents (each optional but the positions) interleaved
    // at stride bytes, one per mesh vertex.
    void SetUpSkinnedBuffers(void* positions, void* normals, void* tangents, int stride);
    // After the cloth scene's step (on its job): the result into the
    // remembered buffers.
    void ReadBackSkinnedBuffers();

    float GetConstraintBlend() const { return m_ConstraintBlend; }
    bool GetSetPositionsNext() const { return m_SetPositionsNext; }

    float m_WorldVelocityScale = 0.5f;
    float m_WorldAccelerationScale = 1.0f;
    std::vector<ClothConstrainCoefficients> m_Coefficients;

private:
    SkinnedMeshRenderer* GetRenderer() const;
    Vector3f RootPosition() const;

    float m_ConstraintBlend = 0.0f;
    float m_TargetBlend = 1.0f;
    float m_BlendTime = 0.1f;
    bool m_SetPositionsNext = true;
    uint8_t* m_SkinnedPositions = nullptr;
    uint8_t* m_SkinnedNormals = nullptr;
    uint8_t* m_SkinnedTangents = nullptr;
    Matrix3x3f m_RootRotationInverse;
    int m_BufferStride = 0;
    Vector3f m_LastRootPosition = Vector3f::zero;
    Vector3f m_LastRootVelocityTerm = Vector3f::zero;
    BehaviourListNode m_LateUpdateNode;
};
}  // namespace Vexel
