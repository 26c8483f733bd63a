// The small enumerations that shader texts, parse records and the run-time
// shader share with the graphics device: vertex channels and input slots
// and uniform parameter types (program stages, texture dimensions and
// coordinate generation modes are the device's own).
#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// Vertex data channels a shader reads.
enum ShaderChannel
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,
    kShaderChannelTexCoord1 = 4,
    kShaderChannelTangent = 5,
    kShaderChannelCount = 6
};

// Input slots a channel binds to: 1 position, 2 colour, 3 normal, 4 the
// generic texture coordinate, 5-12 texture coordinates 0-7, 13-28 generic
// attributes 0-15.
enum VertexComponent
{
    kVertexCompNone = 0,
    kVertexCompVertex = 1,
    kVertexCompColor = 2,
    kVertexCompNormal = 3,
    kVertexCompTexCoord = 4,
    kVertexCompTexCoord0 = 5,
    kVertexCompTexCoord7 = 12,
    kVertexCompAttrib0 = 13,
    kVertexCompAttrib15 = 28,
    kVertexCompCount = 29
};

enum ShaderParamType
{
    kShaderParamFloat = 0,
    kShaderParamInt = 1,
    kShaderParamBool = 2,
    kShaderParamHalf = 3,
    kShaderParamShort = 4
};
