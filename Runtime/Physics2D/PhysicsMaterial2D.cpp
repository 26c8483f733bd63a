// PhysicsMaterial2D: defaults and the clamps of stored values.
#include "Runtime/Physics2D/PhysicsMaterial2D.h"

#include <algorithm>

void PhysicsMaterial2D::Reset()
{
    Super::Reset();
    friction = 0.4f;
    bounciness = 0.f;
}

void PhysicsMaterial2D::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN fails both comparisons of a clamp; a material must never hand
    // Box2D one.
    for (float* value : {&friction, &bounciness})
        *value = !(*value >= 0.f) ? 0.f : std::min(*value, 100000.f);
}
