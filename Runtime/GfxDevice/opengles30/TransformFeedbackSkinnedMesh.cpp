// GPU skinning by transform feedback on OpenGL ES 3.
#include "Runtime/GfxDevice/opengles30/TransformFeedbackSkinnedMesh.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles30/DataBuffersGLES30.h"
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/opengles30/VBOGLES30.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

std::vector<float> UniformBufferTFMethod::s_CachedPose;
std::vector<float> TextureTFMethod::s_CachedPose;

namespace
{
const char* const tfShaderAttribNames[5] = {"in_vertex", "in_normal", "in_tangent", "in_boneIndices",
                                            "in_boneWeights"};
enum
{
    kAttribVertex = 0,
    kAttribNormal,
    kAttribTangent,
    kAttribBoneIndices,
    kAttribBoneWeights,
};

const uint32_t kChannelBitPosition = 1u << 0;
const uint32_t kChannelBitNormal = 1u << 1;
const uint32_t kChannelBitTangent = 1u << 5;

std::map<uint64_t, TFShader> s_ShaderCache;
GLuint s_FragmentShader = 0;
std::map<uint64_t, TransformFeedbackSkinningInfo*> s_Pending;
int s_PendingCount = 0;

const char kFragmentShaderSource[] = "#version 300 es\n\nprecision lowp float;\nout vec4 outcol;\nvoid main(void) { "
                                     "outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";

uint64_t ShaderKey(uint32_t channelMap, int bonesPerVertex, int methodType, int boneCount)
{
    return static_cast<uint64_t>(channelMap) + (static_cast<uint64_t>(bonesPerVertex) << 16) +
           (static_cast<uint64_t>(methodType) << 19) + (static_cast<uint64_t>(boneCount) << 25);
}

std::string ShaderLog(GLuint object, bool program)
{
    char log[512] = {};
    GLsizei length = 0;
    if (program)
        gGL.glGetProgramInfoLog(object, sizeof(log), &length, log);
    else
        gGL.glGetShaderInfoLog(object, sizeof(log), &length, log);
    return std::string(log, static_cast<size_t>(std::clamp<GLsizei>(length, 0, sizeof(log))));
}

bool Compile(GLuint shader, const std::string& source)
{
    const char* text = source.c_str();
    gGL.glShaderSource(shader, 1, &text, nullptr);
    gGL.glCompileShader(shader);
    GLint ok = 0;
    gGL.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok != 0;
}

// The skinning shaders bind textures behind the device's back: the unit's
// record no longer tells what is bound there.
void ForgetBoundTexture()
{
    DeviceStateGLES* state = g_DeviceStateGLES;
    if (state == nullptr)
        return;
    const int unit = state->activeTextureUnit;
    if (unit >= 0 && unit < kMaxSupportedTextureUnitsGLES)
        state->textures[unit].texID = -1;
}

int InfluenceFloats(int bonesPerVertex)
{
    return bonesPerVertex == 1 ? 1 : bonesPerVertex == 2 ? 4 : 8;
}
} // namespace

// --- bone transfer methods ---

bool UniformTFMethod::Supports(int boneCount)
{
    return boneCount < ((gGraphicsCaps.gles.maxVertexUniformComponents / 4) - 10) / 3;
}

bool UniformTFMethod::IsBoneCountSupported(int boneCount) const
{
    return Supports(boneCount);
}

float* UniformTFMethod::MapBoneBuffer(int floatCount)
{
    m_Pose.resize(static_cast<size_t>(floatCount));
    return m_Pose.data();
}

void UniformTFMethod::BindForRendering(GLint bonesLocation)
{
    gGL.glUniform4fv(bonesLocation, static_cast<GLsizei>(m_Pose.size() / 4), m_Pose.data());
}

bool UniformBufferTFMethod::Supports(int boneCount)
{
    return gGraphicsCaps.gles.hasUniformBufferSkinning && gGraphicsCaps.gles.maxUniformBlockSize / 48 >= boneCount;
}

bool UniformBufferTFMethod::IsBoneCountSupported(int boneCount) const
{
    return Supports(boneCount);
}

UniformBufferTFMethod::~UniformBufferTFMethod()
{
    if (m_Buffer != nullptr)
        m_Buffer->Release();
}

float* UniformBufferTFMethod::MapBoneBuffer(int floatCount)
{
    m_Size = floatCount * 4;
    if (m_Buffer != nullptr)
        m_Buffer->Release();
    m_Buffer = GetBufferManagerGLES30().AcquireBuffer(m_Size, DataBufferGLES30::kBufferUsageDynamicUniform);
    if (gGraphicsCaps.gles.mapBuffersForWriting)
    {
        m_Mapped = true;
        return static_cast<float*>(m_Buffer->Map(0, m_Size, GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_WRITE_BIT));
    }
    m_Mapped = false;
    if (s_CachedPose.size() < static_cast<size_t>(floatCount))
        s_CachedPose.resize(static_cast<size_t>(floatCount));
    return s_CachedPose.data();
}

void UniformBufferTFMethod::UnmapBoneBuffer()
{
    if (m_Buffer == nullptr)
        return;
    if (m_Mapped)
        m_Buffer->Unmap();
    else
        m_Buffer->Upload(0, m_Size, s_CachedPose.data());
    m_Mapped = false;
    m_Buffer->RecordUpdate();
}

void UniformBufferTFMethod::BindForRendering(GLint)
{
    BindBufferBaseGLES30(GL_UNIFORM_BUFFER, 0, m_Buffer != nullptr ? m_Buffer->GetBuffer() : 0);
}

void UniformBufferTFMethod::DoneRendering()
{
    if (m_Buffer == nullptr)
        return;
    m_Buffer->RecordRender();
    m_Buffer->Release();
    m_Buffer = nullptr;
}

TextureTFMethod::TextureTFMethod() : TFMethod(kTexture)
{
    gGL.glGenTextures(3, m_Textures);
}

TextureTFMethod::~TextureTFMethod()
{
    gGL.glDeleteTextures(3, m_Textures);
}

bool TextureTFMethod::IsBoneCountSupported(int boneCount) const
{
    return gGraphicsCaps.maxTextureSize >= boneCount;
}

float* TextureTFMethod::MapBoneBuffer(int floatCount)
{
    m_Rows = floatCount / 12;
    if (s_CachedPose.size() < static_cast<size_t>(floatCount))
        s_CachedPose.resize(static_cast<size_t>(floatCount));
    return s_CachedPose.data();
}

void TextureTFMethod::UnmapBoneBuffer()
{
    gGL.glBindTexture(GL_TEXTURE_2D, m_Textures[m_Current]);
    ForgetBoundTexture();
    if (m_AllocatedRows[m_Current] < m_Rows)
    {
        gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        gGL.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 3, m_Rows, 0, GL_RGBA, GL_FLOAT, s_CachedPose.data());
    }
    else
        gGL.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 3, m_Rows, GL_RGBA, GL_FLOAT, s_CachedPose.data());
    m_AllocatedRows[m_Current] = m_Rows;
}

void TextureTFMethod::BindForRendering(GLint)
{
    ActivateTextureUnitGLES3(0);
    gGL.glBindTexture(GL_TEXTURE_2D, m_Textures[m_Current]);
    ForgetBoundTexture();
}

void TextureTFMethod::DoneRendering()
{
    gGL.glBindTexture(GL_TEXTURE_2D, 0);
    m_Current = (m_Current + 1) % 3;
}

void TFShader::Release()
{
    if (program != 0)
        gGL.glDeleteProgram(program);
    if (vertexShader != 0)
        gGL.glDeleteShader(vertexShader);
    program = vertexShader = 0;
}

// --- skinning records ---

TransformFeedbackSkinningInfo::~TransformFeedbackSkinningInfo()
{
    // A queued request must not outlive its record.
    for (auto it = s_Pending.begin(); it != s_Pending.end();)
    {
        if (it->second == this)
        {
            it = s_Pending.erase(it);
            --s_PendingCount;
        }
        else
            ++it;
    }
    if (m_SourceBuffer != 0)
        DeleteBuffersGLES30(1, &m_SourceBuffer);
    if (m_VertexArray != 0)
        gGL.glDeleteVertexArrays(1, &m_VertexArray);
    if (m_TransformFeedback != 0)
        gGL.glDeleteTransformFeedbacks(1, &m_TransformFeedback);
    delete m_Method;
}

int TransformFeedbackSkinningInfo::GetVertexSize() const
{
    return m_Stride / 4 + InfluenceFloats(m_BonesPerVertex);
}

size_t TransformFeedbackSkinningInfo::GetShaderCacheSize()
{
    return s_ShaderCache.size();
}

int TransformFeedbackSkinningInfo::GetPendingCount()
{
    return s_PendingCount;
}

bool TransformFeedbackSkinningInfo::EnsureBuffer()
{
    bool changed = false;
    if (m_SourceBuffer == 0)
    {
        gGL.glGenBuffers(1, &m_SourceBuffer);
        changed = true;
    }
    const int needed = GetVertexSize() * m_VertexCount * 4;
    if (m_SourceCapacity < needed)
    {
        BindBufferGLES30(GL_UNIFORM_BUFFER, m_SourceBuffer);
        gGL.glBufferData(GL_UNIFORM_BUFFER, needed, nullptr, GL_STATIC_DRAW);
        BindBufferGLES30(GL_UNIFORM_BUFFER, 0);
        m_SourceCapacity = needed;
        changed = true;
    }
    return changed;
}

void TransformFeedbackSkinningInfo::UpdateSourceData(const void* vertices, const void* influences, bool dirty)
{
    if (!EnsureBuffer() && !dirty)
        return;
    const size_t vertexBytes = static_cast<size_t>(m_Stride) & ~static_cast<size_t>(3);
    const size_t influenceBytes = static_cast<size_t>(InfluenceFloats(m_BonesPerVertex)) * 4;
    const size_t recordBytes = static_cast<size_t>(GetVertexSize()) * 4;
    std::vector<uint8_t> records(recordBytes * static_cast<size_t>(m_VertexCount));
    const uint8_t* vertex = static_cast<const uint8_t*>(vertices);
    const uint8_t* influence = static_cast<const uint8_t*>(influences);
    for (int i = 0; i < m_VertexCount; ++i)
    {
        uint8_t* out = records.data() + recordBytes * static_cast<size_t>(i);
        std::memcpy(out, vertex, vertexBytes);
        std::memcpy(out + vertexBytes, influence, influenceBytes);
        vertex += vertexBytes;
        influence += influenceBytes;
    }
    const GLsizeiptr size = static_cast<GLsizeiptr>(records.size());
    BindBufferGLES30(GL_UNIFORM_BUFFER, m_SourceBuffer);
    if (gGraphicsCaps.gles.respecifyBuffersOnUpload)
        gGL.glBufferData(GL_UNIFORM_BUFFER, size, records.data(), GL_STATIC_DRAW);
    else
        gGL.glBufferSubData(GL_UNIFORM_BUFFER, 0, size, records.data());
    BindBufferGLES30(GL_UNIFORM_BUFFER, 0);
}

void TransformFeedbackSkinningInfo::UpdateSourceBones(int boneCount, const Matrix4x4f* bones)
{
    const int rounded = (boneCount + 7) & ~7;
    if (rounded != m_BoneCount && m_Method != nullptr)
    {
        if (!m_Method->IsBoneCountSupported(rounded))
        {
            delete m_Method;
            m_Method = nullptr;
        }
        if (m_VertexArray != 0)
            gGL.glDeleteVertexArrays(1, &m_VertexArray);
        m_VertexArray = 0;
    }
    m_BoneCount = rounded;
    if (m_Method == nullptr)
    {
        if (UniformTFMethod::Supports(rounded))
            m_Method = new UniformTFMethod();
        else if (UniformBufferTFMethod::Supports(rounded))
            m_Method = new UniformBufferTFMethod();
        else
            m_Method = new TextureTFMethod();
    }
    DoBoneMatrixUpload(boneCount, bones);
    PrepareVAOAndShader();
}

void TransformFeedbackSkinningInfo::DoBoneMatrixUpload(int boneCount, const Matrix4x4f* bones)
{
    float* out = m_Method->MapBoneBuffer(m_BoneCount * 12);
    if (out == nullptr)
        return;
    const int count = std::min(m_BoneCount, boneCount);
    for (int b = 0; b < count; ++b)
    {
        const float* m = bones[b].GetPtr();
        float* row = out + 12 * b;
        for (int r = 0; r < 3; ++r)
        {
            row[4 * r + 0] = m[r];
            row[4 * r + 1] = m[4 + r];
            row[4 * r + 2] = m[8 + r];
            row[4 * r + 3] = m[12 + r];
        }
    }
    m_Method->UnmapBoneBuffer();
}

std::string TransformFeedbackSkinningInfo::BuildVertexShaderSource(uint32_t channelMap, int bonesPerVertex,
                                                                   int methodType, int boneCount)
{
    const bool normal = (channelMap & kChannelBitNormal) != 0;
    const bool tangent = (channelMap & kChannelBitTangent) != 0;
    std::string s = "#version 300 es\n\nconst int max_bone_count = " + std::to_string(boneCount) +
                    ";\nconst highp float max_bone_count_inv = 1.0 / float(max_bone_count); \nconst highp float "
                    "half_texel = 0.5 * max_bone_count_inv; \nin vec3 in_vertex;\n";
    if (normal)
        s += "in vec3 in_normal;\n";
    if (tangent)
        s += "in vec4 in_tangent;\n";
    if (bonesPerVertex == 2)
        s += "in ivec2 in_boneIndices;\nin vec2  in_boneWeights;\n";
    else if (bonesPerVertex == 4)
        s += "in ivec4 in_boneIndices;\nin vec4  in_boneWeights;\n";
    else
        s += "in int in_boneIndices;\n";
    s += "out vec3 out_pos;\n";
    if (normal)
        s += "out vec3 out_normal;\n";
    if (tangent)
        s += "out vec4 out_tangent;\n";
    s += "\n";
    if (methodType == TFMethod::kUniformBuffer)
        s += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n";
    else if (methodType == TFMethod::kTexture)
        s += "uniform sampler2D bones;\n";
    else
        s += "uniform vec4 bones[max_bone_count*3];\n";
    s += "#define GET_MATRIX(idx) ";
    if (methodType == TFMethod::kUniformBuffer)
        s += "mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], Matrices.bones[int(idx)*3 + 2]";
    else if (methodType == TFMethod::kTexture)
        s += "mat4("
             "textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
    else
        s += "mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
    s += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    if (bonesPerVertex == 2 || bonesPerVertex == 4)
    {
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n";
        s += "\tif(in_boneWeights[1] > 0.0)\n";
        s += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n ";
        if (bonesPerVertex == 4)
        {
            s += "\tif(in_boneWeights[2] > 0.0)\n";
            s += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.z) * in_boneWeights[2] ;\n ";
            s += "\tif(in_boneWeights[3] > 0.0)\n";
            s += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n ";
        }
    }
    else
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    s += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    if (normal)
        s += "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n";
    if (tangent)
        s += "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, "
             "in_tangent.w);\n";
    s += "}\n";
    return s;
}

void TransformFeedbackSkinningInfo::PrepareVAOAndShader()
{
    if (m_VertexArray != 0)
        return;
    const int methodType = m_Method->methodType;
    const uint64_t key = ShaderKey(m_ChannelMap, m_BonesPerVertex, methodType, m_BoneCount);
    auto found = s_ShaderCache.find(key);
    if (found == s_ShaderCache.end())
    {
        if (s_FragmentShader == 0)
        {
            const GLuint fragment = gGL.glCreateShader(GL_FRAGMENT_SHADER);
            if (!Compile(fragment, kFragmentShaderSource))
            {
                printf_console("ERROR: Unable to compile Transform Feedback fragment shader!\n Error log:\n%s",
                               ShaderLog(fragment, false).c_str());
                gGL.glDeleteShader(fragment);
                m_Shader = nullptr;
                return;
            }
            s_FragmentShader = fragment;
        }
        TFShader shader;
        shader.program = gGL.glCreateProgram();
        shader.vertexShader = gGL.glCreateShader(GL_VERTEX_SHADER);
        if (!Compile(shader.vertexShader, BuildVertexShaderSource(m_ChannelMap, m_BonesPerVertex, methodType, m_BoneCount)))
        {
            printf_console("ERROR: Unable to compile Transform Feedback vertex shader!\n Error log:\n%s",
                           ShaderLog(shader.vertexShader, false).c_str());
            shader.Release();
            m_Shader = nullptr;
            return;
        }
        gGL.glAttachShader(shader.program, shader.vertexShader);
        gGL.glAttachShader(shader.program, s_FragmentShader);
        const char* varyings[3];
        GLsizei varyingCount = 0;
        if (m_ChannelMap & kChannelBitPosition)
            varyings[varyingCount++] = "out_pos";
        if (m_ChannelMap & kChannelBitNormal)
            varyings[varyingCount++] = "out_normal";
        if (m_ChannelMap & kChannelBitTangent)
            varyings[varyingCount++] = "out_tangent";
        gGL.glTransformFeedbackVaryings(shader.program, varyingCount, varyings, GL_INTERLEAVED_ATTRIBS);
        gGL.glLinkProgram(shader.program);
        GLint linked = 0;
        gGL.glGetProgramiv(shader.program, GL_LINK_STATUS, &linked);
        if (!linked)
        {
            printf_console("ERROR: Unable to link Transform Feedback shader! Error: \n%s",
                           ShaderLog(shader.program, true).c_str());
            shader.Release();
            m_Shader = nullptr;
            return;
        }
        if (methodType == TFMethod::kUniformBuffer)
        {
            shader.bonesLocation = static_cast<GLint>(gGL.glGetUniformBlockIndex(shader.program, "MtxBlock"));
            gGL.glUniformBlockBinding(shader.program, static_cast<GLuint>(shader.bonesLocation), 0);
        }
        else if (methodType == TFMethod::kTexture)
        {
            shader.bonesLocation = gGL.glGetUniformLocation(shader.program, "bones");
            GLSLUseProgramGLES30(shader.program);
            gGL.glUniform1i(shader.bonesLocation, 0);
        }
        else
            shader.bonesLocation = gGL.glGetUniformLocation(shader.program, "bones");
        for (int i = 0; i < 5; ++i)
            shader.attribLocations[i] = gGL.glGetAttribLocation(shader.program, tfShaderAttribNames[i]);
        while (gGL.glGetError() != GL_NO_ERROR)
        {
        }
        found = s_ShaderCache.emplace(key, shader).first;
    }
    m_Shader = &found->second;

    gGL.glGenVertexArrays(1, &m_VertexArray);
    gGL.glBindVertexArray(m_VertexArray);
    BindBufferGLES30(GL_ARRAY_BUFFER, m_SourceBuffer);
    const GLsizei stride = static_cast<GLsizei>(GetVertexSize() * 4);
    const auto attribute = [this](int which) { return m_Shader->attribLocations[which]; };
    const auto offset = [](size_t bytes) { return reinterpret_cast<const void*>(bytes); };
    const auto enable = [](GLint location) {
        if (location >= 0)
            gGL.glEnableVertexAttribArray(static_cast<GLuint>(location));
    };
    if (attribute(kAttribVertex) >= 0)
        gGL.glVertexAttribPointer(static_cast<GLuint>(attribute(kAttribVertex)), 3, GL_FLOAT, GL_FALSE, stride, offset(0));
    enable(attribute(kAttribVertex));
    size_t position = 12;
    if (m_ChannelMap & kChannelBitNormal)
    {
        if (attribute(kAttribNormal) >= 0)
            gGL.glVertexAttribPointer(static_cast<GLuint>(attribute(kAttribNormal)), 3, GL_FLOAT, GL_FALSE, stride,
                                      offset(position));
        enable(attribute(kAttribNormal));
        position += 12;
    }
    if (m_ChannelMap & kChannelBitTangent)
    {
        if (attribute(kAttribTangent) >= 0)
            gGL.glVertexAttribPointer(static_cast<GLuint>(attribute(kAttribTangent)), 4, GL_FLOAT, GL_FALSE, stride,
                                      offset(position));
        enable(attribute(kAttribTangent));
        position += 16;
    }
    // The influences follow the copied vertex bytes.
    position = static_cast<size_t>(m_Stride) & ~static_cast<size_t>(3);
    const int weights = m_BonesPerVertex == 1 ? 0 : m_BonesPerVertex;
    if (weights > 0)
    {
        if (attribute(kAttribBoneWeights) >= 0)
            gGL.glVertexAttribPointer(static_cast<GLuint>(attribute(kAttribBoneWeights)), weights, GL_FLOAT, GL_FALSE,
                                      stride, offset(position));
        enable(attribute(kAttribBoneWeights));
        position += static_cast<size_t>(weights) * 4;
    }
    const int indices = m_BonesPerVertex == 1 ? 1 : m_BonesPerVertex;
    if (attribute(kAttribBoneIndices) >= 0)
        gGL.glVertexAttribIPointer(static_cast<GLuint>(attribute(kAttribBoneIndices)), indices, GL_INT, stride,
                                   offset(position));
    enable(attribute(kAttribBoneIndices));
    gGL.glBindVertexArray(0);
    BindBufferGLES30(GL_ARRAY_BUFFER, 0);
    InvalidateVertexInputCacheGLES30();
}

void TransformFeedbackSkinningInfo::SkinMesh(bool flush)
{
    // A record whose shader could not be built has nothing to run.
    if (m_Shader != nullptr && m_VertexArray != 0)
    {
        if (m_TransformFeedback == 0)
            gGL.glGenTransformFeedbacks(1, &m_TransformFeedback);
        const uint64_t key = (static_cast<uint64_t>(m_Shader->program) << 32) | m_TransformFeedback;
        if (s_Pending.emplace(key, this).second)
            ++s_PendingCount;
    }
    if (flush)
        Flush();
}

void TransformFeedbackSkinningInfo::DoTFSkinning(TransformFeedbackSkinningInfo& info)
{
    if (gGraphicsCaps.gles.isMaliEmulator)
        gGL.glFlush();
    GLES3VBO* destination = static_cast<GLES3VBO*>(info.m_DestVBO);
    gGL.glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, info.m_TransformFeedback);
    BindBufferBaseGLES30(GL_TRANSFORM_FEEDBACK_BUFFER, 0, destination != nullptr ? destination->GetSkinningTargetVBO() : 0);
    GLSLUseProgramGLES30(info.m_Shader->program);
    info.m_Method->BindForRendering(info.m_Shader->bonesLocation);
    gGL.glBindVertexArray(info.m_VertexArray);
    gGL.glBeginTransformFeedback(GL_POINTS);
    gGL.glDrawArrays(GL_POINTS, 0, info.m_VertexCount);
    gGL.glEndTransformFeedback();
    gGL.glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
    info.m_Method->DoneRendering();
    BindBufferBaseGLES30(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
}

void TransformFeedbackSkinningInfo::Flush()
{
    gGL.glEnable(GL_RASTERIZER_DISCARD);
    for (auto& entry : s_Pending)
        DoTFSkinning(*entry.second);
    s_Pending.clear();
    s_PendingCount = 0;
    gGL.glDisable(GL_RASTERIZER_DISCARD);
    BindBufferBaseGLES30(GL_UNIFORM_BUFFER, 0, 0);
    gGL.glBindVertexArray(0);
    BindBufferBaseGLES30(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    gGL.glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
}

void TransformFeedbackSkinningInfo::CleanupTransformFeedbackShaders()
{
    for (auto& entry : s_ShaderCache)
        entry.second.Release();
    s_ShaderCache.clear();
    if (s_FragmentShader != 0)
        gGL.glDeleteShader(s_FragmentShader);
    s_FragmentShader = 0;
}
