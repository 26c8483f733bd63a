// The allocator through which the engine builds the Kinetra library's
// per-animator and per-controller blocks: heap memory under one memory
// label, counted so that tests see whether evaluation allocates. And the
// animation module's side of skinning: which skeleton node drives each
// bone of a mesh, and the skin matrices from an animator's pose.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Kinetra/generic/memory.h"

class Animator;
class Object;
class Transform;
namespace Kinetra
{
namespace animation
{
struct AvatarConstant;
}
namespace skeleton
{
struct SkeletonPose;
}
}

namespace Kinetra
{
namespace memory
{
class KinetraAllocator final : public Allocator
{
public:
    explicit KinetraAllocator(MemLabelId label) : m_Label(label) {}
    void* Allocate(size_t size, size_t alignment) override;
    // Accepts null.
    void Deallocate(void* p) override;

    // Blocks handed out and not yet freed, and handed out ever.
    int GetLiveBlockCount() const { return m_Live.load(std::memory_order_relaxed); }
    MemLabelId GetLabel() const { return m_Label; }
    long GetAllocationCount() const { return m_Allocations.load(std::memory_order_relaxed); }

private:
    MemLabelId m_Label;
    std::atomic<int> m_Live{0};
    std::atomic<long> m_Allocations{0};
};
}
}

// What the skinned mesh renderer asks of the animator it finds above it.
class KinetraAnimation final : public IAnimation
{
public:
    static void InitializeClass();
    static void CleanupClass();

    const void* GetGlobalSpaceSkeletonPose(const Vexel::Component& animator) override;
    bool CalculateWorldSpaceMatricesMainThread(Vexel::Component& animator, const uint16_t* boneIndices, int count,
                                               Matrix4x4f* outMatrices) override;
    CalculateSkinMatricesFunction GetCalculateAnimatorSkinMatricesFunc() override;
    bool PathHashesToIndices(Vexel::Component& animator, const uint32_t* pathHashes, int count,
                             uint16_t* outIndices) override;
};

// The job of one renderer's skin matrices (a CalculateSkinMatricesTask):
// root matrix × the pose's node of each bone × the bone's bind pose.
void* DoCalculateAnimatorSkinMatrices(void* task);
// World matrices of the nodes from the animator's global pose, else from
// its avatar's default pose placed at the game object; false when it has
// neither, and nothing is written.
bool CalculateWordSpaceMatrices(Animator& animator, const uint16_t* indices, Matrix4x4f* output, int count);

// The pieces of the above over an avatar constant. Node of each path hash
// of the avatar skeleton: stops at the first that is missing (0xFFFF),
// logs the error naming the avatar (its context, when given) and answers
// false.
bool AvatarSkeletonPathHashesToIndices(const Kinetra::animation::AvatarConstant* constant, const char* avatarName,
                                       const uint32_t* pathHashes, int count, uint16_t* outIndices,
                                       const Object* avatar = nullptr);
// The default pose with node 0 at root, in global space, as matrices.
bool CalculateDefaultPoseWorldMatrices(const Kinetra::animation::AvatarConstant& constant, const Transform& root,
                                       const uint16_t* indices, Matrix4x4f* output, int count);
// Matrices of the pose's nodes; a node the pose lacks gives identity.
void SkeletonPoseNodeMatrices(const Kinetra::skeleton::SkeletonPose& pose, const uint16_t* indices, int count,
                              Matrix4x4f* output);
