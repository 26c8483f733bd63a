// RootMotionData: what an animator that applies root motion hands the
// components that move the object themselves (a character controller, a
// rigid body). It lives with the core so that those lower areas can take it
// without knowing the animator.
#pragma once

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// One that moved the object sets didApply, and the animator leaves the
// transform alone.
struct RootMotionData
{
    Vector3f deltaPosition;
    Quaternionf targetRotation;
    float gravityWeight = 0.0f;
    bool didApply = false;
};
