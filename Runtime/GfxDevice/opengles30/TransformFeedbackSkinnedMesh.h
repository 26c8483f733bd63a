// GPU skinning on OpenGL ES 3 by transform feedback: each skinned mesh keeps
// its unskinned vertices with their bone influences in a GL buffer, and a
// generated vertex shader blends the bone matrices and writes position,
// normal and tangent straight into the mesh's destination vertex buffer,
// with rasterisation off. Bone matrices reach the shader as a uniform
// array, a uniform buffer or a floating-point texture, chosen by bone count
// and device limits. Requests are queued and run together in Flush,
// grouped by shader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"

class DataBufferGLES30;

// How the bone matrices reach the skinning shader. Each bone is three vec4
// rows of its matrix (the fourth row 0, 0, 0, 1 is implied).
class TFMethod
{
public:
    enum Type
    {
        kUniformArray = 0,
        kUniformBuffer = 1,
        kTexture = 2,
    };

    explicit TFMethod(Type type) : methodType(type) {}
    virtual ~TFMethod() = default;
    TFMethod(const TFMethod&) = delete;
    TFMethod& operator=(const TFMethod&) = delete;

    // Where to write floatCount floats of the pose.
    virtual float* MapBoneBuffer(int floatCount) = 0;
    virtual void UnmapBoneBuffer() = 0;
    virtual void BindForRendering(GLint bonesLocation) = 0;
    virtual void DoneRendering() = 0;
    virtual bool IsBoneCountSupported(int boneCount) const = 0;

    const Type methodType;
};

class UniformTFMethod : public TFMethod
{
public:
    UniformTFMethod() : TFMethod(kUniformArray) {}
    float* MapBoneBuffer(int floatCount) override;
    void UnmapBoneBuffer() override {}
    void BindForRendering(GLint bonesLocation) override;
    void DoneRendering() override {}
    bool IsBoneCountSupported(int boneCount) const override;
    static bool Supports(int boneCount);

private:
    std::vector<float> m_Pose;
};

class UniformBufferTFMethod : public TFMethod
{
public:
    UniformBufferTFMethod() : TFMethod(kUniformBuffer) {}
    ~UniformBufferTFMethod() override;
    float* MapBoneBuffer(int floatCount) override;
    void UnmapBoneBuffer() override;
    void BindForRendering(GLint bonesLocation) override;
    void DoneRendering() override;
    bool IsBoneCountSupported(int boneCount) const override;
    static bool Supports(int boneCount);

    static std::vector<float> s_CachedPose;

private:
    DataBufferGLES30* m_Buffer = nullptr;
    int m_Size = 0;
    bool m_Mapped = false;
};

class TextureTFMethod : public TFMethod
{
public:
    TextureTFMethod();
    ~TextureTFMethod() override;
    float* MapBoneBuffer(int floatCount) override;
    void UnmapBoneBuffer() override;
    void BindForRendering(GLint bonesLocation) override;
    void DoneRendering() override;
    bool IsBoneCountSupported(int boneCount) const override;

    int GetCurrentTexture() const { return m_Current; }

    static std::vector<float> s_CachedPose;

private:
    GLuint m_Textures[3] = {};
    int m_Current = 0;
    int m_Rows = 0;
    int m_AllocatedRows[3] = {};
};

// One entry of the skinning shader cache.
struct TFShader
{
    GLuint program = 0;
    GLuint vertexShader = 0;
    GLint bonesLocation = -1;  // uniform location, or block index for the uniform-buffer method
    GLint attribLocations[5] = {-1, -1, -1, -1, -1};

    void Release();
};

class TransformFeedbackSkinningInfo : public GPUSkinningInfo
{
public:
    TransformFeedbackSkinningInfo() = default;
    ~TransformFeedbackSkinningInfo() override;

    void UpdateSourceData(const void* vertices, const void* influences, bool dirty) override;
    void UpdateSourceBones(int boneCount, const Matrix4x4f* bones) override;
    void SkinMesh(bool flush) override;

    // Runs and empties every queued request (of every mesh).
    static void Flush();
    // Releases every cached shader and the shared fragment shader.
    static void CleanupTransformFeedbackShaders();
    // The generated vertex shader source for a mesh layout, method and
    // bone count.
    static std::string BuildVertexShaderSource(uint32_t channelMap, int bonesPerVertex, int methodType, int boneCount);

    // Floats per source record: stride / 4 plus 1, 4 or 8 for the influences.
    int GetVertexSize() const;
    int GetBoneCount() const { return m_BoneCount; }
    const TFMethod* GetMethod() const { return m_Method; }
    GLuint GetSourceBuffer() const { return m_SourceBuffer; }
    int GetSourceCapacity() const { return m_SourceCapacity; }
    const TFShader* GetShader() const { return m_Shader; }
    static size_t GetShaderCacheSize();
    static int GetPendingCount();

private:
    bool EnsureBuffer();
    void DoBoneMatrixUpload(int boneCount, const Matrix4x4f* bones);
    void PrepareVAOAndShader();
    static void DoTFSkinning(TransformFeedbackSkinningInfo& info);

    GLuint m_SourceBuffer = 0;
    int m_SourceCapacity = 0;
    TFMethod* m_Method = nullptr;
    int m_BoneCount = 0;
    GLuint m_VertexArray = 0;
    GLuint m_TransformFeedback = 0;
    TFShader* m_Shader = nullptr;
};
