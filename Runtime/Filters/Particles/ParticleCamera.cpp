/*
 * Keeps one process-wide function pointer; each read starts from the struct's defaults and lets
 * that function, if set, overwrite them.
 */
#include "Runtime/Filters/Particles/ParticleCamera.h"

namespace
{
ParticleCameraValuesFunction gParticleCameraValues = nullptr;
}

void SetParticleCameraValuesFunction(ParticleCameraValuesFunction function)
{
    gParticleCameraValues = function;
}

ParticleCameraValues GetParticleCameraValues()
{
    ParticleCameraValues values;
    if (gParticleCameraValues != nullptr)
        gParticleCameraValues(values);
    return values;
}
