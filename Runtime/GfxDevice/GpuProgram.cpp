// Program selection by text prefix and program creation.
#include "Runtime/GfxDevice/GpuProgram.h"

#include <cstring>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Utilities/LogAssert.h"

// Decides from the leading characters of a program text whether the current renderer can use it,
// and builds the GLSL program object when it can. CheckGpuProgramUsable only answers yes or no,
// while CreateGpuProgram repeats the same prefix tests in the same order and fills a
// CreateGpuProgramOutput. The two prefix tables are shared, so a prefix added there is refused by
// both.
std::string g_LastParsedShaderName;

CreateGpuProgramOutput::~CreateGpuProgramOutput()
{
    // The output owns whichever of the three parts were made; the others are still null, which
    // delete accepts. References from the Create methods end here.
    delete m_Params;
    delete m_ShaderErrors;
    delete m_ChannelAssigns;
}

GpuProgramParameters& CreateGpuProgramOutput::CreateParams()
{
    // Made on first request; later calls return the same object, so callers can add to it in turn.
    if (m_Params == nullptr)
        m_Params = new GpuProgramParameters();
    return *m_Params;
}

ChannelAssigns& CreateGpuProgramOutput::CreateChannelAssigns()
{
    if (m_ChannelAssigns == nullptr)
        m_ChannelAssigns = new ChannelAssigns();
    return *m_ChannelAssigns;
}

ShaderErrors& CreateGpuProgramOutput::CreateShaderErrors()
{
    if (m_ShaderErrors == nullptr)
        m_ShaderErrors = new ShaderErrors();
    return *m_ShaderErrors;
}

namespace
{
bool StartsWith(const char* text, const char* prefix)
{
    // Stops at the end of a shorter text, so one that ends inside the prefix simply doesn't match.
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool StartsWithAny(const char* text, const char* const* prefixes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (StartsWith(text, prefixes[i]))
            return true;
    return false;
}

const char* const kRefusedGLPrefixes[] = {"!!ARBvp1.0", "3.0-!!ARBvp1.0", "!!ARBfp1.0", "3.0-!!ARBfp1.0", "!!GLSL"};
const char* const kRefusedOtherPrefixes[] = {
    "vs_1_1",   "vs_2_0",   "vs_3_0",     "ps_2_0",      "ps_3_0",     "vs_4_0_level_9", "ps_4_0_level_9",
    "vs_dx11",  "vs_4_0",   "vs_5_0",     "ps_dx11",     "ps_4_0",     "ps_5_0",         "gs_4_0",
    "gs_5_0",   "hs_5_0",   "ds_5_0",     "vs_360",      "ps_360",     "sce_vp_rsx",     "sce_fp_rsx",
    "agal_vs",  "agal_ps",  "sce_vp_psp2", "sce_fp_psp2", "sce_vs",    "sce_ps",         "sce_hs",
    "sce_ds",   "sce_gs",
};
const char kATIMessage[] = "@TODO: found ATIfs1.0 shader; those are not supported anymore\n";

// N is deduced from the table, so entries can be added without keeping a count.
template <size_t N>
bool Refused(const char* text, const char* const (&prefixes)[N])
{
    return StartsWithAny(text, prefixes, N);
}

bool IsES2Renderer(int renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES20Mobile;
}
} // namespace

bool CheckGpuProgramUsable(const char* source)
{
    const int renderer = GetGfxDevice().GetRenderer();
    // The null renderer accepts every text, even those in the refusal tables.
    if (renderer == kGfxRendererNull)
        return true;
    if (Refused(source, kRefusedGLPrefixes))
        return false;
    // Must be tested before "!!GLES", which is also a prefix of "!!GLES3" and would send ES 3
    // texts to the ES 2 check.
    if (StartsWith(source, "!!GLES3"))
        return renderer == kGfxRendererOpenGLES30;
    if (StartsWith(source, "!!GLES"))
        return IsES2Renderer(renderer);
    if (StartsWith(source, "!!ATIfs1.0"))
    {
        printf_console("%s", kATIMessage);
        return false;
    }
    if (Refused(source, kRefusedOtherPrefixes))
        return false;
    if (StartsWith(source, "metal_vs") || StartsWith(source, "metal_fs"))
        return renderer == kGfxRendererMetal;
    // Unknown and empty texts pass, so it is CreateGpuProgram that reports them.
    return true;
}

GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    const int renderer = GetRealGfxDevice().GetRenderer();
    const char* text = source.c_str();
    if (Refused(text, kRefusedGLPrefixes))
        return nullptr;
    // Cuts off the 7 characters of "!!GLES3" (6 for "!!GLES" below) so that only the text after
    // the marker is passed on. A renderer mismatch returns null without adding a shader error
    // here.
    if (StartsWith(text, "!!GLES3"))
        return renderer == kGfxRendererOpenGLES30 ? new GlslGpuProgramGLES(source.substr(7), output) : nullptr;
    if (StartsWith(text, "!!GLES"))
        return IsES2Renderer(renderer) ? new GlslGpuProgramGLES(source.substr(6), output) : nullptr;
    if (StartsWith(text, "!!ATIfs1.0"))
    {
        printf_console("%s", kATIMessage);
        return nullptr;
    }
    if (Refused(text, kRefusedOtherPrefixes))
        return nullptr;
    // Metal texts are built by the Metal device itself (its own
    // CreateGpuProgram); for any other device they are never usable.
    if (StartsWith(text, "metal_vs") || StartsWith(text, "metal_fs"))
        return nullptr;
    // Compared whole, not as a prefix. This marker is only logged, whereas empty and unrecognised
    // texts are recorded as errors in the output. The message quotes at most 10 characters, and
    // substr copes with shorter texts.
    if (source == "!!error")
        printf_console("Shader had programs with errors, disabling subshader\n");
    else if (source.empty())
        output.CreateShaderErrors().AddShaderError("Empty program string", -1, false, true);
    else
        output.CreateShaderErrors().AddShaderError(
            "Unrecognized program string: " + source.substr(0, 10) + " ...", -1, false, true);
    return nullptr;
}
