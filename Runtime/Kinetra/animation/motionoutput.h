// Root-motion output of one clip, blend or layer, and the operations that
// clear, copy, blend and stack such outputs. Each operation works on four
// groups of fields chosen by the generic-motion flag, the human flag and
// the body mask.
#pragma once

#include "Runtime/Kinetra/generic/xform.h"
#include "Runtime/Kinetra/human/human.h"

namespace Kinetra
{
namespace animation
{
struct MotionOutput
{
    math::xform m_DX;
    math::xform m_MotionX;
    math::xform m_MotionStartX;
    math::xform m_MotionStopX;
    math::xform m_PrevRootX;
    math::xform m_PrevLeftFootX;
    math::xform m_PrevRightFootX;
    math::xform m_TargetX;
    float m_GravityWeight = 0.0f;
};

void MotionOutputClear(MotionOutput* out);
void MotionOutputCopy(MotionOutput* out, const MotionOutput* in, bool motion, bool human,
                      const human::HumanPoseMask& mask);
// Rotations missing weight are pulled toward identity; translations are
// not renormalised, so a total weight below 1 shortens them.
void MotionOutputBlend(MotionOutput* out, MotionOutput** in, const float* weights, uint32_t count, bool motion,
                       bool human, const human::HumanPoseMask& mask);
void MotionAddOverrideLayer(MotionOutput* out, const MotionOutput* in, float weight, bool motion, bool human,
                            const human::HumanPoseMask& mask);
void MotionAddAdditiveLayer(MotionOutput* out, const MotionOutput* in, float weight, bool motion, bool human,
                            const human::HumanPoseMask& mask);
}
}
