// Filling the capability record on OpenGL ES 2 and 3.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramsGLES.h"
#include "Runtime/GfxDevice/opengles20/RenderTextureGLES20.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// GL leaves the output untouched when it rejects an enum, so an unsupported query gives 0 and not
// a random value. Callers that need at least 1 clamp the result.
int GetInt(GLenum name)
{
    GLint value = 0;
    gGL.glGetIntegerv(name, &value);
    return value;
}

std::string GetGLString(GLenum name)
{
    // glGetString returns null on an error, for instance without a current context, and a
    // std::string must not be built from null.
    const GLubyte* text = gGL.glGetString(name);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string("<unknown>");
}

// "OpenGL ES <digit...> <driver>": the text after the third word.
std::string ParseDriverVersion(const std::string& version)
{
    // Each step needs the separator found before it, and any deviation gives "n/a". For "OpenGL ES
    // 3.0 build 7" the spaces are found at 6, 9 and 13, the digit test reads the 3 at position 10,
    // and the result is "build 7". A bare "OpenGL ES 3.0" has no third space and gives "n/a".
    if (version.compare(0, 6, "OpenGL") != 0)
        return "n/a";
    const size_t second = version.find(' ');
    if (second == std::string::npos || version.compare(second + 1, 2, "ES") != 0)
        return "n/a";
    const size_t third = version.find(' ', second + 1);
    if (third == std::string::npos || third + 1 >= version.size() || !(version[third + 1] >= '0' && version[third + 1] <= '9'))
        return "n/a";
    const size_t afterThird = version.find(' ', third + 1);
    if (afterThird == std::string::npos)
        return "n/a";
    return version.substr(afterThird + 1);
}

// Estimates video memory as a quarter of the physical memory, after rounding that up to a power of
// two: 1800 MB becomes 2048 and gives 512. An exact power is not raised further, and an input of 0
// gives 0.25.
float VideoMemoryForPhysicalMemory(int memoryMB)
{
    int power = 1;
    while (power < memoryMB)
        power <<= 1;
    return static_cast<float>(power) / 4.0f;
}

// Shared by both ES versions. The caller must have loaded the extension functions and set
// hasMultiSample first, since both are read here; the strings and GPU family flags set here are in
// turn needed by the steps that follow in the callers.
void InitCapsCommonGLES(GraphicsCaps* caps)
{
    GraphicsCapsGLES& gles = caps->gles;
    caps->vendorID = 0;
    caps->rendererID = 0;
    caps->rendererString = GetGLString(GL_RENDERER);
    caps->vendorString = GetGLString(GL_VENDOR);
    caps->versionString = GetGLString(GL_VERSION);
    caps->driverVersionString = ParseDriverVersion(caps->versionString);
    caps->fixedVersionString = caps->versionString;
    caps->videoMemoryMB = VideoMemoryForPhysicalMemory(systeminfo::GetPhysicalMemoryMB());

    gles.maxAttributes = GetInt(GL_MAX_VERTEX_ATTRIBS);
    gles.maxVaryings = GetInt(GL_MAX_VARYING_VECTORS);
    gles.maxVertexTextureUnits = GetInt(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS);
    // Only a zero is replaced, so an enum already chosen by ExtFuncGLES2_InitMSAASupport on the ES
    // 2 path is kept for the query below.
    if (gles.maxSamplesQueryEnum == 0)
        gles.maxSamplesQueryEnum = 0x8D57;
    // Without multisampling the query is skipped and maxSamples keeps the value it had.
    if (caps->hasMultiSample)
        gles.maxSamples = GetInt(static_cast<GLenum>(gles.maxSamplesQueryEnum));

    // GPU families are recognised by a case-sensitive substring of the renderer string, so the
    // string must have been read before this point.
    const std::string& renderer = caps->rendererString;
    gles.isPowerVR = renderer.find("PowerVR") != std::string::npos;
    gles.isMali = renderer.find("Mali") != std::string::npos;
    gles.isAdreno = renderer.find("Adreno") != std::string::npos;
    gles.isTegra = renderer.find("Tegra") != std::string::npos;
    gles.isIntel = renderer.find("Intel") != std::string::npos;
    gles.isPowerVR = true;
    caps->clearOnFrameStart = true;

    // An extension counts only when it is both advertised and has its entry points loaded; either
    // sign alone could lead to a call through a null pointer.
    const ExtFuncGLES& functions = gExtFuncGLES;
    gles.hasDebugMarker = QueryExtension("GL_EXT_debug_marker") &&
                          functions.Get(functions.pushGroupMarker) != nullptr &&
                          functions.Get(functions.popGroupMarker) != nullptr;
    gles.hasAlphaTestQCOM = QueryExtension("GL_QCOM_alpha_test") && functions.Get(functions.alphaFuncQCOM) != nullptr;
    gles.hasDebugOutput = QueryExtension("GL_KHR_debug") && functions.Get(functions.debugMessageCallback) != nullptr &&
                          functions.Get(functions.debugMessageControl) != nullptr;
    gles.respecifyBuffersOnUpload = false;
    gles.orphanSharedBuffers = false;

    printf_console("Renderer: %s\n", caps->rendererString.c_str());
    printf_console("Vendor:   %s\n", caps->vendorString.c_str());
    printf_console("Version:  %s\n", caps->versionString.c_str());
    const GLubyte* extensions = gGL.glGetString(GL_EXTENSIONS);
    if (extensions == nullptr)
        printf_console("glGetString(GL_EXTENSIONS) - failure");
    else
    {
        // Extension names are separated by spaces, so reading word by word yields one name at a
        // time. The count runs in both modes, but it is printed only when the names themselves are
        // not.
        std::istringstream words(reinterpret_cast<const char*>(extensions));
        int count = 0;
        for (std::string word; words >> word; ++count)
            if (GetLogGLExtensions())
                printf_console("  %s\n", word.c_str());
        if (!GetLogGLExtensions())
            printf_console("Extensions: %d (a verbose run lists them)\n", count);
    }
}

// The order matters: the extension functions are loaded first, multisample support is settled
// before InitCapsCommonGLES reads it, and the binary cache and precision choices come last because
// they depend on the renderer string and family flags.
void InitCommonExtensionsGLES2(GraphicsCaps* caps)
{
    GraphicsCapsGLES& gles = caps->gles;
    ExtFuncGLES2_InitExt();
    ExtFuncGLES2_InitMSAASupport(&gles.hasAppleMSAA, &gles.hasImgMSAA, &gles.maxSamplesQueryEnum);
    caps->hasMultiSampleAutoResolve = gles.hasImgMSAA;
    caps->hasMultiSample = gles.hasAppleMSAA || gles.hasImgMSAA;
    InitCapsCommonGLES(caps);
    // The OES half-float enum has a different value from the ES 3 core one, so texture and format
    // code must take the type from this field and not hard-code either.
    gles.halfFloatType = GL_HALF_FLOAT_OES;
    // The extension test comes first, so without it InitBinaryShadersSupportGLES is not called and
    // no cache folder is made.
    gles.hasBinaryShaders = QueryExtension("GL_OES_get_program_binary") && InitBinaryShadersSupportGLES();
    gles.isES3 = false;
    gles.highPrecisionFragmentShaders = gles.isTegra || gles.isAdreno;
}

// The counterpart of the ES 2 set-up. Multisampling and program binaries are part of core ES 3, so
// no extension string is asked for, though InitBinaryShadersSupportGLES can still refuse the
// binaries.
void InitCommonExtensionsGLES3(GraphicsCaps* caps)
{
    GraphicsCapsGLES& gles = caps->gles;
    ExtFuncGLES3_InitExt();
    caps->hasMultiSample = true;
    InitCapsCommonGLES(caps);
    // The attribute table uses locations 0 to 10, so more than 11 would serve no purpose: a driver
    // reporting 16 is recorded as 11, and one reporting fewer keeps its own number.
    gles.maxAttributes = std::min(gles.maxAttributes, 11);
    gles.halfFloatType = GL_HALF_FLOAT;
    gles.hasBinaryShaders = InitBinaryShadersSupportGLES();
    gles.isES3 = true;
    gles.highPrecisionFragmentShaders = true;
}

void InitTextureUnitsAndSizes(GraphicsCaps* caps)
{
    caps->hasAnisoFilter = QueryExtension("GL_EXT_texture_filter_anisotropic");
    // The enum is valid only with the extension, so it is not queried otherwise; a level of 1
    // means no anisotropy.
    caps->maxAnisoLevel = caps->hasAnisoFilter ? GetInt(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT) : 1;
    // The clamp keeps the count usable at both ends: a failed query giving 0 becomes 1, and a
    // driver reporting 96 is held to 32.
    const int units = std::clamp(GetInt(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 1, 32);
    caps->maxTexImageUnits = caps->maxTexCoords = caps->maxTexUnits = units;
    caps->maxTextureSize = GetInt(GL_MAX_TEXTURE_SIZE);
    caps->maxCubeMapSize = GetInt(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    // Render targets take their limit from renderbuffers, which may differ from the texture limit
    // above.
    caps->maxRenderTextureSize = GetInt(GL_MAX_RENDERBUFFER_SIZE);
}

void InitCompressedFormats(GraphicsCaps* caps)
{
    caps->supportsTextureFormat[kTexFormatBGRA32] = QueryExtension("GL_APPLE_texture_format_BGRA8888") ||
                                                   QueryExtension("GL_EXT_texture_format_BGRA8888") ||
                                                   QueryExtension("GL_IMG_texture_format_BGRA8888");
    // The s3tc extension covers all three DXT formats, while the others each add a single one. A
    // driver with only the dxt1 extension therefore gets DXT1 and neither DXT3 nor DXT5.
    const bool s3tc = QueryExtension("GL_EXT_texture_compression_s3tc");
    caps->supportsTextureFormat[kTexFormatDXT1] = s3tc || QueryExtension("GL_EXT_texture_compression_dxt1");
    caps->supportsTextureFormat[kTexFormatDXT3] = s3tc || QueryExtension("GL_CHROMIUM_texture_compression_dxt3") ||
                                                 QueryExtension("GL_ANGLE_texture_compression_dxt3");
    caps->supportsTextureFormat[kTexFormatDXT5] = s3tc || QueryExtension("GL_CHROMIUM_texture_compression_dxt5") ||
                                                 QueryExtension("GL_ANGLE_texture_compression_dxt5");
    const bool pvrtc = QueryExtension("GL_IMG_texture_compression_pvrtc");
    // The loop includes both ends and relies on the PVRTC formats being consecutive in the enum; a
    // format placed between them would be switched by the same extension.
    for (TextureFormat format = kTexFormatPVRTC_RGB2; format <= kTexFormatPVRTC_RGBA4; ++format)
        caps->supportsTextureFormat[format] = pvrtc;
    const bool atc = QueryExtension("GL_AMD_compressed_ATC_texture") || QueryExtension("GL_ATI_texture_compression_atitc");
    caps->supportsTextureFormat[kTexFormatATC_RGB4] = atc;
    caps->supportsTextureFormat[kTexFormatATC_RGBA8] = atc;
}
} // namespace

// GL functions are loaded before anything queries GL, and the common set-up comes next because the
// family flags and halfFloatType are read further down. Core ES 2 offers little, so most
// capabilities here hang on an extension.
void GraphicsCaps::InitGLES20()
{
    LoadGLESFunctions();
    InitCommonExtensionsGLES2(this);
    GraphicsCapsGLES& g = gles;

    shaderLevel = 30;
    maxLights = 4;
    InitTextureUnitsAndSizes(this);
    hasMipLevelBias = QueryExtension("GL_EXT_texture_lod_bias");
    hasMipMaxLevel = QueryExtension("GL_APPLE_texture_max_level");
    hasBlendSquare = hasSeparateAlphaBlend = hasBlendSub = true;
    hasBlendMinMax = QueryExtension("GL_EXT_blend_minmax");
    hasTextureLoadFlag = false;
    renderTextureMipFlag = true;
    has3DTexture = false;
    // Core ES 2 accepts other sizes than powers of two only with clamped wrapping and without
    // mipmaps, recorded as 1; either extension lifts the limit, recorded as 2.
    npotSupport = npotRenderTextureSupport =
        (QueryExtension("GL_OES_texture_npot") || QueryExtension("GL_ARB_texture_non_power_of_two")) ? 2 : 1;

    hasRenderToTexture = true;
    hasRenderToCubemap = true;
    shadowPassFlag = false;
    renderLoopFlag = false;

    InitCompressedFormats(this);
    supportsTextureFormat[kTexFormatAlphaLum16] = false;
    supportsTextureFormat[kTexFormatARGB32] = false;
    supportsTextureFormat[kTexFormatBGR24] = false;
    supportsTextureFormat[kTexFormatARGB4444] = false;
    supportsTextureFormat[kTexFormatETC_RGB4] = QueryExtension("GL_OES_compressed_ETC1_RGB8_texture");

    hasDepthTexture = QueryExtension("GL_OES_depth_texture") || QueryExtension("GL_GOOGLE_depth_texture");
    hasNativeShadowMap = QueryExtension("GL_EXT_shadow_samplers");
    hasPackedDepthStencil = QueryExtension("GL_OES_packed_depth_stencil");
    // Packed depth-stencil is always required; on isAdreno devices the cube map depth extension
    // must be present too. The next line builds on this result and on hasDepthTexture, so both
    // must be set first.
    hasStencilInDepthTexture =
        hasPackedDepthStencil && !(g.isAdreno && !QueryExtension("GL_OES_depth_texture_cube_map"));
    hasRenderToDepthTexture = hasStencilInDepthTexture && hasDepthTexture;
    hasStencil = hasPackedDepthStencil;

    supportsRenderTextureFormat[kRTFormatARGB32] = true;
    const bool rg = QueryExtension("GL_EXT_texture_rg");
    supportsRenderTextureFormat[kRTFormatR8] = rg;
    {
        FBColorFormatCheckerGLES2 checker;
        supportsRenderTextureFormat[kRTFormatRGB565] = checker.CheckFormatSupported(GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
        supportsRenderTextureFormat[kRTFormatARGB4444] =
            checker.CheckFormatSupported(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
        supportsRenderTextureFormat[kRTFormatARGB1555] =
            checker.CheckFormatSupported(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
        // Being able to sample a float texture does not mean it can be rendered to, so both
        // extensions are required before the checker is asked. One- and two-channel formats
        // additionally need GL_EXT_texture_rg.
        if (QueryExtension("GL_OES_texture_float") && QueryExtension("GL_EXT_color_buffer_float"))
        {
            supportsRenderTextureFormat[kRTFormatARGBFloat] = checker.CheckFormatSupported(GL_RGBA, GL_RGBA, GL_FLOAT);
            if (rg)
            {
                supportsRenderTextureFormat[kRTFormatRFloat] =
                    checker.CheckFormatSupported(GL_RED_EXT, GL_RED_EXT, GL_FLOAT);
                supportsRenderTextureFormat[kRTFormatRGFloat] =
                    checker.CheckFormatSupported(GL_RG_EXT, GL_RG_EXT, GL_FLOAT);
            }
        }
        // The same two-step test for half floats, using the type that InitCommonExtensionsGLES2
        // stored.
        if (QueryExtension("GL_OES_texture_half_float") && QueryExtension("GL_EXT_color_buffer_half_float"))
        {
            supportsRenderTextureFormat[kRTFormatARGBHalf] =
                checker.CheckFormatSupported(GL_RGBA, GL_RGBA, static_cast<GLenum>(g.halfFloatType));
            if (rg)
            {
                supportsRenderTextureFormat[kRTFormatRHalf] =
                    checker.CheckFormatSupported(GL_RED_EXT, GL_RED_EXT, static_cast<GLenum>(g.halfFloatType));
                supportsRenderTextureFormat[kRTFormatRGHalf] =
                    checker.CheckFormatSupported(GL_RG_EXT, GL_RG_EXT, static_cast<GLenum>(g.halfFloatType));
            }
        }
    }
    supportsRenderTextureFormat[kRTFormatA2R10G10B10] = false;
    supportsRenderTextureFormat[kRTFormatARGB64] = false;
    supportsRenderTextureFormat[kRTFormatDepth] = hasDepthTexture;
    supportsRenderTextureFormat[kRTFormatShadowMap] = hasNativeShadowMap;

    g.hasDepth24 = QueryExtension("GL_OES_depth24");
    hasVertexHalfFloat = QueryExtension("GL_OES_vertex_half_float");
    needsVertexColorSwizzle = false;
    hasSRGBReadWrite = QueryExtension("GL_EXT_sRGB") && QueryExtension("GL_NV_sRGB_formats");
    noSoftShadows = true;
    g.hasNVDepthNonlinear = QueryExtension("GL_NV_depth_nonlinear");
    // Mapping is usable only as a pair, so a missing unmap function disables it just as a missing
    // map function does.
    g.hasMapBuffer = QueryExtension("GL_OES_mapbuffer") && gGL.glMapBufferOES != nullptr && gGL.glUnmapBufferOES != nullptr;
    g.hasMapBufferRange = QueryExtension("GL_EXT_map_buffer_range") && gGL.glMapBufferRangeEXT != nullptr &&
                          gGL.glFlushMappedBufferRangeEXT != nullptr;
    g.hasNVDrawBuffers = QueryExtension("GL_NV_draw_buffers") && QueryExtension("GL_NV_fbo_color_attachments") &&
                         gGL.glDrawBuffersNV != nullptr;
    // The NV enum may be queried only when the extension is there. A driver reporting 8 is held to
    // 4, a failed query gives 1, and without the extension there is a single target.
    maxMRTs = g.hasNVDrawBuffers ? std::clamp(GetInt(GL_MAX_DRAW_BUFFERS_NV), 1, 4) : 1;
    const int generation = iphone::GetDeviceGeneration();
    g.colorMaskFailsWithMSAA = generation == 10 && iphone::isIOSVersionOrNewerButBefore("4.3", "5.0");
    g.maliFlag = g.isMali;
    g.alphaTestNearZeroUnreliable = g.isPowerVR || g.isAdreno;
    g.hasDiscardFramebuffer = QueryExtension("GL_EXT_discard_framebuffer") && gGL.glDiscardFramebufferEXT != nullptr;
    g.hasHalfFloatLinear = QueryExtension("GL_OES_texture_half_float_linear");

    g.dynamicGeometryFromClientMemory = true;
    g.customIndicesFromClientMemory = true;
    // The version string is tested because a driver may answer an ES 2 request with a context of a
    // higher version, which leaves this flag false.
    g.textureUploadNeedsFinish = g.isAdreno && versionString.find("OpenGL ES 2") != std::string::npos;
}

// Follows the order of InitGLES20, but sets many capabilities without asking because core ES 3
// guarantees them.
void GraphicsCaps::InitGLES30()
{
    LoadGLESFunctions();
    InitCommonExtensionsGLES3(this);
    GraphicsCapsGLES& g = gles;

    shaderLevel = 30;
    maxLights = 4;
    InitTextureUnitsAndSizes(this);
    maxMRTs = std::min(GetInt(GL_MAX_COLOR_ATTACHMENTS), 4);
    hasMipLevelBias = true;
    hasMipMaxLevel = true;
    hasBlendSquare = hasSeparateAlphaBlend = hasBlendSub = true;
    hasBlendMinMax = true;
    has3DTexture = true;
    npotSupport = npotRenderTextureSupport = 2;
    hasRenderToTexture = true;
    hasRenderToCubemap = true;
    shadowPassFlag = false;
    renderLoopFlag = false;

    InitCompressedFormats(this);
    supportsTextureFormat[kTexFormatARGB4444] = false;
    // The ETC2 decoders that ES 3 requires also read ETC1 data, so no extension is needed here,
    // unlike on ES 2.
    supportsTextureFormat[kTexFormatETC_RGB4] = true;
    // EAC and ETC2 are mandatory in ES 3. As with PVRTC, the range depends on the order of the
    // enum.
    for (TextureFormat format = kTexFormatEAC_R; format <= kTexFormatETC2_RGBA8; ++format)
        supportsTextureFormat[format] = true;
    // A single extension covers every LDR block size, so the whole range is switched together.
    const bool astc = QueryExtension("GL_KHR_texture_compression_astc_ldr");
    for (TextureFormat format = kTexFormatASTC_RGB_4x4; format <= kTexFormatASTC_RGBA_12x12; ++format)
        supportsTextureFormat[format] = astc;

    for (RenderTextureFormat format :
         {kRTFormatARGB32, kRTFormatDepth, kRTFormatShadowMap, kRTFormatRGB565, kRTFormatARGB4444, kRTFormatARGB1555,
          kRTFormatDefault, kRTFormatA2R10G10B10, kRTFormatR8, kRTFormatARGBInt, kRTFormatRGInt, kRTFormatRInt})
        supportsRenderTextureFormat[format] = true;
    supportsRenderTextureFormat[kRTFormatARGB64] = false;
    // The full float extension makes half-float targets renderable as well, so its branch covers
    // both. The half-float extension alone enables just three formats and leaves
    // kRTFormatDefaultHDR and the 32-bit ones as they were.
    if (QueryExtension("GL_EXT_color_buffer_float"))
    {
        for (RenderTextureFormat format : {kRTFormatARGBHalf, kRTFormatDefaultHDR, kRTFormatARGBFloat, kRTFormatRGFloat,
                                           kRTFormatRGHalf, kRTFormatRFloat, kRTFormatRHalf})
            supportsRenderTextureFormat[format] = true;
    }
    else if (QueryExtension("GL_EXT_color_buffer_half_float"))
    {
        for (RenderTextureFormat format : {kRTFormatARGBHalf, kRTFormatRGHalf, kRTFormatRHalf})
            supportsRenderTextureFormat[format] = true;
    }

    hasStencil = true;
    hasVertexHalfFloat = true;
    hasNativeShadowMap = true;
    hasDepthTexture = hasPackedDepthStencil = hasStencilInDepthTexture = hasRenderToDepthTexture = true;
    needsVertexColorSwizzle = false;
    hasSRGBReadWrite = false;
    noSoftShadows = false;

    g.maxSamplesQueryEnum = 0x8D57;
    g.isMaliEmulator = rendererString.find("Mali OpenGL ES Emulator") != std::string::npos;
    // False only on the emulator when it has no binary shaders; isMaliEmulator must be set before
    // this line.
    g.binaryProgramFlag = g.hasBinaryShaders || !g.isMaliEmulator;
    g.mapBuffersForWriting = !g.isAdreno;
    g.hasTransformFeedbackSkinning = true;
    g.hasUniformBufferSkinning = !g.isAdreno;
    // Both limits come from GetInt, so a rejected query is recorded as 0.
    g.maxUniformBlockSize = GetInt(GL_MAX_UNIFORM_BLOCK_SIZE);
    g.maxVertexUniformComponents = GetInt(GL_MAX_VERTEX_UNIFORM_COMPONENTS);
}
