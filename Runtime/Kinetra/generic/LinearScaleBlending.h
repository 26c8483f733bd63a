// Linear-scale blending: the library's rule for mixing transforms.
// Translations and scales mix linearly (weighted sums, so a scale
// accumulator starts from zero, not from a unit scale) and rotations by
// normalised linear interpolation.
#pragma once

#include "Runtime/Kinetra/generic/xform.h"

namespace Kinetra
{
namespace lsb
{
// The empty scale accumulator.
math::float4 scaleInit();
// a + b·w.
math::float4 scaleAdd(const math::float4& a, const math::float4& b, const math::float1& w);
// a − b.
math::float4 scaleSub(const math::float4& a, const math::float4& b);
// a + (b − c)·w: loop correction of a by the start b and stop c.
math::float4 scaleLoop(const math::float4& a, const math::float4& b, math::float4& c, math::float1& w);
// a + (b − a)·w.
math::float4 scaleLerp(const math::float4& a, const math::float4& b, const math::float1& w);
// The fraction w of x measured from identity; the scale is dropped.
math::xform xformWeight(const math::xform& x, const math::float1& w);
// From a toward b by w.
math::xform xformBlend(const math::xform& a, const math::xform& b, const math::float1& w);
}
}
