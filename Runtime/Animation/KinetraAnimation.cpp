// The engine's allocator for Kinetra blocks, and the skinning side of the
// animator (see KinetraAnimation.h).
#include "Runtime/Animation/KinetraAnimation.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Kinetra/skeleton/skeleton.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Kinetra
{
namespace memory
{
// Supplies counted, labelled memory for Kinetra blocks and turns skeleton poses into bone matrices
// for skinned meshes. Path hashes are first resolved to node indices, which later select nodes
// from a pose. The job multiplies those node matrices by a root matrix and bind poses, while the
// main-thread route stops at the node matrices and can fall back to the avatar's default pose.
// Both routes convert nodes through SkeletonPoseNodeMatrices, so an index out of range is treated
// alike in each.
void* KinetraAllocator::Allocate(size_t size, size_t alignment)
{
    // Alignment has a floor of 4: a request for 1 gets 4, a request for 16 stays 16.
    void* p = VX_MALLOC_ALIGNED(m_Label, size, static_cast<int>(std::max<size_t>(alignment, 4)));
    if (p != nullptr)
    {
        // Only successful allocations count, matching Deallocate, which ignores null. Relaxed
        // order is enough because the counters publish no other memory.
        m_Live.fetch_add(1, std::memory_order_relaxed);
        m_Allocations.fetch_add(1, std::memory_order_relaxed);
    }
    return p;
}

// The block must come from this same allocator, since both the label and the live count belong to
// it.
void KinetraAllocator::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    m_Live.fetch_sub(1, std::memory_order_relaxed);
    VX_FREE(m_Label, p);
}
}
}

// --- skinning ---

namespace
{
// Only x, y and z of the translation and scale are used; their fourth components are dropped.
Matrix4x4f SkinNodeMatrix(const math::xform& x)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(x.t.x, x.t.y, x.t.z), VexelEngine::Animation::NormalizedRotation(x.q),
             Vector3f(x.s.x, x.s.y, x.s.z));
    return m;
}
}

void KinetraAnimation::InitializeClass()
{
    // The classes are initialised again when the engine starts again in one
    // process: the interface the first start made serves on (a new one
    // would leave it behind, never freed).
    if (dynamic_cast<KinetraAnimation*>(GetAnimationInterface()) == nullptr)
        SetAnimationInterface(new KinetraAnimation());
}

void KinetraAnimation::CleanupClass()
{
    delete GetAnimationInterface();
    // Clearing the pointer keeps later callers off the deleted object and lets InitializeClass
    // create a new one, as its cast of null yields null.
    SetAnimationInterface(nullptr);
}

// The component must really be an Animator: the cast is unchecked. The pose leaves as an untyped
// pointer, so the receiver has to know it is a SkeletonPose.
const void* KinetraAnimation::GetGlobalSpaceSkeletonPose(const Vexel::Component& animator)
{
    return static_cast<const Animator&>(animator).GetGlobalSpaceSkeletonPose();
}

bool KinetraAnimation::CalculateWorldSpaceMatricesMainThread(Vexel::Component& animator, const uint16_t* boneIndices,
                                                             int count, Matrix4x4f* outMatrices)
{
    // The free function takes the output before the count, the reverse of this method.
    return CalculateWordSpaceMatrices(static_cast<Animator&>(animator), boneIndices, outMatrices, count);
}

// The result is a free function with no animator bound to it, so everything the job reads has to
// be in its task.
IAnimation::CalculateSkinMatricesFunction KinetraAnimation::GetCalculateAnimatorSkinMatricesFunc()
{
    return reinterpret_cast<CalculateSkinMatricesFunction>(&DoCalculateAnimatorSkinMatrices);
}

bool KinetraAnimation::PathHashesToIndices(Vexel::Component& component, const uint32_t* pathHashes, int count,
                                           uint16_t* outIndices)
{
    Animator& animator = static_cast<Animator&>(component);
    // The renderer then skins from its bone transforms.
    if (animator.GetHasTransformHierarchy())
        return false;
    const Kinetra::animation::AvatarConstant* constant = animator.GetAvatarConstant();
    const Avatar* avatar = animator.GetAvatar();
    return AvatarSkeletonPathHashesToIndices(constant, avatar != nullptr ? avatar->GetName() : "", pathHashes, count,
                                             outIndices, avatar);
}

bool AvatarSkeletonPathHashesToIndices(const Kinetra::animation::AvatarConstant* constant, const char* avatarName,
                                       const uint32_t* pathHashes, int count, uint16_t* outIndices,
                                       const Object* avatar)
{
    // This refusal logs nothing and leaves outIndices untouched.
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull())
        return false;
    const Kinetra::skeleton::Skeleton* skeleton = constant->m_AvatarSkeleton.Get();
    for (int i = 0; i < count; ++i)
    {
        const int32_t node = Kinetra::skeleton::SkeletonFindNode(skeleton, pathHashes[i]);
        // Stored before the check, so a miss leaves -1 as 65535. If the third of five hashes is
        // missing, entries 0 and 1 are valid, entry 2 is 65535, and entries 3 and 4 are not
        // written.
        outIndices[i] = static_cast<uint16_t>(node);
        if (node == -1)
        {
            ErrorStringObject(Format("The input bones do not match the skeleton of the Avatar(%s).\nPlease check if "
                                     "the Avatar is generated in optimized mode, or if the Avatar is valid for the "
                                     "attached SkinnedMeshRenderer.",
                                     avatarName),
                              avatar);
            return false;
        }
    }
    return true;
}

// Parents are not applied here, so the pose must already be in the space the caller wants. Every
// one of the count outputs is written; with 40 nodes, index 39 is read and index 40 gives
// identity.
void SkeletonPoseNodeMatrices(const Kinetra::skeleton::SkeletonPose& pose, const uint16_t* indices, int count,
                              Matrix4x4f* output)
{
    const math::xform* nodes = pose.m_X.Get();
    for (int i = 0; i < count; ++i)
    {
        // A binding older than the pose may name a node it no longer has.
        if (nodes == nullptr || indices[i] >= pose.m_Count)
            output[i].SetIdentity();
        else
            output[i] = SkinNodeMatrix(nodes[indices[i]]);
    }
}

void* DoCalculateAnimatorSkinMatrices(void* data)
{
    CalculateSkinMatricesTask& task = *static_cast<CalculateSkinMatricesTask*>(data);
    const Kinetra::skeleton::SkeletonPose* pose = static_cast<const Kinetra::skeleton::SkeletonPose*>(task.poseSource);
    // Leaves outPose as it was. Rejecting negative counts here also matters for the cast to size_t
    // below, where -1 would become a huge count.
    if (pose == nullptr || task.boneCount <= 0)
        return nullptr;
    SkeletonPoseNodeMatrices(*pose, task.skeletonIndices, task.boneCount, task.outPose);
    // outPose is both input and result: it holds the node matrices from the step above, and each
    // is replaced by its finished skin matrix.
    MultiplyMatrixArrayWithBase4x4_NEON(task.rootPose.GetPtr(), task.outPose->GetPtr(), task.bindPose->GetPtr(),
                                        task.outPose->GetPtr(), static_cast<size_t>(task.boneCount));
    return nullptr;
}

bool CalculateDefaultPoseWorldMatrices(const Kinetra::animation::AvatarConstant& constant, const Transform& root,
                                       const uint16_t* indices, Matrix4x4f* output, int count)
{
    using namespace Kinetra;
    const skeleton::Skeleton* avatarSkeleton = constant.m_AvatarSkeleton.Get();
    if (avatarSkeleton == nullptr || avatarSkeleton->m_Count == 0)
        return false;
    memory::KinetraAllocator temp(kMemTempAlloc);
    skeleton::SkeletonPose* pose = skeleton::CreateSkeletonPose(avatarSkeleton, temp);
    if (pose == nullptr)
        return false;
    // Without a default pose, the nodes below the root keep whatever CreateSkeletonPose gave them.
    if (!constant.m_DefaultPose.IsNull())
        skeleton::SkeletonPoseCopy(constant.m_DefaultPose.Get(), pose);
    const Vector3f p = root.GetPosition();
    const Quaternionf q = root.GetRotation();
    // Lossy scale is one factor per axis, so any skew from rotated, unevenly scaled parents is
    // lost.
    const Vector3f s = root.GetWorldScaleLossy();
    // Node 0 exists because an empty skeleton was refused above. It is replaced after the copy,
    // which would overwrite it, and before the global pass, which carries the placement down to
    // the children.
    math::xform& top = pose->m_X.Get()[0];
    top.t = math::float4(p.x, p.y, p.z, 0.0f);
    top.q = math::float4(q.x, q.y, q.z, q.w);
    top.s = math::float4(s.x, s.y, s.z, 1.0f);
    skeleton::SkeletonPoseComputeGlobal(avatarSkeleton, pose, pose);
    SkeletonPoseNodeMatrices(*pose, indices, count, output);
    // The matrices are already copied out, so the pose can go back to the allocator that made it.
    skeleton::DestroySkeletonPose(pose, temp);
    return true;
}

bool CalculateWordSpaceMatrices(Animator& animator, const uint16_t* indices, Matrix4x4f* output, int count)
{
    // An evaluated pose wins, and the object's transform is not read on this path.
    if (const Kinetra::skeleton::SkeletonPose* pose = animator.GetGlobalSpaceSkeletonPose())
    {
        SkeletonPoseNodeMatrices(*pose, indices, count, output);
        return true;
    }
    const Kinetra::animation::AvatarConstant* constant = animator.GetAvatarConstant();
    // On an inactive object no data set is made: the avatar's own constant.
    if (constant == nullptr)
        if (const Avatar* avatar = animator.GetAvatar())
            constant = avatar->GetAsset();
    const Transform* root = animator.GetObjectTransform();
    if (constant == nullptr || root == nullptr)
        return false;
    return CalculateDefaultPoseWorldMatrices(*constant, *root, indices, output, count);
}
