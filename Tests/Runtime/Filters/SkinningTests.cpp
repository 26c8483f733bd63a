// CPU skinning and blend shapes: the kernels' examples, the fixed-layout
// routines against the strided family, frame interpolation, and the CPU
// result against the device's transform-feedback skinning of the same mesh
// and pose.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Filters/Deformation/BlendShapes.h"
#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/opengles30/DataBuffersGLES30.h"
#include "Runtime/GfxDevice/opengles30/VBOGLES30.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"

namespace
{
// A pose that only translates: it shifts positions and leaves normals and tangents as they are, so
// expected directions can be read straight off the input.
Matrix4x4f SkinTranslation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// One vertex of 40 bytes: position, normal, tangent.
struct HotVertex
{
    // The fields must stay in this order without gaps: Deform hard-codes the byte offsets 12 and
    // 24, and the tests read all ten floats starting from p. The first 12 or 24 bytes also form a
    // valid position-only or position-and-normal vertex.
    float p[3], n[3], t[4];
};

// Fills in only the vertex side of info and runs the kernels. Bones, poses and influences must be
// set by the caller beforehand; they stay in info, so one info can be run again with other buffers
// or another stride.
void Deform(SkinMeshInfo& info, const void* in, void* out, int count, bool normals, bool tangents, int stride = 40)
{
    info.inVertices = in;
    info.outVertices = out;
    info.vertexCount = count;
    info.inStride = info.outStride = stride;
    info.normalOffset = 12;
    info.tangentOffset = 24;
    info.skinNormals = normals;
    info.skinTangents = tangents;
    DeformSkinnedMesh(info);
}

TEST(SkinningTests, KernelExamples)
{
    // Poses 1 and 3 move by different amounts, so a result shows which bones were read: (1, 2, 3)
    // can only be the whole of bone 3.
    Matrix4x4f poses[4] = {Matrix4x4f::identity, SkinTranslation(2, 0, 0), Matrix4x4f::identity, SkinTranslation(1, 2, 3)};
    HotVertex in = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0, -1}};
    HotVertex out = {};
    SkinMeshInfo info;
    info.boneCount = 4;
    info.cachedPose = poses;

    // With one bone per vertex the skin is a bare index array without weights, so the bone applies
    // in full.
    const int32_t bone3 = 3;
    info.bonesPerVertex = 1;
    info.compactSkin = &bone3;
    Deform(info, &in, &out, 1, true, true);
    // The tangent's w of -1 must come through unchanged, since it is a sign and not part of the
    // direction.
    EXPECT_EQ((std::vector<float>{1, 2, 3, 0, 1, 0, 1, 0, 0, -1}), std::vector<float>(out.p, out.p + 10));

    // Half of identity and half of a move by 2 in x: 0.5 * 0 + 0.5 * 2 = 1.
    const BoneInfluence2 half = {{0.5f, 0.5f}, {0, 1}};
    info.bonesPerVertex = 2;
    info.compactSkin = &half;
    Deform(info, &in, &out, 1, true, true);
    EXPECT_EQ(Vector3f(1, 0, 0), Vector3f(out.p[0], out.p[1], out.p[2]));
    EXPECT_EQ(-1.0f, out.t[3]);

    // Tangents without normals: the fixed routines refuse, the strided
    // family moves positions and leaves the rest of the destination alone.
    const BoneInfluence four = {{0, 0, 0, 1}, {0, 0, 0, 3}};
    // All the weight is in the fourth influence, so (1, 2, 3) comes out only if the kernel reads
    // all four. The flags are set by hand because the next call bypasses Deform; the buffers in
    // info are still those of the previous run.
    info.bonesPerVertex = 4;
    info.compactSkin = &four;
    info.skinNormals = false;
    info.skinTangents = true;
    EXPECT_FALSE(SkinMeshOptimizedMobile(info));
    // Marker values: the 9s must be overwritten by the skinned position, while the 8s and 7s must
    // survive because neither normals nor tangents are written.
    HotVertex untouched = {{9, 9, 9}, {8, 8, 8}, {7, 7, 7, 7}};
    Deform(info, &in, &untouched, 1, false, true);
    EXPECT_EQ((std::vector<float>{1, 2, 3, 8, 8, 8, 7, 7, 7, 7}), std::vector<float>(untouched.p, untouched.p + 10));
}

// With no bones and no blend shapes set, two 12-byte vertices must arrive bit for bit, which is
// why raw bytes are compared and not floats.
TEST(SkinningTests, NoBonesNoWeightsCopiesBytes)
{
    const uint8_t in[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    uint8_t out[24] = {};
    SkinMeshInfo info;
    Deform(info, in, out, 2, false, false, 12);
    EXPECT_EQ(0, std::memcmp(in, out, 24));
}

TEST(SkinningTests, FixedRoutinesMatchTheStridedFamily)
{
    const int count = 31, boneCount = 6;
    std::vector<Matrix4x4f> poses;
    for (int b = 0; b < boneCount; ++b)
    {
        Matrix4x4f m;
        // The scale is uneven and the quaternions are not unit length. That does no harm here, as
        // both routines get the same matrices and are compared only with each other.
        m.SetTRS(Vector3f(0.1f * b, -0.3f * b, 1), Quaternionf(0.1f * b, 0.2f, -0.1f, 0.9f), Vector3f(1, 1.5f, 0.5f));
        poses.push_back(m);
    }
    std::vector<HotVertex> in(count);
    std::vector<BoneInfluence> four(count);
    std::vector<BoneInfluence2> two(count);
    std::vector<int32_t> one(count);
    for (int v = 0; v < count; ++v)
    {
        in[v] = {{0.1f * v, 1.0f - 0.05f * v, 0.3f}, {0.6f, 0.8f, 0}, {0, 0, 1, v % 2 ? 1.0f : -1.0f}};
        // The last influence always names bone 5, the highest valid index. A vertex may name a
        // bone twice: vertex 3 gets bones 3, 4, 5, 5, whose last two weights then add up to 0.3.
        four[v] = {{0.4f, 0.3f, 0.2f, 0.1f}, {v % boneCount, (v + 1) % boneCount, (v + 2) % boneCount, 5}};
        two[v] = {{0.7f, 0.3f}, {v % boneCount, (v + 3) % boneCount}};
        one[v] = v % boneCount;
    }
    // The strided family reads a 48-byte vertex: the same fields and padding.
    std::vector<uint8_t> padded(count * 48, 0);
    // Copies 40 of each 48 bytes; the last 8 stay zero.
    for (int v = 0; v < count; ++v)
        std::memcpy(&padded[v * 48], &in[v], sizeof(HotVertex));
    const void* skins[3] = {one.data(), two.data(), four.data()};
    const int bones[3] = {1, 2, 4};
    for (int k = 0; k < 3; ++k)
        for (int mode = 0; mode < 3; ++mode)
        {
            SkinMeshInfo info;
            info.boneCount = boneCount;
            info.cachedPose = poses.data();
            info.bonesPerVertex = bones[k];
            info.compactSkin = skins[k];
            const bool normals = mode >= 1, tangents = mode == 2;
            // Modes 0, 1 and 2 give strides of 12, 24 and 40, exactly the bytes of the enabled
            // fields. Copying that many bytes from the front of a HotVertex therefore makes a
            // tightly packed vertex.
            const int stride = tangents ? 40 : (normals ? 24 : 12);
            std::vector<uint8_t> packedIn(count * stride), fixedOut(count * stride);
            for (int v = 0; v < count; ++v)
                std::memcpy(&packedIn[v * stride], &in[v], stride);
            Deform(info, packedIn.data(), fixedOut.data(), count, normals, tangents, stride);
            std::vector<uint8_t> stridedOut(count * 48, 0);
            // The same info runs again with only the buffers and the stride changed, so any
            // difference comes from the routine. The comparison below is bit-exact and covers just
            // the enabled fields.
            Deform(info, padded.data(), stridedOut.data(), count, normals, tangents, 48);
            for (int v = 0; v < count; ++v)
                EXPECT_EQ(0, std::memcmp(&fixedOut[v * stride], &stridedOut[v * 48], stride))
                    << bones[k] << " bones, mode " << mode << ", vertex " << v;
        }
}

// One channel of two frames (full weights 50 and 100) and one single-frame
// channel (100), each moving vertex 0 by its own offset.
struct BlendFixture
{
    BlendShapeData data;
    float source[6] = {0, 0, 0, 0, 1, 0};  // position, normal
    float out[6] = {};

    // Each frame owns one entry of vertices, and fullWeights runs parallel to shapes. Channel
    // "open" takes frames 0 and 1, "openWide" takes frame 2. Only the first frame has a normal
    // offset.
    BlendFixture()
    {
        BlendShapeVertex a, b, c;
        a.vertex = Vector3f(2, 0, 0);
        a.normal = Vector3f(0, 0, 4);
        b.vertex = Vector3f(0, 4, 0);
        c.vertex = Vector3f(0, 0, 8);
        data.vertices = {a, b, c};
        data.shapes = {{0, 1, true, false}, {1, 1, false, false}, {2, 1, false, false}};
        data.fullWeights = {50, 100, 100};
        BlendShapeChannel two, one;
        // "open" is a prefix of "openWide", so a lookup that compared only prefixes would be
        // caught. The hashes are plain numbers not computed from the names, so lookups by hash
        // must use the stored value.
        two.name = "open";
        two.nameHash = 11;
        two.frameIndex = 0;
        two.frameCount = 2;
        one.name = "openWide";
        one.nameHash = 12;
        one.frameIndex = 2;
        one.frameCount = 1;
        data.channels = {two, one};
    }
    // No bones are set, so the blend shapes alone change the vertex. Returns the position; the
    // resulting normal stays in out[3] to out[5] for the caller to check.
    Vector3f Apply(float w0, float w1, bool normals = true)
    {
        float weights[2] = {w0, w1};
        SkinMeshInfo info;
        info.blendshapeWeights = weights;
        info.blendshapeCount = 2;
        info.blendshapes = &data;
        info.inVertices = source;
        info.outVertices = out;
        info.inStride = info.outStride = 24;
        info.normalOffset = 12;
        info.skinNormals = normals;
        info.vertexCount = 1;
        DeformSkinnedMesh(info);
        return Vector3f(out[0], out[1], out[2]);
    }
};

TEST(BlendShapeTests, FrameWeights)
{
    // Within a channel the weight is placed between neighbouring full weights. 25 of 50 gives half
    // of (2, 0, 0). 75 lies (75 - 50) / (100 - 50) = 0.5 of the way, so half of (2, 0, 0) plus
    // half of (0, 4, 0) is (1, 2, 0). A weight of 0.0001 counts as off: the result is zero, not
    // 0.000004 in x.
    struct Case
    {
        float w0, w1;
        Vector3f position;
    } cases[] = {
        {25, 0, {1, 0, 0}},        // frame 0 at half
        {75, 0, {1, 2, 0}},        // halfway between frames 0 and 1
        {100, 0, {0, 4, 0}},       // frame 1 alone
        {150, 0, {0, 4, 0}},       // past the last frame: the last frame, whole
        {0, 50, {0, 0, 4}},        // single frame at half
        {0, 150, {0, 0, 8}},       // clamped to the whole offset
        {0.0001f, 0.0001f, {0, 0, 0}},
        {50, 100, {2, 0, 8}},      // channels add up
    };
    for (const Case& c : cases)
    {
        BlendFixture fixture;
        EXPECT_EQ(c.position, fixture.Apply(c.w0, c.w1)) << c.w0 << ", " << c.w1;
    }
    // Weight 50 applies frame 0 in full, so the normal's z goes from 0 to 4.
    BlendFixture withNormals;
    withNormals.Apply(50, 0, true);
    EXPECT_EQ(4.0f, withNormals.out[5]);
    BlendFixture positionsOnly;
    positionsOnly.Apply(50, 0, false);
    EXPECT_EQ(0.0f, positionsOnly.out[5]);
    // out starts zeroed, so this 1 shows that the source normal is still copied when normals are
    // not deformed.
    EXPECT_EQ(1.0f, positionsOnly.out[4]);
}

TEST(BlendShapeTests, ChannelLookups)
{
    BlendFixture fixture;
    EXPECT_EQ(0, GetChannelIndex(fixture.data, std::string("open")));
    EXPECT_EQ(-1, GetChannelIndex(fixture.data, std::string("ope")));
    EXPECT_EQ(1, GetChannelIndex(fixture.data, 12u));
    EXPECT_EQ(-1, GetChannelIndex(fixture.data, 13u));
    // -1 is what a failed index lookup returns, so its result can be passed on without a check and
    // yields an empty name.
    EXPECT_STREQ("", GetChannelName(fixture.data, -1));
    EXPECT_STREQ("", GetChannelName(fixture.data, 2));
    EXPECT_STREQ("openWide", GetChannelName(fixture.data, 1));
    ClearBlendShapes(fixture.data);
    EXPECT_TRUE(fixture.data.channels.empty());
    // Capacity and not size is checked: clearing must give the memory back as well.
    EXPECT_EQ(0u, fixture.data.vertices.capacity());
}

// The device's transform-feedback skinning normalises directions; the CPU
// kernels do not, so directions are compared after normalising.
class SkinningAgainstDeviceTest : public GLES3DeviceTest
{
};

TEST_F(SkinningAgainstDeviceTest, CPUSkinningMatchesTransformFeedbackSkinning)
{
    ASSERT_TRUE(gGraphicsCaps.gles.hasTransformFeedbackSkinning);
    const int count = 57, boneCount = 9;
    std::vector<Matrix4x4f> poses;
    for (int b = 0; b < boneCount; ++b)
    {
        Matrix4x4f m;
        // The scale of 1.1 is the same on all axes, so it lengthens directions without bending
        // them, and normalising is enough to compare them.
        m.SetTRS(Vector3f(0.2f * b, -0.1f * b, 0.05f * b), Quaternionf(0.05f * b, 0.1f, -0.2f, 0.97f),
                 Vector3f(1.1f, 1.1f, 1.1f));
        poses.push_back(m);
    }
    std::vector<HotVertex> in(count);
    std::vector<BoneInfluence> four(count);
    for (int v = 0; v < count; ++v)
    {
        const float a = 0.3f * v;
        in[v] = {{0.25f * (v % 5) - 0.5f, 0.1f * (v % 7), -0.3f + 0.01f * v},
                 {std::cos(a) * 0.6f, std::sin(a) * 0.6f, 0.8f},
                 {std::sin(a), 0, std::cos(a), v % 2 ? 1.0f : -1.0f}};
        four[v] = {{0.4f, v % 3 ? 0.3f : 0.0f, 0.2f, 0}, {v % boneCount, (v + 2) % boneCount, (v + 4) % boneCount, 1}};
        // The fourth weight, on bone 1, takes up the remainder so the sum is 1: 0.1 for most
        // vertices, 0.4 for every third one, whose second weight is 0.
        four[v].weight[3] = 1.0f - four[v].weight[0] - four[v].weight[1] - four[v].weight[2];
    }
    std::vector<HotVertex> cpu(count);
    SkinMeshInfo info;
    info.boneCount = boneCount;
    info.cachedPose = poses.data();
    info.bonesPerVertex = 4;
    info.compactSkin = four.data();
    Deform(info, in.data(), cpu.data(), count, true, true);

    // The channel layout repeats HotVertex: offsets 0, 12 and 24 in a 40-byte stride, so both
    // results can be compared field by field.
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
    data.channels[kShaderChannelTangent] = {0, 24, kChannelFormatFloat, 4};
    data.streams[0].channelMask = channels;
    data.streams[0].stride = 40;
    data.buffer = reinterpret_cast<uint8_t*>(in.data());
    data.bufferSize = count * 40;
    data.vertexCount = count;
    GLES3VBO* vbo = static_cast<GLES3VBO*>(Device().CreateVBO());
    vbo->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
    // The destination starts out holding the unskinned vertices, so a skinning pass that wrote
    // nothing would show up as a mismatch.
    vbo->UpdateVertexData(data);
    GPUSkinningInfo* gpu = Device().CreateGPUSkinningInfo();
    ASSERT_NE(nullptr, gpu);
    gpu->SetVertexCount(count);
    gpu->SetChannelMap(channels);
    gpu->SetStride(40);
    gpu->SetDestVBO(vbo);
    gpu->SetBonesPerVertex(4);
    Device().UpdateSkinSourceData(gpu, in.data(), four.data(), true);
    Device().UpdateSkinBonePoses(gpu, boneCount, poses.data());
    Device().SkinOnGPU(gpu, true);

    std::vector<HotVertex> device(count);
    DataBufferGLES30* buffer = vbo->GetCurrentStreamBuffer(0);
    ASSERT_NE(nullptr, buffer);
    // The copy-read target leaves the vertex and feedback bindings alone. The mapped pointer is
    // valid only until the unmap, so the data is copied out first.
    gGL.glBindBuffer(GL_COPY_READ_BUFFER, buffer->GetBuffer());
    const void* mapped = gGL.glMapBufferRange(GL_COPY_READ_BUFFER, 0, count * 40, GL_MAP_READ_BIT);
    ASSERT_NE(nullptr, mapped);
    std::memcpy(device.data(), mapped, count * 40);
    gGL.glUnmapBuffer(GL_COPY_READ_BUFFER);
    gGL.glBindBuffer(GL_COPY_READ_BUFFER, 0);
    Device().DeleteGPUSkinningInfo(gpu);
    Device().DeleteVBO(vbo);

    // Positions to 1e-5 relative; directions (normalised) to 1e-5.
    const float kTolerance = 1e-5f;
    for (int v = 0; v < count; ++v)
    {
        // The tolerance grows with the coordinate: 0.00001 up to a magnitude of 1, 0.00005 at 5.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(cpu[v].p[i], device[v].p[i], kTolerance * std::max(1.0f, std::fabs(cpu[v].p[i]))) << v;
        // Only the CPU side is normalised here, since the device has already done so.
        const Vector3f n = Normalize(Vector3f(cpu[v].n[0], cpu[v].n[1], cpu[v].n[2]));
        const Vector3f t = Normalize(Vector3f(cpu[v].t[0], cpu[v].t[1], cpu[v].t[2]));
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(n[i], device[v].n[i], kTolerance) << v;
            EXPECT_NEAR(t[i], device[v].t[i], kTolerance) << v;
        }
        EXPECT_EQ(cpu[v].t[3], device[v].t[3]);
    }
}
}
