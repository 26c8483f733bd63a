// The current camera as particle renderers read it: its velocity, forward
// axis, far-plane width and far clip, and whether it is orthographic. The
// camera layer above installs the function that fills them; without one a
// draw takes the defaults below.
#pragma once

#include "Runtime/Math/Vector3.h"

struct ParticleCameraValues
{
    Vector3f velocity = Vector3f::zero;  // world space
    Vector3f forward = Vector3f(0, 0, 1);
    float farPlaneWidth = 1.0f;
    float farClip = 1000.0f;
    bool orthographic = false;
};

typedef void (*ParticleCameraValuesFunction)(ParticleCameraValues& out);
void SetParticleCameraValuesFunction(ParticleCameraValuesFunction function);
ParticleCameraValues GetParticleCameraValues();
