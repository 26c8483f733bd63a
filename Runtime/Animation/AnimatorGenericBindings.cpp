// An animator's bindings to its hierarchy and the writers of evaluated
// values (see AnimatorGenericBindings.h).
#include "Runtime/Animation/AnimatorGenericBindings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"

namespace VexelEngine
{
namespace Animation
{
// A reciprocal square root estimate refined by two Newton steps.
Quaternionf NormalizedRotation(const math::float4& q)
{
    // The length test runs first because both ways out of it need the same sum. A zero quaternion
    // gives 0, and a NaN component fails the > comparison because the test is written as a
    // negation.
    const float dot = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Components so large that the sum overflows to infinity also end here, so the caller gets the
    // identity instead of a rotation full of zeros or NaN.
    if (!(dot > 0.0f) || !std::isfinite(dot))
        return Quaternionf::identity();
    float r = 1.0f / std::sqrt(dot);
    // Each step multiplies r by a factor that is 1 once r equals 1/sqrt(dot). With dot = 4, r
    // starts at 0.5 and the factor is 1.5 - 0.5 * 4 * 0.25 = 1, so the steps only trim rounding
    // error.
    r = r * (1.5f - 0.5f * dot * r * r);
    r = r * (1.5f - 0.5f * dot * r * r);
    return Quaternionf(q.x * r, q.y * r, q.z * r, q.w * r);
}

namespace
{
// One transform of the hierarchy as the binding code looks it up: by path hash for the curves of a
// clip set, by node index for the avatar. The pointer is borrowed and these lists live only while
// a Create function runs.
struct BoundTransform
{
    // 0 for the root, so a curve whose path hash is 0 binds to the animator's own transform.
    uint32_t pathHash;
    ::Transform* transform;
    // The avatar node it stands for, −1 for none.
    int32_t skeletonIndex;
};

// The node a path stands for: in a full hierarchy the skeleton node of that
// path, in an optimised one (where only the root's children remain, named
// after their nodes) the node of that name.
int32_t SkeletonIndexOf(uint32_t pathHash, const Kinetra::animation::AvatarConstant* avatar, bool skeletonLookup)
{
    // Without an avatar the transforms still get entries and can be found by path; they just stand
    // for no node.
    if (avatar == nullptr)
        return -1;
    if (skeletonLookup)
        return avatar->m_AvatarSkeleton.IsNull() ? -1
                                                 : Kinetra::skeleton::SkeletonFindNode(avatar->m_AvatarSkeleton.Get(),
                                                                                       pathHash);
    // The name array is searched in order and the index found is used as a skeleton node index, so
    // names and nodes must run in parallel. With two equal names the first one wins.
    const uint32_t* names = avatar->m_SkeletonNameIDArray.IsNull() ? nullptr : avatar->m_SkeletonNameIDArray.Get();
    for (uint32_t i = 0; names != nullptr && i < avatar->m_SkeletonNameIDCount; ++i)
        if (names[i] == pathHash)
            return static_cast<int32_t>(i);
    return -1;
}

// Pre-order from the root; the root's path hash is 0, a child's continues
// its parent's path with "/" and its name.
void GenerateTransformBindingMapRecursive(::Transform& transform, uint32_t state, bool isRoot,
                                          std::vector<BoundTransform>& out,
                                          const Kinetra::animation::AvatarConstant* avatar, bool skeletonLookup)
{
    // state is the running hash before its final complement, which is what lets a child continue
    // it. The complement is taken only for the stored value; passing pathHash down instead of
    // state would give every deeper path a wrong hash.
    const uint32_t pathHash = isRoot ? 0u : ~state;
    out.push_back({pathHash, &transform, SkeletonIndexOf(pathHash, avatar, skeletonLookup)});
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        ::Transform* child = transform.GetChild(i);
        // A child skipped here takes its whole subtree with it, since the descent goes through the
        // child itself.
        if (child == nullptr || child->GetGameObjectPtr() == nullptr)
            continue;
        const char* name = child->GetGameObjectPtr()->GetName();
        // Children of the root start afresh and without a slash, so the root's own name is in no
        // path. For root/Hips/Spine the hashed strings are "Hips" and then "Hips/Spine".
        uint32_t childState = isRoot ? 0xFFFFFFFFu : AppendHashState(state, "/", 1);
        childState = AppendHashState(childState, name, std::strlen(name));
        GenerateTransformBindingMapRecursive(*child, childState, false, out, avatar, skeletonLookup);
    }
}

::Transform* FindBoundTransform(const std::vector<BoundTransform>& map, uint32_t path)
{
    // The list is in pre-order, so of two siblings with the same name the earlier one receives the
    // curves. A path with no transform gives null, which the callers treat as unbound.
    for (const BoundTransform& entry : map)
        if (entry.pathHash == path)
            return entry.transform;
    return nullptr;
}

// Reads the transform's local value in the layout of the value arrays: vectors fill x, y, z and
// leave w at 0, a rotation uses all four. A bind type that is neither position nor rotation is
// read as scale.
math::float4 ValueOf(const ::Transform& transform, uint32_t bindType)
{
    switch (bindType)
    {
        case kBindTransformPosition:
        {
            const Vector3f& p = transform.GetLocalPosition();
            return {p.x, p.y, p.z, 0.0f};
        }
        case kBindTransformRotation:
        {
            const Quaternionf& q = transform.GetLocalRotation();
            return {q.x, q.y, q.z, q.w};
        }
        default:
        {
            const Vector3f& s = transform.GetLocalScale();
            return {s.x, s.y, s.z, 0.0f};
        }
    }
}

// Stored directly and marked pending; rect transforms, whose layout reacts
// to every change, are written only when the value differs.
void WriteTransformValue(::Transform& transform, uint32_t bindType, const math::float4& v, bool compare)
{
    // None of the setters used here sends a change message. That is left to
    // SendTransformChangedToModifiedTransforms, so a whole pose can be written first and announced
    // in one go.
    const Vector3f vector(v.x, v.y, v.z);
    switch (bindType)
    {
    case kBindTransformPosition:
        compare ? transform.SetLocalPositionOnCompareWithoutNotification(vector)
                : transform.SetLocalPositionWithoutNotification(vector);
        break;
    case kBindTransformRotation:
        // Evaluated rotations need not have unit length, so they are normalised on the way into
        // the transform. A degenerate one arrives as the identity.
        compare ? transform.SetLocalRotationOnCompareWithoutNotification(NormalizedRotation(v))
                : transform.SetLocalRotationWithoutNotification(NormalizedRotation(v));
        break;
    case kBindTransformScale:
        compare ? transform.SetLocalScaleOnCompareWithoutNotification(vector)
                : transform.SetLocalScaleWithoutNotification(vector);
        break;
    default:
        break;
    }
}

// Picks the array that holds the values of one bind type. Each type has its own array, so callers
// count bindings per type to find the index: for position, rotation, position the third binding is
// entry 1 of the position values. Other types give null.
Kinetra::BlobArray<math::float4>* TransformValues(Kinetra::ValueArray& values, uint32_t bindType)
{
    switch (bindType)
    {
        case kBindTransformPosition: return &values.m_PositionValues;
        case kBindTransformRotation: return &values.m_QuaternionValues;
        case kBindTransformScale: return &values.m_ScaleValues;
        default: return nullptr;
    }
}

// Matching slots are emptied but not removed. A curve's position in its array is also the position
// of its value, so closing the gap would shift every later curve onto the wrong value.
void ClearBoundCurvesOf(BoundCurve* curves, uint32_t count, const ::Object* object)
{
    for (uint32_t i = 0; i < count; ++i)
        if (curves[i].targetObject == object)
            curves[i] = BoundCurve();
}

// A bound object being destroyed (event code 2) leaves every bound curve.
void GenericBindingCallback(void* userData, ::Object* sender, int eventCode)
{
    // userData is the binding constant itself, registered by RegisterGenericBindingObjects. It
    // must therefore be unregistered before its memory goes, as DestroyAnimatorGenericBindings
    // does.
    if (eventCode != 2)
        return;
    AnimatorGenericBindingConstant& bindings = *static_cast<AnimatorGenericBindingConstant*>(userData);
    // One object can be the target in more than one of the three arrays, so each of them is
    // searched.
    ClearBoundCurvesOf(bindings.transformBindings, bindings.transformBindingsCount, sender);
    ClearBoundCurvesOf(bindings.genericBindings, bindings.genericBindingsCount, sender);
    ClearBoundCurvesOf(bindings.genericPPtrBindings, bindings.genericPPtrBindingsCount, sender);
}

// Calls visit once per bound curve, not once per object: an object with three curves is visited
// three times, and visitors have to cope with that.
template <class Visit>
void ForEachBoundObject(AnimatorGenericBindingConstant& bindings, Visit visit)
{
    for (BoundCurve* curves : {bindings.transformBindings, bindings.genericBindings, bindings.genericPPtrBindings})
    {
        // The array pointer tells which count belongs to it. An array that was not created is null
        // and is passed over whatever count was picked.
        const uint32_t count = curves == bindings.transformBindings ? bindings.transformBindingsCount
                               : curves == bindings.genericBindings ? bindings.genericBindingsCount
                                                                    : bindings.genericPPtrBindingsCount;
        for (uint32_t i = 0; curves != nullptr && i < count; ++i)
            if (curves[i].targetObject != nullptr)
                visit(*curves[i].targetObject);
    }
}

void RegisterGenericBindingObjects(AnimatorGenericBindingConstant& bindings)
{
    // The HasEvent test keeps an object with several curves down to a single registration.
    ForEachBoundObject(bindings, [&](::Object& object) {
        if (!object.HasEvent(&GenericBindingCallback, &bindings))
            object.AddEvent(&GenericBindingCallback, &bindings);
    });
}

void UnregisterGenericBindingObjects(AnimatorGenericBindingConstant& bindings)
{
    // Works from the curves still bound. Objects destroyed earlier were cleared from them by
    // GenericBindingCallback and are not touched again.
    ForEachBoundObject(bindings, [&](::Object& object) { object.RemoveEvent(&GenericBindingCallback, &bindings); });
}

// The kept transform bindings: all, or with the optimisation those up to
// the last constant one that differs from its default. defaultOf(i, out)
// gives binding i's default, false when it has none (then it is skipped).
template <class DefaultOf>
uint32_t KeptTransformBindings(const AnimationSetBindings& set, bool allow, DefaultOf defaultOf)
{
    // Without the optimisation every binding stays, constant or not, and the defaults are not
    // looked at.
    if (!allow)
        return set.transformBindingsSize;
    // The set lists animated bindings first and constant ones after them; the animated ones are
    // always kept. The result is a length, so what is kept is a prefix and ranks within it match
    // those of the full set.
    uint32_t kept = set.animatedTransformBindingsSize;
    uint32_t consumed = 0;
    for (uint32_t i = set.animatedTransformBindingsSize; i < set.transformBindingsSize; ++i)
    {
        // Constant values are packed one binding after another with n floats each. The cursor
        // moves on before any continue, so a skipped binding does not shift the values read for
        // the next one.
        const uint32_t n = GetCurveCountForBindingType(set.transformBindings[i].bindType);
        const float* constants = set.constantCurveValues + consumed;
        consumed += n;
        math::float4 present;
        // A constant whose floats would run past the stored count is not read. Like one without a
        // default, it does not extend the kept range by itself, though a later differing one still
        // brings it in.
        if (consumed > set.constantCurveValueCount || !defaultOf(i, present))
            continue;
        const float current[4] = {present.x, present.y, present.z, present.w};
        // With 4 animated bindings of 7, if only binding 5 differs, kept becomes 6: binding 4
        // stays because it lies before it, and 6 is dropped. The negated comparison makes a NaN
        // count as different. A rotation stored as the negative of the default also counts as
        // different, which merely keeps more bindings.
        for (uint32_t k = 0; k < n; ++k)
            if (!(std::fabs(constants[k] - current[k]) < 0.00001f))
                kept = i + 1;
    }
    return kept;
}

// Compares the constants with what the transforms hold at this moment, so it has to run before
// anything is written to them. targets is indexed like the set's transform bindings; a null entry
// means the path has no transform.
uint32_t KeptTransformBindings(const AnimationSetBindings& set, const std::vector<::Transform*>& targets, bool allow)
{
    return KeptTransformBindings(set, allow, [&](uint32_t i, math::float4& out) {
        if (targets[i] == nullptr)
            return false;
        out = ValueOf(*targets[i], set.transformBindings[i].bindType);
        return true;
    });
}

// Without a hierarchy the defaults are the avatar's default pose of the
// node of the binding's path.
uint32_t KeptTransformBindingsOpt(const AnimationSetBindings& set, const Kinetra::animation::AvatarConstant* avatar,
                                  bool allow)
{
    // Either part may be missing. Then no binding has a default, so with the optimisation on only
    // the animated ones are kept.
    const Kinetra::skeleton::Skeleton* skeleton =
        avatar != nullptr && !avatar->m_AvatarSkeleton.IsNull() ? avatar->m_AvatarSkeleton.Get() : nullptr;
    const Kinetra::skeleton::SkeletonPose* pose =
        avatar != nullptr && !avatar->m_AvatarSkeletonPose.IsNull() ? avatar->m_AvatarSkeletonPose.Get() : nullptr;
    return KeptTransformBindings(set, allow, [&](uint32_t i, math::float4& out) {
        const int32_t node = skeleton != nullptr ? Kinetra::skeleton::SkeletonFindNode(skeleton, set.transformBindings[i].path) : -1;
        // The node comes from the skeleton and the value from the pose, two separately stored
        // arrays, hence the check against the pose's own count.
        if (node < 0 || pose == nullptr || uint32_t(node) >= pose->m_Count)
            return false;
        const math::xform& x = pose->m_X.Get()[node];
        switch (set.transformBindings[i].bindType)
        {
            case kBindTransformPosition: out = x.t; break;
            case kBindTransformRotation: out = x.q; break;
            default: out = x.s; break;
        }
        return true;
    });
}

// Fills the values used when no clip drives a binding. Sources are applied from weakest to
// strongest: the avatar pose, the bound objects' present values, then the controller's own
// defaults. The value array and the skeleton map must already exist.
void InitializeDefaultValues(const AnimatorGenericBindingConstant& bindings, const AnimationSetBindings& set,
                             const Kinetra::animation::ControllerConstant* controller,
                             const Kinetra::animation::AvatarConstant* avatar, bool hierarchy)
{
    Kinetra::ValueArray& values = *bindings.controllerBindingConstant->m_DynamicValuesDefault;
    // Only the path without a hierarchy starts from the avatar pose, because
    // CreateAnimatorGenericBindingsOpt binds no transform curves to read from. The pose finds its
    // places through m_SkeletonTQSMap.
    if (!hierarchy && avatar != nullptr && !avatar->m_AvatarSkeleton.IsNull() && !avatar->m_AvatarSkeletonPose.IsNull())
        Kinetra::animation::ValueFromSkeletonPose(avatar->m_AvatarSkeleton.Get(), avatar->m_AvatarSkeletonPose.Get(),
                                                  bindings.controllerBindingConstant->m_SkeletonTQSMap, values);
    uint32_t ranks[4] = {};
    for (uint32_t i = 0; i < bindings.transformBindingsCount; ++i)
    {
        const uint32_t bindType = set.transformBindings[i].bindType;
        // The rank advances even when the binding has no target. Otherwise one missing transform
        // would move the defaults of every later binding of that type down by one.
        const uint32_t rank = bindType < 4 ? ranks[bindType]++ : 0;
        const BoundCurve& bound = bindings.transformBindings[i];
        Kinetra::BlobArray<math::float4>* part = TransformValues(values, bindType);
        if (bound.targetObject != nullptr && part != nullptr && rank < part->count)
            (*part)[rank] = ValueOf(*static_cast<::Transform*>(bound.targetObject), bindType);
    }
    // Float curves map one to one onto the float values, so curve i reads and fills entry i. An
    // unbound curve leaves its entry as the value array was created.
    for (uint32_t i = 0; i < bindings.genericBindingsCount && i < values.m_FloatValues.count; ++i)
        if (bindings.genericBindings[i].targetType != kUnboundCurve)
            values.m_FloatValues[i] = GetBoundCurveFloatValue(bindings.genericBindings[i]);
    for (uint32_t i = 0; i < bindings.genericPPtrBindingsCount && i < values.m_IntValues.count; ++i)
        if (bindings.genericPPtrBindings[i].targetType != kUnboundCurve)
            values.m_IntValues[i] = GetBoundCurveIntValue(bindings.genericPPtrBindings[i]);
    // Comes last so that the controller's defaults for its parameters replace anything written to
    // the same entries above.
    if (controller != nullptr && set.animationSet != nullptr)
        Kinetra::ValueArrayReverseCopy(controller->m_Values.Get(), controller->m_DefaultValues.Get(),
                                       bindings.controllerBindingConstant->m_DynamicValuesConstant, &values,
                                       set.animationSet->m_ParameterValueIndex);
}

// Builds what evaluation needs beside the curves: the value layout and its defaults, the node map
// and the root-motion flag of each layer. The map and defaults are only allocated here;
// BindControllerTQSMap or its Opt twin and InitializeDefaultValues fill them afterwards.
Kinetra::animation::ControllerBindingConstant* CreateControllerBindingConstant(
    const Kinetra::animation::ControllerConstant* controller, Kinetra::animation::AnimationSet* animationSet,
    const Kinetra::ValueArrayConstant* values, uint32_t valueCount, const Kinetra::animation::AvatarConstant* avatar,
    Kinetra::memory::Allocator& alloc)
{
    using namespace Kinetra;
    animation::ControllerBindingConstant* binding = alloc.Construct<animation::ControllerBindingConstant>(4);
    const skeleton::Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    // One map entry per skeleton node, so the map can be indexed by node. Without a skeleton the
    // pointer stays unset and the functions that bind the map return early.
    if (skeleton != nullptr && skeleton->m_Count > 0)
        binding->m_SkeletonTQSMap = alloc.ConstructArray<animation::SkeletonTQSMap>(skeleton->m_Count, 4);
    // The layout is copied rather than shared because valueCount may be shorter than the set's own
    // list once constant bindings have been dropped. The defaults are then sized from the copy, so
    // both agree.
    binding->m_DynamicValuesConstant = CreateValueArrayConstantCopy(values, valueCount, alloc);
    binding->m_DynamicValuesDefault = CreateValueArray(binding->m_DynamicValuesConstant, alloc);
    // No controller means no layers, and the mask loop below does not run.
    const uint32_t layers = controller != nullptr ? controller->m_LayerCount : 0;
    binding->m_RootMotionLayerMask = alloc.ConstructArray<bool>(layers, 4);
    // A layer carries root motion when its mask holds the root-motion
    // node; without one, the root itself (path 0) stands for it.
    uint32_t rootMotionPath = 0;
    // The bone index is signed and may be negative for an avatar without a root-motion bone. It is
    // checked against the node count before it selects a path hash.
    if (avatar != nullptr && skeleton != nullptr && avatar->m_RootMotionBoneIndex >= 0 &&
        static_cast<uint32_t>(avatar->m_RootMotionBoneIndex) < skeleton->m_Count)
        rootMotionPath = skeleton->m_ID.Get()[avatar->m_RootMotionBoneIndex];
    for (uint32_t i = 0; i < layers; ++i)
    {
        const animation::LayerConstant* layer = animation::GetLayerConstant(*controller, i);
        const skeleton::SkeletonMask* mask = layer != nullptr ? layer->m_SkeletonMask.Get() : nullptr;
        bool root = false;
        // A layer without a mask gets false. An entry for the node with weight 0 does not count
        // either; it takes at least one entry with the right path and a weight above 0.
        for (uint32_t k = 0; mask != nullptr && k < mask->m_Count; ++k)
            root = root ||
                   (mask->m_Data.Get()[k].m_PathHash == rootMotionPath && mask->m_Data.Get()[k].m_Weight > 0.0f);
        binding->m_RootMotionLayerMask[i] = root;
    }
    // These three are borrowed. DestroyControllerBindingConstant does not free them, so avatar,
    // controller and animation set must outlive the binding constant.
    binding->m_Avatar = avatar;
    binding->m_Controller = controller;
    binding->m_AnimationSet = animationSet;
    return binding;
}

// Frees only what CreateControllerBindingConstant allocated, with the same allocator. The constant
// goes last because the pointers to the other blocks are read from it.
void DestroyControllerBindingConstant(Kinetra::animation::ControllerBindingConstant* binding,
                                      Kinetra::memory::Allocator& alloc)
{
    if (binding == nullptr)
        return;
    Kinetra::DestroyValueArray(binding->m_DynamicValuesDefault, alloc);
    Kinetra::DestroyValueArrayConstant(binding->m_DynamicValuesConstant, alloc);
    alloc.Deallocate(binding->m_SkeletonTQSMap);
    alloc.Deallocate(binding->m_RootMotionLayerMask);
    alloc.Deallocate(binding);
}

// Consecutive changed bindings of one object are announced once.
template <class Set>
void WriteBoundCurves(const BoundCurve* curves, uint32_t count, Set set)
{
    ::Object* pending = nullptr;
    // set writes the value and says whether the curve counts as changed. With changed curves on
    // objects A, A, B, A the announcements are A, B, A: only neighbours are merged, so bindings
    // grouped by object give the fewest messages.
    for (uint32_t i = 0; i < count; ++i)
    {
        const BoundCurve& bound = curves[i];
        if (bound.targetType == kUnboundCurve || !set(bound, i))
            continue;
        // The previous object is announced only when the next changed one differs from it, by
        // which time all of its consecutive curves have been written.
        if (pending != nullptr && pending != bound.targetObject)
            BoundCurveValueAwakeGeneric(*pending);
        pending = bound.targetObject;
    }
    // The last changed object has no successor to trigger its announcement. If nothing changed,
    // pending is still null and no message goes out.
    if (pending != nullptr)
        BoundCurveValueAwakeGeneric(*pending);
}
} // namespace

namespace
{
// Per kept transform binding, counting per bind type, the value that
// drives its transform's avatar node: what root motion moves out of a
// root-motion bone's values.
void BindControllerTQSMap(AnimatorGenericBindingConstant& bindings, const std::vector<::Transform*>& targets,
                          const Kinetra::animation::AvatarConstant* avatar)
{
    Kinetra::animation::SkeletonTQSMap* map = bindings.controllerBindingConstant->m_SkeletonTQSMap;
    const Kinetra::skeleton::Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    // Without a skeleton there are no nodes to index by, and no map was allocated.
    if (map == nullptr || skeleton == nullptr)
        return;
    int32_t count[4] = {};
    for (uint32_t i = 0; i < bindings.transformBindingsCount; ++i)
    {
        const uint32_t bindType = bindings.transformBindingTypes[i].bindType;
        if (bindType == 0 || bindType > 3)
            continue;
        // Counted before the target test, so a binding without a transform still uses up its
        // place. If the second of three rotations has no target, the third still gets rank 2,
        // which is where its value lies.
        const int32_t rank = count[bindType]++;
        if (targets[i] == nullptr)
            continue;
        const int32_t node = Kinetra::skeleton::SkeletonFindNode(skeleton, bindings.transformBindingTypes[i].path);
        if (node < 0)
            continue;
        // The three indexes of a node are set independently. A node with only a rotation curve
        // gets just m_QIndex, and the other two keep the values they were constructed with.
        Kinetra::animation::SkeletonTQSMap& entry = map[node];
        (bindType == kBindTransformPosition   ? entry.m_TIndex
         : bindType == kBindTransformRotation ? entry.m_QIndex
                                              : entry.m_SIndex) = rank;
    }
}

// Without a hierarchy every kept transform binding drives the node of its
// path, whether or not a transform of that path remains.
void BindControllerTQSMapOpt(AnimatorGenericBindingConstant& bindings, const AnimationSetBindings& set, uint32_t kept,
                             const Kinetra::animation::AvatarConstant* avatar)
{
    // Works from the set and the kept count instead of the bindings' transform curves, which
    // CreateAnimatorGenericBindingsOpt does not create.
    Kinetra::animation::SkeletonTQSMap* map = bindings.controllerBindingConstant->m_SkeletonTQSMap;
    const Kinetra::skeleton::Skeleton* skeleton =
        avatar != nullptr && !avatar->m_AvatarSkeleton.IsNull() ? avatar->m_AvatarSkeleton.Get() : nullptr;
    if (map == nullptr || skeleton == nullptr)
        return;
    int32_t count[4] = {};
    for (uint32_t i = 0; i < kept; ++i)
    {
        const uint32_t bindType = set.transformBindings[i].bindType;
        if (bindType == 0 || bindType > 3)
            continue;
        // Ranks follow the same per-type counting as in BindControllerTQSMap, so a path that is no
        // node of the skeleton still uses up its place.
        const int32_t rank = count[bindType]++;
        const int32_t node = Kinetra::skeleton::SkeletonFindNode(skeleton, set.transformBindings[i].path);
        if (node < 0 || uint32_t(node) >= skeleton->m_Count)
            continue;
        Kinetra::animation::SkeletonTQSMap& entry = map[node];
        (bindType == kBindTransformPosition   ? entry.m_TIndex
         : bindType == kBindTransformRotation ? entry.m_QIndex
                                              : entry.m_SIndex) = rank;
    }
}
} // namespace

namespace
{
// A bound bone being destroyed (event code 2) leaves the skeleton bindings.
void AvatarBindingCallback(void* userData, ::Object* sender, int eventCode)
{
    // Only pointers are cleared; the arrays keep their length, so node indexes stay valid for the
    // bones that remain.
    if (eventCode == 2)
        InvalidateAvatarBindingObject(*static_cast<AvatarBindingConstant*>(userData), sender);
}

// Covers both forms of the constant: CreateAvatarBindingConstant fills the per-node array and
// CreateAvatarBindingConstantOpt the flattened records. Each non-null entry is dereferenced, so no
// placeholder may be left when this runs.
template <class Visit>
void ForEachBoundBone(AvatarBindingConstant& constant, Visit visit)
{
    for (uint32_t i = 0; i < constant.skeletonBindingsCount; ++i)
        if (constant.skeletonBindings[i] != nullptr)
            visit(*constant.skeletonBindings[i]);
    for (uint32_t i = 0; i < constant.flattenedCount; ++i)
        if (constant.flattened[i].transform != nullptr)
            visit(*constant.flattened[i].transform);
}

void RegisterAvatarBindingObjects(AvatarBindingConstant& constant)
{
    // Two entries may name the same transform, so the callback is added only where it is not yet
    // present.
    ForEachBoundBone(constant, [&](::Object& object) {
        if (!object.HasEvent(&AvatarBindingCallback, &constant))
            object.AddEvent(&AvatarBindingCallback, &constant);
    });
}

void UnregisterAvatarBindingObjects(AvatarBindingConstant& constant)
{
    ForEachBoundBone(constant, [&](::Object& object) { object.RemoveEvent(&AvatarBindingCallback, &constant); });
}

// Stands for a node that is wanted but not bound yet; never a transform.
::Transform* const kWantedBone = reinterpret_cast<::Transform*>(~uintptr_t(0));
} // namespace

// Binds the skeleton nodes that the human pose writes to transforms of a full hierarchy. It marks
// the wanted nodes, walks the hierarchy once to put transforms in their place, then clears the
// marks nothing matched. Without an avatar or skeleton the result is an empty constant, not null.
AvatarBindingConstant* CreateAvatarBindingConstant(::Transform& root, const Kinetra::animation::AvatarConstant* avatar,
                                                   Kinetra::memory::Allocator& alloc)
{
    AvatarBindingConstant* constant = alloc.Construct<AvatarBindingConstant>(4);
    const Kinetra::skeleton::Skeleton* skeleton =
        avatar != nullptr && !avatar->m_AvatarSkeleton.IsNull() ? avatar->m_AvatarSkeleton.Get() : nullptr;
    if (constant == nullptr || skeleton == nullptr || skeleton->m_Count == 0)
        return constant;
    const uint32_t count = skeleton->m_Count;
    constant->skeletonBindings = alloc.ConstructArray<::Transform*>(count, alignof(::Transform*));
    if (constant->skeletonBindings == nullptr)
        return constant;
    // Set only once the array exists, since every loop over the bones relies on this count alone
    // and does not test the pointer.
    constant->skeletonBindingsCount = count;
    const int32_t* human = avatar->m_HumanSkeletonIndexArray.IsNull() ? nullptr : avatar->m_HumanSkeletonIndexArray.Get();
    for (uint32_t i = 0; human != nullptr && i < avatar->m_HumanSkeletonIndexCount; ++i)
    {
        // The human root's node brings its ancestors, so the transforms
        // above the hips follow the pose too; parents come first, so the
        // walk up ends even on damaged data.
        for (int32_t node = human[i]; node >= 0 && uint32_t(node) < count;)
        {
            // Marking first restricts binding to these nodes: a transform whose node is not marked
            // is left out below even though its path is known to the skeleton.
            constant->skeletonBindings[node] = kWantedBone;
            // Only the first human bone climbs. If it is node 3 with parents 2, 1 and 0, nodes 3,
            // 2, 1 and 0 are all marked; the other human bones mark just themselves.
            const int32_t parent = i == 0 ? skeleton->m_Node.Get()[node].m_ParentId : -1;
            // The climb goes on only to a smaller index, so it takes at most as many steps as
            // there are nodes. A parent equal to or above the node ends it.
            node = parent < node ? parent : -1;
        }
    }
    std::vector<BoundTransform> map;
    // Looks nodes up by full path, which is right only while the bones still exist as transforms
    // below the root.
    GenerateTransformBindingMapRecursive(root, 0xFFFFFFFFu, true, map, avatar, true);
    for (const BoundTransform& entry : map)
    {
        // Two transforms of one path: the first in pre-order is the bone.
        const int32_t node = entry.skeletonIndex;
        if (node >= 0 && uint32_t(node) < count && constant->skeletonBindings[node] == kWantedBone)
        {
            constant->skeletonBindings[node] = entry.transform;
            // Non-zero as soon as one bone is bound, which is what
            // SetTransformPropertyApplyMainThread tests before it sends change messages.
            constant->transformChangedMask = 3;
        }
    }
    // Bones missing from the hierarchy stay unbound and are never written.
    for (uint32_t i = 0; i < count; ++i)
        if (constant->skeletonBindings[i] == kWantedBone)
            constant->skeletonBindings[i] = nullptr;
    // Has to follow the clearing loop: registration calls through every non-null entry, and
    // kWantedBone is not an object.
    RegisterAvatarBindingObjects(*constant);
    return constant;
}

// The counterpart for an optimised hierarchy, where bones are no longer transforms. It records
// which direct children of the root follow which node, so that
// SetFlattenedSkeletonTransformsMainThread can place them from the global pose.
AvatarBindingConstant* CreateAvatarBindingConstantOpt(::Transform& root,
                                                      const Kinetra::animation::AvatarConstant* avatar,
                                                      Kinetra::memory::Allocator& alloc)
{
    AvatarBindingConstant* constant = alloc.Construct<AvatarBindingConstant>(4);
    if (constant == nullptr)
        return constant;
    const Kinetra::skeleton::Skeleton* skeleton =
        avatar != nullptr && !avatar->m_AvatarSkeleton.IsNull() ? avatar->m_AvatarSkeleton.Get() : nullptr;
    std::vector<BoundTransform> map;
    // Nodes are looked up by name here. A direct child's path is just its name, so its path hash
    // can be compared with the avatar's name hashes.
    GenerateTransformBindingMapRecursive(root, 0xFFFFFFFFu, true, map, avatar, false);
    std::vector<FlattenedSkeletonBinding> records;
    for (const BoundTransform& entry : map)
    {
        // The map holds the whole subtree, but only direct children of the root are driven.
        // Anything deeper moves along with its parent.
        if (entry.transform->GetParent() != &root)
            continue;
        FlattenedSkeletonBinding record{entry.transform, entry.skeletonIndex, entry.skeletonIndex};
        // A skinned mesh follows its root bone's node rather than its own.
        Vexel::GameObject* go = entry.transform->GetGameObjectPtr();
        const SkinnedMeshRenderer* skin = go != nullptr ? go->QueryComponent<SkinnedMeshRenderer>() : nullptr;
        const Mesh* mesh = skin != nullptr ? skin->GetMesh() : nullptr;
        if (mesh != nullptr && mesh->GetRootBoneNameHash() != 0 && skeleton != nullptr && skeleton->m_Count > 0)
        {
            const int32_t node = Kinetra::skeleton::SkeletonFindNode(skeleton, mesh->GetRootBoneNameHash());
            // If the mesh's root bone is not in the skeleton, the record keeps the node found by
            // the child's own name.
            if (node >= 0)
                record.poseIndex = node;
        }
        // A child that matches no node gets no record, so ordinary objects placed under the root
        // keep their own position.
        if (record.poseIndex != -1)
            records.push_back(record);
    }
    if (!records.empty())
    {
        constant->flattened =
            alloc.ConstructArray<FlattenedSkeletonBinding>(uint32_t(records.size()), alignof(FlattenedSkeletonBinding));
        if (constant->flattened != nullptr)
        {
            // Collected in a vector first because the number of records is known only after the
            // walk. The count is set after the copy and stays unset if the allocation gives null.
            std::copy(records.begin(), records.end(), constant->flattened);
            constant->flattenedCount = uint32_t(records.size());
        }
    }
    RegisterAvatarBindingObjects(*constant);
    return constant;
}

void DestroyAvatarBindingConstant(AvatarBindingConstant* constant, Kinetra::memory::Allocator& alloc)
{
    if (constant == nullptr)
        return;
    // Must come first: it reads both arrays to find the bones, and a bone destroyed later would
    // otherwise call back into freed memory.
    UnregisterAvatarBindingObjects(*constant);
    alloc.Deallocate(constant->skeletonBindings);
    alloc.Deallocate(constant->flattened);
    alloc.Deallocate(constant);
}

// Called by AvatarBindingCallback. Both arrays are searched to the end, since one transform may be
// named more than once. The object is only compared, not used, so it may be in the middle of its
// destruction.
void InvalidateAvatarBindingObject(AvatarBindingConstant& constant, const ::Object* object)
{
    for (uint32_t i = 0; i < constant.skeletonBindingsCount; ++i)
        if (constant.skeletonBindings[i] == object)
            constant.skeletonBindings[i] = nullptr;
    for (uint32_t i = 0; i < constant.flattenedCount; ++i)
        if (constant.flattened[i].transform == object)
            constant.flattened[i].transform = nullptr;
}

// Binds a clip set to a full hierarchy. Paths are resolved to transforms, trailing constant
// bindings that would change nothing are dropped, the curves are bound, and the controller binding
// constant is built and given its defaults. The order matters, since each stage uses what the one
// before produced.
AnimatorGenericBindingConstant* CreateAnimatorGenericBindings(const AnimationSetBindings& set, ::Transform& root,
                                                              const Kinetra::animation::AvatarConstant* avatar,
                                                              const Kinetra::animation::ControllerConstant* controller,
                                                              bool allowConstantOptimization,
                                                              Kinetra::memory::Allocator& alloc)
{
    std::vector<BoundTransform> map;
    GenerateTransformBindingMapRecursive(root, 0xFFFFFFFFu, true, map, avatar, true);
    // Holds one entry for each transform binding of the set, not just the kept ones, because
    // deciding what to keep needs the targets of the constant bindings.
    std::vector<::Transform*> targets(set.transformBindingsSize, nullptr);
    for (uint32_t i = 0; i < set.transformBindingsSize; ++i)
        targets[i] = FindBoundTransform(map, set.transformBindings[i].path);
    const uint32_t kept = KeptTransformBindings(set, targets, allowConstantOptimization);

    AnimatorGenericBindingConstant* bindings = alloc.Construct<AnimatorGenericBindingConstant>(4);
    // True only when no constant transform binding had to be kept. A single one that differs from
    // its default turns it off for the whole animator.
    bindings->allowConstantClipSamplingOptimization =
        allowConstantOptimization && kept == set.animatedTransformBindingsSize;
    bindings->transformBindingsCount = kept;
    // Points into the set instead of copying it, so the set must outlive these bindings. That is
    // why a controller has to tell its animators before it clears its bindings.
    bindings->transformBindingTypes = set.transformBindings;
    bindings->transformBindings = alloc.ConstructArray<BoundCurve>(kept, 8);
    bindings->genericBindingsCount = set.genericBindingsSize;
    bindings->genericBindings = alloc.ConstructArray<BoundCurve>(set.genericBindingsSize, 8);
    bindings->genericPPtrBindingsCount = set.genericPPtrBindingsSize;
    bindings->genericPPtrBindings = alloc.ConstructArray<BoundCurve>(set.genericPPtrBindingsSize, 8);

    // Bindings seen so far per bind type. This is the rank that the writers later count again, so
    // the root's indexes can be used directly on the value arrays.
    int32_t earlier[4] = {};
    for (uint32_t i = 0; i < kept; ++i)
    {
        const uint32_t bindType = set.transformBindings[i].bindType;
        BoundCurve& bound = bindings->transformBindings[i];
        bound.targetType = static_cast<int>(bindType);
        bound.targetObject = targets[i];
        if (targets[i] != nullptr)
        {
            bindings->transformChangedMask |= 3u | (bindType == kBindTransformScale ? 8u : 0u);
            // A single rect transform among the targets switches all transform writes of this
            // animator to the comparing setters.
            bindings->hasRectTransform = bindings->hasRectTransform || targets[i]->GetClassID() == 224;
            if (targets[i] == &root)
            {
                // If the root's rotation is the third rotation binding, rootRotationIndex becomes
                // 2. The root can then be written on its own by
                // SetGenericRootTransformPropertyValues without walking all the bindings.
                int32_t& index = bindType == kBindTransformPosition   ? bindings->rootPositionIndex
                                 : bindType == kBindTransformRotation ? bindings->rootRotationIndex
                                                                      : bindings->rootScaleIndex;
                index = earlier[bindType < 4 ? bindType : 0];
            }
        }
        else
            bound.targetType = kUnboundCurve;
        // Advances for unbound bindings too, as their values still take up a place in the arrays.
        ++earlier[bindType < 4 ? bindType : 0];
    }
    // A path without a transform leaves the slot as it was constructed. When BindGeneric reports
    // kUnbound, the slot is reset so nothing half filled is left in it.
    for (uint32_t i = 0; i < set.genericBindingsSize; ++i)
        if (::Transform* target = FindBoundTransform(map, set.genericBindings[i].path))
            if (BindGeneric(set.genericBindings[i], *target, bindings->genericBindings[i]) == kUnbound)
                bindings->genericBindings[i] = BoundCurve();
    for (uint32_t i = 0; i < set.genericPPtrBindingsSize; ++i)
        if (::Transform* target = FindBoundTransform(map, set.genericPPtrBindings[i].path))
            if (BindPPtrGeneric(set.genericPPtrBindings[i], *target, bindings->genericPPtrBindings[i]) == kUnbound)
                bindings->genericPPtrBindings[i] = BoundCurve();

    // The dropped constant transform values are the set's last values.
    const Kinetra::ValueArrayConstant* values =
        set.animationSet != nullptr ? set.animationSet->m_DynamicValuesConstant : nullptr;
    // Each transform binding is one value in the layout, however many floats it has. With 10
    // values, 6 transform bindings and 4 kept, the layout is cut to 10 - (6 - 4) = 8 values.
    const uint32_t valueCount = values != nullptr ? values->m_Count - (set.transformBindingsSize - kept) : 0;
    bindings->controllerBindingConstant = CreateControllerBindingConstant(controller, set.animationSet, values,
                                                                          valueCount, avatar, alloc);
    // Needs the controller binding constant from the step above, which owns the map being filled.
    BindControllerTQSMap(*bindings, targets, avatar);
    RegisterGenericBindingObjects(*bindings);
    // Runs last: it reads the present values through the bound curves and writes them into the
    // value array of the controller binding constant.
    InitializeDefaultValues(*bindings, set, controller, avatar, true);
    return bindings;
}

// Binds a clip set when the bones have no transforms. Transform curves drive skeleton nodes
// through the node map instead of bound objects, and only float and object reference curves get
// targets. Otherwise the stages match CreateAnimatorGenericBindings.
AnimatorGenericBindingConstant* CreateAnimatorGenericBindingsOpt(const AnimationSetBindings& set, ::Transform& root,
                                                                 const Kinetra::animation::AvatarConstant* avatar,
                                                                 const Kinetra::animation::ControllerConstant* controller,
                                                                 bool allowConstantOptimization,
                                                                 Kinetra::memory::Allocator& alloc)
{
    std::vector<BoundTransform> map;
    GenerateTransformBindingMapRecursive(root, 0xFFFFFFFFu, true, map, avatar, false);
    // There are no transforms to compare with, so constants are measured against the avatar's
    // default pose.
    const uint32_t kept = KeptTransformBindingsOpt(set, avatar, allowConstantOptimization);

    AnimatorGenericBindingConstant* bindings = alloc.Construct<AnimatorGenericBindingConstant>(4);
    bindings->allowConstantClipSamplingOptimization =
        allowConstantOptimization && kept == set.animatedTransformBindingsSize;
    bindings->transformBindingTypes = set.transformBindings;
    bindings->genericBindingsCount = set.genericBindingsSize;
    bindings->genericBindings = alloc.ConstructArray<BoundCurve>(set.genericBindingsSize, 8);
    bindings->genericPPtrBindingsCount = set.genericPPtrBindingsSize;
    bindings->genericPPtrBindings = alloc.ConstructArray<BoundCurve>(set.genericPPtrBindingsSize, 8);

    // A property lives on the transform that stands for its path's node. A
    // path that is no node stays unbound rather than meeting some other
    // transform without a node.
    const Kinetra::skeleton::Skeleton* skeleton =
        avatar != nullptr && !avatar->m_AvatarSkeleton.IsNull() ? avatar->m_AvatarSkeleton.Get() : nullptr;
    // Goes from path to node and from node to transform, because a remaining transform no longer
    // sits at the path the clip was made for. The early return matters: entries without a node
    // hold -1, and a failed lookup would otherwise match the first of them.
    auto targetOf = [&](uint32_t path) -> ::Transform* {
        const int32_t node = skeleton != nullptr ? Kinetra::skeleton::SkeletonFindNode(skeleton, path) : -1;
        if (node < 0)
            return nullptr;
        for (const BoundTransform& entry : map)
            if (entry.skeletonIndex == node)
                return entry.transform;
        return nullptr;
    };
    for (uint32_t i = 0; i < set.genericBindingsSize; ++i)
        if (::Transform* target = targetOf(set.genericBindings[i].path))
            if (BindGeneric(set.genericBindings[i], *target, bindings->genericBindings[i]) == kUnbound)
                bindings->genericBindings[i] = BoundCurve();
    for (uint32_t i = 0; i < set.genericPPtrBindingsSize; ++i)
        if (::Transform* target = targetOf(set.genericPPtrBindings[i].path))
            if (BindPPtrGeneric(set.genericPPtrBindings[i], *target, bindings->genericPPtrBindings[i]) == kUnbound)
                bindings->genericPPtrBindings[i] = BoundCurve();

    const Kinetra::ValueArrayConstant* values =
        set.animationSet != nullptr ? set.animationSet->m_DynamicValuesConstant : nullptr;
    // Cut in the same way as with a hierarchy, so the value layout ends with the last kept
    // transform binding.
    const uint32_t valueCount = values != nullptr ? values->m_Count - (set.transformBindingsSize - kept) : 0;
    bindings->controllerBindingConstant = CreateControllerBindingConstant(controller, set.animationSet, values,
                                                                          valueCount, avatar, alloc);
    // Must come before InitializeDefaultValues, which uses this map to put the avatar pose into
    // the value array.
    BindControllerTQSMapOpt(*bindings, set, kept, avatar);
    RegisterGenericBindingObjects(*bindings);
    InitializeDefaultValues(*bindings, set, controller, avatar, false);
    return bindings;
}

void DestroyAnimatorGenericBindings(AnimatorGenericBindingConstant* bindings, Kinetra::memory::Allocator& alloc)
{
    if (bindings == nullptr)
        return;
    // Comes before the arrays are freed, because the bound objects are found through them and
    // their callbacks point at this constant.
    UnregisterGenericBindingObjects(*bindings);
    DestroyControllerBindingConstant(bindings->controllerBindingConstant, alloc);
    alloc.Deallocate(bindings->transformBindings);
    alloc.Deallocate(bindings->genericBindings);
    alloc.Deallocate(bindings->genericPPtrBindings);
    alloc.Deallocate(bindings);
}

// Writes float curve i from float value i. A curve beyond the end of the value array counts as
// unchanged, so it is neither written nor announced.
void SetGenericFloatPropertyValues(const AnimatorGenericBindingConstant& bindings, const Kinetra::ValueArray& values)
{
    WriteBoundCurves(bindings.genericBindings, bindings.genericBindingsCount, [&](const BoundCurve& bound, uint32_t i) {
        return i < values.m_FloatValues.count && SetBoundCurveFloatValue(bound, values.m_FloatValues[i]);
    });
}

// Does the same for object reference curves, whose values travel as integers in m_IntValues.
void SetGenericPPtrPropertyValues(const AnimatorGenericBindingConstant& bindings, const Kinetra::ValueArray& values)
{
    WriteBoundCurves(bindings.genericPPtrBindings, bindings.genericPPtrBindingsCount,
                     [&](const BoundCurve& bound, uint32_t i) {
                         return i < values.m_IntValues.count && SetBoundCurveIntValue(bound, values.m_IntValues[i]);
                     });
}

// Writes the bound transforms without sending change messages; SetTransformPropertyApplyMainThread
// does that afterwards. skip leaves out one transform, or none when it is null, so a caller can
// handle that one separately.
void SetGenericTransformPropertyValues(const AnimatorGenericBindingConstant& bindings,
                                       const Kinetra::ValueArray& values, const ::Transform* skip)
{
    uint32_t ranks[4] = {};
    // The cast only lets TransformValues be reused, as it takes a non-const array. The values are
    // read and not changed.
    Kinetra::ValueArray& readable = const_cast<Kinetra::ValueArray&>(values);
    for (uint32_t i = 0; i < bindings.transformBindingsCount; ++i)
    {
        const BoundCurve& bound = bindings.transformBindings[i];
        const uint32_t bindType = bindings.transformBindingTypes[i].bindType;
        if (bindType == 0 || bindType > 3)
            continue;
        // Counted before the unbound and skip tests. If the skipped transform did not use up its
        // rank, every later binding of its type would get its neighbour's value.
        const uint32_t rank = ranks[bindType]++;
        if (bound.targetObject == nullptr || bound.targetObject == skip)
            continue;
        const Kinetra::BlobArray<math::float4>* part = TransformValues(readable, bindType);
        if (rank < part->count)
            WriteTransformValue(*static_cast<::Transform*>(bound.targetObject), bindType, (*part)[rank],
                                bindings.hasRectTransform);
    }
}

void SetHumanTransformPropertyValues(const AvatarBindingConstant& constant,
                                     const Kinetra::skeleton::SkeletonPose& pose)
{
    // Bones and pose come from different places and may differ in length; only nodes present in
    // both are written.
    const uint32_t count = std::min(constant.skeletonBindingsCount, pose.m_Count);
    const math::xform* x = pose.m_X.Get();
    // Node 0 is left out, so a transform bound to it keeps its own position and rotation even
    // though CreateAvatarBindingConstant may have bound it.
    for (uint32_t i = 1; i < count; ++i)
    {
        ::Transform* bone = constant.skeletonBindings[i];
        if (bone == nullptr)
            continue;
        // Position and rotation are stored without comparing, and scale is not written at all: the
        // bone keeps the scale it has.
        WriteTransformValue(*bone, kBindTransformPosition, x[i].t, false);
        WriteTransformValue(*bone, kBindTransformRotation, x[i].q, false);
    }
}

void SetFlattenedSkeletonTransformsMainThread(const AvatarBindingConstant& constant,
                                              const Kinetra::skeleton::SkeletonPose& globalPose,
                                              const Kinetra::animation::AvatarConstant* /*avatar*/)
{
    const math::xform* x = globalPose.m_X.Get();
    // Read afresh each time: a change message may destroy a later transform,
    // which clears its record.
    for (uint32_t i = 0; i < constant.flattenedCount; ++i)
    {
        const FlattenedSkeletonBinding& record = constant.flattened[i];
        // A record is passed over when its transform has been destroyed, when it has no node, or
        // when the pose is shorter than the skeleton the record was made from.
        if (record.transform == nullptr || record.poseIndex < 0 || uint32_t(record.poseIndex) >= globalPose.m_Count)
            continue;
        const math::xform& pose = x[record.poseIndex];
        // Takes the global pose because the bones between the root and this child no longer exist
        // as transforms. The pose's scale is not applied.
        record.transform->SetPositionAndRotationSafe(Vector3f(pose.t.x, pose.t.y, pose.t.z),
                                                     NormalizedRotation(pose.q));
    }
}

// -1 marks a part of the root that no kept binding drives. One driven part is enough for true.
bool HasGenericRootTransformPropertyValues(const AnimatorGenericBindingConstant& bindings)
{
    return bindings.rootPositionIndex != -1 || bindings.rootRotationIndex != -1 || bindings.rootScaleIndex != -1;
}

void SetGenericRootTransformPropertyValues(const AnimatorGenericBindingConstant& bindings,
                                           const Kinetra::ValueArray& values, ::Transform& root)
{
    // Pairs each index with its bind type, so one loop can write all three parts. An index of -1
    // or one beyond the value array skips just that part.
    const std::pair<int32_t, uint32_t> parts[3] = {{bindings.rootPositionIndex, kBindTransformPosition},
                                                   {bindings.rootRotationIndex, kBindTransformRotation},
                                                   {bindings.rootScaleIndex, kBindTransformScale}};
    Kinetra::ValueArray& readable = const_cast<Kinetra::ValueArray&>(values);
    for (const auto& part : parts)
    {
        const Kinetra::BlobArray<math::float4>* array = TransformValues(readable, part.second);
        if (part.first >= 0 && static_cast<uint32_t>(part.first) < array->count)
            WriteTransformValue(root, part.second, (*array)[part.first], bindings.hasRectTransform);
    }
    // Sent after all three parts are in, so listeners see the finished root. It is sent even if no
    // part was written.
    root.SendTransformChangedToModifiedTransforms();
}

// Announces in one pass what the silent writers stored. Either constant may be null, and nothing
// is sent when neither has bound a transform, which their masks recorded when they were created.
void SetTransformPropertyApplyMainThread(::Transform& root, const AnimatorGenericBindingConstant* generic,
                                         const AvatarBindingConstant* avatar)
{
    if ((generic != nullptr && generic->transformChangedMask != 0) ||
        (avatar != nullptr && avatar->transformChangedMask != 0))
        root.SendTransformChangedToModifiedTransforms();
}
} // namespace Animation
} // namespace VexelEngine
