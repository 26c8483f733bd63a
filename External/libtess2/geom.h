// Geometric predicates of the sweep on projected (s, t) coordinates. They
// are written to stay consistent under rounding rather than to be exact.
#pragma once

#include "External/libtess2/mesh.h"

inline bool VertEq(const TESSvertex* u, const TESSvertex* v)
{
    return u->s == v->s && u->t == v->t;
}

// Sweep order: by s, then by t.
inline bool tesvertLeq(const TESSvertex* u, const TESSvertex* v)
{
    return u->s < v->s || (u->s == v->s && u->t <= v->t);
}

// Transposed order: by t, then by s.
inline bool TransLeq(const TESSvertex* u, const TESSvertex* v)
{
    return u->t < v->t || (u->t == v->t && u->s <= v->s);
}

inline bool EdgeGoesLeft(TESShalfEdge* e)
{
    return tesvertLeq(e->Dst(), e->Org);
}

inline bool EdgeGoesRight(TESShalfEdge* e)
{
    return tesvertLeq(e->Org, e->Dst());
}

inline double VertL1dist(const TESSvertex* u, const TESSvertex* v)
{
    const double ds = u->s - v->s;
    const double dt = u->t - v->t;
    return (ds < 0 ? -ds : ds) + (dt < 0 ? -dt : dt);
}

// For u <= v <= w in sweep order: the signed t distance from the segment uw
// to v at v's s (0 when uw is vertical). The value of uw at v->s found this
// way always lies between u->t and w->t.
double EdgeEval(const TESSvertex* u, const TESSvertex* v, const TESSvertex* w);
// The sign of EdgeEval, computed more cheaply.
double EdgeSign(const TESSvertex* u, const TESSvertex* v, const TESSvertex* w);
// EdgeEval and EdgeSign with s and t exchanged.
double TransEval(const TESSvertex* u, const TESSvertex* v, const TESSvertex* w);
double TransSign(const TESSvertex* u, const TESSvertex* v, const TESSvertex* w);

// True when u, v, w turn counter-clockwise or lie on one line.
bool tesvertCCW(const TESSvertex* u, const TESSvertex* v, const TESSvertex* w);

// The crossing of segments o1d1 and o2d2, written into v->s and v->t. The
// point always lies inside the intersection of the two segments' boxes.
void tesedgeIntersect(const TESSvertex* o1, const TESSvertex* d1, const TESSvertex* o2, const TESSvertex* d2,
                      TESSvertex* v);
