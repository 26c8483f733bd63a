// Shadow shader state: the global shadow keywords and the rules that pick
// them, whether the device can draw shadows and soft shadows, the cascade
// values shaders read, and the soft blur of a screen-space shadow map.
#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class RenderTexture;

enum ShadowKeyword
{
    kShadowKeywordOff,
    kShadowKeywordDepth,
    kShadowKeywordScreen,
    kShadowKeywordCube,
    kShadowKeywordSoft,
    kShadowKeywordSplitSpheres,
    kShadowKeywordNative,
    kShadowKeywordCount
};

// Registers the keywords and property names once; every call below does it
// when needed.
void InitializeShadowKeywords();
// The keyword index of one of the seven shadow keywords.
int GetShadowKeywordIndex(ShadowKeyword keyword);

void SetNoShadowsKeywords();
void SetShadowsKeywords(int lightType, int shadowType, bool screenSpace, bool softShadows);
bool CheckPlatformSupportsShadows();
bool GetSoftShadowsEnabled();
void SetCascadedShadowShaderParams(const Matrix4x4f* matrices, const float* splitDistances,
                                   const Vector4f* splitSpheres);

// The blur scale of a window: w × h over 640 × 480, within [1, 2].
float CalculateShadowBlurScale(float windowWidth, float windowHeight);
// The sample offsets of the eight-tap blur.
extern const float kBlurTable[8][2];

// Blurs a screen-space shadow map into a new temporary buffer, gives the
// input back to the pool and returns the result (the caller owns it).
// Without either blur shader the input map is returned unblurred.
RenderTexture* BlurScreenShadowMap(RenderTexture* screenShadowMap, int shadowType, float farPlane, float softness,
                                   float softnessFade);
