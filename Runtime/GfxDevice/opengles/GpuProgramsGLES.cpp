// Attribute tables, uniform name remapping and the binary cache set-up.
#include "Runtime/GfxDevice/opengles/GpuProgramsGLES.h"

#include <cstring>

#include "External/facetry/Library/CachedPropertyName.h"
#include "Runtime/File/ApplicationSpecificPersistentDataPath.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/File.h"

// The four tables are read by the same row number, so a row must be added or moved in all of them
// together. Row 3 is a gap, with location -1 and an empty channel name.
const char* const g_GLSLESAttributes[kGLESAttributeCount] = {
    "_glesVertex",         "_glesColor",          "_glesNormal",         "_gles_unused__",
    "_glesMultiTexCoord0", "_glesMultiTexCoord1", "_glesMultiTexCoord2", "_glesMultiTexCoord3",
    "_glesMultiTexCoord4", "_glesMultiTexCoord5", "_glesMultiTexCoord6", "_glesMultiTexCoord7",
};
// As row 3 takes no location, the rows after it sit one lower: row 4 is location 3 and row 11 is
// location 10. That makes 11 locations, the number InitCommonExtensionsGLES3 caps maxAttributes
// to.
const int g_GLESVertexComponents[kGLESAttributeCount] = {0, 1, 2, -1, 3, 4, 5, 6, 7, 8, 9, 10};
const VertexComponent s_VexelVertexComponents[kGLESAttributeCount] = {
    kVertexCompVertex,    kVertexCompColor,     kVertexCompNormal,    kVertexCompTexCoord,
    kVertexCompTexCoord0, kVertexCompTexCoord1, kVertexCompTexCoord2, kVertexCompTexCoord3,
    kVertexCompTexCoord4, kVertexCompTexCoord5, kVertexCompTexCoord6, kVertexCompTexCoord7,
};
const char* const s_VexelAttributes[kGLESAttributeCount] = {
    "Vertex",    "Color",     "Normal",    "",          "TexCoord",  "TexCoord1",
    "TexCoord2", "TexCoord3", "TexCoord4", "TexCoord5", "TexCoord6", "TexCoord7",
};

// Once set it ends with a slash, so a file name can be appended directly.
std::string g_ShaderCachePathGLES;

namespace
{
struct RemapEntry
{
    const char* glslName;
    const char* builtinName;
};

// Keys are compared as whole strings, index included, so only lights 0 to 3 are covered;
// "_glesLightSource[4].diffuse" would keep its GLSL name.
const RemapEntry kRemap[] = {
    {"_glesLightSource[0].diffuse", "vexel_LightColor0"},
    {"_glesLightSource[1].diffuse", "vexel_LightColor1"},
    {"_glesLightSource[2].diffuse", "vexel_LightColor2"},
    {"_glesLightSource[3].diffuse", "vexel_LightColor3"},
    {"_glesLightSource[0].position", "vexel_LightPosition0"},
    {"_glesLightSource[1].position", "vexel_LightPosition1"},
    {"_glesLightSource[2].position", "vexel_LightPosition2"},
    {"_glesLightSource[3].position", "vexel_LightPosition3"},
    {"_glesLightSource[0].spotDirection", "vexel_SpotDirection0"},
    {"_glesLightSource[1].spotDirection", "vexel_SpotDirection1"},
    {"_glesLightSource[2].spotDirection", "vexel_SpotDirection2"},
    {"_glesLightSource[3].spotDirection", "vexel_SpotDirection3"},
    {"_glesLightSource[0].atten", "vexel_LightAtten0"},
    {"_glesLightSource[1].atten", "vexel_LightAtten1"},
    {"_glesLightSource[2].atten", "vexel_LightAtten2"},
    {"_glesLightSource[3].atten", "vexel_LightAtten3"},
    {"_glesLightModel.ambient", "glstate_lightmodel_ambient"},
};
} // namespace

// The result points to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* GetGLSLPropertyNameRemapGLES(const char* name)
{
    for (const RemapEntry& entry : kRemap)
        if (std::strcmp(entry.glslName, name) == 0)
            return entry.builtinName;
    return nullptr;
}

Facetry::FastPropertyName GetTransformBlockName()
{
    // Built on the first call and reused by later ones, so the name is not constructed from its
    // string each time.
    static const Facetry::CachedPropertyName s_Name("_ffTransform");
    return s_Name;
}

Facetry::FastPropertyName GetUVTransformBlockName()
{
    static const Facetry::CachedPropertyName s_Name("_ffUVTransform");
    return s_Name;
}

// The extension entry points must be loaded and gGraphicsCaps.rendererString filled before this
// runs, which is why both set-up paths call it after InitCapsCommonGLES. The driver checks come
// before the folder step, so a driver that fails them leaves the path empty.
bool InitBinaryShadersSupportGLES()
{
    const std::string& renderer = gGraphicsCaps.rendererString;
    if (renderer.find("Immersion") != std::string::npos || renderer.find("GC1000") != std::string::npos)
        return false;
    if (gExtFuncGLES.Get(gExtFuncGLES.getProgramBinary) == nullptr ||
        gExtFuncGLES.Get(gExtFuncGLES.programBinary) == nullptr)
        return false;
    // A driver can export the entry points and still offer no format, in which case no binary
    // could be fetched or loaded.
    GLint formats = 0;
    gGL.glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS_OES, &formats);
    if (formats <= 0)
        return false;
    // Without a temporary cache folder there is nowhere to keep binaries
    // (never the file system's root).
    const std::string cacheRoot = GetTemporaryCachePathApplicationSpecific();
    if (cacheRoot.empty())
        return false;
    g_ShaderCachePathGLES = cacheRoot + "/VexelShaderCache/";
    if (!IsDirectoryCreated(g_ShaderCachePathGLES))
        CreateDirectory(g_ShaderCachePathGLES);
    return true;
}
