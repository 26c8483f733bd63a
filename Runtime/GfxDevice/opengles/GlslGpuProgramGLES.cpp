// GLSL programs of the OpenGL ES devices: block splitting, compiling,
// attribute binding, fog variants, the binary cache and value upload.
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/GfxDevice/opengles/GpuProgramParamsGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramsGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/GLSLUtilities.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void LogError(const std::string& text)
{
    DebugStringToFile(text.c_str(), 0, "", __LINE__, kLogModeError);
}

// Returns an empty vector when the file can't be opened, so a cache miss needs no separate error
// path: CompileProgram accepts only results longer than four bytes and otherwise compiles from
// source.
std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}

// Written under a temporary name and renamed, so a reader never sees half
// a file.
void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    // Failing to write is silent, because the cache only saves time and the program is already
    // linked by then.
    if (file == nullptr)
        return;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed before the write result is looked at, so the handle is released on both
    // paths. Buffered data may reach the disk only in fclose, so its result counts as much as that
    // of fwrite; if either fails, the temporary file is removed and an existing cache entry stays
    // as it was.
    if (std::fclose(file) == 0 && written)
        std::rename(temporary.c_str(), path.c_str());
    else
        std::remove(temporary.c_str());
}

// Takes the running hash as input, so several buffers can be chained by passing each result into
// the next call. The first call must start from the FNV offset basis.
uint64_t Fnv1a(uint64_t hash, const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    return hash;
}
} // namespace

std::string GetProgramCacheFileName(const std::string& vertexSource, const std::string& fragmentSource, int fogMode)
{
    // Sources, fog mode and driver all tell programs apart; a separator
    // byte keeps "ab"+"c" apart from "a"+"bc".
    const std::string parts[] = {vertexSource, fragmentSource, std::to_string(fogMode), gGraphicsCaps.rendererString,
                                 gGraphicsCaps.versionString};
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const std::string& part : parts)
    {
        hash = Fnv1a(hash, part.data(), part.size());
        const uint8_t separator = 0;
        hash = Fnv1a(hash, &separator, 1);
    }
    // The name needs 16 hex digits, four characters of extension and the terminator, 21 bytes in
    // all. The zero padding keeps all names the same length.
    char name[40];
    std::snprintf(name, sizeof(name), "%016llx.bin", static_cast<unsigned long long>(hash));
    return name;
}

// Returns the text between "#ifdef name" and its matching #endif, and stores the text without that
// block in remainder. If the marker is missing or the block is never closed, it returns an empty
// string and leaves remainder untouched, so the caller's text stays whole.
std::string ExtractDefineBock(const std::string& name, const std::string& text, std::string* remainder)
{
    const std::string marker = "#ifdef " + name;
    const size_t markerPos = text.find(marker);
    if (markerPos == std::string::npos)
        return std::string();
    const size_t blockStart = markerPos + marker.size();
    int depth = 1;
    size_t position = blockStart;
    size_t endifPos = std::string::npos;
    while (depth > 0)
    {
        endifPos = text.find("#endif", position);
        if (endifPos == std::string::npos)
            return std::string();
        const size_t ifPos = text.find("#if", position);
        // Whichever directive comes first decides the step. In "#ifdef VERTEX a #if X b #endif c
        // #endif" the inner #if precedes the first #endif, so depth goes 1, 2, 1, 0 and the block
        // ends at the last #endif. Searching for "#if" also finds #ifdef and #ifndef, which need
        // an #endif too, but not #endif itself.
        if (ifPos != std::string::npos && ifPos < endifPos)
        {
            ++depth;
            position = ifPos + 3;
        }
        else
        {
            --depth;
            position = endifPos + 6;
        }
    }
    // The block is copied out before remainder is written, since Create passes the same string as
    // text and as remainder. For the same reason the rest is put together in a local string first.
    const std::string block = text.substr(blockStart, endifPos - blockStart);
    if (remainder != nullptr)
    {
        std::string rest = text.substr(0, markerPos);
        // Skips the six characters of "#endif" and the one after it, normally the line break. When
        // nothing follows, the rest is just the text before the marker.
        if (endifPos + 7 < text.size())
            rest += text.substr(endifPos + 7);
        *remainder = rest;
    }
    return block;
}

// Puts the default float precision after the leading blank space and preprocessor lines, because
// #version and #extension have to come before other code. For "#version 100\nvoid main()" the scan
// stops at position 13, and the precision line goes between the two. A comment also ends the scan.
std::string InsertDefaultPrecision(const std::string& fragmentSource, bool highPrecision)
{
    size_t position = 0;
    while (position < fragmentSource.size())
    {
        const char c = fragmentSource[position];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
        {
            ++position;
            continue;
        }
        if (c != '#')
            break;
        while (position < fragmentSource.size() && fragmentSource[position] != '\n' && fragmentSource[position] != '\r')
            ++position;
    }
    return fragmentSource.substr(0, position) +
           (highPrecision ? "precision highp float;\n" : "precision mediump float;\n") + fragmentSource.substr(position);
}

// Gives each attribute found in the source its fixed location and records in channels which mesh
// channel feeds it. It must run before the program is linked, as glBindAttribLocation only takes
// effect at the next link. Returns false as soon as a location is beyond what the device offers.
bool BindVProgAttrbutes(const std::string& vertexSource, ChannelAssigns& channels, unsigned program)
{
    // The vertex inputs whose attribute this source reads: texture
    // coordinates 2 to 7 name no mesh channel, yet their locations are
    // taken all the same.
    uint32_t usedComponents = 0;
    for (int row = 0; row < kGLESAttributeCount; ++row)
    {
        // A plain text search decides whether an attribute is used, so a mention in a comment
        // counts as well. Rows with a negative component have no location here and are skipped.
        if (g_GLESVertexComponents[row] < 0 || vertexSource.find(g_GLSLESAttributes[row]) == std::string::npos)
            continue;
        const int location = g_GLESVertexComponents[row];
        // Locations count from zero: with 8 attributes available, 7 is the last one allowed.
        if (location >= gGraphicsCaps.gles.maxAttributes)
        {
            ErrorString("Shader uses too many vertex attributes for this platform");
            return false;
        }
        gGL.glBindAttribLocation(program, location, g_GLSLESAttributes[row]);
        usedComponents |= 1u << s_VexelVertexComponents[row];
        const ShaderChannel channel = GetShaderChannelFromName(s_VexelAttributes[row]);
        if (channel != kShaderChannelNone)
            channels.Bind(channel, s_VexelVertexComponents[row]);
    }
    // A declared and used tangent takes the first free texture coordinate
    // slot from 2 to 6 (never one whose attribute the source reads: the two
    // would share a location and the program would not link).
    const size_t first = vertexSource.find("TANGENT");
    // One occurrence is taken as the declaration alone; only a second one shows that the tangent
    // is read and is worth a slot.
    if (first != std::string::npos && vertexSource.find("TANGENT", first + 1) != std::string::npos)
    {
        for (int component = kVertexCompTexCoord2; component <= kVertexCompTexCoord6; ++component)
        {
            if (channels.GetSourceForTarget(static_cast<VertexComponent>(component)) != kShaderChannelNone ||
                (usedComponents & (1u << component)) != 0)
                continue;
            channels.Bind(kShaderChannelTangent, static_cast<VertexComponent>(component));
            gGL.glBindAttribLocation(program, component - 2, "_glesTANGENT");
            break;
        }
    }
    return true;
}

// Copies the attribute locations of a linked program to one that is not linked yet. A fog variant
// must have the same locations as the program without fog, because both are drawn with the same
// channel assignments.
void RebindVProgAttrbutes(unsigned target, unsigned source)
{
    GLint count = 0;
    gGL.glGetProgramiv(source, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint index = 0; index < count; ++index)
    {
        char name[256] = {};
        GLint size = 0;
        GLenum type = 0;
        gGL.glGetActiveAttrib(source, index, sizeof(name), nullptr, &size, &type, name);
        const int location = gGL.glGetAttribLocation(source, name);
        // Built-in inputs such as gl_VertexID can be listed as active but have no location, and
        // they can't be bound.
        if (location != -1)
            gGL.glBindAttribLocation(target, location, name);
    }
}

// Logs the GL message for a failed compile or link and returns whether there was one. The type has
// to match the object, since programs and shaders have separate log queries. Link errors come with
// a null source, which leaves out the shader name and the source listing.
bool GlslGpuProgramGLES::ParseGlslErrors(unsigned object, GLSLErrorType type, const char* source)
{
    char log[4096] = {};
    GLsizei length = 0;
    if (type == kErrorLinkProgram)
        gGL.glGetProgramInfoLog(object, sizeof(log), &length, log);
    else
        gGL.glGetShaderInfoLog(object, sizeof(log), &length, log);
    if (length <= 0 || log[0] == '\0')
        return false;
    if (source != nullptr)
    {
        LogError("-------- " + g_LastParsedShaderName + "\n");
        LogError(std::string("-------- failed compiling ") +
                 (type == kErrorCompileVertexShader ? "vertex program" : "fragment shader") + ":\n");
        DebugTextLineByLine(source);
    }
    LogError(std::string("-------- GLSL error: ") + log + "\n\n");
    return true;
}

bool GlslGpuProgramGLES::CompileGlslShader(unsigned shader, GLSLErrorType type, const char* source)
{
    // Null lengths mean that the source ends at its terminating zero. GL keeps its own copy, so
    // the caller's string may go away after this call.
    gGL.glShaderSource(shader, 1, &source, nullptr);
    gGL.glCompileShader(shader);
    GLint status = 0;
    gGL.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 0)
        ParseGlslErrors(shader, type, source);
    return status != 0;
}

GlslGpuProgramGLES::GlslGpuProgramGLES(const std::string& source, CreateGpuProgramOutput& output)
{
    output.SetPerFogModeParamsEnabled(true);
    if (source.empty())
        return;
    // Set before any step that can fail, so each early return below leaves the shader marked as
    // unsupported. Only the last line clears it.
    m_NotSupported = true;
    if (!Create(source, output.CreateChannelAssigns()))
    {
        printf_console("Warning: Creation of shader '%s' failed.\n", g_LastParsedShaderName.c_str());
        return;
    }
    GpuProgramParameters& params = output.CreateParams();
    FillParams(m_Programs[0], params, output.GetPropertyNames());
    // The program without fog has no fog uniforms, hence -1 for both locations.
    m_UniformCache[0].Create(&params, -1, -1);
    // This can only be checked once the parameters are filled, because the texture list comes from
    // the linked program.
    if (static_cast<int>(params.GetTextureParams().size()) > gGraphicsCaps.maxTexImageUnits)
    {
        printf_console("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                       g_LastParsedShaderName.c_str());
        return;
    }
    m_NotSupported = false;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    for (int fog = 0; fog < kFogModeCount; ++fog)
    {
        if (m_VertexShader[fog] != 0)
            gGL.glDeleteShader(m_VertexShader[fog]);
        if (m_FragmentShader[fog] != 0)
            gGL.glDeleteShader(m_FragmentShader[fog]);
        if (m_Programs[fog] != 0)
        {
            // GL may hand a deleted name to a new program. If the record still held it, the new
            // program could be mistaken for the one already in use.
            if (g_DeviceStateGLES != nullptr && g_DeviceStateGLES->activeProgramName == static_cast<int>(m_Programs[fog]))
                g_DeviceStateGLES->activeProgramName = -1;
            gGL.glDeleteProgram(m_Programs[fog]);
        }
        m_UniformCache[fog].Destroy();
    }
}

// Builds the program without fog, from which the fog variants are made later. Text outside the two
// blocks is common to both stages: "A", a VERTEX block "V" and a FRAGMENT block "F" give "AV" and
// "AF". Both blocks are taken out before either source is joined, so neither stage contains the
// other's code.
bool GlslGpuProgramGLES::Create(const std::string& source, ChannelAssigns& channels)
{
    m_Programs[0] = gGL.glCreateProgram();
    m_ImplType = kGpuProgramGLSL;
    std::string common = source;
    const std::string vertexBlock = ExtractDefineBock("VERTEX", common, &common);
    const std::string fragmentBlock = ExtractDefineBock("FRAGMENT", common, &common);
    const std::string vertexSource = common + vertexBlock;
    const std::string fragmentSource = common + fragmentBlock;
    if (!CompileProgram(0, vertexSource, fragmentSource, channels))
    {
        ParseGlslErrors(m_Programs[0], kErrorLinkProgram, nullptr);
        return false;
    }
    // The sources are kept only after success. An empty m_SourceForFog tells GetGLProgram that no
    // fog variant can be made.
    m_VertexSource = vertexSource;
    m_SourceForFog = fragmentSource;
    return true;
}

// Links m_Programs[fogMode], which the caller must have created, from a cached binary if possible
// and otherwise from source. For a fog variant, program 0 must already be linked, since its
// attribute locations are copied. On failure the GL objects made so far are left for the caller or
// the destructor to delete.
bool GlslGpuProgramGLES::CompileProgram(int fogMode, const std::string& vertexSource,
                                        const std::string& fragmentSource, ChannelAssigns& channels)
{
    const unsigned program = m_Programs[fogMode];
    const unsigned fogFreeProgram = m_Programs[0];
    const bool binaries = gGraphicsCaps.gles.hasBinaryShaders && !g_ShaderCachePathGLES.empty();
    const std::string cachePath =
        binaries ? g_ShaderCachePathGLES + GetProgramCacheFileName(vertexSource, fragmentSource, fogMode) : std::string();
    if (binaries)
    {
        const std::vector<uint8_t> cached = ReadWholeFile(cachePath);
        // An entry is four bytes of binary format followed by the binary itself, so anything of
        // four bytes or less holds no program.
        if (cached.size() > 4)
        {
            bool bound = true;
            // This is needed even when no source is compiled, because it also fills channels,
            // which a cached binary can't supply.
            if (fogMode == 0)
                bound = BindVProgAttrbutes(vertexSource, channels, program);
            else
                RebindVProgAttrbutes(program, fogFreeProgram);
            if (bound)
            {
                GLenum format = 0;
                std::memcpy(&format, cached.data(), sizeof(format));
                gExtFuncGLES.Get(gExtFuncGLES.programBinary)(program, format, cached.data() + 4,
                                                            static_cast<GLint>(cached.size() - 4));
                GLint linked = 0;
                gGL.glGetProgramiv(program, GL_LINK_STATUS, &linked);
                // A driver may refuse a binary it once produced, so the link status decides. On
                // refusal the code goes on to compile from source. On success no shader objects
                // exist and their names stay unset.
                if (linked)
                    return true;
            }
        }
    }

    if (gGraphicsCaps.gles.maxVertexTextureUnits == 0 &&
        (vertexSource.find("texture2D") != std::string::npos || vertexSource.find("tex2D") != std::string::npos))
    {
        LogError("GLES20: " + g_LastParsedShaderName + ":\n");
        LogError("GLES20: vprog textures are used, but not supported.\n");
        return false;
    }

    m_VertexShader[fogMode] = gGL.glCreateShader(GL_VERTEX_SHADER);
    // The names are equal only for fog mode 0. That program defines the attribute locations and
    // the others copy them.
    if (program == fogFreeProgram)
        BindVProgAttrbutes(vertexSource, channels, program);
    else
        RebindVProgAttrbutes(program, fogFreeProgram);
    if (!CompileGlslShader(m_VertexShader[fogMode], kErrorCompileVertexShader, vertexSource.c_str()))
        return false;

    m_FragmentShader[fogMode] = gGL.glCreateShader(GL_FRAGMENT_SHADER);
    const std::string fragmentText =
        InsertDefaultPrecision(fragmentSource, gGraphicsCaps.gles.highPrecisionFragmentShaders);
    // The result isn't checked here: a program with an uncompiled shader can't link, so the
    // failure shows in the link status below, after the compile errors have been logged.
    CompileGlslShader(m_FragmentShader[fogMode], kErrorCompileFragShader, fragmentText.c_str());

    gGL.glAttachShader(program, m_VertexShader[fogMode]);
    gGL.glAttachShader(program, m_FragmentShader[fogMode]);
    gGL.glLinkProgram(program);
    GLint linked = 0;
    gGL.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked)
    {
        ParseGlslErrors(program, kErrorLinkProgram, nullptr);
        return false;
    }

    if (binaries)
    {
        GLint length = 0;
        gGL.glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
        if (length > 0)
        {
            // Leaves room for the format in front: a binary of 1000 bytes needs 1004. The buffer
            // is then cut to the size really written, which may be smaller than the size
            // announced.
            std::vector<uint8_t> bytes(static_cast<size_t>(length) + 4);
            GLenum format = 0;
            GLsizei written = 0;
            gExtFuncGLES.Get(gExtFuncGLES.getProgramBinary)(program, length, &written, &format, bytes.data() + 4);
            std::memcpy(bytes.data(), &format, sizeof(format));
            bytes.resize(static_cast<size_t>(written) + 4);
            if (written > 0)
                WriteWholeFile(cachePath, bytes);
        }
    }
    return true;
}

void GlslGpuProgramGLES::FillParams(unsigned program, GpuProgramParameters& params, PropertyNamesSet* names)
{
    // Values such as sampler units are set on the program in use, so it is made current before its
    // parameters are read.
    gles::UseGLSLProgram(*g_DeviceStateGLES, program);
    FillParamsBaseGLES(program, params, names, true);
    for (const GpuProgramParameters::ConstantBuffer& buffer : params.GetConstantBuffers())
        GetRealGfxDevice().SetConstantBufferInfo(buffer.m_Name.index, buffer.m_Size);
}

// Returns the index of the program to draw with: the fog mode if its variant exists or can be
// built now, otherwise 0. Variants are built on first request, so a mode that is never asked for
// costs nothing. For an invalid or disabled mode it returns 0 without touching params.
int GlslGpuProgramGLES::GetGLProgram(FogMode fogMode, GpuProgramParameters& params, ChannelAssigns& channels)
{
    if (fogMode <= kFogDisabled || fogMode >= kFogModeCount)
        return 0;
    // A mode that failed once is not tried again, which would otherwise mean patching and
    // compiling at each request.
    if (m_FogFailed[fogMode] || m_SourceForFog.empty())
        return UseFogFreeProgram(params);
    if (m_Programs[fogMode] != 0)
        return fogMode;
    // Patching changes the strings in place, so it works on copies; the stored sources are needed
    // for the other fog modes.
    std::string vertex = m_VertexSource, fragment = m_SourceForFog;
    if (!PatchShaderFogGLES(vertex, fragment, fogMode,
                            CanUseOptimizedFogCodeGLES(vertex, gGraphicsCaps.gles.maxVaryings)))
    {
        printf_console("failed to patch fog code into shader\n");
        m_FogFailed[fogMode] = true;
        return UseFogFreeProgram(params);
    }
    m_Programs[fogMode] = gGL.glCreateProgram();
    if (CompileProgram(fogMode, vertex, fragment, channels))
    {
        FillParams(m_Programs[fogMode], params, nullptr);
        m_FogParamsIndex[fogMode] = gGL.glGetUniformLocation(m_Programs[fogMode], "_vexel_FogParams");
        m_FogColorIndex[fogMode] = gGL.glGetUniformLocation(m_Programs[fogMode], "_vexel_FogColor");
        params.MakeReady();
        m_UniformCache[fogMode].Create(&params, m_FogParamsIndex[fogMode], m_FogColorIndex[fogMode]);
        return fogMode;
    }
    if (m_VertexShader[fogMode] != 0)
        gGL.glDeleteShader(m_VertexShader[fogMode]);
    if (m_FragmentShader[fogMode] != 0)
        gGL.glDeleteShader(m_FragmentShader[fogMode]);
    // The names are cleared after deletion, so the destructor doesn't delete them again and
    // ApplyGpuProgramGLES falls back to program 0.
    m_VertexShader[fogMode] = m_FragmentShader[fogMode] = 0;
    gGL.glDeleteProgram(m_Programs[fogMode]);
    m_Programs[fogMode] = 0;
    m_FogFailed[fogMode] = true;
    return UseFogFreeProgram(params);
}

int GlslGpuProgramGLES::UseFogFreeProgram(GpuProgramParameters& params)
{
    // The pass hands the device the parameter set of the fog mode: without
    // the fog variant that set describes the program without fog, or the
    // draw would run with no values at all (no matrices: nothing drawn).
    if (m_Programs[0] != 0 && params.GetStatus() != GpuProgramParameters::kStatusReady)
    {
        FillParams(m_Programs[0], params, nullptr);
        params.MakeReady();
    }
    return 0;
}

// Makes the right program current and uploads its values from buffer, which must have been written
// for the same params. Returns the fog mode really used, or 0 if there is no program.
int GlslGpuProgramGLES::ApplyGpuProgramGLES(const GpuProgramParameters& params, const unsigned char* buffer)
{
    if (m_Programs[0] == 0)
        return 0;
    const GfxFogParams& fog = GetRealGfxDevice().GetFogParams();
    // Before the pass sets fog the mode is invalid (-1): draw without fog.
    int fogMode = fog.mode > kFogDisabled && fog.mode < kFogModeCount ? fog.mode : 0;
    // A variant may not have been built, or its build may have failed; the draw then goes on
    // without fog.
    if (m_Programs[fogMode] == 0)
        fogMode = 0;
    gles::UseGLSLProgram(*g_DeviceStateGLES, m_Programs[fogMode]);
    UniformCacheGLES* cache = &m_UniformCache[fogMode];
    const uint8_t* stream = buffer;
    // Advances stream past the plain values, leaving it at the texture data. The texture loop must
    // therefore come second and follow the order of the parameter list, one TexEnvData per
    // texture.
    ApplyValuesBaseGLES(cache, params, nullptr, &stream);
    for (const GpuProgramParameters::TextureParameter& texture : params.GetTextureParams())
    {
        TexEnvData data;
        // Copied out rather than read through a cast pointer, because the byte stream gives no
        // promise of alignment.
        std::memcpy(static_cast<void*>(&data), stream, sizeof(data));
        ApplyTexEnvData(static_cast<unsigned>(texture.m_Index), static_cast<unsigned>(texture.m_Index), data);
        stream += sizeof(TexEnvData);
    }
    if (fogMode > 0)
    {
        // A location is -1 when the uniform isn't active in the linked program, for instance
        // because the compiler dropped it.
        if (m_FogColorIndex[fogMode] >= 0)
            CachedUniform4(cache, kShaderParamFloat, m_FogColorIndex[fogMode], fog.color);
        float params4[4] = {fog.density * 1.2011224f, fog.density * 1.4426950f, 0.0f, 0.0f};
        if (fogMode == kFogLinear)
        {
            const float distance = fog.end - fog.start;
            // With start 10 and end 110 the distance is 100, giving -0.01 and 1.1, so depth *
            // -0.01 + 1.1 is 1 at the start and 0 at the end. When start and end nearly coincide
            // both values stay 0, which avoids dividing by zero.
            if (std::fabs(distance) > 0.0001f)
            {
                params4[2] = -1.0f / distance;
                params4[3] = fog.end / distance;
            }
        }
        if (m_FogParamsIndex[fogMode] >= 0)
            CachedUniform4(cache, kShaderParamFloat, m_FogParamsIndex[fogMode], params4);
    }
    return fogMode;
}
