// Sweep predicates and the edge intersection.
#include "External/libtess2/geom.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// Distance from v to the line uw along the second coordinate, where get(p)
// returns (first, second) of p in the order in use.
template <class Get>
double Eval(const TESSvertex* u, const TESSvertex* v, const TESSvertex* w, Get get)
{
    const auto [us, ut] = get(u);
    const auto [vs, vt] = get(v);
    const auto [ws, wt] = get(w);
    const double gapL = vs - us;
    const double gapR = ws - vs;
    if (gapL + gapR > 0)
    {
        // Interpolate from the nearer end, for accuracy.
        if (gapL < gapR)
            return (vt - ut) + (ut - wt) * (gapL / (gapL + gapR));
        return (vt - wt) + (wt - ut) * (gapR / (gapL + gapR));
    }
    return 0; // vertical line
}

template <class Get>
double Sign(const TESSvertex* u, const TESSvertex* v, const TESSvertex* w, Get get)
{
    const auto [us, ut] = get(u);
    const auto [vs, vt] = get(v);
    const auto [ws, wt] = get(w);
    const double gapL = vs - us;
    const double gapR = ws - vs;
    if (gapL + gapR > 0)
        return (vt - wt) * gapL + (vt - ut) * gapR;
    return 0;
}

// Relative size of the rounding noise of the predicates on doubles.
constexpr double kNoise = 1e-12;

const auto kSweep = [](const TESSvertex* p) { return std::pair<double, double>(p->s, p->t); };
const auto kTrans = [](const TESSvertex* p) { return std::pair<double, double>(p->t, p->s); };

// Weighted mean of x and y with weights from the distances a and b (both
// clamped to be non-negative): the nearer one counts more.
double Interpolate(double a, double x, double b, double y)
{
    a = a < 0 ? 0 : a;
    b = b < 0 ? 0 : b;
    if (a <= b)
        return b == 0 ? (x + y) / 2 : x + (y - x) * (a / (a + b));
    return y + (x - y) * (b / (a + b));
}

// One coordinate of the crossing: the segments are ordered by leq, and the
// coordinate is interpolated between the two middle endpoints, weighted by
// how far each lies from the other segment.
template <class Leq, class EvalFn, class SignFn, class Coord>
double IntersectCoord(const TESSvertex* o1, const TESSvertex* d1, const TESSvertex* o2, const TESSvertex* d2, Leq leq,
                      EvalFn eval, SignFn sign, Coord coord)
{
    if (!leq(o1, d1))
        std::swap(o1, d1);
    if (!leq(o2, d2))
        std::swap(o2, d2);
    if (!leq(o1, o2))
    {
        std::swap(o1, o2);
        std::swap(d1, d2);
    }

    if (!leq(o2, d1))
        return (coord(o2) + coord(d1)) / 2; // no overlap: do our best

    // The distances are differences of coordinates of this size; below
    // the rounding noise of such differences they carry no information.
    double scale = 0;
    for (const TESSvertex* p : {o1, d1, o2, d2})
        scale = std::max({scale, std::fabs(p->s), std::fabs(p->t)});
    double noise = kNoise * scale;

    double z1, z2;
    const TESSvertex* far;
    if (leq(d1, d2))
    {
        // Interpolate between o2 and d1.
        z1 = eval(o1, o2, d1);
        z2 = eval(o2, d1, d2);
        far = d1;
    }
    else
    {
        // Interpolate between o2 and d2; the signs are distances times a
        // length, so their noise is of the square of the scale.
        z1 = sign(o1, o2, d1);
        z2 = -sign(o1, d2, d1);
        far = d2;
        noise *= scale;
    }
    if (std::fabs(z1) <= noise && std::fabs(z2) <= noise)
    {
        // The segments lie on one line up to rounding. Taking the noise as
        // weights would pick an unrelated point of the overlap for each
        // coordinate, off the line; the middle of the overlap is on it.
        z1 = z2 = 0;
    }
    if (z1 + z2 < 0)
    {
        z1 = -z1;
        z2 = -z2;
    }
    return Interpolate(z1, coord(o2), z2, coord(far));
}
} // namespace

double EdgeEval(const TESSvertex* u, const TESSvertex* v, const TESSvertex* w)
{
    return Eval(u, v, w, kSweep);
}

double EdgeSign(const TESSvertex* u, const TESSvertex* v, const TESSvertex* w)
{
    return Sign(u, v, w, kSweep);
}

double TransEval(const TESSvertex* u, const TESSvertex* v, const TESSvertex* w)
{
    return Eval(u, v, w, kTrans);
}

double TransSign(const TESSvertex* u, const TESSvertex* v, const TESSvertex* w)
{
    return Sign(u, v, w, kTrans);
}

bool tesvertCCW(const TESSvertex* u, const TESSvertex* v, const TESSvertex* w)
{
    return u->s * (v->t - w->t) + v->s * (w->t - u->t) + w->s * (u->t - v->t) >= 0;
}

void tesedgeIntersect(const TESSvertex* o1, const TESSvertex* d1, const TESSvertex* o2, const TESSvertex* d2,
                      TESSvertex* v)
{
    // Not the fastest way to cross two segments, but a very stable one.
    v->s = IntersectCoord(o1, d1, o2, d2, tesvertLeq, EdgeEval, EdgeSign, [](const TESSvertex* p) { return p->s; });
    v->t = IntersectCoord(o1, d1, o2, d2, TransLeq, TransEval, TransSign, [](const TESSvertex* p) { return p->t; });
}
