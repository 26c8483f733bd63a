// The clip muscle constant: how a clip's curves map onto the 134 clip-muscle
// curves of a humanoid (motion, root, the four goals, 52 body and 40
// finger muscles), with the clip's time, loop and root-motion settings;
// the start-up tables of those 134 curve names and their ids; and the
// evaluation of such a clip into root motion and a human pose.
#pragma once

#include <cstdint>

#include "Runtime/Kinetra/animation/clip.h"
#include "Runtime/Kinetra/animation/motionoutput.h"
#include "Runtime/Kinetra/human/human.h"

namespace Kinetra
{
namespace animation
{
enum
{
    s_ClipMuscleCurveCount = 134,
    kClipMuscleNameLength = 128,
};

struct ValueDelta
{
    float m_Start = 0.0f;
    float m_Stop = 0.0f;

    static const char* GetTypeString() { return "ValueDelta"; }
    static constexpr bool kTransferAsPlainData = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Stop, "m_Stop");
    }
};

struct ClipMuscleConstant
{
    human::HumanPose m_DeltaPose;
    math::xform m_StartX;
    math::xform m_LeftFootStartX;
    math::xform m_RightFootStartX;
    math::xform m_MotionStartX;
    math::xform m_MotionStopX;
    math::float4 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0.0f;
    float m_StopTime = 1.0f;
    float m_OrientationOffsetY = 0.0f;
    float m_Level = 0.0f;
    float m_CycleOffset = 0.0f;
    float m_AverageAngularSpeed = 0.0f;
    int32_t m_IndexArray[s_ClipMuscleCurveCount];
    uint32_t m_ValueArrayDeltaCount = 0;
    OffsetPtr<ValueDelta> m_ValueArrayDelta;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

    ClipMuscleConstant()
    {
        for (int32_t& index : m_IndexArray)
            index = -1;
    }

    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_DeltaPose, "m_DeltaPose");
        transfer.Transfer(m_StartX, "m_StartX");
        transfer.Transfer(m_LeftFootStartX, "m_LeftFootStartX");
        transfer.Transfer(m_RightFootStartX, "m_RightFootStartX");
        transfer.Transfer(m_MotionStartX, "m_MotionStartX");
        transfer.Transfer(m_MotionStopX, "m_MotionStopX");
        transfer.Transfer(m_AverageSpeed, "m_AverageSpeed");
        TransferOffsetPtr(transfer, m_Clip, "m_Clip");
        transfer.Transfer(m_StartTime, "m_StartTime");
        transfer.Transfer(m_StopTime, "m_StopTime");
        transfer.Transfer(m_OrientationOffsetY, "m_OrientationOffsetY");
        transfer.Transfer(m_Level, "m_Level");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_AverageAngularSpeed, "m_AverageAngularSpeed");
        TransferStaticArray(transfer, m_IndexArray, "m_IndexArray");
        TransferBlobArray(transfer, m_ValueArrayDeltaCount, m_ValueArrayDelta, "m_ValueArrayDelta");
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.Transfer(m_LoopTime, "m_LoopTime");
        transfer.Transfer(m_LoopBlend, "m_LoopBlend");
        transfer.Transfer(m_LoopBlendOrientation, "m_LoopBlendOrientation");
        transfer.Transfer(m_LoopBlendPositionY, "m_LoopBlendPositionY");
        transfer.Transfer(m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
        transfer.Transfer(m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
        transfer.Transfer(m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
        transfer.Transfer(m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
        transfer.Transfer(m_HeightFromFeet, "m_HeightFromFeet");
        transfer.Align();
    }
};

// The clip time of a normalized time between the start and stop times:
// a looping clip plays the fraction of time + cycle offset (negative
// before the start for a negative sum), others time clamped to 0..1;
// reversed from the end. normalizedOut gets that fraction of the range,
// cyclesOut the whole cycles of time + cycle offset.
float ComputeClipTime(float normalizedTime, float startTime, float stopTime, float cycleOffset, bool loop,
                      bool reverse, float& normalizedOut, float& cyclesOut);

// What one evaluation of a clip takes besides its constant.
struct ClipMuscleInput
{
    float m_Time = 0.0f;
    float m_PreviousTime = 0.0f;
    int32_t m_TargetIndex = 0;
    float m_TargetTime = 0.0f;
    bool m_Reverse = false;
    bool m_MirrorToggle = false;
    float m_ExtraCycleOffset = 0.0f;
};

// The seven motion curves at a clip time: absent ones read as the
// identity's lanes, the rotation normalised, the scale 1.
math::xform EvaluateMotion(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime);
// The clip's root motion from its motion curves between the previous and
// the current time, conditioned by its bake settings: the frame delta
// (across a loop's wrap) into m_DX, the conditioned current, start and
// stop transforms. Without a motion curve the delta and the motion are the
// identity and the rest is left alone.
void EvaluateClipRootMotionDeltaX(const ClipMuscleConstant& constant, const ClipMuscleInput& input,
                                  MotionOutput& output, ClipMemory& memory);

// The root (body) and goal curves at a clip time, as EvaluateMotion reads
// the motion curves; goal is 0 to 3 (feet, then hands).
math::xform EvaluateRoot(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime);
math::xform EvaluateGoal(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime, int32_t goal);

// The pose the clip's curves give: root, goals relative to the root,
// muscles and fingers; an unbound curve reads 0 (1 for a rotation's w).
// values holds one sample per curve of the clip, in its curve order.
void GetHumanPose(const ClipMuscleConstant& constant, const float* values, human::HumanPose& pose);
// The same from each curve's value at the clip's start; curves past the
// constant's delta count read as unbound.
void GetHumanPose(const ClipMuscleConstant& constant, const ValueDelta* values, human::HumanPose& pose);

// The body and feet at the input's previous time into the motion output's
// previous transforms, before EvaluateClipMuscle reads them.
void EvaluateClipMusclePrevTime(const ClipMuscleConstant& constant, const ClipMuscleInput& input,
                                MotionOutput& output, ClipMemory& memory);
// A humanoid clip sampled at the input's time (values as for GetHumanPose)
// into a human pose relative to the clip's motion, and its root motion:
// from the motion curves when the clip has them, else from the body under
// the bake settings; the loop's mismatch blended away, the match target,
// the previous feet in the previous motion's space, and the whole result
// mirrored when the input and the constant disagree on mirroring.
void EvaluateClipMuscle(const ClipMuscleConstant& constant, const ClipMuscleInput& input, const float* values,
                        MotionOutput& output, human::HumanPose& pose, ClipMemory& memory);

// Why a humanoid clip constant cannot be evaluated: its clip's stored
// curves are damaged, or a start transform, the delta pose or a start or
// stop value is not a number (they enter every frame's pose and root
// motion). Null when it is sound.
const char* FindClipMuscleDamage(const ClipMuscleConstant& constant);

uint32_t GetClipCurveCount(const ClipMuscleConstant& constant);
// Whether any of the seven motion curves is bound.
bool HasMotionCurves(const ClipMuscleConstant& constant);

struct MuscleIndexId
{
    uint32_t index;
    uint32_t id;
};
bool MuscleIndexIdSortFunction(MuscleIndexId a, MuscleIndexId b);

extern char s_ClipMuscleNameArray[s_ClipMuscleCurveCount][kClipMuscleNameLength];
extern MuscleIndexId s_ClipMuscleIndexIdArray[s_ClipMuscleCurveCount];

void InitializeMuscleClipTables();
// The clip-muscle index of an id, −1 when no curve name has it.
int32_t FindMuscleIndex(uint32_t id);
}
}
