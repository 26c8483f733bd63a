// AnimationClip: the animation asset. For the legacy Animation component it
// holds the keyframed rotation, position, scale, float and object-reference
// curves by path, its sample rate, wrap mode and events; for the animator
// the muscle clip (a Kinetra constant in the clip's own allocator) and its
// bindings. It answers its time range, fires the events between two clip
// times, and tells the legacy states that play it when it is read again
// or destroyed.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Animation/AnimationClipCurves.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Kinetra/animation/clipmuscle.h"
#include "Runtime/Kinetra/generic/memory.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LinkedList.h"

class AnimationState;

struct AnimationClipBindingConstant
{
    dynamic_array<VexelEngine::Animation::GenericBinding> genericBindings{kMemDynamicArray};
    dynamic_array<PPtr<Object>> pptrCurveMapping{kMemDynamicArray};

    // Empties both arrays and frees their memory.
    void Clear()
    {
        genericBindings.clear();
        pptrCurveMapping.clear();
    }

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(genericBindings, "genericBindings");
        transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
    }
};

// The clip's bounds as stored: an AABB whose centre and extent are marked
// as vector nodes in type trees.
struct AnimationClipBounds
{
    AABB& value;

    static const char* GetTypeString() { return "AABB"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        SerializedVector3f center{value.m_Center};
        SerializedVector3f extent{value.m_Extent};
        transfer.Transfer(center, "m_Center", 0x200000);
        transfer.Transfer(extent, "m_Extent", 0x200000);
    }
};

class AnimationClip : public Motion
{
    VX_DECLARE_OBJECT(AnimationClip, Motion, 74, false)
    VX_DECLARE_TRANSFER_REDIRECTS(AnimationClip)
public:
    // The curve and event lists allocate under the animation label.
    template <class T>
    using AnimationVector = std::vector<T, stl_allocator<T, kMemAnimationId>>;
    typedef AnimationVector<QuaternionCurve> QuaternionCurves;
    typedef AnimationVector<Vector3Curve> Vector3Curves;
    typedef AnimationVector<FloatCurve> FloatCurves;
    typedef AnimationVector<PPtrCurve> PPtrCurves;
    typedef AnimationVector<AnimationEvent> Events;
    typedef List<ListNode<AnimationState>> AnimationStateList;
    // Called with the clip (null while it is being destroyed) and the
    // states that play it.
    typedef void DidModifyClipCallback(AnimationClip* clip, AnimationStateList& states);

    enum
    {
        kLegacy = 1,
        kGeneric = 2,
        kHumanoid = 3,
    };

    AnimationClip(MemLabelId label, ObjectCreationMode mode);
    ~AnimationClip() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    virtual bool IsAnimatorMotion() const { return m_AnimationType == kGeneric || m_AnimationType == kHumanoid; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static void InitializeClass();
    static void CleanupClass() {}
    static void SetDidModifyClipCallback(DidModifyClipCallback* callback);

    // (+infinity, −infinity) until computed, then cached until the next
    // AwakeFromLoad; (0, 1) for a clip with nothing in it.
    std::pair<float, float> GetRange();
    bool HasAnimationEvents() const { return !m_Events.empty(); }
    // Fires the events between two clip times into the receiver's scripts;
    // from > to is a wrap past the clip's end.
    void FireAnimationEvents(float fromTime, float toTime, Vexel::Component& receiver);
    // The muscle clip when its stored size is not 0, else null.
    Kinetra::animation::ClipMuscleConstant* GetRuntimeAsset();

    void CompressCurves(std::vector<CompressedAnimationCurve>& compressed);
    void DecompressCurves(const std::vector<CompressedAnimationCurve>& compressed);

    // Curves and events are built by the read pass; tests and the data
    // builder fill them through these and then awaken the clip.
    QuaternionCurves& GetRotationCurves() { return m_RotationCurves; }
    Vector3Curves& GetPositionCurves() { return m_PositionCurves; }
    Vector3Curves& GetScaleCurves() { return m_ScaleCurves; }
    FloatCurves& GetFloatCurves() { return m_FloatCurves; }
    PPtrCurves& GetPPtrCurves() { return m_PPtrCurves; }
    Events& GetEvents() { return m_Events; }
    const Events& GetEvents() const { return m_Events; }
    AnimationStateList& GetAnimationStates() { return m_AnimationStates; }

    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode) { m_WrapMode = mode; }
    bool GetCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    int GetAnimationType() const { return m_AnimationType; }
    void SetAnimationType(int type) { m_AnimationType = type; }
    bool GetUseHighQualityCurve() const { return m_UseHighQualityCurve; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    void SetMuscleClipSize(uint32_t size) { m_MuscleClipSize = size; }
    Kinetra::animation::ClipMuscleConstant* GetMuscleClip() const { return m_MuscleClip; }
    // For building clips in memory (tests, tools): a constant in the clip's
    // own allocator.
    void SetMuscleClip(Kinetra::animation::ClipMuscleConstant* clip) { m_MuscleClip = clip; }
    Kinetra::memory::ChainedAllocator& GetClipAllocator() { return m_ClipAllocator; }
    AnimationClipBindingConstant& GetBindingConstant() { return m_ClipBindingConstant; }

private:
    // Reserves the stored size and constructs an empty constant, once.
    void EnsureMuscleClip();
    // What makes the curves or events unusable, empty when nothing does.
    std::string FindDamage() const;
    // Logs what was wrong and leaves the clip without curves and events.
    void DropDamagedContent();

    Kinetra::memory::ChainedAllocator m_ClipAllocator;
    AnimationStateList m_AnimationStates;
    float m_SampleRate = 60.0f;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int m_WrapMode = 0;
    QuaternionCurves m_RotationCurves;
    Vector3Curves m_PositionCurves;
    Vector3Curves m_ScaleCurves;
    FloatCurves m_FloatCurves;
    PPtrCurves m_PPtrCurves;
    Events m_Events;
    int m_AnimationType = kLegacy;
    Kinetra::animation::ClipMuscleConstant* m_MuscleClip = nullptr;
    uint32_t m_MuscleClipSize = 0;
    AnimationClipBindingConstant m_ClipBindingConstant;
    std::pair<float, float> m_CachedRange{0.0f, 0.0f};
    AABB m_Bounds;
    // What the last read found wrong, empty when nothing.
    std::string m_Damage;
};

template <class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_AnimationType, "m_AnimationType");
    transfer.Transfer(m_Compressed, "m_Compressed", 16);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", 16);
    transfer.Align();

    std::vector<CompressedAnimationCurve> compressed;
    if (transfer.IsReading())
    {
        QuaternionCurves uncompressed;
        transfer.Transfer(uncompressed, "m_RotationCurves", 1);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", 1);
        if (!m_Compressed)
            m_RotationCurves.swap(uncompressed);
    }
    else if (transfer.IsWriting())
    {
        QuaternionCurves none;
        if (m_Compressed)
            CompressCurves(compressed);
        transfer.Transfer(m_Compressed ? none : m_RotationCurves, "m_RotationCurves", 1);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", 1);
    }
    else
    {
        QuaternionCurves rotations;
        transfer.Transfer(rotations, "m_RotationCurves", 1);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", 1);
    }
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", 1);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", 1);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", 1);
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", 1);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    AnimationClipBounds bounds{m_Bounds};
    transfer.Transfer(bounds, "m_Bounds");
    transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");

    // The muscle clip and everything in it come from the clip's allocator.
    transfer.SetUserData(&m_ClipAllocator);
    if (transfer.IsReading() || transfer.IsWriting())
    {
        EnsureMuscleClip();
        transfer.Transfer(*m_MuscleClip, "m_MuscleClip");
    }
    else
    {
        // Described and remapped from an empty constant; the stored size is
        // reserved first as a read would (once: these passes run often).
        if (m_MuscleClip == nullptr && m_ClipAllocator.GetBlockCount() == 0)
            m_ClipAllocator.Reserve(m_MuscleClipSize);
        Kinetra::animation::ClipMuscleConstant empty;
        transfer.Transfer(empty, "m_MuscleClip");
    }
    transfer.SetUserData(nullptr);

    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    transfer.Transfer(m_Events, "m_Events", 1);

    if (transfer.IsReading())
    {
        m_Damage.clear();
        for (const CompressedAnimationCurve& curve : compressed)
            if (!curve.IsValid())
                m_Damage = "a compressed rotation curve whose counts disagree";
        if (m_Damage.empty() && m_Compressed)
            DecompressCurves(compressed);
        if constexpr (std::is_same_v<TransferFunction, StreamedBinaryRead<false>>)
            if (transfer.GetCachedReader().IsOutOfBounds())
                m_Damage = "counts beyond the stored bytes";
        if (m_Damage.empty())
            m_Damage = FindDamage();
        if (!m_Damage.empty())
            DropDamagedContent();
    }
}

// The curves a clip's read pass builds are checked before use: one whose
// keys are not numbers or run backwards in time is no curve.
bool IsClipCurveUsable(const AnimationCurve& curve);
bool IsClipCurveUsable(const AnimationCurveVec3& curve);
bool IsClipCurveUsable(const AnimationCurveQuat& curve);
