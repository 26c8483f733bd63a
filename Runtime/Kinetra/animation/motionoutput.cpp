// The four groups of a motion output and the operations over them.
#include "Runtime/Kinetra/animation/motionoutput.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Kinetra/generic/LinearScaleBlending.h"

namespace Kinetra
{
namespace animation
{
namespace
{
enum Group
{
    kDeltaGroup,
    kMotionGroup,
    kPreviousGroup,
    kTargetGroup,
    kGroupCount,
};

bool Selected(Group group, bool motion, bool human, const human::HumanPoseMask& mask)
{
    switch (group)
    {
    case kDeltaGroup: return motion || (human && mask.test(0));
    case kMotionGroup: return motion;
    case kPreviousGroup: return human && human::MaskHasLegs(mask);
    case kTargetGroup: return human && mask.test(0);
    default: return false;
    }
}

// The transforms of a group, at most three.
int Members(MotionOutput& o, Group group, math::xform* members[3])
{
    switch (group)
    {
    case kDeltaGroup: members[0] = &o.m_DX; return 1;
    case kMotionGroup:
        members[0] = &o.m_MotionX;
        members[1] = &o.m_MotionStartX;
        members[2] = &o.m_MotionStopX;
        return 3;
    case kPreviousGroup:
        members[0] = &o.m_PrevRootX;
        members[1] = &o.m_PrevLeftFootX;
        members[2] = &o.m_PrevRightFootX;
        return 3;
    case kTargetGroup: members[0] = &o.m_TargetX; return 1;
    default: return 0;
    }
}

template <class Operation>
void ForEachSelected(MotionOutput* out, const MotionOutput* in, bool motion, bool human,
                     const human::HumanPoseMask& mask, Operation operation)
{
    for (int g = 0; g < kGroupCount; ++g)
    {
        const Group group = Group(g);
        if (!Selected(group, motion, human, mask))
            continue;
        math::xform* to[3];
        math::xform* from[3];
        const int count = Members(*out, group, to);
        Members(const_cast<MotionOutput&>(*in), group, from);
        for (int i = 0; i < count; ++i)
            operation(*to[i], *from[i]);
        if (group == kDeltaGroup)
            operation.Gravity(out->m_GravityWeight, in->m_GravityWeight);
    }
}

struct CopyOperation
{
    void operator()(math::xform& to, const math::xform& from) const { to = from; }
    void Gravity(float& to, float from) const { to = from; }
};

struct OverrideOperation
{
    float weight;
    void operator()(math::xform& to, const math::xform& from) const { to = lsb::xformBlend(to, from, weight); }
    void Gravity(float& to, float from) const { to = to + (from - to) * weight; }
};

// One input's weighted share of a blend: rotations summed in the
// accumulated one's hemisphere, normalised once all inputs are in.
struct SumOperation
{
    float weight;
    void operator()(math::xform& to, const math::xform& from) const
    {
        to.t = to.t + from.t * weight;
        const float d = math::dot(to.q, from.q);
        to.q = to.q + from.q * (d < 0.0f ? -weight : weight);
    }
    void Gravity(float& to, float from) const { to += weight * from; }
};

struct AdditiveOperation
{
    float weight;
    void operator()(math::xform& to, const math::xform& from) const
    {
        to = math::xformMul(to, lsb::xformWeight(from, weight));
    }
    void Gravity(float& to, float from) const { to += weight * from; }
};
}

void MotionOutputClear(MotionOutput* out)
{
    if (out != nullptr)
        *out = MotionOutput();
}

void MotionOutputCopy(MotionOutput* out, const MotionOutput* in, bool motion, bool human,
                      const human::HumanPoseMask& mask)
{
    if (out != nullptr && in != nullptr)
        ForEachSelected(out, in, motion, human, mask, CopyOperation());
}

void MotionOutputBlend(MotionOutput* out, MotionOutput** in, const float* weights, uint32_t count, bool motion,
                       bool human, const human::HumanPoseMask& mask)
{
    if (out == nullptr)
        return;
    const math::xform reset{math::float4(), math::float4(), math::float4(1.0f, 1.0f, 1.0f, 1.0f)};
    for (int g = 0; g < kGroupCount; ++g)
    {
        math::xform* members[3];
        const int n = Members(*out, Group(g), members);
        for (int i = 0; i < n; ++i)
            *members[i] = reset;
    }
    out->m_GravityWeight = 0.0f;
    float sum = 0.0f;
    for (uint32_t k = 0; k < count; ++k)
    {
        const float w = weights[k];
        sum += w;
        if (in[k] == nullptr)
            continue;
        ForEachSelected(out, in[k], motion, human, mask, SumOperation{w});
    }
    const float missing = std::clamp(1.0f - sum, 0.0f, 1.0f);
    for (int g = 0; g < kGroupCount; ++g)
    {
        const Group group = Group(g);
        if (!Selected(group, motion, human, mask))
            continue;
        math::xform* members[3];
        const int n = Members(*out, group, members);
        for (int i = 0; i < n; ++i)
            members[i]->q = math::normalize(members[i]->q + math::float4(0.0f, 0.0f, 0.0f, missing));
    }
    if (Selected(kDeltaGroup, motion, human, mask) && sum > 0.0f)
        out->m_GravityWeight /= sum;
}

void MotionAddOverrideLayer(MotionOutput* out, const MotionOutput* in, float weight, bool motion, bool human,
                            const human::HumanPoseMask& mask)
{
    if (out == nullptr || in == nullptr)
        return;
    if (weight >= 1.0f || std::isnan(weight))
        MotionOutputCopy(out, in, motion, human, mask);
    else
        ForEachSelected(out, in, motion, human, mask, OverrideOperation{weight});
}

void MotionAddAdditiveLayer(MotionOutput* out, const MotionOutput* in, float weight, bool motion, bool human,
                            const human::HumanPoseMask& mask)
{
    if (out != nullptr && in != nullptr)
        ForEachSelected(out, in, motion, human, mask, AdditiveOperation{weight});
}
}
}
