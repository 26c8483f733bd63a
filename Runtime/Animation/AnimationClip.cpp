// Animation clips: the muscle clip's memory, range, events between two
// clip times, rotation curve compression, and the checks of a read.
#include "Runtime/Animation/AnimationClip.h"

#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Kinetra/generic/crc32.h"
#include "Runtime/Misc/DestructionHold.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
AnimationClip::DidModifyClipCallback* gDidModifyClipCallback = nullptr;

bool IsFinite(float v) { return std::isfinite(v); }
bool IsFinite(const Vector3f& v) { return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z); }
bool IsFinite(const Quaternionf& v) { return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z) && IsFinite(v.w); }
// Tangents may be +infinity (a step) but never not-a-number.
bool IsTangent(float v) { return !std::isnan(v); }
bool IsTangent(const Vector3f& v) { return IsTangent(v.x) && IsTangent(v.y) && IsTangent(v.z); }
bool IsTangent(const Quaternionf& v) { return IsTangent(v.x) && IsTangent(v.y) && IsTangent(v.z) && IsTangent(v.w); }

template <class T>
bool IsUsable(const AnimationCurveTpl<T>& curve)
{
    const auto& keys = curve.GetKeys();
    for (size_t i = 0; i < keys.size(); ++i)
    {
        if (!IsFinite(keys[i].time) || !IsFinite(keys[i].value) || !IsTangent(keys[i].inSlope) ||
            !IsTangent(keys[i].outSlope))
            return false;
        // Equal times make a zero-length segment, which evaluates; times
        // that run backwards break every key search.
        if (i > 0 && keys[i].time < keys[i - 1].time)
            return false;
    }
    // Finite keys can still make a segment's cubic overflow (values or
    // tangents near the float range), which evaluates to not-a-number.
    typename AnimationCurveTpl<T>::Cache segment;
    for (size_t i = 0; i + 1 < keys.size(); ++i)
    {
        curve.CalculateCacheData(segment, static_cast<int>(i), static_cast<int>(i + 1), 0.0f);
        for (const T& coefficient : segment.coeff)
            if (!IsFinite(coefficient))
                return false;
    }
    return true;
}

template <class Curves>
const char* FindCurveDamage(const Curves& curves, const char* kind)
{
    for (const auto& record : curves)
        if (!IsClipCurveUsable(record.curve))
            return kind;
    return nullptr;
}

void Widen(std::pair<float, float>& range, float start, float stop)
{
    range.first = std::min(range.first, start);
    range.second = std::max(range.second, stop);
}
}

bool IsClipCurveUsable(const AnimationCurve& curve) { return IsUsable(curve); }
bool IsClipCurveUsable(const AnimationCurveVec3& curve) { return IsUsable(curve); }
bool IsClipCurveUsable(const AnimationCurveQuat& curve) { return IsUsable(curve); }

AnimationClip::AnimationClip(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

AnimationClip::~AnimationClip()
{
    // The states let go of the clip before any of its memory is freed.
    if (gDidModifyClipCallback != nullptr)
        gDidModifyClipCallback(nullptr, m_AnimationStates);
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_ClipAllocator.Reset();
    m_ClipBindingConstant.Clear();
    NotifyObjectUsers(kDidModifyMotion);
    m_AnimationStates.clear();
}

void AnimationClip::InitializeClass()
{
    // Every clip read builds a muscle clip, whose curve names and ids come
    // from these tables.
    Kinetra::InitializeCrc32Table();
    Kinetra::animation::InitializeMuscleClipTables();
    RegisterAllowNameConversion("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterAllowNameConversion("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}

void AnimationClip::SetDidModifyClipCallback(DidModifyClipCallback* callback) { gDidModifyClipCallback = callback; }

void AnimationClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    NotifyObjectUsers(kDidModifyMotion);
    m_CachedRange = {kInfinity, -kInfinity};
    if (gDidModifyClipCallback != nullptr)
        gDidModifyClipCallback(this, m_AnimationStates);
}

void AnimationClip::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_AnimationType >= kLegacy && m_AnimationType <= kHumanoid)
        return;
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_ClipAllocator.Reset();
    m_ClipBindingConstant.Clear();
    m_AnimationType = kLegacy;
}

void AnimationClip::EnsureMuscleClip()
{
    if (m_MuscleClip != nullptr)
        return;
    m_ClipAllocator.Reserve(m_MuscleClipSize);
    m_MuscleClip = m_ClipAllocator.Construct<Kinetra::animation::ClipMuscleConstant>(16);
}

Kinetra::animation::ClipMuscleConstant* AnimationClip::GetRuntimeAsset()
{
    return m_MuscleClip != nullptr && m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
}

std::pair<float, float> AnimationClip::GetRange()
{
    if (m_CachedRange.first != kInfinity || m_CachedRange.second != -kInfinity)
        return m_CachedRange;
    std::pair<float, float> range{kInfinity, -kInfinity};
    for (const QuaternionCurve& c : m_RotationCurves)
        Widen(range, c.curve.GetRange().first, c.curve.GetRange().second);
    for (const Vector3Curve& c : m_PositionCurves)
        Widen(range, c.curve.GetRange().first, c.curve.GetRange().second);
    for (const Vector3Curve& c : m_ScaleCurves)
        Widen(range, c.curve.GetRange().first, c.curve.GetRange().second);
    for (const FloatCurve& c : m_FloatCurves)
        Widen(range, c.curve.GetRange().first, c.curve.GetRange().second);
    // The last object holds for one sample interval after its key.
    for (const PPtrCurve& c : m_PPtrCurves)
        if (!c.curve.empty())
            Widen(range, c.curve.front().time, c.curve.back().time + 1.0f / m_SampleRate);
    if (!m_Events.empty())
        Widen(range, m_Events.front().time, m_Events.back().time);
    if (range.first == kInfinity && range.second == -kInfinity)
        range = {0.0f, 1.0f};
    m_CachedRange = range;
    return range;
}

void AnimationClip::FireAnimationEvents(float fromTime, float toTime, Vexel::Component& receiver)
{
    if (m_Events.empty() || fromTime == toTime)
        return;
    // By index: a receiver may not change the list, but it may destroy
    // objects, which must not leave us walking freed iterators. A function
    // that destroys this clip has it destroyed once its call is over (the
    // event it runs is the clip's own); then nothing more fires.
    const int self = GetInstanceID();
    auto fire = [&](size_t i) {
        {
            Vexel::DestructionHoldScope holdClip(*this);
            FireEvent(m_Events[i], nullptr, receiver);
        }
        return Object::IDToPointerNoThreadCheck(self) == this;
    };
    const size_t count = m_Events.size();
    if (fromTime < toTime)
    {
        if (fromTime == 0.0f && m_Events[0].time == 0.0f && !fire(0))
            return;
        for (size_t i = 0; i < count && i < m_Events.size(); ++i)
            if (m_Events[i].time > fromTime && m_Events[i].time <= toTime && !fire(i))
                return;
        return;
    }
    for (size_t i = 0; i < count && i < m_Events.size(); ++i)
        if (m_Events[i].time > fromTime && !fire(i))
            return;
    for (size_t i = 0; i < count && i < m_Events.size(); ++i)
        if (m_Events[i].time < toTime && !fire(i))
            return;
}

void AnimationClip::CompressCurves(std::vector<CompressedAnimationCurve>& compressed)
{
    compressed.clear();
    compressed.resize(m_RotationCurves.size());
    bool reported = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const AnimationCurveQuat& curve = m_RotationCurves[i].curve;
        if (!reported && curve.GetKeyCount() > 0 && curve.GetKey(0).time < -1e-5f)
        {
            reported = true;
            DebugStringToFile(Format("Animation Clip %s contains negative time keys. This may cause your animation "
                                     "to look wrong, as negative time keys are not supported in compressed "
                                     "animation clips!",
                                     GetName())
                                  .c_str(),
                              0, "", __LINE__, kLogModeLog, GetInstanceID());
        }
        compressed[i].CompressQuatCurve(m_RotationCurves[i]);
    }
}

void AnimationClip::DecompressCurves(const std::vector<CompressedAnimationCurve>& compressed)
{
    m_RotationCurves.resize(compressed.size());
    for (size_t i = 0; i < compressed.size(); ++i)
        compressed[i].DecompressQuatCurve(m_RotationCurves[i]);
}

std::string AnimationClip::FindDamage() const
{
    const char* kind = FindCurveDamage(m_RotationCurves, "rotation");
    if (kind == nullptr)
        kind = FindCurveDamage(m_PositionCurves, "position");
    if (kind == nullptr)
        kind = FindCurveDamage(m_ScaleCurves, "scale");
    if (kind == nullptr)
        kind = FindCurveDamage(m_FloatCurves, "float");
    if (kind != nullptr)
        return std::string("a ") + kind + " curve whose keys are not numbers, too large to evaluate or not in time order";
    for (const PPtrCurve& c : m_PPtrCurves)
        for (size_t i = 0; i < c.curve.size(); ++i)
            if (!std::isfinite(c.curve[i].time) || (i > 0 && c.curve[i].time < c.curve[i - 1].time))
                return "an object curve whose keys are not numbers or are not in time order";
    for (const AnimationEvent& event : m_Events)
        if (!std::isfinite(event.time))
            return "an event whose time is not a number";
    if (!std::isfinite(m_SampleRate) || m_SampleRate <= 0.0f)
        return "a sample rate that is not a positive number";
    if (m_MuscleClip != nullptr)
    {
        const uint32_t curveCount = Kinetra::animation::GetClipCurveCount(*m_MuscleClip);
        for (int32_t index : m_MuscleClip->m_IndexArray)
            if (index < -1 || (index >= 0 && static_cast<uint32_t>(index) >= curveCount))
                return "a muscle clip index beyond its curves";
        // They go into every frame's root motion, and from there into the
        // object's position.
        const Kinetra::animation::ClipMuscleConstant& muscle = *m_MuscleClip;
        auto finite = [](const math::xform& x) {
            const math::float4* lanes[3] = {&x.t, &x.q, &x.s};
            for (const math::float4* v : lanes)
                if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z) || !std::isfinite(v->w))
                    return false;
            return true;
        };
        const float settings[5] = {muscle.m_StartTime, muscle.m_StopTime, muscle.m_OrientationOffsetY, muscle.m_Level,
                                   muscle.m_CycleOffset};
        bool settingsFinite = finite(muscle.m_MotionStartX) && finite(muscle.m_MotionStopX);
        for (float setting : settings)
            settingsFinite = settingsFinite && std::isfinite(setting);
        if (!settingsFinite)
            return "a muscle clip whose times or motion settings are not numbers";
        // Sampling trusts the curves' stored form: a key names the cache
        // entry it writes and the dense table is read by frame.
        // A humanoid clip's start transforms, loop pose and start values
        // enter every frame's pose and root motion.
        if (const char* damage = Kinetra::animation::FindClipMuscleDamage(*m_MuscleClip))
            return std::string("a muscle clip holding ") + damage;
    }
    return std::string();
}

void AnimationClip::DropDamagedContent()
{
    ErrorStringObject(Format("The AnimationClip '%s' is damaged (%s); it is loaded without curves and events.",
                             GetName(), m_Damage.c_str()),
                      this);
    m_RotationCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    m_PPtrCurves.clear();
    m_Events.clear();
    m_CachedRange = {kInfinity, -kInfinity};
    // The muscle clip stays (empty) so that the clip still has one.
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_ClipAllocator.Reset();
    EnsureMuscleClip();
    m_ClipBindingConstant.Clear();
}
