// Packed bit vectors, curve time keys, compressed meshes, and meshes
// through the binary writer and reader (plain byte-exact, compressed within
// quantisation, damaged data refused).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Filters/Mesh/PackedBitVector.h"
#include "Tests/Runtime/Filters/MeshTestSupport.h"
#include "Tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// The bit size is the width of the largest value, and the byte count is the total number of bits
// rounded up to whole bytes. For {5, 2, 7, 1} the largest value 7 needs 3 bits, and 4 * 3 = 12
// bits take 2 bytes. A list of zeros needs 0 bits and stores nothing.
TEST(PackedBitVectorTests, IntBitSizes)
{
    struct Case
    {
        std::vector<uint16_t> values;
        int bits;
        size_t bytes;
    } cases[] = {
        {{0, 0, 0}, 0, 0}, {{0, 65535}, 16, 4}, {{0, 255}, 8, 2}, {{1}, 1, 1}, {{5, 2, 7, 1}, 3, 2}, {{}, 0, 0},
    };
    for (const Case& c : cases)
    {
        PackedIntVector packed;
        packed.PackInts(c.values.data(), static_cast<int>(c.values.size()));
        EXPECT_EQ(c.bits, packed.GetBitSize());
        EXPECT_EQ(c.bytes, packed.GetData().size());
        // The buffer is filled with 99 so that the zero-bit case has to write its zeros, although
        // there is no stored data to read.
        std::vector<uint16_t> back(c.values.size(), 99);
        packed.UnpackInts(back.data());
        EXPECT_EQ(c.values, back);
    }
    // A value that fills all 32 bits is the edge case for width and mask arithmetic, since
    // shifting a 32-bit number by 32 is undefined in C++.
    const uint32_t big[2] = {4294967295u, 3};
    PackedIntVector wide;
    wide.PackInts(big, 2);
    EXPECT_EQ(32, wide.GetBitSize());
    uint32_t out[2] = {};
    wide.UnpackInts(out);
    EXPECT_EQ(4294967295u, out[0]);
    EXPECT_EQ(3u, out[1]);
}

TEST(PackedBitVectorTests, FloatsOverTheirRange)
{
    const float same[3] = {2.5f, 2.5f, 2.5f};
    PackedFloatVector flat;
    // The arguments describe one float per item, 4 bytes between items, three items and 8 bits per
    // code. Equal values give a range of 0, which must not be divided by, so the codes are
    // expected to be 0 and decode to the start value 2.5.
    flat.PackFloats(same, 1, 4, 3, 8, false);
    EXPECT_EQ(0.0f, flat.GetRange());
    EXPECT_TRUE(std::all_of(flat.GetData().begin(), flat.GetData().end(), [](uint8_t b) { return b == 0; }));
    float back[3] = {};
    flat.UnpackFloats(back, 1, 4);
    EXPECT_EQ(2.5f, back[2]);
    // A zero range with the adjust flag needs no bits; items decode as the start.
    PackedFloatVector adjusted;
    adjusted.PackFloats(same, 1, 4, 3, 8, true);
    EXPECT_EQ(0, adjusted.GetBitSize());
    adjusted.UnpackFloats(back, 1, 4);
    EXPECT_EQ(2.5f, back[1]);

    // The start is -1 and the range is 4, so a value is coded as (value + 1) / 4 of the highest
    // code. The value 3 therefore maps to the highest 32-bit code exactly and must not overflow to
    // 0.
    const float spread[3] = {-1.0f, 0.0f, 3.0f};
    PackedFloatVector full;
    full.PackFloats(spread, 1, 4, 3, 32, false);
    uint32_t lastCode;
    // With 32 bits per code the third one starts at byte 2 * 4 = 8. The copy avoids an unaligned
    // read through a cast pointer.
    std::memcpy(&lastCode, full.GetData().data() + 8, 4);
    EXPECT_EQ(4294967295u, lastCode);
    full.UnpackFloats(back, 1, 4);
    EXPECT_FLOAT_EQ(-1.0f, back[0]);
    EXPECT_FLOAT_EQ(3.0f, back[2]);

    PackedFloatVector coarse;
    coarse.PackFloats(spread, 1, 4, 3, 10, false);
    coarse.UnpackFloats(back, 1, 4);
    // Ten bits give 1023 steps over the range of 4, so one step is about 0.0039, and that is the
    // error allowed.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(spread[i], back[i], 4.0f / 1023.0f);
}

TEST(PackedBitVectorTests, Quaternions)
{
    const Quaternionf quats[3] = {Quaternionf(0, 0, 0, 1), Quaternionf(0.5f, -0.5f, 0.5f, -0.5f),
                                  Quaternionf(0.1f, 0.7f, -0.1f, 0.7f)};
    PackedQuatVector packed;
    packed.PackQuats(quats, 3);
    // Each quaternion takes 32 bits, so three take 12 bytes.
    ASSERT_EQ(12u, packed.GetData().size());
    uint32_t word;
    std::memcpy(&word, packed.GetData().data(), 4);
    // The low three bits tell how to rebuild the component that is left out. For the identity that
    // is w, the largest one, with index 3 and no sign bit set.
    EXPECT_EQ(3u, word & 7u);
    // A zero component lies in the middle of its range. The middle of a 9-bit code is 255.5 and
    // that of a 10-bit code is 511.5, and they are stored as 255 and 511.
    EXPECT_EQ(255u, (word >> 3) & 511u);
    EXPECT_EQ(511u, (word >> 12) & 1023u);
    std::memcpy(&word, packed.GetData().data() + 4, 4);
    EXPECT_EQ(0u, word & 7u);  // ties keep x
    Quaternionf back[3];
    packed.UnpackQuats(back);
    // Code 255 lies just below the middle of the range, so a zero comes back slightly negative.
    EXPECT_NEAR(-0.002f, back[0].x, 0.001f);
    // The component that was left out is rebuilt from the unit length, so the small errors of the
    // other three hardly change it.
    EXPECT_NEAR(1.0f, back[0].w, 1e-5f);
    // A quaternion and its negation are the same rotation, and packing may return either, so
    // magnitudes are compared.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(std::fabs(quats[i].y), std::fabs(back[i].y), 0.01f);
}

// Keys are stored as differences from the key before, in hundredths of a second: 0.5 - 0 gives 50
// and 1.25 - 0.5 gives 75. Decoding adds them up again, so the keys have to be in rising order to
// fit unsigned values.
TEST(PackedBitVectorTests, TimeKeysInHundredths)
{
    const float times[3] = {0.0f, 0.5f, 1.25f};
    PackedIntVector packed;
    CompressTimeKeys(times, 3, packed);
    uint32_t differences[3];
    packed.UnpackInts(differences);
    EXPECT_EQ((std::vector<uint32_t>{0, 50, 75}), std::vector<uint32_t>(differences, differences + 3));
    std::vector<float> back;
    DecompressTimeKeys(packed, back);
    EXPECT_EQ((std::vector<float>{0.0f, 0.5f, 1.25f}), back);
}

class CompressedMeshTest : public MeshTest
{
protected:
    // A skinned quad with every channel.
    Mesh* MakeFullMesh()
    {
        Mesh* mesh = MakeMesh(4, kVertexChannelMaskAll);
        VertexData& data = mesh->GetVertexData();
        StrideIterator<Vector3f> n = data.MakeStrideIterator<Vector3f>(kShaderChannelNormal);
        StrideIterator<Vector4f> t = data.MakeStrideIterator<Vector4f>(kShaderChannelTangent);
        StrideIterator<Vector2f> uv0 = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
        StrideIterator<Vector2f> uv1 = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord1);
        StrideIterator<ColorRGBA32> c = data.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
        for (int v = 0; v < 4; ++v)
        {
            // The z value alternates in sign between vertices. With 0.8 as the other component,
            // normals and tangents have unit length, as 0.64 + 0.36 = 1, which matters because
            // compression may rebuild one component from the others.
            const float z = v % 2 ? 0.6f : -0.6f;
            n[v] = Vector3f(0.8f, 0.0f, z);
            // Vertices 0 and 1 get w = 1, and vertices 2 and 3 get w = -1, so both signs have to
            // survive.
            t[v] = Vector4f(0.0f, 0.8f, -z, v < 2 ? 1.0f : -1.0f);
            uv0[v] = Vector2f(0.25f * v, 1.0f - 0.25f * v);
            uv1[v] = Vector2f(0.5f, 0.1f * v);
            c[v] = ColorRGBA32{static_cast<uint8_t>(10 * v), 20, 30, 255};
        }
        // Four bind poses make bone indices 0 to 3 valid. The skin below must stay within them, or
        // reading the mesh back refuses it.
        mesh->GetBindPose().assign(4, Matrix4x4f::identity);
        // The vertices cover one, two and four influences, and the last one has no weight at all.
        // Each entry lists its weights first and its bone indices second.
        mesh->GetSkin() = {{{1, 0, 0, 0}, {0, 0, 0, 0}},
                           {{0.5f, 0.5f, 0, 0}, {1, 2, 0, 0}},
                           {{0.25f, 0.25f, 0.25f, 0.25f}, {0, 1, 2, 3}},
                           {{0, 0, 0, 0}, {3, 0, 0, 0}}};
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        mesh->SetIndicesComplex(indices, 6, 0, kPrimitiveTriangles, kIndexFlagShortIndices);
        mesh->SetName("quad");
        return mesh;
    }
};

TEST_F(CompressedMeshTest, SkinWeightsInThirtyFirsts)
{
    Mesh* mesh = MakeFullMesh();
    CompressedMesh packed;
    packed.Compress(*mesh, 1);
    std::vector<uint32_t> weights(packed.m_Weights.Count());
    packed.m_Weights.UnpackInts(weights.data());
    // Weights are stored in units of 1/31 until they add up to 31, with at most three per vertex.
    // The single weight stores 31. The halves, 15.5 units each, store 15 and 16. The quarters
    // store 7, 7, 7 and leave the fourth to be derived. The vertex without weights stores 31, full
    // weight on its first bone.
    EXPECT_EQ((std::vector<uint32_t>{31, 15, 16, 7, 7, 7, 31}), weights);
    EXPECT_EQ(16u, packed.m_UV.Count());  // both UV sets: 4n items
    Mesh* back = NewMesh();
    ASSERT_TRUE(packed.Decompress(*back));
    const std::vector<BoneInfluence>& skin = back->GetSkin();
    ASSERT_EQ(4u, skin.size());
    EXPECT_FLOAT_EQ(1.0f, skin[0].weight[0]);
    EXPECT_FLOAT_EQ(15.0f / 31, skin[1].weight[0]);
    EXPECT_FLOAT_EQ(16.0f / 31, skin[1].weight[1]);
    // The fourth weight is not stored but is what remains: 31 - 3 * 7 = 10. It absorbs the
    // rounding of the other three, so it differs from the original 0.25.
    EXPECT_FLOAT_EQ(10.0f / 31, skin[2].weight[3]);
    EXPECT_EQ(3, skin[2].boneIndex[3]);
    // The vertex that had no weight comes back fully bound to its first bone, index 3, so the
    // restored weights of each vertex add up to 1.
    EXPECT_FLOAT_EQ(1.0f, skin[3].weight[0]);
    EXPECT_EQ(3, skin[3].boneIndex[0]);
}

TEST_F(CompressedMeshTest, PlainMeshRoundTripsByteExact)
{
    Mesh* mesh = MakeFullMesh();
    mesh->GetBindPose()[1].Get(0, 3) = 5.0f;  // a translation: stored in row 0
    mesh->GetBoneNameHashes() = {11, 22, 33, 44};
    BlendShapeChannel channel;
    channel.name = "smile";
    channel.nameHash = 7;
    channel.frameCount = 1;
    BlendShapeVertex offset;
    offset.vertex = Vector3f(0, 1, 0);
    offset.index = 2;
    mesh->GetBlendShapeData().vertices.push_back(offset);
    // The shape covers the one vertex offset added above, the channel has one frame, and one full
    // weight goes with it, so the lists agree with each other.
    mesh->GetBlendShapeData().shapes.push_back(BlendShape{0, 1, false, false});
    mesh->GetBlendShapeData().channels.push_back(channel);
    mesh->GetBlendShapeData().fullWeights.push_back(100.0f);
    mesh->RecalculateBounds();
    const std::vector<uint8_t> bytes = WriteObject(*mesh);
    // The bind pose of bone 1 is stored row by row: e03 is the fourth float.
    Mesh* copy = NewMesh();
    // The number of bytes read must equal the size of the stream, so that no field is skipped or
    // read past its end.
    EXPECT_EQ(bytes.size(), ReadStream(bytes, [&](StreamedBinaryRead<false>& t) { copy->VirtualRedirectTransfer(t); }));
    // Writing the copy again and comparing bytes covers each field that is written, without
    // listing them one by one.
    EXPECT_EQ(bytes, WriteObject(*copy));
    EXPECT_EQ(5.0f, copy->GetBindPose()[1].Get(0, 3));
    // In memory the matrix is column-major, so row 0, column 3 is element 12. This catches a
    // matrix that was left in the row order of the stream.
    EXPECT_EQ(5.0f, copy->GetBindPose()[1][12]);
    EXPECT_EQ("smile", copy->GetBlendShapeData().channels[0].name);
    EXPECT_EQ(Indices16(*mesh), Indices16(*copy));
}

TEST_F(CompressedMeshTest, CompressedMeshWritesEmptyFieldsAndRestoresWithinQuantisation)
{
    Mesh* mesh = MakeFullMesh();
    mesh->SetMeshCompression(1);
    const std::vector<uint8_t> compressed = WriteObject(*mesh);
    // The same mesh is also written plain. The result proves that the level took effect and serves
    // again below as the reference for the clone.
    mesh->SetMeshCompression(0);
    const std::vector<uint8_t> plain = WriteObject(*mesh);
    mesh->SetMeshCompression(1);
    EXPECT_NE(plain.size(), compressed.size());
    Mesh* copy = NewMesh();
    ReadStream(compressed, [&](StreamedBinaryRead<false>& t) { copy->VirtualRedirectTransfer(t); });
    EXPECT_EQ(4u, copy->GetVertexCount());
    EXPECT_EQ(Indices16(*mesh), Indices16(*copy));
    for (int ch = 0; ch < kShaderChannelCount; ++ch)
        EXPECT_TRUE(copy->GetVertexData().HasChannel(static_cast<ShaderChannel>(ch))) << ch;
    const VertexData& a = mesh->GetVertexData();
    const VertexData& b = copy->GetVertexData();
    for (int v = 0; v < 4; ++v)
    {
        const Vector3f pa = a.MakeStrideIterator<Vector3f>(kShaderChannelVertex)[v];
        const Vector3f pb = b.MakeStrideIterator<Vector3f>(kShaderChannelVertex)[v];
        EXPECT_NEAR(pa.y, pb.y, 1e-5f);
        const Vector3f na = a.MakeStrideIterator<Vector3f>(kShaderChannelNormal)[v];
        const Vector3f nb = b.MakeStrideIterator<Vector3f>(kShaderChannelNormal)[v];
        // The normals alternate between z = -0.6 and z = 0.6, so a lost sign would be off by 1.2,
        // far beyond the tolerance.
        EXPECT_NEAR(na.z, nb.z, 0.02f);
        EXPECT_EQ(na.z > 0, nb.z > 0);
        EXPECT_NEAR(a.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord1)[v].y,
                    b.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord1)[v].y, 1e-3f);
        EXPECT_EQ(a.MakeStrideIterator<Vector4f>(kShaderChannelTangent)[v].w,
                  b.MakeStrideIterator<Vector4f>(kShaderChannelTangent)[v].w);
        // Colours are compared exactly, unlike positions, normals and texture coordinates, which
        // may lose precision.
        EXPECT_EQ(a.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor)[v].r,
                  b.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor)[v].r);
    }
    // Cloning travels uncompressed whatever the level: only the level byte
    // differs from the plain form.
    const std::vector<uint8_t> cloned = WriteObject(*mesh, kCloneTransfer);
    // The sizes must match before the loop, which uses the plain size to index both buffers.
    ASSERT_EQ(plain.size(), cloned.size());
    int differing = 0;
    for (size_t i = 0; i < plain.size(); ++i)
        differing += plain[i] != cloned[i];
    EXPECT_EQ(1, differing);
}

TEST_F(CompressedMeshTest, DamagedMeshesAreEmptiedWithOneError)
{
    Mesh* mesh = MakeFullMesh();
    const std::vector<uint8_t> good = WriteObject(*mesh);
    // Positions of single fields in the stream: the name (4 + "quad"), one
    // sub-mesh (count 4 + 44 bytes).
    const size_t firstSubMesh = 8 + 4;
    struct Case
    {
        const char* what;
        size_t offset;
        uint32_t value;
        const char* message;
    } cases[] = {
        {"sub-mesh count", firstSubMesh + 4, 4000, "lies outside the index buffer"},
        {"topology", firstSubMesh + 8, 9, "unknown topology"},
    };
    for (const Case& c : cases)
    {
        // Each case starts from a fresh copy, so exactly one field is damaged. The value is
        // overwritten in place and the length of the stream stays the same, so the fault has to be
        // found by checking values and not by running out of data.
        std::vector<uint8_t> bytes = good;
        std::memcpy(&bytes[c.offset], &c.value, 4);
        Mesh* read = NewMesh();
        // The capture lives for one pass, so the count of 1 belongs to this case alone.
        ScopedLogCapture capture;
        ReadStream(bytes, [&](StreamedBinaryRead<false>& t) { read->VirtualRedirectTransfer(t); });
        EXPECT_EQ(1, capture.Count(c.message)) << c.what;
        EXPECT_EQ(0u, read->GetVertexCount()) << c.what;
        EXPECT_EQ(0u, read->GetTotalndexCount()) << c.what;
    }
    // A bone index past the bind poses.
    mesh->GetSkin()[1].boneIndex[1] = 40;
    // The bad index passes through the writer unchanged, so it is the reader that has to find it.
    // Valid indices are 0 to 3 here.
    std::vector<uint8_t> badBone = WriteObject(*mesh);
    Mesh* read = NewMesh();
    ScopedLogCapture capture;
    ReadStream(badBone, [&](StreamedBinaryRead<false>& t) { read->VirtualRedirectTransfer(t); });
    EXPECT_EQ(1, capture.Count("refers to bone 40 of 4"));
    EXPECT_TRUE(read->GetSkin().empty());
}
}
