// Generated fixed-function programs and their caches.
#include "Runtime/GfxDevice/opengles/FfpGpuProgramGLES.h"

#include <cstdio>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/FfpShaderGeneratorGLES.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramParamsGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramsGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"

// Links generated fixed-function shaders into programs and caches shaders and programs by
// fixed-function state. On a miss the cache compiles the stages it lacks and builds a program,
// whose constructor links it, reads its parameters, assigns sampler units and registers its
// constant buffers. Applying a program makes it current and then sends the built-in values through
// its uniform cache. The constructor and the apply step go through g_DeviceStateGLES, which must
// be set before either runs.
FfpGpuProgramGLES::FfpGpuProgramGLES(unsigned vertexShader, unsigned fragmentShader)
    : m_VertexShader(vertexShader), m_FragmentShader(fragmentShader)
{
    // Attribute locations take effect at the next link, so they are bound before glLinkProgram.
    // Rows with a negative index or one beyond the device's limit are skipped.
    m_Program = gGL.glCreateProgram();
    for (int row = 0; row < kGLESAttributeCount; ++row)
        if (g_GLESVertexComponents[row] >= 0 && g_GLESVertexComponents[row] < gGraphicsCaps.gles.maxAttributes)
            gGL.glBindAttribLocation(m_Program, g_GLESVertexComponents[row], g_GLSLESAttributes[row]);
    gGL.glAttachShader(m_Program, vertexShader);
    gGL.glAttachShader(m_Program, fragmentShader);
    gGL.glLinkProgram(m_Program);
    GLint linked = 0;
    gGL.glGetProgramiv(m_Program, GL_LINK_STATUS, &linked);
    // After a failed link the name is 0, which the destructor takes as nothing to delete, and the
    // parameters stay unfilled.
    if (!linked)
    {
        GlslGpuProgramGLES::ParseGlslErrors(m_Program, kErrorLinkProgram, nullptr);
        gGL.glDeleteProgram(m_Program);
        m_Program = 0;
        return;
    }
    // glUniform1i writes to the program in use, so this must precede the sampler loop, which sets
    // u_sampler3 to unit 3, for example.
    gles::UseGLSLProgram(*g_DeviceStateGLES, m_Program);
    FillParamsBaseGLES(m_Program, m_Params, nullptr, false);
    for (int unit = 0; unit < 8; ++unit)
    {
        char name[24];
        std::snprintf(name, sizeof(name), "u_sampler%d", unit);
        const GLint location = gGL.glGetUniformLocation(m_Program, name);
        if (location != -1)
            gGL.glUniform1i(location, unit);
    }
    for (const GpuProgramParameters::ConstantBuffer& buffer : m_Params.GetConstantBuffers())
        GetRealGfxDevice().SetConstantBufferInfo(buffer.m_Name.index, buffer.m_Size);
    m_UniformCache.Create(&m_Params, -1, -1);
}

FfpGpuProgramGLES::~FfpGpuProgramGLES()
{
    if (m_Program != 0)
    {
        // GL may hand a deleted name out again. If the shadow kept it, UseGLSLProgram would take a
        // new program with that number for the current one and skip the call.
        if (g_DeviceStateGLES != nullptr && g_DeviceStateGLES->activeProgramName == static_cast<int>(m_Program))
            g_DeviceStateGLES->activeProgramName = -1;
        gGL.glDeleteProgram(m_Program);
    }
}

void FfpGpuProgramGLES::ApplyGpuProgramGLES(const BuiltinShaderParamValues& values, ConstantBuffersGLES& buffers)
{
    gles::UseGLSLProgram(*g_DeviceStateGLES, m_Program);
    if (gGraphicsCaps.gles.isES3)
        buffers.ResetBinds();
    ApplyValuesBaseGLES(&m_UniformCache, m_Params, &values, nullptr);
}

FfpGpuProgramGLES& FfpProgramCacheGLES::GetProgram(const FfpState& state)
{
    auto found = m_Programs.find(state);
    if (found != m_Programs.end())
        return *found->second;
    // Each stage is looked up on its own, so only a missing shader is compiled.
    auto vertex = m_VertexShaders.find(state);
    if (vertex == m_VertexShaders.end())
    {
        const unsigned shader = gGL.glCreateShader(GL_VERTEX_SHADER);
        const std::string source = ffp::gles::BuildVProgSource(state, m_GlslVersion);
        GlslGpuProgramGLES::CompileGlslShader(shader, kErrorCompileVertexShader, source.c_str());
        vertex = m_VertexShaders.emplace(state, shader).first;
    }
    auto fragment = m_FragmentShaders.find(state);
    if (fragment == m_FragmentShaders.end())
    {
        const unsigned shader = gGL.glCreateShader(GL_FRAGMENT_SHADER);
        const std::string source = ffp::gles::BuildFShaderSource(state, m_GlslVersion);
        GlslGpuProgramGLES::CompileGlslShader(shader, kErrorCompileFragShader, source.c_str());
        fragment = m_FragmentShaders.emplace(state, shader).first;
    }
    FfpGpuProgramGLES* program = new FfpGpuProgramGLES(vertex->second, fragment->second);
    // The entry is stored even when linking failed, so the same state is not built again. The
    // reference returned stays valid until Clear or Forget.
    m_Programs.emplace(state, program);
    return *program;
}

void FfpProgramCacheGLES::Forget()
{
    for (auto& entry : m_Programs)
        entry.second->Disown();
    // Emptied before Clear so that its glDeleteShader loops find nothing; Clear then only destroys
    // the program objects, which were disowned above.
    m_VertexShaders.clear();
    m_FragmentShaders.clear();
    Clear();
}

void FfpProgramCacheGLES::Clear()
{
    // Shaders may go before the programs: GL keeps an attached shader alive until its program is
    // deleted.
    for (auto& entry : m_VertexShaders)
        gGL.glDeleteShader(entry.second);
    for (auto& entry : m_FragmentShaders)
        gGL.glDeleteShader(entry.second);
    for (auto& entry : m_Programs)
        delete entry.second;
    m_Programs.clear();
    m_VertexShaders.clear();
    m_FragmentShaders.clear();
}
