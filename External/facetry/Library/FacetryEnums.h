// The small enumerations that shader texts, parse records and the run-time
// shader share with the graphics device: vertex channels and input slots,
// program stages, parameter types, texture dimensions and coordinate
// generation modes.
#pragma once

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

// The stage of a GPU program; slot 0 is never used.
enum ShaderType
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment = 2,
    kShaderGeometry = 3,
    kShaderHull = 4,
    kShaderDomain = 5,
    kShaderTypeCount = 6
};

enum ShaderParamType
{
    kShaderParamFloat = 0,
    kShaderParamInt = 1,
    kShaderParamBool = 2,
    kShaderParamHalf = 3,
    kShaderParamShort = 4
};

// 0 none, 1 1D, 2 2D, 3 3D, 4 cube map, 5 any.
enum TextureDimension
{
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCUBE = 4,
    kTexDimAny = 5,
    kTexDimCount = 6
};

// 0 the mesh's coordinates, 1 sphere map, 2 object-linear, 3 eye-linear,
// 4 cube reflection, 5 cube normal.
enum TexGenMode
{
    kTexGenDisabled = 0,
    kTexGenSphereMap = 1,
    kTexGenObject = 2,
    kTexGenEyeLinear = 3,
    kTexGenCubeReflect = 4,
    kTexGenCubeNormal = 5
};
