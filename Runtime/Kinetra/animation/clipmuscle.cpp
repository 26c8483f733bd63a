// Clip curve counts, the clip-muscle name tables and a clip's root motion
// from its motion curves.
#include "Runtime/Kinetra/animation/clipmuscle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Kinetra/generic/LinearScaleBlending.h"
#include "Runtime/Kinetra/generic/crc32.h"

namespace Kinetra
{
namespace animation
{
// Slots share their numbering with m_IndexArray: 0 to 6 motion, 7 to 13 root, 14 to 41 four goals
// of seven lanes, muscles from 42, left-hand fingers from 94, right-hand from 114. EvaluateSeven
// and ReadHumanPose use the same offsets as bare numbers, so a change of layout has to be made in
// each of them.
char s_ClipMuscleNameArray[s_ClipMuscleCurveCount][kClipMuscleNameLength] = {};
// Ordered by id once InitializeMuscleClipTables has run, so a position in this array is not a slot
// number; the slot is kept in each entry's index.
MuscleIndexId s_ClipMuscleIndexIdArray[s_ClipMuscleCurveCount] = {};

namespace
{
void StoreName(int index, const char* name)
{
    // strncpy fills the rest with zeros but leaves no terminator when the name takes the whole
    // slot, so the last byte is set by hand and a longer name is cut.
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

// One bound lane among slots 0 to 6 is enough. The unbound ones are then read as the identity's by
// EvaluateSeven.
bool HasMotionCurves(const ClipMuscleConstant& constant)
{
    for (int i = 0; i < 7; ++i)
        if (constant.m_IndexArray[i] != -1)
            return true;
    return false;
}

// Compares ids alone, which lets FindMuscleIndex search with a probe whose index is a meaningless
// 0.
bool MuscleIndexIdSortFunction(MuscleIndexId a, MuscleIndexId b) { return a.id < b.id; }

// Has to run before FindMuscleIndex is of use. Names come first, then their hashes, then the sort,
// as each step reads what the one before it wrote.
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
            // Each goal takes seven slots, translation before rotation. For goal 2, T.y lands at
            // 14 + 14 + 1 = 29, and the loop below puts Q.y at 14 + 14 + 3 + 1 = 32.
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
                // Twenty slots a hand and four a finger: side 1, finger 1, degree of freedom 2
                // gives 94 + 20 + 4 + 2 = 120, which ReadHumanPose reads as entry 6 of the right
                // hand.
                StoreName(94 + 20 * side + 4 * f + d, scratch);
            }
    // The slot number is stored beside the hash because the sort below moves the entries.
    for (int i = 0; i < s_ClipMuscleCurveCount; ++i)
        s_ClipMuscleIndexIdArray[i] = {static_cast<uint32_t>(i), crc32(s_ClipMuscleNameArray[i])};
    std::sort(s_ClipMuscleIndexIdArray, s_ClipMuscleIndexIdArray + s_ClipMuscleCurveCount,
              MuscleIndexIdSortFunction);
}

int32_t FindMuscleIndex(uint32_t id)
{
    const MuscleIndexId* begin = s_ClipMuscleIndexIdArray;
    const MuscleIndexId* end = begin + s_ClipMuscleCurveCount;
    // Binary search, valid only on the id-sorted table. It yields the first entry whose id is not
    // less than the one sought, which may be a different id or the end, hence both tests below.
    const MuscleIndexId* it = std::lower_bound(begin, end, MuscleIndexId{0, id},
                                               MuscleIndexIdSortFunction);
    return it != end && it->id == id ? static_cast<int32_t>(it->index) : -1;
}

namespace
{
// Curves of a rotation that pass through zero together (keys of q and −q
// interpolated) have no direction: they read as no rotation rather than
// as a rotation that is not a number, which root motion would carry into
// the character's place for good.
math::float4 CurveRotation(const math::float4& q)
{
    // The comparison is false for a NaN dot product as well, so a rotation with a NaN lane also
    // reads as no rotation.
    return math::dot(q, q) > 0.0f ? math::normalize(q) : math::float4(0.0f, 0.0f, 0.0f, 1.0f);
}

// Seven curves from first on as a transform: absent lanes are the
// identity's.
math::xform EvaluateSeven(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime, int first)
{
    // Lane 6 is the quaternion's w, so its default of 1 with zeros elsewhere is the identity. A
    // null clip leaves all seven at these values.
    float lanes[7] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    ClipInput input;
    input.m_Time = clipTime;
    // The test for -1 has to precede the cast, which would turn it into 4294967295. The lanes are
    // read at one common time, so the streamed cursor does not have to go back between them.
    if (const Clip* clip = constant.m_Clip.Get())
        for (int i = 0; i < 7; ++i)
            if (constant.m_IndexArray[first + i] != -1)
                lanes[i] = EvaluateClipAtIndex(*clip, input, memory, uint32_t(constant.m_IndexArray[first + i]));
    math::xform x;
    x.t = math::float4(lanes[0], lanes[1], lanes[2], 0.0f);
    x.q = CurveRotation(math::float4(lanes[3], lanes[4], lanes[5], lanes[6]));
    return x;
}
}

math::xform EvaluateMotion(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime)
{
    return EvaluateSeven(constant, memory, clipTime, 0);
}

math::xform EvaluateRoot(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime)
{
    return EvaluateSeven(constant, memory, clipTime, 7);
}

// The goal number is not checked here and must be 0 to 3: goal 1 reads slots 21 to 27, while 4
// would run into the muscles.
math::xform EvaluateGoal(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime, int32_t goal)
{
    return EvaluateSeven(constant, memory, clipTime, 14 + 7 * goal);
}

namespace
{
// Reads curve values for GetHumanPose: a sampled buffer or the start
// values, unbound curves as the fallback given.
struct SampledReader
{
    // Indexed by curve number with no bound, so the buffer must hold a value for each curve that
    // m_IndexArray names.
    const float* values;
    float operator()(int32_t index, float fallback) const { return index == -1 ? fallback : values[index]; }
};

struct StartReader
{
    const ValueDelta* values;
    uint32_t count;
    float operator()(int32_t index, float fallback) const
    {
        // Unlike the sampled buffer, the start values come with a count. A missing array or a
        // curve past its end falls back just as an unbound curve does.
        return index < 0 || values == nullptr || uint32_t(index) >= count ? fallback : values[index].m_Start;
    }
};

// The counterpart of EvaluateSeven for values that are already at hand: it touches neither the
// clip nor its cursor. The fallback of 1 for the last lane makes an unbound rotation the identity.
template <class Reader>
math::xform PoseTransform(const ClipMuscleConstant& constant, const Reader& read, int first)
{
    const int32_t* at = constant.m_IndexArray + first;
    math::xform x;
    x.t = math::float4(read(at[0], 0.0f), read(at[1], 0.0f), read(at[2], 0.0f), 0.0f);
    x.q = CurveRotation(math::float4(read(at[3], 0.0f), read(at[4], 0.0f), read(at[5], 0.0f), read(at[6], 1.0f)));
    return x;
}

// Sets the goals' translation and rotation but not their scale or weights, nor the look-at fields,
// so those stay as the caller left them. Goals are read as stored, relative to the body;
// EvaluateClipMuscle relies on that when it multiplies them onto it.
template <class Reader>
void ReadHumanPose(const ClipMuscleConstant& constant, const Reader& read, human::HumanPose& pose)
{
    pose.m_RootX = PoseTransform(constant, read, 7);
    for (int g = 0; g < human::kGoalCount; ++g)
    {
        const math::xform goal = PoseTransform(constant, read, 14 + 7 * g);
        pose.m_GoalArray[g].m_X.t = goal.t;
        pose.m_GoalArray[g].m_X.q = goal.q;
    }
    for (int k = 0; k < human::kMuscleCount; ++k)
        pose.m_DoFArray[k] = read(constant.m_IndexArray[42 + k], 0.0f);
    for (int k = 0; k < hand::kDoFCount; ++k)
    {
        pose.m_LeftHandPose.m_DoFArray[k] = read(constant.m_IndexArray[94 + k], 0.0f);
        pose.m_RightHandPose.m_DoFArray[k] = read(constant.m_IndexArray[114 + k], 0.0f);
    }
}
}

void GetHumanPose(const ClipMuscleConstant& constant, const float* values, human::HumanPose& pose)
{
    ReadHumanPose(constant, SampledReader{values}, pose);
}

void GetHumanPose(const ClipMuscleConstant& constant, const ValueDelta* values, human::HumanPose& pose)
{
    // Gives the pose at the clip's start from the stored m_Start values, without sampling.
    ReadHumanPose(constant, StartReader{values, constant.m_ValueArrayDeltaCount}, pose);
}

namespace
{
// Dropping x and z and normalizing what is left keeps the part of the rotation that turns about
// the vertical.
math::float4 Yaw(const math::float4& q) { return math::normalize(math::float4(0.0f, q.y, 0.0f, q.w)); }

// Steps of the bake settings but the loop-blend locks.
math::xform ConditionFree(const ClipMuscleConstant& c, const math::xform& x, const math::xform& start)
{
    math::xform r = x;
    r.q = Yaw(r.q);
    // With the flag set, the heading is measured from the start's, so x equal to start comes out
    // with no turn. The two position flags below likewise subtract the start's height and ground
    // position.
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
    // Degrees to radians, then halved for the quaternion. An offset of 90 gives 0.7854, whose
    // tangent is 1, and (0, 1, 0, 1) normalized is a quarter turn. The clamp keeps the tangent
    // finite at 180, where the half angle reaches its pole.
    const float half = std::clamp(c.m_OrientationOffsetY * 0.017453292f * 0.5f, -limit, limit);
    r.q = math::quatMul(r.q, math::normalize(math::float4(0.0f, std::tan(half), 0.0f, 1.0f)));
    // Added after the start height is taken off, so the level is not cancelled by it.
    r.t.y += c.m_Level;
    return r;
}

math::xform Condition(const ClipMuscleConstant& c, const math::xform& x, const math::xform& start)
{
    math::xform r = ConditionFree(c, x, start);
    // The start sent through the same steps, so a locked axis holds the value it has at the start.
    // With m_KeepOriginalPositionY set and a level of 0.1, a locked height is 0.1 throughout.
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

// From P at normalized time p to N at n, through the stop B and the start A
// when a looping clip wrapped between them.
math::xform FrameDelta(const ClipMuscleConstant& constant, const ClipMuscleInput& input, float p, float n,
                       const math::xform& P, const math::xform& N, const math::xform& A, const math::xform& B)
{
    math::xform delta;
    // Without looping there is no wrap to look for, and the raw times decide whether anything
    // moved. Equal times keep the default identity, free of rounding.
    if (!constant.m_LoopTime)
    {
        if (input.m_PreviousTime != input.m_Time)
            delta = math::xformInvMul(P, N);
    }
    else if (std::fabs(n - p) <= 0.5f)
    {
        // Half a cycle is the dividing line: a larger jump in normalized time is taken for a wrap.
        // From 0.9 to 0.1 is forward, P to B and then A to N. With a clip travelling 2 units that
        // is 0.2 + 0.2 = 0.4. From 0.1 to 0.9 is the same way backwards, -0.4. Whole cycles passed
        // within one step are not counted.
        if (n != p)
            delta = math::xformInvMul(P, N);
    }
    else if (n < p)
        delta = math::xformMul(math::xformInvMul(P, B), math::xformInvMul(A, N));
    else
        delta = math::xformMul(math::xformInvMul(P, A), math::xformInvMul(B, N));
    return delta;
}

// Root motion turns about the vertical only, never by more than half a
// turn per frame, and keeps what the loop-blend locks hold still.
void PostProcessDelta(const ClipMuscleConstant& constant, math::xform& delta)
{
    const float w = delta.q.w == 0.0f ? 1e-6f : delta.q.w;
    delta.q = math::normalize(math::float4(0.0f, delta.q.y / w, 0.0f, 1.0f));
    if (constant.m_LoopBlendPositionY)
        delta.t.y = 0.0f;
    if (constant.m_LoopBlendPositionXZ)
        delta.t.x = delta.t.z = 0.0f;
    // Comes after the rotation has been rebuilt, since it replaces that result outright.
    if (constant.m_LoopBlendOrientation)
        delta.q = math::float4(0.0f, 0.0f, 0.0f, 1.0f);
    delta.s = math::float4(1.0f, 1.0f, 1.0f, 1.0f);
}

// Multiplies the inverse of x by the identity, which is what a default xform is.
math::xform Inverse(const math::xform& x) { return math::xformInvMul(x, math::xform()); }

// The body with its height lowered to its lower foot's when that stands
// below it (feet relative to the body).
math::xform LowestOfFeet(const math::xform& body, const math::xform& left, const math::xform& right)
{
    math::xform r = body;
    // The feet are brought out of the body's space before heights are compared. An upright body at
    // 1.0 with feet at -1.1 and -0.9 has them at -0.1 and 0.1, so the result stands at -0.1.
    // Ground position and rotation are kept.
    r.t.y = std::min(body.t.y, std::min(math::xformMul(body, left).t.y, math::xformMul(body, right).t.y));
    return r;
}

// Reflection across the plane x = 0: turns about x are kept, those about y and z change sign, so a
// yaw of 30 degrees becomes -30.
math::float4 MirrorRotation(const math::float4& q) { return math::float4(q.x, -q.y, -q.z, q.w); }

math::xform MirrorX(const math::xform& x)
{
    math::xform r = x;
    r.t.x = -x.t.x;
    r.q = MirrorRotation(x.q);
    return r;
}

// A goal's transform of side from mirrored into side to: the goals'
// orientation offsets differ by side for the hands.
math::xform MirrorGoal(const math::xform& x, int32_t from, int32_t to)
{
    const math::float4 a = human::HumanGetGoalOrientationOffset(human::Goal(from));
    const math::float4 b = human::HumanGetGoalOrientationOffset(human::Goal(to));
    math::xform r = x;
    r.t.x = -x.t.x;
    // The source side's offset is applied before the reflection and the destination side's is
    // taken off after it, so the reflection works on orientations free of the per-side difference.
    // The order of the factors matters, as rotations do not commute.
    r.q = math::normalize(math::quatMul(MirrorRotation(math::quatMul(x.q, a)), math::quatConj(b)));
    return r;
}

// Flips the lowest bit, pairing goal 0 with 1 and 2 with 3; applied twice it gives the goal back.
int32_t OppositeGoal(int32_t goal) { return goal ^ 1; }

// x applied count times after start; by squaring, so that a target many
// cycles ahead costs no more than a few products.
math::xform Repeat(math::xform start, math::xform x, float count)
{
    // Past a billion cycles the single-precision times cannot tell cycles
    // apart any more.
    uint32_t k = count >= 1e9f ? 1000000000u : uint32_t(count);
    // A fraction of count was dropped by the conversion. For k = 5, binary 101, start takes x, x
    // is squared twice, and start then takes x to the fourth, five in total. The powers of one
    // transform commute, so taking them lowest first changes nothing.
    while (k > 0)
    {
        if (k & 1u)
            start = math::xformMul(start, x);
        k >>= 1;
        if (k > 0)
            x = math::xformMul(x, x);
    }
    return start;
}

// What one evaluation needs besides its inputs: the bake references and
// the loop's body mismatch.
struct ClipFrame
{
    // Chooses where root motion comes from: the motion curves when true, the conditioned body when
    // false. S is used by TargetMotion in the second case alone.
    bool motionPath;
    bool loopBlend;
    math::xform S; // conditioning reference (body path)
    math::xform A; // start and stop references of a wrap
    math::xform B;
    // Written only when loopBlend is set, which is also the condition for each read of it.
    math::xform Dx;
};

// Repeats for the target time the steps by which EvaluateClipMuscle gets N, so that target and
// current motion lie in one space. Motion curves are used raw, without Condition.
math::xform TargetMotion(const ClipMuscleConstant& c, const ClipFrame& frame, ClipMemory& memory, float tm)
{
    if (frame.motionPath)
        return EvaluateMotion(c, memory, tm);
    math::xform body = EvaluateRoot(c, memory, tm);
    if (c.m_HeightFromFeet)
        body = LowestOfFeet(body, EvaluateGoal(c, memory, tm, 0), EvaluateGoal(c, memory, tm, 1));
    return Condition(c, body, frame.S);
}

// The match target for target index (0 motion, 1 body, 2 to 5 a goal) at
// target time tm with normalized time m, in the space of the motion N.
// ahead: the whole cycles the target time lies past the current time.
math::xform TargetTransform(const ClipMuscleConstant& c, const ClipFrame& frame, ClipMemory& memory, int32_t target,
                            float tm, float m, float ahead, const math::xform& N)
{
    const math::xform Mt = TargetMotion(c, frame, memory, tm);
    math::xform X = Mt;
    if (target >= 1)
    {
        X = EvaluateRoot(c, memory, tm);
        // The same correction the current body gets, weighted by the target's own normalized time.
        if (frame.loopBlend)
            X = math::xformMul(X, lsb::xformWeight(frame.Dx, m));
        if (target >= 2)
        {
            // The goal number is target - 2, so target 5 is goal 3. The goal is corrected in the
            // body's space first and only then placed on the body.
            const int32_t g = std::min(target - 2, int32_t(human::kGoalCount - 1));
            math::xform goal = EvaluateGoal(c, memory, tm, g);
            if (frame.loopBlend)
                goal = math::xformMul(goal, lsb::xformWeight(c.m_DeltaPose.m_GoalArray[g].m_X, m));
            X = math::xformMul(X, goal);
        }
    }
    if (frame.loopBlend)
    {
        // A target whole cycles ahead is carried forward by the clip's
        // cycle delta once per cycle; one behind is not carried back.
        if (ahead > 0.0f)
        {
            // The inverse of A times B is the motion of one cycle. For a target two cycles ahead
            // the motion is Mt followed by that step twice, and X keeps its place relative to the
            // motion it was sampled with. For target 0, X is Mt, so the result is the carried
            // motion itself.
            const math::xform macc = Repeat(Mt, math::xformInvMul(frame.A, frame.B), ahead);
            X = math::xformMul(macc, math::xformInvMul(Mt, X));
        }
    }
    return math::xformInvMul(N, X);
}
}

void EvaluateClipRootMotionDeltaX(const ClipMuscleConstant& constant, const ClipMuscleInput& input,
                                  MotionOutput& output, ClipMemory& memory)
{
    // Set before the early return, so a clip without a curve in slot 0 reports no movement.
    // m_MotionStartX and m_MotionStopX are not touched in that case.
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
    // Previous before current: in forward playback the streamed cursor then moves on between the
    // two reads, whereas the other order would send it back to the first frame.
    const math::xform sampledPrevious = EvaluateMotion(constant, memory, previousTime);
    const math::xform sampledCurrent = EvaluateMotion(constant, memory, currentTime);
    const math::xform& reference = constant.m_MotionStartX;
    // All four transforms are conditioned against the one reference, which puts them in the same
    // space and makes the products in FrameDelta meaningful.
    const math::xform P = Condition(constant, sampledPrevious, reference);
    const math::xform N = Condition(constant, sampledCurrent, reference);
    const math::xform A = Condition(constant, constant.m_MotionStartX, reference);
    const math::xform B = Condition(constant, constant.m_MotionStopX, reference);
    output.m_MotionX = N;
    output.m_MotionStartX = A;
    output.m_MotionStopX = B;
    math::xform delta = FrameDelta(constant, input, previous, current, P, N, A, B);
    PostProcessDelta(constant, delta);
    output.m_DX = delta;
}

// Run this before EvaluateClipMuscle on the same output. It leaves the previous body and the feet
// relative to it, as raw curve values; EvaluateClipMuscle reads them and then replaces the feet by
// ones relative to the previous motion, so they have to be sampled anew for each evaluation.
void EvaluateClipMusclePrevTime(const ClipMuscleConstant& constant, const ClipMuscleInput& input,
                                MotionOutput& output, ClipMemory& memory)
{
    float normalized = 0.0f, cycles = 0.0f;
    const float time = ComputeClipTime(input.m_PreviousTime, constant.m_StartTime, constant.m_StopTime,
                                       input.m_ExtraCycleOffset + constant.m_CycleOffset, constant.m_LoopTime,
                                       input.m_Reverse, normalized, cycles);
    output.m_PrevRootX = EvaluateRoot(constant, memory, time);
    output.m_PrevLeftFootX = EvaluateGoal(constant, memory, time, 0);
    output.m_PrevRightFootX = EvaluateGoal(constant, memory, time, 1);
}

// values must hold the curves sampled at the current time, since the body and goals are taken from
// them and not from the clip. Everything is worked out unmirrored in the clip's space, then
// expressed relative to the motion N, and mirrored last.
void EvaluateClipMuscle(const ClipMuscleConstant& c, const ClipMuscleInput& input, const float* values,
                        MotionOutput& output, human::HumanPose& pose, ClipMemory& memory)
{
    const float offset = input.m_ExtraCycleOffset + c.m_CycleOffset;
    float p = 0.0f, n = 0.0f, m = 0.0f, previousCycles = 0.0f, cycles = 0.0f, targetCycles = 0.0f;
    const float tp = ComputeClipTime(input.m_PreviousTime, c.m_StartTime, c.m_StopTime, offset, c.m_LoopTime,
                                     input.m_Reverse, p, previousCycles);
    const float tc = ComputeClipTime(input.m_Time, c.m_StartTime, c.m_StopTime, offset, c.m_LoopTime, input.m_Reverse,
                                     n, cycles);
    const float tm = ComputeClipTime(input.m_TargetTime, c.m_StartTime, c.m_StopTime, offset, c.m_LoopTime,
                                     input.m_Reverse, m, targetCycles);
    // The two flags cancel: a mirrored clip played with the toggle on comes out unmirrored.
    const bool mirror = input.m_MirrorToggle != c.m_Mirror;

    GetHumanPose(c, values, pose);
    math::xform R = pose.m_RootX;
    math::xform G[human::kGoalCount];
    for (int g = 0; g < human::kGoalCount; ++g)
        G[g] = pose.m_GoalArray[g].m_X;
    const math::xform P = output.m_PrevRootX;
    // Working copies, since the feet are corrected for the loop below. P itself stays as sampled
    // and its corrected form goes into Pb.
    math::xform PL = output.m_PrevLeftFootX;
    math::xform PR = output.m_PrevRightFootX;

    ClipFrame frame;
    frame.motionPath = HasMotionCurves(c);
    frame.loopBlend = c.m_LoopTime && c.m_LoopBlend;
    const human::HumanPose& delta = c.m_DeltaPose;
    // The stop body: the start body moved back by the loop's root delta.
    const math::xform E = math::xformMul(c.m_StartX, Inverse(delta.m_RootX));
    math::xform N, Q;
    if (frame.motionPath)
    {
        N = EvaluateMotion(c, memory, tc);
        Q = EvaluateMotion(c, memory, tp);
        frame.S = c.m_MotionStartX;
        frame.A = c.m_MotionStartX;
        frame.B = c.m_MotionStopX;
    }
    else
    {
        math::xform body = R, previous = P, start = c.m_StartX, stop = E;
        if (c.m_HeightFromFeet)
        {
            // Heights are lowered before conditioning, and for all four bodies alike. Were one
            // left out, the delta across a wrap would contain the height difference between body
            // and foot.
            body = LowestOfFeet(R, G[0], G[1]);
            previous = LowestOfFeet(P, PL, PR);
            start = LowestOfFeet(c.m_StartX, c.m_LeftFootStartX, c.m_RightFootStartX);
            // The stop feet are derived as E is, by taking the goal's loop delta back off the
            // start foot.
            stop = LowestOfFeet(E, math::xformMul(c.m_LeftFootStartX, Inverse(delta.m_GoalArray[0].m_X)),
                                math::xformMul(c.m_RightFootStartX, Inverse(delta.m_GoalArray[1].m_X)));
        }
        frame.S = start;
        N = Condition(c, body, frame.S);
        Q = Condition(c, previous, frame.S);
        frame.A = Condition(c, start, frame.S);
        frame.B = Condition(c, stop, frame.S);
    }

    math::xform Pb = P;
    if (frame.loopBlend)
    {
        human::HumanPose scratch;
        human::HumanPoseWeight(scratch, delta, n);
        // This sum matters for the muscles and fingers. The body and goal transforms it leaves in
        // the pose are overwritten at the end from R and G, which were copied before it and are
        // corrected separately.
        human::HumanPoseAdd(pose, pose, scratch);
        // The mismatch of the body between start and stop, each seen from
        // its own motion.
        frame.Dx = math::xformMul(Inverse(math::xformInvMul(frame.B, E)), math::xformInvMul(frame.A, c.m_StartX));
        // At n = 1 the full mismatch is applied, and a body at E then sits relative to B as the
        // start body does relative to A. With heights of 1.0 over A and 1.2 over B, Dx is -0.2,
        // and halfway through the clip the body is moved by -0.1.
        R = math::xformMul(R, lsb::xformWeight(frame.Dx, n));
        for (int g = 0; g < human::kGoalCount; ++g)
            G[g] = math::xformMul(G[g], lsb::xformWeight(delta.m_GoalArray[g].m_X, n));
        // The previous transforms were sampled at p, so they are weighted by p and not by n.
        Pb = math::xformMul(P, lsb::xformWeight(frame.Dx, p));
        PL = math::xformMul(PL, lsb::xformWeight(delta.m_GoalArray[0].m_X, p));
        PR = math::xformMul(PR, lsb::xformWeight(delta.m_GoalArray[1].m_X, p));
    }

    const int32_t target = std::clamp(input.m_TargetIndex, 0, 5);
    const float ahead = targetCycles - cycles;
    // A mirrored goal comes from the other side. Target 2 is goal 0, so target 3 is evaluated and
    // goal 1's transform is mirrored into side 0. Motion and body have no counterpart and take the
    // plain reflection.
    if (mirror && target >= 2)
        output.m_TargetX = MirrorGoal(TargetTransform(c, frame, memory, OppositeGoal(target - 2) + 2, tm, m, ahead, N),
                                      OppositeGoal(target - 2), target - 2);
    else
    {
        output.m_TargetX = TargetTransform(c, frame, memory, target, tm, m, ahead, N);
        if (mirror)
            output.m_TargetX = MirrorX(output.m_TargetX);
    }

    // Both feet are computed before either output is written, because mirroring crosses them over.
    const math::xform left = math::xformInvMul(Q, math::xformMul(Pb, PL));
    const math::xform right = math::xformInvMul(Q, math::xformMul(Pb, PR));
    output.m_PrevLeftFootX = mirror ? MirrorGoal(right, 1, 0) : left;
    output.m_PrevRightFootX = mirror ? MirrorGoal(left, 0, 1) : right;

    output.m_MotionX = N;
    output.m_DX = FrameDelta(c, input, p, n, Q, N, frame.A, frame.B);
    // Motion curves give their delta as it is, turns about other axes included; only motion
    // derived from the body is reduced to a yaw and held by the locks.
    if (!frame.motionPath)
        PostProcessDelta(c, output.m_DX);

    pose.m_RootX = math::xformInvMul(N, R);
    // Needs the new m_RootX from the line above: each goal goes from the body's space to that of
    // the motion.
    for (int g = 0; g < human::kGoalCount; ++g)
        pose.m_GoalArray[g].m_X = math::xformMul(pose.m_RootX, G[g]);

    if (mirror)
    {
        human::HumanPoseMirror(pose, pose);
        // The delta is mirrored along with the pose, or the character would travel to one side
        // while posed for the other.
        output.m_DX = MirrorX(output.m_DX);
    }
}

namespace
{
bool Finite(const math::float4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

bool Finite(const math::xform& x) { return Finite(x.t) && Finite(x.q) && Finite(x.s); }

bool Finite(const human::HumanPose& pose)
{
    bool finite = Finite(pose.m_RootX) && Finite(pose.m_LookAtPosition) && Finite(pose.m_LookAtWeight);
    for (const human::HumanGoal& goal : pose.m_GoalArray)
        finite = finite && Finite(goal.m_X) && std::isfinite(goal.m_WeightT) && std::isfinite(goal.m_WeightR);
    for (float dof : pose.m_DoFArray)
        finite = finite && std::isfinite(dof);
    for (const hand::HandPose* hand : {&pose.m_LeftHandPose, &pose.m_RightHandPose})
        for (float dof : hand->m_DoFArray)
            finite = finite && std::isfinite(dof);
    return finite;
}
}

// Returns a text for the first problem met, or null when these checks find none. The clip's own
// check comes first and its text is passed on unchanged.
const char* FindClipMuscleDamage(const ClipMuscleConstant& constant)
{
    if (!constant.m_Clip.IsNull())
        if (const char* damage = FindClipDamage(*constant.m_Clip))
            return damage;
    // The transforms' scale is tested along with translation and rotation.
    if (!Finite(constant.m_StartX) || !Finite(constant.m_LeftFootStartX) || !Finite(constant.m_RightFootStartX) ||
        !Finite(constant.m_MotionStartX) || !Finite(constant.m_MotionStopX))
        return "a start or stop transform that is not a number";
    if (!Finite(constant.m_DeltaPose))
        return "a loop delta pose that is not a number";
    // These go directly into times and transforms: a level that is not a number, for instance,
    // would make the height of each conditioned transform one too.
    const float settings[5] = {constant.m_StartTime, constant.m_StopTime, constant.m_OrientationOffsetY,
                               constant.m_Level, constant.m_CycleOffset};
    for (float setting : settings)
        if (!std::isfinite(setting))
            return "a time or motion setting that is not a number";
    // A missing array is passed over whatever its count says, in line with StartReader, which then
    // uses the fallbacks.
    if (const ValueDelta* deltas = constant.m_ValueArrayDelta.Get())
        for (uint32_t i = 0; i < constant.m_ValueArrayDeltaCount; ++i)
            if (!std::isfinite(deltas[i].m_Start) || !std::isfinite(deltas[i].m_Stop))
                return "a curve start or stop value that is not a number";
    return nullptr;
}
}
}
