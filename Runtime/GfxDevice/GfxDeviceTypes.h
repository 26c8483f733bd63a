// The small types of the graphics device interface: renderer ids, ids of
// device textures and buffers, primitive and stage kinds, the engine's
// render-state enumerations (translated to the graphics interface by each
// device), the state descriptions, fog, fixed-function lights and the
// per-stage texture record.
#pragma once

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"

enum GfxDeviceRenderer
{
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES20Mobile = 10,  // treated as OpenGL ES 2 by program selection; no device reports it
    kGfxRendererOpenGLES30 = 11,
    kGfxRendererMetal = 16,
};

typedef uint32_t TextureID;
typedef uint32_t ComputeBufferID;

enum GfxPrimitiveType
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
    kPrimitiveTypeCount
};

// The primitives drawn by count indices (or vertices) of a type; 0 for an
// unknown type.
int GetPrimitiveCount(int count, GfxPrimitiveType type);

// Program stages; the device keeps one built-in index record per value.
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

// "NONE", "1D", "2D", "3D", "cubemap", "any"; "?" outside the range.
const char* GetTextureDimensionName(int dimension);

enum TexGenMode
{
    kTexGenNone = 0,
    kTexGenSphereMap = 1,
    kTexGenObject = 2,
    kTexGenEyeLinear = 3,
    kTexGenCubeReflect = 4,
    kTexGenCubeNormal = 5,
};

enum TextureFilterMode
{
    kTexFilterNearest = 0,
    kTexFilterBilinear = 1,
    kTexFilterTrilinear = 2,
};

enum TextureWrapMode
{
    kTexWrapRepeat = 0,
    kTexWrapClamp = 1,
};

// 0 linear; 1 and 2 are uploaded in the sRGB form of a format.
typedef int TextureColorSpace;
typedef int TextureUsageMode;

enum CubemapFace
{
    kCubeFaceUnknown = -1,
    kCubeFacePX = 0,
    kCubeFaceNX,
    kCubeFacePY,
    kCubeFaceNY,
    kCubeFacePZ,
    kCubeFaceNZ,
};

enum CompareFunction
{
    kFuncUnknown = -1,
    kFuncDisabled = 0,
    kFuncNever,
    kFuncLess,
    kFuncEqual,
    kFuncLEqual,
    kFuncGreater,
    kFuncNotEqual,
    kFuncGEqual,
    kFuncAlways,
    kFuncCount
};

enum StencilOp
{
    kStencilOpKeep = 0,
    kStencilOpZero,
    kStencilOpReplace,
    kStencilOpIncrSat,
    kStencilOpDecrSat,
    kStencilOpInvert,
    kStencilOpIncrWrap,
    kStencilOpDecrWrap,
    kStencilOpCount
};

enum BlendMode
{
    kBlendZero = 0,
    kBlendOne,
    kBlendDstColor,
    kBlendSrcColor,
    kBlendOneMinusDstColor,
    kBlendSrcAlpha,
    kBlendOneMinusSrcColor,
    kBlendDstAlpha,
    kBlendOneMinusDstAlpha,
    kBlendSrcAlphaSaturate,
    kBlendOneMinusSrcAlpha,
    kBlendCount
};

enum BlendOp
{
    kBlendOpAdd = 0,
    kBlendOpSub,
    kBlendOpRevSub,
    kBlendOpMin,
    kBlendOpMax,
    kBlendOpCount
};

enum CullMode
{
    kCullUnknown = -1,
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2,
};

enum FogMode
{
    kFogUnknown = -1,
    kFogDisabled = 0,
    kFogLinear = 1,
    kFogExp = 2,
    kFogExp2 = 3,
    kFogModeCount = 4
};

enum ColorMaterialMode
{
    kColorMatDisabled = 0,
    kColorMatEmission = 1,
    kColorMatAmbientAndDiffuse = 2,
    kColorMatUnknown = 255,
};

// The scale kind of the world matrix, bits 0-1 of a TransformType.
enum NormalizationMode
{
    kNormalizationUnknown = -1,
    kNormalizationDisabled = 0,
    kNormalizationScale = 1,
    kNormalizationFull = 2,
};

enum StereoscopicEye
{
    kStereoscopicEyeLeft = 0,
    kStereoscopicEyeRight = 1,
};

// State descriptions. Devices key their state records on the raw bytes of
// a description, so callers zero the whole record (padding included) before
// filling it: value-initialise with {}.
struct GfxBlendState
{
    int32_t srcBlend;
    int32_t dstBlend;
    int32_t srcBlendAlpha;
    int32_t dstBlendAlpha;
    int32_t blendOp;
    int32_t blendOpAlpha;
    int32_t renderTargetWriteMask;  // bit 3 red, 2 green, 1 blue, 0 alpha
    int32_t alphaTest;              // CompareFunction
    bool alphaToMask;
};

struct GfxDepthState
{
    bool depthWrite;
    int32_t depthFunc;  // CompareFunction
};

struct GfxRasterState
{
    int32_t cullMode;  // CullMode
    int32_t depthBias;
    float slopeScaledDepthBias;
};

struct GfxStencilState
{
    bool stencilEnable;
    uint8_t readMask;
    uint8_t writeMask;
    int32_t stencilFuncFront;
    int32_t stencilPassOpFront;
    int32_t stencilFailOpFront;
    int32_t stencilZFailOpFront;
    int32_t stencilFuncBack;
    int32_t stencilPassOpBack;
    int32_t stencilFailOpBack;
    int32_t stencilZFailOpBack;
};

struct GfxFogParams
{
    int32_t mode;  // FogMode
    float color[4];
    float start;
    float end;
    float density;
};

// One fixed-function light as the render loops pass it.
struct GfxVertexLight
{
    float position[4];       // w 1 for spot and point lights; a directional light holds its forward axis, w 0
    float spotDirection[4];  // w 0
    float color[4];
    float range;
    float quadAtten;
    float spotAngle;  // degrees; 0 or less for lights that are not spots
    int32_t type;     // 1 directional; any other value positional
};

// One texture stage as a texture environment prepares it: id, the property
// name, mip bias and flags (bits 0-3 the dimension, 4-7 the texture
// coordinate generation, bit 8 the matrix is the identity), then the
// texture matrix from byte 16.
struct TexEnvProperties
{
    TextureID textureID;
    int32_t name;
    float mipBias;
    uint16_t flags;
    uint16_t padding;
};

struct TexEnvData : TexEnvProperties
{
    Matrix4x4f matrix;
};

static_assert(sizeof(TexEnvProperties) == 16, "the texture matrix of a stage record starts at byte 16");
static_assert(sizeof(TexEnvData) == 80, "a stage record takes 80 bytes of a program's value buffer");

inline constexpr uint16_t kTexEnvFlagIdentityMatrix = 1u << 8;
