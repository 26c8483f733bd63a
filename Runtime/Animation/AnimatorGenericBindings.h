// An animator's bindings of its controller's animation set to its own
// hierarchy: a bound curve for every transform, float and reference value,
// the animator's value array with the defaults read from its objects, and
// the writers that copy evaluated values back. Bound objects are watched:
// one being destroyed is cleared from every bound curve at once.
#pragma once

#include <cstdint>

#include "Runtime/Animation/AnimationSetBinding.h"
#include "Runtime/Kinetra/animation/avatar.h"
#include "Runtime/Math/Quaternion.h"

class Transform;

namespace VexelEngine
{
namespace Animation
{
// A transform of an optimised hierarchy (a direct child of the root) that
// follows the evaluated pose of one skeleton node in world space.
struct FlattenedSkeletonBinding
{
    ::Transform* transform = nullptr;
    int32_t skeletonIndex = -1;
    // Its own node, or the node of its skinned mesh's root bone.
    int32_t poseIndex = -1;
};

// Which transform stands for which avatar skeleton node (none for a
// skeleton-less avatar). Only the nodes a human rig needs are bound: the
// human root's node with its ancestors and every other human node alone.
// An optimised hierarchy binds no nodes, only its flattened transforms.
// A bound transform being destroyed leaves its entry null.
struct AvatarBindingConstant
{
    uint32_t skeletonBindingsCount = 0;
    ::Transform** skeletonBindings = nullptr;
    uint32_t transformChangedMask = 0;
    uint32_t flattenedCount = 0;
    FlattenedSkeletonBinding* flattened = nullptr;
};

struct AnimatorGenericBindingConstant
{
    uint32_t transformBindingsCount = 0;
    BoundCurve* transformBindings = nullptr;
    // The set's, parallel to transformBindings: a bound curve cleared by
    // its transform's destruction still holds its place among the values.
    const TransformBinding* transformBindingTypes = nullptr;
    uint32_t genericBindingsCount = 0;
    BoundCurve* genericBindings = nullptr;
    uint32_t genericPPtrBindingsCount = 0;
    BoundCurve* genericPPtrBindings = nullptr;
    uint32_t transformChangedMask = 0;
    bool hasRectTransform = false;
    Kinetra::animation::ControllerBindingConstant* controllerBindingConstant = nullptr;
    // Constant transform curves were all dropped, so clips need be sampled
    // only up to their used curves.
    bool allowConstantClipSamplingOptimization = false;
    int32_t rootPositionIndex = -1;
    int32_t rootRotationIndex = -1;
    int32_t rootScaleIndex = -1;
};

AvatarBindingConstant* CreateAvatarBindingConstant(::Transform& root, const Kinetra::animation::AvatarConstant* avatar,
                                                   Kinetra::memory::Allocator& alloc);
// For a hierarchy whose skeleton transforms were removed: the root's direct
// children, matched to nodes by their names.
AvatarBindingConstant* CreateAvatarBindingConstantOpt(::Transform& root,
                                                      const Kinetra::animation::AvatarConstant* avatar,
                                                      Kinetra::memory::Allocator& alloc);
void DestroyAvatarBindingConstant(AvatarBindingConstant* constant, Kinetra::memory::Allocator& alloc);
// Clears every skeleton binding and flattened transform equal to object.
void InvalidateAvatarBindingObject(AvatarBindingConstant& constant, const ::Object* object);

AnimatorGenericBindingConstant* CreateAnimatorGenericBindings(const AnimationSetBindings& set, ::Transform& root,
                                                              const Kinetra::animation::AvatarConstant* avatar,
                                                              const Kinetra::animation::ControllerConstant* controller,
                                                              bool allowConstantOptimization,
                                                              Kinetra::memory::Allocator& alloc);
// The optimised form: no transform is bound, the transform values drive the
// avatar's skeleton pose and start from its default pose.
AnimatorGenericBindingConstant* CreateAnimatorGenericBindingsOpt(const AnimationSetBindings& set, ::Transform& root,
                                                                 const Kinetra::animation::AvatarConstant* avatar,
                                                                 const Kinetra::animation::ControllerConstant* controller,
                                                                 bool allowConstantOptimization,
                                                                 Kinetra::memory::Allocator& alloc);
void DestroyAnimatorGenericBindings(AnimatorGenericBindingConstant* constant, Kinetra::memory::Allocator& alloc);

// Writers, after evaluation. The transform writer stores local values and
// marks the transforms changed without messages (it runs in jobs, one
// hierarchy each); the main thread then sends one message pass from the
// root (SetTransformPropertyApplyMainThread).
void SetGenericFloatPropertyValues(const AnimatorGenericBindingConstant& bindings, const Kinetra::ValueArray& values);
void SetGenericPPtrPropertyValues(const AnimatorGenericBindingConstant& bindings, const Kinetra::ValueArray& values);
void SetGenericTransformPropertyValues(const AnimatorGenericBindingConstant& bindings,
                                       const Kinetra::ValueArray& values, const ::Transform* skip);
// The pose's local position and rotation into each bound transform but the
// root node's, marked changed without messages; scale is left alone.
void SetHumanTransformPropertyValues(const AvatarBindingConstant& constant,
                                     const Kinetra::skeleton::SkeletonPose& pose);
// Each flattened transform to the world position and rotation of its node
// in the global pose, with change messages (main thread).
void SetFlattenedSkeletonTransformsMainThread(const AvatarBindingConstant& constant,
                                              const Kinetra::skeleton::SkeletonPose& globalPose,
                                              const Kinetra::animation::AvatarConstant* avatar);
bool HasGenericRootTransformPropertyValues(const AnimatorGenericBindingConstant& bindings);
void SetGenericRootTransformPropertyValues(const AnimatorGenericBindingConstant& bindings,
                                           const Kinetra::ValueArray& values, ::Transform& root);
void SetTransformPropertyApplyMainThread(::Transform& root, const AnimatorGenericBindingConstant* generic,
                                         const AvatarBindingConstant* avatar);
// A stored rotation as a unit quaternion (identity for a zero or broken
// one), normalised the way every pose write of the animator is.
Quaternionf NormalizedRotation(const math::float4& q);

} // namespace Animation
} // namespace VexelEngine
