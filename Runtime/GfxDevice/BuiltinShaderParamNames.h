// The names of the graphics device's built-in shader parameters and their
// lookups. Each family is an ordered list of names whose position is the
// built-in index: vectors (lights, camera, fog, shadows, the fixed-function
// emulation values), matrices, the per-instance matrices and vector that
// the device computes for every draw, and the built-in textures.
//
// The lookups exist from InitializeBuiltinShaderParamNames (the property-
// name registry builds them on its first use) until
// CleanupBuiltinShaderParamNames; names compare exactly, byte by byte.
#pragma once

enum BuiltinShaderVectorParam
{
    kShaderVecLightColor0 = 0,       // 0-7
    kShaderVecLightPosition0 = 8,    // 8-15
    kShaderVecSpotDirection0 = 16,   // 16-23
    kShaderVecLightAtten0 = 24,      // 24-31
    kShaderVecLightModelAmbient = 32,
    kShaderVecWorldSpaceLightPos0 = 33,
    kShaderVecLightColor0Forward = 34,
    kShaderVecWorldSpaceCameraPos = 35,
    kShaderVecProjectionParams = 36,
    kShaderVecScreenParams = 37,
    kShaderVecZBufferParams = 38,
    kShaderVecLightPositionRange = 39,
    kShaderVecAmbient = 40,
    kShaderVecLightmapFade = 41,
    kShaderVecShadowOffsets0 = 42,   // 42-45
    kShaderVecLightShadowData = 46,
    kShaderVecLightShadowBias = 47,
    kShaderVecLightSplitsNear = 48,
    kShaderVecLightSplitsFar = 49,
    kShaderVecShadowSplitSpheres0 = 50,  // 50-53
    kShaderVecShadowSplitSqRadii = 54,
    kShaderVecShadowFadeCenterAndType = 55,
    kShaderVecSHAr = 56,
    kShaderVecSHAg = 57,
    kShaderVecSHAb = 58,
    kShaderVecSHBr = 59,
    kShaderVecSHBg = 60,
    kShaderVecSHBb = 61,
    kShaderVecSHC = 62,
    kShaderVecTime = 63,
    kShaderVecSinTime = 64,
    kShaderVecCosTime = 65,
    kShaderVecPiTime = 66,
    kShaderVecDeltaTime = 67,
    kShaderVec4LightPosX0 = 68,
    kShaderVec4LightPosY0 = 69,
    kShaderVec4LightPosZ0 = 70,
    kShaderVec4LightAtten0 = 71,
    kShaderVecLightmapST = 72,
    kShaderVecFogStart = 73,
    kShaderVecFogEnd = 74,
    kShaderVecFogDensity = 75,
    kShaderVecFogColor = 76,
    kShaderVecColorSpaceGrey = 77,
    kShaderVecNPOTScale = 78,
    kShaderVecCameraWorldClipPlanes0 = 79,  // 79-84
    kShaderVecWhiteTexelSize = 85,          // 85-100: texel sizes of the built-in textures
    kShaderVecFFColor = 101,
    kShaderVecFFTextureEnvColor0 = 102,     // 102-109
    kShaderVecFFMatEmission = 110,
    kShaderVecFFMatAmbient = 111,
    kShaderVecFFMatDiffuse = 112,
    kShaderVecFFMatSpecular = 113,
    kShaderVecFFMatShininess = 114,
    kShaderVecFFAlphaTestRef = 115,
    kShaderVecFFFogColor = 116,
    kShaderVecFFFogParams = 117,
    kShaderVecCount = 118
};

enum BuiltinShaderMatrixParam
{
    kShaderMatView = 0,
    kShaderMatProj = 1,
    kShaderMatViewProj = 2,
    kShaderMatWorldToCamera = 3,
    kShaderMatCameraToWorld = 4,
    kShaderMatWorldToShadow = 5,  // 5-8
    kShaderMatLightmapMatrix = 9,
    kShaderMatProjector = 10,
    kShaderMatProjectorDistance = 11,
    kShaderMatProjectorClip = 12,
    kShaderMatGUIClipTexture = 13,
    kShaderMatLightMatrix = 14,
    kShaderMatCount = 15
};

enum ShaderInstanceMatrixParam
{
    kShaderInstanceMatMVP = 0,
    kShaderInstanceMatMV = 1,
    kShaderInstanceMatM = 2,
    kShaderInstanceMatInvM = 3,
    kShaderInstanceMatTransMV = 4,
    kShaderInstanceMatInvTransMV = 5,
    kShaderInstanceMatTexture0 = 6,  // 6-13
    kShaderInstanceMatNormalMatrix = 14,
    kShaderInstanceMatCount = 15
};

enum ShaderInstanceVectorParam
{
    kShaderInstanceVecScale = 0,
    kShaderInstanceVecCount = 1
};

enum BuiltinShaderTexEnvParam
{
    kShaderTexEnvWhite = 0,
    kShaderTexEnvBlack = 1,
    kShaderTexEnvRed = 2,
    kShaderTexEnvGray = 3,
    kShaderTexEnvGrey = 4,
    kShaderTexEnvGrayscaleRamp = 5,
    kShaderTexEnvGreyscaleRamp = 6,
    kShaderTexEnvBump = 7,
    kShaderTexEnvLightmap = 8,
    kShaderTexEnvVexelLightmap = 9,
    kShaderTexEnvVexelLightmapInd = 10,
    kShaderTexEnvVexelLightmapThird = 11,
    kShaderTexEnvDitherMaskLOD = 12,
    kShaderTexEnvRandomRotation16 = 13,
    kShaderTexEnvCount = 14
};

void InitializeBuiltinShaderParamNames();
void CleanupBuiltinShaderParamNames();

// The canonical name at an index of a family; the index must be valid.
const char* GetBuiltinVectorParamName(int index);
const char* GetBuiltinMatrixParamName(int index);
const char* GetShaderInstanceMatrixParamName(int index);
const char* GetShaderInstanceVectorParamName(int index);
const char* GetBuiltinTexEnvParamName(int index);

// Whether name (or, for vectors and matrices, one of their synonyms) is in
// the family; on true the index is written when index is not null. The
// lookups must exist (InitializeBuiltinShaderParamNames).
bool IsVectorBuiltinParam(const char* name, int* index = nullptr);
bool IsMatrixBuiltinParam(const char* name, int* index = nullptr);
bool IsTexEnvBuiltinParam(const char* name, int* index = nullptr);
bool IsShaderInstanceMatrixParam(const char* name, int* index = nullptr);
bool IsShaderInstanceVectorParam(const char* name, int* index = nullptr);
