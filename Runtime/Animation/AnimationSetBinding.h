// The animated values of a controller: the bindings of all its clips merged
// into one numbered set, grouped by kind, with each clip told where its
// curves land in that set. Transform curves that hold one constant in every
// clip are listed after the animated ones, so animators may leave them out.
// One set is shared by every animator that plays the controller.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Kinetra/animation/animationset.h"
#include "Runtime/Kinetra/animation/controller.h"

class AnimationClip;
template <class T>
class PPtr;

namespace VexelEngine
{
namespace Animation
{
enum TransformBindType : uint32_t
{
    kBindTransformPosition = 1,
    kBindTransformRotation = 2,
    kBindTransformScale = 3,
};

struct TransformBinding
{
    uint32_t path;
    uint32_t bindType;
};

struct AnimationSetBindings
{
    uint32_t genericBindingsSize = 0;
    GenericBinding* genericBindings = nullptr;
    uint32_t genericPPtrBindingsSize = 0;
    GenericBinding* genericPPtrBindings = nullptr;
    // Transform bindings before this index are animated, the rest constant.
    uint32_t animatedTransformBindingsSize = 0;
    uint32_t transformBindingsSize = 0;
    TransformBinding* transformBindings = nullptr;
    // The values of the constant transform bindings, 3 or 4 each, in order.
    uint32_t constantCurveValueCount = 0;
    float* constantCurveValues = nullptr;
    Kinetra::animation::AnimationSet* animationSet = nullptr;
};

uint32_t GetCurveCountForBindingType(uint32_t bindType);
inline bool IsTransformBinding(const GenericBinding& binding) { return binding.classID == 4; }
// The curves of a humanoid's muscles feed the avatar, not a property.
inline bool IsMuscleBinding(const GenericBinding& binding)
{
    return binding.classID == 95 && binding.customType == 8;
}

// Null for a null controller.
AnimationSetBindings* CreateAnimationSetBindings(const Kinetra::animation::ControllerConstant* controller,
                                                 const std::vector<PPtr<AnimationClip>>& clips,
                                                 Kinetra::memory::Allocator& alloc);
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, Kinetra::memory::Allocator& alloc);
} // namespace Animation
} // namespace VexelEngine
