// Linear-scale blending of scales and transforms.
#include "Runtime/Kinetra/generic/LinearScaleBlending.h"

namespace Kinetra
{
namespace lsb
{
math::float4 scaleInit() { return math::float4(0.0f, 0.0f, 0.0f, 0.0f); }

math::float4 scaleAdd(const math::float4& a, const math::float4& b, const math::float1& w) { return a + b * float(w); }

math::float4 scaleSub(const math::float4& a, const math::float4& b) { return a - b; }

math::float4 scaleLoop(const math::float4& a, const math::float4& b, math::float4& c, math::float1& w)
{
    return a + (b - c) * float(w);
}

math::float4 scaleLerp(const math::float4& a, const math::float4& b, const math::float1& w)
{
    return a + (b - a) * float(w);
}

math::xform xformWeight(const math::xform& x, const math::float1& w)
{
    math::xform r;
    r.t = x.t * float(w);
    r.q = math::quatWeight(x.q, w);
    r.s = math::float4(1.0f, 1.0f, 1.0f, 1.0f);
    return r;
}

math::xform xformBlend(const math::xform& a, const math::xform& b, const math::float1& w)
{
    math::xform r;
    r.t = a.t + (b.t - a.t) * float(w);
    r.q = math::quatLerp(a.q, b.q, w);
    r.s = a.s + (b.s - a.s) * float(w);
    return r;
}
}
}
