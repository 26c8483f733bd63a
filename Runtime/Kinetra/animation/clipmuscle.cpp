// Clip curve counts and the clip-muscle name tables.
#include "Runtime/Kinetra/animation/clipmuscle.h"

#include <algorithm>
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
}
}
