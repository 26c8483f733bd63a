// GlslGpuProgramGLES: the GL programs of one GLSL shader-pass text, one per
// fog mode. The text holds a "#ifdef VERTEX" and a "#ifdef FRAGMENT" block
// around common code; the fog-free program is built at construction and
// each fog variant (the fog code patched into copies of the sources) the
// first time it is asked for. Attribute locations are fixed, so every
// program reads the same vertex layout; linked programs may be cached on
// disk as driver binaries.
#pragma once

#include <string>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles/UniformCacheGLES.h"

class ChannelAssigns;
class GpuProgramParameters;
struct PropertyNamesSet;

enum GLSLErrorType
{
    kErrorCompileVertexShader = 0,
    kErrorCompileFragShader = 1,
    kErrorLinkProgram = 2,
};

class GlslGpuProgramGLES : public GpuProgramGL
{
public:
    GlslGpuProgramGLES(const std::string& source, CreateGpuProgramOutput& output);
    ~GlslGpuProgramGLES() override;

    void ApplyGpuProgram(const GpuProgramParameters&, const unsigned char*) override {}
    // Makes the variant of the device's fog mode current and uploads the
    // prepared values; returns the fog mode used (0 without a program).
    int ApplyGpuProgramGLES(const GpuProgramParameters& params, const unsigned char* buffer);
    // Builds the fog variant on first use; the fog mode when it exists, 0
    // for mode 0 and on failure (a failed variant is never tried again).
    // A failed variant fills params from the program without fog, which
    // the draws of that mode then use.
    int GetGLProgram(FogMode fogMode, GpuProgramParameters& params, ChannelAssigns& channels);

    unsigned GetProgramName(int fogMode) const { return m_Programs[fogMode]; }
    UniformCacheGLES& GetUniformCache(int fogMode) { return m_UniformCache[fogMode]; }

    static bool CompileGlslShader(unsigned shader, GLSLErrorType type, const char* source);
    // True when the driver reported a log; logs it (with the source for
    // compiles).
    static bool ParseGlslErrors(unsigned object, GLSLErrorType type, const char* source);

private:
    int UseFogFreeProgram(GpuProgramParameters& params);
    bool Create(const std::string& source, ChannelAssigns& channels);
    bool CompileProgram(int fogMode, const std::string& vertexSource, const std::string& fragmentSource,
                        ChannelAssigns& channels);
    void FillParams(unsigned program, GpuProgramParameters& params, PropertyNamesSet* names);

    UniformCacheGLES m_UniformCache[kFogModeCount];
    std::string m_VertexSource;
    unsigned m_VertexShader[kFogModeCount] = {};
    unsigned m_FragmentShader[kFogModeCount] = {};
    int m_FogColorIndex[kFogModeCount] = {-1, -1, -1, -1};
    int m_FogParamsIndex[kFogModeCount] = {-1, -1, -1, -1};
    bool m_FogFailed[kFogModeCount] = {};
};

// The text of the "#ifdef <name>" block of text up to its matching "#endif"
// (nested "#if..." directives counted); "" when there is none. remainder,
// when given, becomes the text without the block and its directives.
std::string ExtractDefineBock(const std::string& name, const std::string& text, std::string* remainder);

// The fragment source with the default precision line inserted after its
// leading directive lines.
std::string InsertDefaultPrecision(const std::string& fragmentSource, bool highPrecision);

// Binds the attributes the vertex source uses to their fixed locations and
// wires channels; false when a location is beyond the attribute limit.
bool BindVProgAttrbutes(const std::string& vertexSource, ChannelAssigns& channels, unsigned program);
// Gives target the attribute locations of source.
void RebindVProgAttrbutes(unsigned target, unsigned source);
// The file name of a program's binary in the cache folder.
std::string GetProgramCacheFileName(const std::string& vertexSource, const std::string& fragmentSource, int fogMode);
