// The key of a generated fixed-function program (FfpState), computed from
// the device state for every draw that has no GLSL program, and the three
// orders under which the program and shader caches share entries.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct DeviceStateGLES;

enum
{
    kMaxFfpStages = 8,
    kMaxFfpLights = 8,
};

enum FfpFlags
{
    kFfpLighting = 1 << 0,
    kFfpSeparateSpecular = 1 << 1,
    kFfpAllDirectional = 1 << 2,
    kFfpPoints = 1 << 3,
    kFfpConstantColor = 1 << 4,  // no vertex colour
    kFfpColorMaterialAmbientDiffuse = 1 << 5,
    kFfpColorMaterialEmission = 1 << 6,
};

struct FfpState
{
    uint32_t colorCombiners[kMaxFfpStages];
    uint32_t alphaCombiners[kMaxFfpStages];
    int32_t texGen[kMaxFfpStages];
    uint32_t lightTypes;     // light i's type in bits 4i to 4i+3
    uint32_t texCoordFlags;  // stage i: bit 2i uses its matrix, bit 2i+1 projected
    uint16_t ffpFlags;
    uint8_t cubeMapStages;
    uint8_t stageCount;
    uint8_t lightCount;
    int8_t fogMode;
    int8_t alphaTest;  // compare function, 0 when the program does no alpha test

    bool StageUsesMatrix(int stage) const { return (texCoordFlags >> (2 * stage)) & 1; }
    bool StageProjected(int stage) const { return (texCoordFlags >> (2 * stage + 1)) & 1; }
    bool StageIsCube(int stage) const { return (cubeMapStages >> stage) & 1; }
    int LightType(int light) const { return static_cast<int>((lightTypes >> (4 * light)) & 15); }
};

namespace gles
{
void ComputeFFPState(const DeviceStateGLES& state, const GfxFogParams& fog, FfpState* key);
}

namespace ffp
{
struct FullStateCompare
{
    bool operator()(const FfpState& a, const FfpState& b) const;
};
struct VertexStateCompare
{
    bool operator()(const FfpState& a, const FfpState& b) const;
};
struct FragmentStateCompare
{
    bool operator()(const FfpState& a, const FfpState& b) const;
};
} // namespace ffp
