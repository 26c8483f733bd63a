// Clip curve counts, the clip-muscle name tables and a clip's root motion
// from its motion curves.
#include "Runtime/Kinetra/animation/clipmuscle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Kinetra/generic/crc32.h"

namespace Kinetra
{
namespace animation
{
char s_ClipMuscleNameArray[s_ClipMuscleCurveCount][kClipMuscleNameLength] = {};
MuscleIndexId s_ClipMuscleIndexIdArray[s_ClipMuscleCurveCount] = {};

namespace
{
void StoreName(int index, const char* name)
{
    std::strncpy(s_ClipMuscleNameArray[index], name, kClipMuscleNameLength);
    s_ClipMuscleNameArray[index][kClipMuscleNameLength - 1] = '\0';
}

const char* const kMotionAndRootNames[14] = {"MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y",
                                             "MotionQ.z", "MotionQ.w", "RootT.x",   "RootT.y",   "RootT.z",
                                             "RootQ.x",   "RootQ.y",   "RootQ.z",   "RootQ.w"};
}

uint32_t GetClipCurveCount(const Clip& clip)
{
    return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.curveCount;
}

uint32_t GetClipCurveCount(const ClipMuscleConstant& constant)
{
    return constant.m_Clip.IsNull() ? 0 : GetClipCurveCount(*constant.m_Clip);
}

bool HasMotionCurves(const ClipMuscleConstant& constant)
{
    for (int i = 0; i < 7; ++i)
        if (constant.m_IndexArray[i] != -1)
            return true;
    return false;
}

bool MuscleIndexIdSortFunction(MuscleIndexId a, MuscleIndexId b) { return a.id < b.id; }

void InitializeMuscleClipTables()
{
    for (int i = 0; i < 14; ++i)
        StoreName(i, kMotionAndRootNames[i]);
    char scratch[kClipMuscleNameLength];
    static const char* const kT[3] = {".x", ".y", ".z"};
    static const char* const kQ[4] = {".x", ".y", ".z", ".w"};
    for (int g = 0; g < human::kGoalCount; ++g)
    {
        const char* bone = human::BoneName(static_cast<uint32_t>(human::s_HumanGoalInfo[g].m_Index));
        for (int k = 0; k < 3; ++k)
        {
            std::snprintf(scratch, sizeof(scratch), "%sT%s", bone, kT[k]);
            StoreName(14 + 7 * g + k, scratch);
        }
        for (int k = 0; k < 4; ++k)
        {
            std::snprintf(scratch, sizeof(scratch), "%sQ%s", bone, kQ[k]);
            StoreName(14 + 7 * g + 3 + k, scratch);
        }
    }
    for (int m = 0; m < human::kMuscleCount; ++m)
        StoreName(42 + m, human::MuscleName(static_cast<uint32_t>(m)));
    const char* const sides[2] = {"LeftHand.", "RightHand."};
    for (int side = 0; side < 2; ++side)
        for (int f = 0; f < hand::kFingerCount; ++f)
            for (int d = 0; d < hand::kFingerDoFCount; ++d)
            {
                std::snprintf(scratch, sizeof(scratch), "%s%s.%s", sides[side], hand::FingerName(f),
                              hand::FingerDoFName(d));
                StoreName(94 + 20 * side + 4 * f + d, scratch);
            }
    for (int i = 0; i < s_ClipMuscleCurveCount; ++i)
        s_ClipMuscleIndexIdArray[i] = {static_cast<uint32_t>(i), crc32(s_ClipMuscleNameArray[i])};
    std::sort(s_ClipMuscleIndexIdArray, s_ClipMuscleIndexIdArray + s_ClipMuscleCurveCount,
              MuscleIndexIdSortFunction);
}

int32_t FindMuscleIndex(uint32_t id)
{
    const MuscleIndexId* begin = s_ClipMuscleIndexIdArray;
    const MuscleIndexId* end = begin + s_ClipMuscleCurveCount;
    const MuscleIndexId* it = std::lower_bound(begin, end, MuscleIndexId{0, id},
                                               MuscleIndexIdSortFunction);
    return it != end && it->id == id ? static_cast<int32_t>(it->index) : -1;
}

math::xform EvaluateMotion(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime)
{
    float lanes[7] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    ClipInput input;
    input.m_Time = clipTime;
    if (const Clip* clip = constant.m_Clip.Get())
        for (int i = 0; i < 7; ++i)
            if (constant.m_IndexArray[i] != -1)
                lanes[i] = EvaluateClipAtIndex(*clip, input, memory, uint32_t(constant.m_IndexArray[i]));
    math::xform x;
    x.t = math::float4(lanes[0], lanes[1], lanes[2], 0.0f);
    x.q = math::normalize(math::float4(lanes[3], lanes[4], lanes[5], lanes[6]));
    return x;
}

namespace
{
math::float4 Yaw(const math::float4& q) { return math::normalize(math::float4(0.0f, q.y, 0.0f, q.w)); }

// Steps of the bake settings but the loop-blend locks.
math::xform ConditionFree(const ClipMuscleConstant& c, const math::xform& x, const math::xform& start)
{
    math::xform r = x;
    r.q = Yaw(r.q);
    if (c.m_KeepOriginalOrientation)
        r.q = math::normalize(math::quatMul(math::quatConj(Yaw(start.q)), r.q));
    if (c.m_KeepOriginalPositionY)
        r.t.y -= start.t.y;
    if (c.m_KeepOriginalPositionXZ)
    {
        r.t.x -= start.t.x;
        r.t.z -= start.t.z;
    }
    // Bits 0xbfc90fd3 and 0x3fc90fd3: just inside a quarter turn.
    const float limit = 1.5707954f;
    const float half = std::clamp(c.m_OrientationOffsetY * 0.017453292f * 0.5f, -limit, limit);
    r.q = math::quatMul(r.q, math::normalize(math::float4(0.0f, std::tan(half), 0.0f, 1.0f)));
    r.t.y += c.m_Level;
    return r;
}

math::xform Condition(const ClipMuscleConstant& c, const math::xform& x, const math::xform& start)
{
    math::xform r = ConditionFree(c, x, start);
    const math::xform locked = ConditionFree(c, start, start);
    if (c.m_LoopBlendOrientation)
        r.q = locked.q;
    if (c.m_LoopBlendPositionY)
        r.t.y = locked.t.y;
    if (c.m_LoopBlendPositionXZ)
    {
        r.t.x = locked.t.x;
        r.t.z = locked.t.z;
    }
    return r;
}
}

void EvaluateClipRootMotionDeltaX(const ClipMuscleConstant& constant, const ClipMuscleInput& input,
                                  MotionOutput& output, ClipMemory& memory)
{
    output.m_DX = math::xform();
    output.m_MotionX = math::xform();
    if (constant.m_IndexArray[0] == -1)
        return;
    const float offset = input.m_ExtraCycleOffset + constant.m_CycleOffset;
    float previous = 0.0f, current = 0.0f, cycles = 0.0f;
    const float previousTime = ComputeClipTime(input.m_PreviousTime, constant.m_StartTime, constant.m_StopTime, offset,
                                               constant.m_LoopTime, input.m_Reverse, previous, cycles);
    const float currentTime = ComputeClipTime(input.m_Time, constant.m_StartTime, constant.m_StopTime, offset,
                                              constant.m_LoopTime, input.m_Reverse, current, cycles);
    const math::xform sampledPrevious = EvaluateMotion(constant, memory, previousTime);
    const math::xform sampledCurrent = EvaluateMotion(constant, memory, currentTime);
    const math::xform& reference = constant.m_MotionStartX;
    const math::xform P = Condition(constant, sampledPrevious, reference);
    const math::xform N = Condition(constant, sampledCurrent, reference);
    const math::xform A = Condition(constant, constant.m_MotionStartX, reference);
    const math::xform B = Condition(constant, constant.m_MotionStopX, reference);
    output.m_MotionX = N;
    output.m_MotionStartX = A;
    output.m_MotionStopX = B;

    math::xform delta;
    if (!constant.m_LoopTime)
    {
        if (input.m_PreviousTime != input.m_Time)
            delta = math::xformInvMul(P, N);
    }
    else if (std::fabs(current - previous) <= 0.5f)
    {
        if (current != previous)
            delta = math::xformInvMul(P, N);
    }
    else if (current < previous)
        delta = math::xformMul(math::xformInvMul(P, B), math::xformInvMul(A, N));
    else
        delta = math::xformMul(math::xformInvMul(P, A), math::xformInvMul(B, N));

    // Root motion turns about the vertical only, never by more than half a
    // turn per frame.
    const float w = delta.q.w == 0.0f ? 1e-6f : delta.q.w;
    delta.q = math::normalize(math::float4(0.0f, delta.q.y / w, 0.0f, 1.0f));
    if (constant.m_LoopBlendPositionY)
        delta.t.y = 0.0f;
    if (constant.m_LoopBlendPositionXZ)
        delta.t.x = delta.t.z = 0.0f;
    if (constant.m_LoopBlendOrientation)
        delta.q = math::float4(0.0f, 0.0f, 0.0f, 1.0f);
    delta.s = math::float4(1.0f, 1.0f, 1.0f, 1.0f);
    output.m_DX = delta;
}
}
}
