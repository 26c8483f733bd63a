// Transform-feedback skinning on the OpenGL ES 3 device against a skinning
// computed on the CPU for the same mesh and pose, for one, two and four
// bones per vertex, each vertex layout and each way of passing the bones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/opengles/GLESRecorder.h"
#include "Runtime/GfxDevice/opengles30/DataBuffersGLES30.h"
#include "Runtime/GfxDevice/opengles30/TransformFeedbackSkinnedMesh.h"
#include "Runtime/GfxDevice/opengles30/VBOGLES30.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"

namespace
{
// One bit for each shader channel. The same mask picks the floats MakeMesh writes, goes to
// SetChannelMap and becomes the channelMask of stream 0, so all of them describe one layout.
const uint32_t kPosition = 1u << kShaderChannelVertex;
const uint32_t kNormal = 1u << kShaderChannelNormal;
const uint32_t kTangent = 1u << kShaderChannelTangent;

// The numeric order is relied on: the matching test compares these values with methodType, and the
// shader text test passes plain 0, 1 and 2 to BuildVertexShaderSource, where 1 yields the MtxBlock
// uniform block and 2 the bones sampler.
enum Method
{
    kUniformArray,
    kUniformBuffer,
    kTexture
};

// Vertices are interleaved, floatsPerVertex floats for each vertex. All three influence arrays are
// filled whatever the test needs, and the bones-per-vertex value passed to Prepare and SkinOnCPU
// decides which one is read.
struct Mesh
{
    int vertexCount = 0;
    int floatsPerVertex = 0;
    std::vector<float> vertices;
    std::vector<int32_t> oneBone;
    std::vector<BoneInfluence2> twoBones;
    std::vector<BoneInfluence> fourBones;
};

int FloatsFor(uint32_t channels)
{
    // The position is counted without looking at its bit. Position alone gives 3 floats, with a
    // normal 6, and with a tangent as well 10.
    return 3 + ((channels & kNormal) ? 3 : 0) + ((channels & kTangent) ? 4 : 0);
}

// A deterministic mesh: positions on a small lattice, normals and tangents
// of unit length, weights summing to one (some zero after the first).
Mesh MakeMesh(int vertexCount, uint32_t channels, int boneCount)
{
    Mesh mesh;
    mesh.vertexCount = vertexCount;
    mesh.floatsPerVertex = FloatsFor(channels);
    for (int i = 0; i < vertexCount; ++i)
    {
        // Vertex 7 lands on x = 0.25 * 2 - 0.5 = 0, y = 0.5 * 1 - 0.3 = 0.2, z = 0. The pattern in
        // x and y repeats after 15 vertices and that in z after 7, so positions repeat only after
        // 105 and the 37 vertices of the matching test all differ.
        mesh.vertices.push_back(0.25f * (i % 5) - 0.5f);
        mesh.vertices.push_back(0.5f * ((i / 5) % 3) - 0.3f);
        mesh.vertices.push_back(0.1f * (i % 7));
        if (channels & kNormal)
        {
            const float angle = 0.37f * i;
            // A circle of radius 0.6 at height 0.8 keeps the length at one, since 0.36 + 0.64 = 1.
            mesh.vertices.push_back(std::cos(angle) * 0.6f);
            mesh.vertices.push_back(std::sin(angle) * 0.6f);
            mesh.vertices.push_back(0.8f);
        }
        if (channels & kTangent)
        {
            const float angle = 0.21f * i;
            mesh.vertices.push_back(std::cos(angle));
            mesh.vertices.push_back(0.0f);
            mesh.vertices.push_back(std::sin(angle));
            // The fourth component alternates in sign and must come through skinning unchanged, so
            // a shader that wrote a constant there would fail.
            mesh.vertices.push_back(i % 2 ? 1.0f : -1.0f);
        }
        mesh.oneBone.push_back(i % boneCount);
        BoneInfluence2 two = {};
        // Every fourth vertex rests wholly on its first bone with a second weight of zero; the
        // others split 0.7 and 0.3.
        two.weight[0] = i % 4 == 0 ? 1.0f : 0.7f;
        two.weight[1] = 1.0f - two.weight[0];
        two.boneIndex[0] = i % boneCount;
        // The second index may equal the first: with 13 bones, vertex 6 gets (18 + 1) % 13 = 6
        // twice, and both weights then add up on the same bone.
        two.boneIndex[1] = (i * 3 + 1) % boneCount;
        mesh.twoBones.push_back(two);
        BoneInfluence four = {};
        four.weight[0] = 0.4f;
        // For every third vertex the zero sits in the middle: the weights are 0.4, 0, 0.2 and 0.4,
        // otherwise 0.4, 0.3, 0.2 and 0.1. Skinning that stopped at the first zero weight would
        // lose the last two bones.
        four.weight[1] = i % 3 == 0 ? 0.0f : 0.3f;
        four.weight[2] = 0.2f;
        four.weight[3] = 1.0f - four.weight[0] - four.weight[1] - four.weight[2];
        // Steps of five spread the bones: with 13 bones, vertex 10 uses 10, 2, 7 and 12.
        for (int b = 0; b < 4; ++b)
            four.boneIndex[b] = (i + 5 * b) % boneCount;
        mesh.fourBones.push_back(four);
    }
    return mesh;
}

// Rotation about z and x, a uniform scale and a translation, all varying
// with the bone.
std::vector<Matrix4x4f> MakePose(int boneCount)
{
    std::vector<Matrix4x4f> pose(static_cast<size_t>(boneCount));
    for (int b = 0; b < boneCount; ++b)
    {
        // Bone 0 comes out as the identity, because both angles are zero and the scale is one.
        // Bone 12 has angles 3.6 and 2.04 and scale 1.6.
        const float a = 0.3f * b, c = 0.17f * b, s = 1.0f + 0.05f * b;
        Matrix4x4f z = Matrix4x4f::identity, x = Matrix4x4f::identity;
        // Elements are stored by column, index = column * 4 + row, so z[1] is the second row of
        // the first column. SkinOnCPU reads the matrices the same way.
        z[0] = std::cos(a);
        z[1] = std::sin(a);
        z[4] = -std::sin(a);
        z[5] = std::cos(a);
        x[5] = std::cos(c);
        x[6] = std::sin(c);
        x[9] = -std::sin(c);
        x[10] = std::cos(c);
        Matrix4x4f m = z;
        m *= x;
        m.Scale(Vector3f(s, s, s));
        // Written straight into the last column after the rotation and scale are done, so the
        // translation itself is neither turned nor scaled. Bone 10 moves by (1, -2, 0.5).
        m[12] = 0.1f * b;
        m[13] = -0.2f * b;
        m[14] = 0.05f * b;
        pose[static_cast<size_t>(b)] = m;
    }
    return pose;
}

// The CPU reference: blended matrix times the position; the normal and
// tangent direction through the blended matrix, normalised.
std::vector<float> SkinOnCPU(const Mesh& mesh, uint32_t channels, int bonesPerVertex,
                             const std::vector<Matrix4x4f>& pose)
{
    // The output has the order and size of the input vertices, position, then normal, then
    // tangent, so it can be compared with the destination buffer float by float.
    std::vector<float> out;
    for (int i = 0; i < mesh.vertexCount; ++i)
    {
        // The blend is summed in double, which keeps the rounding of the reference small against
        // the tolerance of 2e-5.
        double m[16] = {};
        const auto add = [&](int bone, double weight) {
            for (int k = 0; k < 16; ++k)
                m[k] += weight * pose[static_cast<size_t>(bone)][k];
        };
        // One bone carries no weight of its own and counts as one. Any value other than 1 or 2 is
        // taken as four bones. Zero weights need no test here, as they add nothing to the sum.
        if (bonesPerVertex == 1)
            add(mesh.oneBone[i], 1.0);
        else if (bonesPerVertex == 2)
            for (int b = 0; b < 2; ++b)
                add(mesh.twoBones[i].boneIndex[b], mesh.twoBones[i].weight[b]);
        else
            for (int b = 0; b < 4; ++b)
                add(mesh.fourBones[i].boneIndex[b], mesh.fourBones[i].weight[b]);
        const float* v = mesh.vertices.data() + static_cast<size_t>(i) * mesh.floatsPerVertex;
        for (int r = 0; r < 3; ++r)
            out.push_back(static_cast<float>(m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r]));
        // Directions leave out elements 12 to 14, so a translation does not affect them. Normals
        // go through the blended matrix itself and not its inverse transpose; a shader using the
        // other convention would disagree wherever the blend is not a rotation with a uniform
        // scale.
        const auto direction = [&](const float* d) {
            double t[3];
            for (int r = 0; r < 3; ++r)
                t[r] = m[r] * d[0] + m[4 + r] * d[1] + m[8 + r] * d[2];
            const double length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
            for (double component : t)
                out.push_back(static_cast<float>(component / length));
        };
        // The tangent starts at float 6 behind a normal and at float 3 without one.
        int offset = 3;
        if (channels & kNormal)
        {
            direction(v + offset);
            offset += 3;
        }
        if (channels & kTangent)
        {
            direction(v + offset);
            out.push_back(v[offset + 3]);
        }
    }
    return out;
}

// Holds at most one skinning record and one destination buffer. A test calls Prepare, then
// UpdateSkinBonePoses on the device, then SkinOnGPU, and may then read the result with
// ReadDestination.
class SkinningTest : public GLES3DeviceTest
{
protected:
    void TearDown() override
    {
        // The record was given the buffer through SetDestVBO, so it is deleted before the buffer,
        // and both before the base fixture takes itself down.
        if (m_Info != nullptr)
            Device().DeleteGPUSkinningInfo(m_Info);
        if (m_VBO != nullptr)
            Device().DeleteVBO(m_VBO);
        GLES3DeviceTest::TearDown();
    }

    // Steers the choice of method through the global capabilities: no uniform components rule out
    // the array, and clearing hasUniformBufferSkinning as well leaves the texture. The array case
    // changes nothing, so it needs the capabilities as the device reported them. Nothing is
    // restored here; that is left to the caller.
    void Force(Method method)
    {
        switch (method)
        {
        case kUniformArray: break;
        case kUniformBuffer: gGraphicsCaps.gles.maxVertexUniformComponents = 0; break;
        case kTexture:
            gGraphicsCaps.gles.maxVertexUniformComponents = 0;
            gGraphicsCaps.gles.hasUniformBufferSkinning = false;
            break;
        }
    }

    // A destination buffer for the mesh and a skinning record over it.
    void Prepare(const Mesh& mesh, uint32_t channels, int bonesPerVertex)
    {
        // A further call replaces the record and buffer of the one before, which the matching test
        // relies on for its 3 * 3 * 3 = 27 cases.
        if (m_Info != nullptr)
            Device().DeleteGPUSkinningInfo(m_Info);
        if (m_VBO != nullptr)
            Device().DeleteVBO(m_VBO);
        const int stride = mesh.floatsPerVertex * 4;
        VertexBufferData data;
        int offset = 0;
        // The channels are visited in the order in which MakeMesh writes them, and the offset
        // grows only for those present: 0, 12 and 24 bytes for the full layout of 40 bytes.
        for (int channel : {static_cast<int>(kShaderChannelVertex), static_cast<int>(kShaderChannelNormal),
                            static_cast<int>(kShaderChannelTangent)})
        {
            if (!(channels & (1u << channel)))
                continue;
            data.channels[channel].offset = static_cast<uint8_t>(offset);
            data.channels[channel].format = kChannelFormatFloat;
            data.channels[channel].dimension = static_cast<uint8_t>(channel == kShaderChannelTangent ? 4 : 3);
            offset += data.channels[channel].dimension * 4;
        }
        data.streams[0].channelMask = channels;
        data.streams[0].stride = static_cast<uint8_t>(stride);
        // The destination starts out with the unskinned vertices, so it has the right size, and a
        // skinning that wrote nothing would leave values the comparison rejects.
        std::vector<uint8_t> bytes(mesh.vertices.size() * 4);
        std::memcpy(bytes.data(), mesh.vertices.data(), bytes.size());
        data.buffer = bytes.data();
        data.bufferSize = static_cast<int>(bytes.size());
        data.vertexCount = mesh.vertexCount;
        m_VBO = static_cast<GLES3VBO*>(Device().CreateVBO());
        m_VBO->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
        m_VBO->UpdateVertexData(data);

        m_Info = Device().CreateGPUSkinningInfo();
        // A failed ASSERT returns from Prepare only, which is why the matching test asks
        // HasFatalFailure after the call.
        ASSERT_NE(m_Info, nullptr);
        // UpdateSkinSourceData receives bare pointers without a size, so the vertex count, stride
        // and bones per vertex have to be set on the record first.
        m_Info->SetVertexCount(mesh.vertexCount);
        m_Info->SetChannelMap(channels);
        m_Info->SetStride(stride);
        m_Info->SetDestVBO(m_VBO);
        m_Info->SetBonesPerVertex(bonesPerVertex);
        // The three arrays have different element types, and the cast to BoneInfluence below only
        // satisfies the signature. What the pointer really refers to follows from
        // SetBonesPerVertex, so the two must agree.
        const void* influences = bonesPerVertex == 1   ? static_cast<const void*>(mesh.oneBone.data())
                                 : bonesPerVertex == 2 ? static_cast<const void*>(mesh.twoBones.data())
                                                       : static_cast<const void*>(mesh.fourBones.data());
        Device().UpdateSkinSourceData(m_Info, mesh.vertices.data(), static_cast<const BoneInfluence*>(influences),
                                      true);
    }

    // Reads the first floats of the buffer that stream 0 uses now. Failures are recorded without
    // ending the test and give zeros of the full length, so the caller can still index the result.
    std::vector<float> ReadDestination(int floats)
    {
        std::vector<float> result(static_cast<size_t>(floats));
        DataBufferGLES30* buffer = m_VBO->GetCurrentStreamBuffer(0);
        if (buffer == nullptr)
        {
            ADD_FAILURE() << "no destination buffer";
            return result;
        }
        // The copy-read target is separate from the vertex and transform feedback bindings, so
        // reading back does not disturb them.
        gGL.glBindBuffer(GL_COPY_READ_BUFFER, buffer->GetBuffer());
        // Mapped without the unsynchronised flag, GL first completes pending writes to the buffer,
        // so no glFinish is needed.
        const void* mapped = gGL.glMapBufferRange(GL_COPY_READ_BUFFER, 0, floats * 4, GL_MAP_READ_BIT);
        if (mapped != nullptr)
            std::memcpy(result.data(), mapped, result.size() * 4);
        else
            ADD_FAILURE() << "the destination cannot be mapped";
        gGL.glUnmapBuffer(GL_COPY_READ_BUFFER);
        gGL.glBindBuffer(GL_COPY_READ_BUFFER, 0);
        return result;
    }

    // An unchecked cast of m_Info, valid only once Prepare has succeeded.
    TransformFeedbackSkinningInfo& Info() { return *static_cast<TransformFeedbackSkinningInfo*>(m_Info); }

    GPUSkinningInfo* m_Info = nullptr;
    GLES3VBO* m_VBO = nullptr;
};

struct SkinCase
{
    int bonesPerVertex;
    uint32_t channels;
    Method method;
};

TEST_F(SkinningTest, GPUSkinningMatchesTheCPUReference)
{
    ASSERT_TRUE(gGraphicsCaps.gles.hasTransformFeedbackSkinning);
    const GraphicsCaps saved = gGraphicsCaps;
    for (int bones : {1, 2, 4})
        for (uint32_t channels : {kPosition, kPosition | kNormal, kPosition | kNormal | kTangent})
            for (Method method : {kUniformArray, kUniformBuffer, kTexture})
            {
                SCOPED_TRACE(::testing::Message() << bones << " bones, channels " << channels << ", method " << method);
                // Force only takes capabilities away, so each case starts again from the saved
                // ones; otherwise the array case after a texture case would still run with the
                // texture.
                gGraphicsCaps = saved;
                Force(method);
                const int boneCount = 13;
                const Mesh mesh = MakeMesh(37, channels, boneCount);
                const std::vector<Matrix4x4f> pose = MakePose(boneCount);
                Prepare(mesh, channels, bones);
                if (HasFatalFailure())
                    return;
                Device().UpdateSkinBonePoses(m_Info, boneCount, pose.data());
                ASSERT_NE(Info().GetMethod(), nullptr);
                // Without this check a method that quietly fell back to another would be tested
                // twice under two names.
                EXPECT_EQ(static_cast<int>(Info().GetMethod()->methodType), static_cast<int>(method));
                // The bone count is rounded up to a multiple of eight: 13 gives 16, just as 17
                // gives 24 further down.
                EXPECT_EQ(Info().GetBoneCount(), 16);
                // With true the result can be read at once; with false the request stays pending
                // until Flush, as TwoRequestsBeforeAFlushSkinOnce shows.
                Device().SkinOnGPU(m_Info, true);
                const std::vector<float> expected = SkinOnCPU(mesh, channels, bones, pose);
                const std::vector<float> actual = ReadDestination(static_cast<int>(expected.size()));
                // The bone texture is read through a sampler of the vertex
                // stage's default (low) precision: half-float accuracy.
                for (size_t i = 0; i < expected.size(); ++i)
                {
                    // For the texture the tolerance grows with values above one: an expected 3
                    // allows 0.006, while 0.5 allows 0.002. The other two methods share one
                    // absolute limit.
                    const float tolerance =
                        method == kTexture ? 2e-3f * std::max(1.0f, std::fabs(expected[i])) : 2e-5f;
                    ASSERT_NEAR(actual[i], expected[i], tolerance) << "float " << i;
                }
            }
    gGraphicsCaps = saved;
}

TEST_F(SkinningTest, SourceRecordsHoldTheCopiedVertexThenTheInfluences)
{
    const Mesh mesh = MakeMesh(4, kPosition, 8);
    Prepare(mesh, kPosition, 4);
    // Sizes are counted in four-byte units: three for the position, then four weights and four
    // indices.
    EXPECT_EQ(Info().GetVertexSize(), 3 + 8);
    // Four vertices of 11 units of four bytes each, 176 bytes.
    EXPECT_EQ(Info().GetSourceCapacity(), 4 * 11 * 4);
    const Mesh full = MakeMesh(4, kPosition | kNormal | kTangent, 8);
    Prepare(full, kPosition | kNormal | kTangent, 1);
    // A single bone needs only its index, so one unit follows the ten floats of the full layout.
    EXPECT_EQ(Info().GetVertexSize(), 10 + 1);
}

TEST_F(SkinningTest, TwoRequestsBeforeAFlushSkinOnce)
{
    const Mesh mesh = MakeMesh(10, kPosition, 8);
    Prepare(mesh, kPosition, 2);
    const std::vector<Matrix4x4f> pose = MakePose(8);
    Device().UpdateSkinBonePoses(m_Info, 8, pose.data());
    // Created after the setup, so the counts below cover the skinning requests alone.
    GLESRecorder recorder;
    Device().SkinOnGPU(m_Info, false);
    Device().SkinOnGPU(m_Info, false);
    // The second request for the same record joins the first instead of adding an entry.
    EXPECT_EQ(TransformFeedbackSkinningInfo::GetPendingCount(), 1);
    EXPECT_EQ(recorder.Count("glDrawArrays"), 0);
    TransformFeedbackSkinningInfo::Flush();
    const std::vector<GLESCall> draws = recorder.Calls("glDrawArrays");
    ASSERT_EQ(draws.size(), 1u) << recorder.Describe();
    EXPECT_EQ(draws[0].Int(0), GL_POINTS);
    // Each vertex is drawn as one point, so transform feedback writes exactly one record for each
    // of the 10 vertices.
    EXPECT_EQ(draws[0].Int(2), 10);
    EXPECT_EQ(recorder.Count("glEnable"), 1);  // rasteriser discard, around the batch only
    EXPECT_EQ(TransformFeedbackSkinningInfo::GetPendingCount(), 0);
}

TEST_F(SkinningTest, MoreBonesKeepAMethodThatHoldsThemButTakeAnotherShader)
{
    const Mesh mesh = MakeMesh(6, kPosition, 16);
    Prepare(mesh, kPosition, 1);
    const std::vector<Matrix4x4f> pose = MakePose(24);
    Device().UpdateSkinBonePoses(m_Info, 16, pose.data());
    const TFMethod* method = Info().GetMethod();
    // The shader cache is static and keeps what other tests built, so only the growth from here on
    // is compared.
    const size_t shaders = TransformFeedbackSkinningInfo::GetShaderCacheSize();
    // The bone count is a constant in the shader source, so 24 bones need a new shader although
    // the method stays the same.
    Device().UpdateSkinBonePoses(m_Info, 24, pose.data());
    EXPECT_EQ(Info().GetMethod(), method);
    EXPECT_EQ(Info().GetBoneCount(), 24);
    EXPECT_EQ(TransformFeedbackSkinningInfo::GetShaderCacheSize(), shaders + 1);
    Device().UpdateSkinBonePoses(m_Info, 17, pose.data());  // 24 again: the cached shader
    EXPECT_EQ(TransformFeedbackSkinningInfo::GetShaderCacheSize(), shaders + 1);
}

TEST_F(SkinningTest, GeneratedShaderDeclaresOnlyWhatTheLayoutHas)
{
    // The arguments are channels, bones per vertex, method and bone count. With one bone the index
    // is a plain int and no weights are declared.
    const std::string positionOnly = TransformFeedbackSkinningInfo::BuildVertexShaderSource(kPosition, 1, 0, 8);
    EXPECT_NE(positionOnly.find("in int in_boneIndices;"), std::string::npos);
    EXPECT_EQ(positionOnly.find("in_boneWeights"), std::string::npos);
    EXPECT_EQ(positionOnly.find("out_normal"), std::string::npos);
    EXPECT_NE(positionOnly.find("const int max_bone_count = 8;"), std::string::npos);
    const std::string full =
        TransformFeedbackSkinningInfo::BuildVertexShaderSource(kPosition | kNormal | kTangent, 4, 1, 16);
    EXPECT_NE(full.find("uniform MtxBlock"), std::string::npos);
    EXPECT_NE(full.find("out vec4 out_tangent;"), std::string::npos);
    // With four bones the source tests the last weight, matching meshes where an influence may
    // weigh nothing.
    EXPECT_NE(full.find("in_boneWeights[3] > 0.0"), std::string::npos);
    const std::string sampled = TransformFeedbackSkinningInfo::BuildVertexShaderSource(kPosition, 2, 2, 8);
    EXPECT_NE(sampled.find("uniform sampler2D bones;"), std::string::npos);
    EXPECT_NE(sampled.find("textureLod(bones, vec2(0.833"), std::string::npos);
}

TEST_F(SkinningTest, NoRecordWithoutTheCapability)
{
    // The result is only compared and not kept, so TearDown finds m_Info null and has no record to
    // delete.
    gGraphicsCaps.gles.hasTransformFeedbackSkinning = false;
    EXPECT_EQ(Device().CreateGPUSkinningInfo(), nullptr);
}
} // namespace
