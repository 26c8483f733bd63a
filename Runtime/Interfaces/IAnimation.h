// The state-machine animator's interface to skinned meshes.
#pragma once

#include <cstdint>

class Matrix4x4f;
namespace Vexel
{
class Component;
}

class IAnimation
{
public:
    // An untyped pointer: the signature is not expressed here, so a caller must cast it to the
    // right function type before calling.
    typedef void* CalculateSkinMatricesFunction;

    virtual const void* GetGlobalSpaceSkeletonPose(const Vexel::Component& animator) = 0;
    virtual bool CalculateWorldSpaceMatricesMainThread(Vexel::Component& animator, const uint16_t* boneIndices, int count,
                                                       Matrix4x4f* outMatrices) = 0;
    virtual CalculateSkinMatricesFunction GetCalculateAnimatorSkinMatricesFunc() = 0;
    // Writes 16-bit indices, the element type CalculateWorldSpaceMatricesMainThread takes as
    // boneIndices.
    virtual bool PathHashesToIndices(Vexel::Component& animator, const uint32_t* pathHashes, int count,
                                     uint16_t* outIndices) = 0;
    // Public and virtual, so an implementation can be deleted through this interface.
    virtual ~IAnimation() = default;
};

IAnimation* GetAnimationInterface();
void SetAnimationInterface(IAnimation* animation);
