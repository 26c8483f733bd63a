// GraphicsCaps: the one record of what the graphics hardware and driver
// can do (gGraphicsCaps). The device constructor fills it (InitGLES20 or
// InitGLES30, once a GL context is current), device set-up derives the
// shared flag (SharedCapsPostInitialize), and everything else reads it.
// Tests may change fields after a device is made to reach branches of
// hardware this host lacks.
#pragma once

#include <string>

#include "Runtime/Graphics/TextureFormat.h"

struct GraphicsCapsGLES
{
    int maxAttributes = 0;
    int maxVaryings = 0;
    int maxSamples = 0;
    int maxVertexTextureUnits = 0;
    int maxSamplesQueryEnum = 0;  // 0x8D57 or 0x9135
    int halfFloatType = 0;        // GL_HALF_FLOAT_OES or GL_HALF_FLOAT

    bool isPowerVR = false;
    bool isMali = false;
    bool isAdreno = false;
    bool isTegra = false;
    bool isIntel = false;
    bool hasBinaryShaders = false;
    bool isES3 = false;
    bool hasDebugMarker = false;
    bool highPrecisionFragmentShaders = false;
    bool hasAlphaTestQCOM = false;
    bool hasDebugOutput = false;
    bool respecifyBuffersOnUpload = false;
    bool orphanSharedBuffers = false;
    bool alphaTestNearZeroUnreliable = false;
    bool dynamicGeometryFromClientMemory = false;
    bool customIndicesFromClientMemory = false;
    bool forceBuffersForMeshes = false;
    bool hasDepth24 = false;
    bool hasMapBuffer = false;
    bool hasMapBufferRange = false;
    bool hasDiscardFramebuffer = false;
    bool hasHalfFloatLinear = false;
    bool hasAppleMSAA = false;
    bool hasImgMSAA = false;
    bool colorMaskFailsWithMSAA = false;
    bool maliFlag = false;
    bool textureUploadNeedsFinish = false;
    bool hasNVDepthNonlinear = false;
    bool hasNVDrawBuffers = false;
    int maxUniformBlockSize = 0;
    int maxVertexUniformComponents = 0;
    bool binaryProgramFlag = false;
    bool mapBuffersForWriting = false;
    bool disableMappedDynamicBuffers = false;
    bool hasTransformFeedbackSkinning = false;
    bool hasUniformBufferSkinning = false;
    bool isMaliEmulator = false;
};

struct GraphicsCaps
{
    GraphicsCaps();

    std::string rendererString;
    std::string vendorString;
    std::string versionString;
    std::string fixedVersionString;
    std::string driverVersionString;
    int vendorID = 0;
    int rendererID = 0;

    int shaderLevel = 20;
    float videoMemoryMB = 16.0f;
    int maxLights = 8;
    int maxAnisoLevel = 1;
    int maxTexImageUnits = 8;
    int maxTexCoords = 1;
    int maxTexUnits = 1;
    int maxTextureSize = 256;
    int maxCubeMapSize = 64;
    int maxRenderTextureSize = 128;
    int maxMRTs = 1;

    bool hasAnisoFilter = false;
    bool hasMipLevelBias = false;
    bool hasMipMaxLevel = false;
    bool hasFixedFunction = true;
    bool hasMultiSample = false;
    bool hasMultiSampleAutoResolve = false;
    bool hasBlendSquare = false;
    bool hasSeparateAlphaBlend = false;
    bool hasBlendSub = false;
    bool hasBlendMinMax = false;
    bool hasTextureLoadFlag = false;
    bool renderTextureMipFlag = false;
    bool supportsTextureFormat[kTexFormatCount] = {};
    bool supportsRenderTextureFormat[kRTFormatCount] = {};
    bool has3DTexture = false;
    int npotSupport = 0;              // 0 none, 1 restricted, 2 full
    int npotRenderTextureSupport = 0;
    bool npotTextureFlag = false;
    bool hasSRGBReadWrite = false;
    bool clearUsesDevice = true;
    bool hasRenderToTexture = false;
    bool hasRenderToCubemap = false;
    bool hasRenderTo3D = false;
    bool hasPackedDepthStencil = false;
    bool hasStencilInDepthTexture = false;
    bool hasDepthTexture = false;
    bool hasRenderToDepthTexture = false;
    bool hasNativeShadowMap = false;
    bool shadowPassFlag = true;
    bool clearOnFrameStart = false;
    bool hasStencil = false;
    bool renderLoopFlag = true;
    bool hasVertexHalfFloat = false;
    bool needsVertexColorSwizzle = false;
    bool fontTextureFlag = false;
    bool hasGrabPass = true;
    bool hasPrePassRenderLoop = false;
    bool noSoftShadows = false;
    // Native shadow maps that must not be sampled with filtering, and that
    // spot lights must not use; no device here sets either.
    bool noFilteredNativeShadowMaps = false;
    bool noNativeShadowMapsForSpotLights = false;

    GraphicsCapsGLES gles;

    // Filled by the OpenGL ES devices once a context is current.
    void InitGLES20();
    void InitGLES30();
    // Filled by the Metal device before it is made.
    void InitMetal(const std::string& deviceName);
    // hasPrePassRenderLoop from the other fields and the physical memory.
    void SharedCapsPostInitialize();
    // Every GPU is accepted: always "".
    std::string CheckGPUSupported() const { return std::string(); }
};

extern GraphicsCaps gGraphicsCaps;
