// Batching limits of small meshes and the CPU vertex transforms of dynamic
// batching: the fast routines against the general one over every channel
// layout, and sprite vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Filters/Mesh/TransformVertex.h"
#include "Runtime/Shaders/VBO.h"
#include "Tests/Runtime/Filters/RendererTestSupport.h"

namespace
{
// Each mask sets the bit numbered by the channel's enum value. Layout reads masks back with the
// same 1u << c, so the order of the enum decides the order of the interleaved bytes.
constexpr uint32_t kPos = 1u << kShaderChannelVertex;
constexpr uint32_t kNormal = 1u << kShaderChannelNormal;
constexpr uint32_t kColor = 1u << kShaderChannelColor;
constexpr uint32_t kUV0 = 1u << kShaderChannelTexCoord0;
constexpr uint32_t kUV1 = 1u << kShaderChannelTexCoord1;
constexpr uint32_t kTangent = 1u << kShaderChannelTangent;

// Two separate limits meet here: at most 300 vertices, and at most 900 for vertices times wanted
// channels. 200 x 5 = 1000 fails on the product alone, while 301 x 1 fails on the vertex count
// alone.
TEST_F(RendererTest, DynamicBatchingLimits)
{
    Mesh* indexed = MakeSubMeshMesh(3, {{0, 1, 2}});
    Mesh* compressed = MakeSubMeshMesh(3, {{0, 1, 2}});
    compressed->SetStreamCompression(1);
    Mesh* noIndices = MakeTestMesh(3, kPos);
    struct Case
    {
        const char* name;
        Mesh* mesh;
        uint32_t wanted;
        uint32_t vertexCount;
        bool expected;
    };
    // The vertex count is an argument of its own, so the limits are probed with meshes of three
    // vertices. An empty mask at 300 vertices gives a product of 0 and passes.
    const Case cases[] = {
        {"200 x 3 channels", indexed, kPos | kNormal | kUV0, 200, true},
        {"200 x 5 channels", indexed, kPos | kNormal | kUV0 | kUV1 | kTangent, 200, false},
        {"300 x 3 is exactly 900", indexed, kPos | kNormal | kUV0, 300, true},
        {"301 vertices", indexed, kPos, 301, false},
        {"stream compression", compressed, kPos, 3, false},
        {"no indices", noIndices, kPos, 3, false},
        {"no channels wanted", indexed, 0, 300, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, MeshRenderer::CanUseDynamicBatching(*c.mesh, c.wanted, c.vertexCount)) << c.name;
}

// Interleaved vertices holding exactly the channels of a mask, in the
// single-stream order.
struct Layout
{
    uint32_t mask = 0;
    // -1 marks a channel the mask lacks, and the helpers below test for a negative offset. The
    // list needs one -1 for each channel: an entry left out would be 0 and read as present at the
    // start of the vertex.
    int offset[kShaderChannelCount] = {-1, -1, -1, -1, -1, -1};
    int stride = 0;

    explicit Layout(uint32_t m) : mask(m)
    {
        // Bytes per channel, indexed by the enum. An offset is the stride reached so far, so
        // position, normal, colour and uv0 get 0, 12, 24 and 28 with a stride of 36; all six
        // channels make 60.
        const int sizes[kShaderChannelCount] = {12, 12, 4, 8, 8, 16};
        for (int c = 0; c < kShaderChannelCount; ++c)
            if (mask & (1u << c))
            {
                offset[c] = stride;
                stride += sizes[c];
            }
    }
    template <class T>
    StrideIterator<T> Iterator(std::vector<uint8_t>& bytes, int channel) const
    {
        // A default iterator is how the transform routines are given an absent channel. The
        // channels that are present share one stride and differ in their start address, which
        // points into bytes, so bytes must not be resized while an iterator is in use.
        if (offset[channel] < 0)
            return StrideIterator<T>();
        return StrideIterator<T>(bytes.data() + offset[channel], stride);
    }
    float* Float(std::vector<uint8_t>& bytes, int vertex, int channel) const
    {
        // The offset is not checked here, so callers test it for -1 first. With positions and
        // normals, the normal of vertex 2 lies at 2 * 24 + 12 = 60.
        return reinterpret_cast<float*>(bytes.data() + vertex * stride + offset[channel]);
    }
};

Vector3f Rotate(const Matrix4x4f& m, const Vector3f& v)
{
    return m.MultiplyVector3(v);
}

// A rotation about z by 30 degrees, scaled by 2, then moved.
Matrix4x4f TestMatrix()
{
    // The matrix is stored by columns: 0 to 2 hold the first and 12 to 14 the translation. c is
    // about 1.732 and s about 1, so each column of the 3x3 part has length 2 and the point (1, 0,
    // 0) goes to about (2.732, -1, 3).
    Matrix4x4f m = Matrix4x4f::identity;
    const float c = std::cos(0.5235988f) * 2.0f, s = std::sin(0.5235988f) * 2.0f;
    m.m_Data[0] = c;
    m.m_Data[1] = s;
    m.m_Data[4] = -s;
    m.m_Data[5] = c;
    m.m_Data[10] = 2.0f;
    m.m_Data[12] = 1.0f;
    m.m_Data[13] = -2.0f;
    m.m_Data[14] = 3.0f;
    return m;
}

void FillVertices(const Layout& layout, std::vector<uint8_t>& bytes, int count)
{
    // This gives the buffer its final size, so iterators and pointers into it have to be made
    // after the fill.
    bytes.assign(static_cast<size_t>(layout.stride) * count, 0);
    for (int v = 0; v < count; ++v)
    {
        uint8_t* base = bytes.data() + v * layout.stride;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if (layout.offset[c] < 0)
                continue;
            if (c == kShaderChannelColor)
            {
                // Red differs from vertex to vertex, so a colour copied from the wrong vertex
                // shows.
                const uint8_t rgba[4] = {uint8_t(10 + v), 20, 30, 40};
                std::memcpy(base + layout.offset[c], rgba, 4);
                continue;
            }
            // Vertex, component and channel all enter the value, which makes a mixed-up source
            // visible: the second float of uv0 at vertex 1 is 0.5 + 0.5 + 3 = 4.
            float* f = reinterpret_cast<float*>(base + layout.offset[c]);
            const int floats = c == kShaderChannelTangent ? 4 : (c <= kShaderChannelNormal ? 3 : 2);
            for (int i = 0; i < floats; ++i)
                f[i] = 0.25f * (v + 1) + 0.5f * i + c;
            if (c == kShaderChannelNormal || c == kShaderChannelTangent)
            {
                // Unit directions, tangent w -1.
                const Vector3f n = Normalize(Vector3f(f[0], f[1], f[2]));
                // Directions start at length 1, so after the matrix they have length 2, or 1 again
                // where the routine divides by the scale. That difference tells the two kinds of
                // routine apart.
                f[0] = n.x;
                f[1] = n.y;
                f[2] = n.z;
                if (c == kShaderChannelTangent)
                    f[3] = -1.0f;
            }
        }
    }
}

// The expected output: the same layout with positions, normals and
// tangents transformed; directions divided by the scale when renormalise.
std::vector<uint8_t> Expected(const Layout& layout, std::vector<uint8_t> bytes, int count, const Matrix4x4f& m,
                              bool renormalise)
{
    // The 2 is the scale built into TestMatrix and is not read from m, so the two must change
    // together. The bytes come in by value, which leaves the caller's input intact for the next
    // call.
    const float scale = renormalise ? 2.0f : 1.0f;
    for (int v = 0; v < count; ++v)
    {
        float* p = layout.Float(bytes, v, kShaderChannelVertex);
        const Vector3f moved = m.MultiplyPoint3(Vector3f(p[0], p[1], p[2]));
        p[0] = moved.x, p[1] = moved.y, p[2] = moved.z;
        // Three floats of each direction are rewritten, so the tangent's w keeps its -1. Colours
        // and UV sets stay as copied, since the routines must pass them through.
        for (int c : {int(kShaderChannelNormal), int(kShaderChannelTangent)})
        {
            if (layout.offset[c] < 0)
                continue;
            float* d = layout.Float(bytes, v, c);
            const Vector3f r = Rotate(m, Vector3f(d[0], d[1], d[2])) / scale;
            d[0] = r.x, d[1] = r.y, d[2] = r.z;
        }
    }
    return bytes;
}

void ExpectSameVertices(const Layout& layout, const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual,
                        int count)
{
    for (int v = 0; v < count; ++v)
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if (layout.offset[c] < 0)
                continue;
            // Comparing channel by channel lets colours be matched byte for byte and floats within
            // a tolerance, as the routines may round differently. The floats are copied out with
            // memcpy because the buffers are plain bytes.
            const size_t at = static_cast<size_t>(v * layout.stride + layout.offset[c]);
            if (c == kShaderChannelColor)
            {
                EXPECT_EQ(0, std::memcmp(&expected[at], &actual[at], 4)) << "vertex " << v;
                continue;
            }
            const int floats = c == kShaderChannelTangent ? 4 : (c <= kShaderChannelNormal ? 3 : 2);
            for (int i = 0; i < floats; ++i)
            {
                float e, a;
                std::memcpy(&e, &expected[at + 4 * i], 4);
                std::memcpy(&a, &actual[at + 4 * i], 4);
                EXPECT_NEAR(e, a, 1e-4f) << "vertex " << v << " channel " << c << " float " << i;
            }
        }
}

TEST(TransformVertices, FastAndGeneralRoutinesOverTheChannelLayouts)
{
    struct Case
    {
        const char* name;
        uint32_t mask;
        bool multiStream;
        bool general;  // the general routine must be chosen
    };
    // The last three cases must fall back to the general routine: several streams, colour and uv1
    // without uv0, and a tangent without a normal. A missing normal alone does not force that, as
    // the colour, uv0 and uv1 case shows.
    const Case cases[] = {
        {"position", kPos, false, false},
        {"position normal", kPos | kNormal, false, false},
        {"normal colour uv0", kPos | kNormal | kColor | kUV0, false, false},
        {"normal uv0 uv1", kPos | kNormal | kUV0 | kUV1, false, false},
        {"all channels", kPos | kNormal | kColor | kUV0 | kUV1 | kTangent, false, false},
        {"colour uv0 uv1 without normal", kPos | kColor | kUV0 | kUV1, false, false},
        {"normal tangent", kPos | kNormal | kTangent, false, false},
        {"multi-stream", kPos | kNormal | kUV0, true, true},
        {"colour and uv1 without uv0", kPos | kNormal | kColor | kUV1, false, true},
        {"tangent without normal", kPos | kUV0 | kTangent, false, true},
    };
    const Matrix4x4f m = TestMatrix();
    const int count = 5;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Layout layout(c.mask);
        std::vector<uint8_t> in;
        FillVertices(layout, in, count);
        // The 64 spare bytes keep a small overrun inside the vector, where the 0xEE after the last
        // vertex reveals it.
        std::vector<uint8_t> fast(in.size() + 64, 0xEE), general(in.size() + 64, 0xEE);
        // The routines return the address just past what they wrote, so the distance from the
        // start must equal the input size, as both sides use the same layout. Five vertices with
        // all channels make 300 bytes.
        uint8_t* fastEnd = TransformVerticesStridedARM(
            layout.Iterator<Vector3f>(in, kShaderChannelVertex), layout.Iterator<Vector3f>(in, kShaderChannelNormal),
            layout.Iterator<ColorRGBA32>(in, kShaderChannelColor),
            layout.Iterator<Vector2f>(in, kShaderChannelTexCoord0),
            layout.Iterator<Vector2f>(in, kShaderChannelTexCoord1),
            layout.Iterator<Vector4f>(in, kShaderChannelTangent), fast.data(), m, count, c.multiStream);
        uint8_t* generalEnd = TransformVerticesStridedREF(
            layout.Iterator<Vector3f>(in, kShaderChannelVertex), layout.Iterator<Vector3f>(in, kShaderChannelNormal),
            layout.Iterator<ColorRGBA32>(in, kShaderChannelColor),
            layout.Iterator<Vector2f>(in, kShaderChannelTexCoord0),
            layout.Iterator<Vector2f>(in, kShaderChannelTexCoord1),
            layout.Iterator<Vector4f>(in, kShaderChannelTangent), general.data(), m, count, c.multiStream);
        ASSERT_EQ(in.size(), static_cast<size_t>(fastEnd - fast.data()));
        ASSERT_EQ(in.size(), static_cast<size_t>(generalEnd - general.data()));
        // Nothing written past the end.
        EXPECT_EQ(0xEE, fast[in.size()]);
        EXPECT_EQ(0xEE, general[in.size()]);

        // The general routine divides directions by the scale (2); the
        // fast ones do not.
        ExpectSameVertices(layout, Expected(layout, in, count, m, true), general, count);
        // The flag picks the expected length of directions: divided by 2 where the fast entry must
        // hand over to the general routine, left at length 2 elsewhere.
        ExpectSameVertices(layout, Expected(layout, in, count, m, c.general), fast, count);
    }
}

TEST(TransformVertices, GeneralRoutineWritesNothingForNoVertices)
{
    const Layout layout(kPos | kNormal);
    std::vector<uint8_t> in;
    FillVertices(layout, in, 1);
    // The iterators are valid and only the count is 0. Eight marked bytes are enough, as the
    // routine must return the start address and leave the first byte alone.
    uint8_t out[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t* end = TransformVerticesStridedREF(layout.Iterator<Vector3f>(in, kShaderChannelVertex),
                                               layout.Iterator<Vector3f>(in, kShaderChannelNormal), {}, {}, {}, {},
                                               out, TestMatrix(), 0, false);
    EXPECT_EQ(out, end);
    EXPECT_EQ(1, out[0]);
}

TEST(TransformVertices, GeneralRoutineKeepsADegenerateMatrixUnscaled)
{
    // A first column shorter than 1e-6: the 3x3 part is used as it is.
    Matrix4x4f m = Matrix4x4f::identity;
    // The first column is now all zero. Dividing by its length would give infinities or NaN, so
    // the expected normal just loses its x while y and z come through unchanged.
    m.m_Data[0] = 0.0f;
    const Layout layout(kPos | kNormal);
    std::vector<uint8_t> in;
    FillVertices(layout, in, 1);
    std::vector<uint8_t> out(in.size());
    TransformVerticesStridedREF(layout.Iterator<Vector3f>(in, kShaderChannelVertex),
                                layout.Iterator<Vector3f>(in, kShaderChannelNormal), {}, {}, {}, {}, out.data(), m, 1,
                                false);
    const float* n = layout.Float(in, 0, kShaderChannelNormal);
    float written[3];
    // The written normal follows the 12 bytes of the position.
    std::memcpy(written, out.data() + 12, 12);
    EXPECT_FLOAT_EQ(0.0f, written[0]);
    EXPECT_FLOAT_EQ(n[1], written[1]);
    EXPECT_FLOAT_EQ(n[2], written[2]);
    EXPECT_TRUE(std::isfinite(written[1]));
}

TEST(TransformVertices, SpriteVerticesWithSharedNormalAndTangent)
{
    const SpriteVertex source[2] = {{{1, 2, 3}, {0.25f, 0.5f}}, {{-1, 0, 4}, {0.75f, 1.0f}}};
    const Matrix4x4f m = TestMatrix();
    const ColorRGBA32 colour(1, 2, 3, 4);
    struct Case
    {
        bool normal;
        bool tangent;
        int stride;
    };
    // A tangent without a normal is not written.
    const Case cases[] = {{false, false, 24}, {true, false, 36}, {true, true, 52}, {false, true, 24}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stride);
        std::vector<uint8_t> out(2 * c.stride + 8, 0xEE);
        // The source size is passed in bytes, not as a number of vertices.
        uint8_t* end = TransformSpriteVerticesNEON(out.data(), m, sizeof(source), source, colour, c.normal, c.tangent);
        ASSERT_EQ(2 * c.stride, end - out.data());
        EXPECT_EQ(0xEE, out[2 * c.stride]);
        for (int v = 0; v < 2; ++v)
        {
            const uint8_t* base = out.data() + v * c.stride;
            float f[3];
            std::memcpy(f, base, 12);
            const Vector3f p = m.MultiplyPoint3(Vector3f(source[v].pos[0], source[v].pos[1], source[v].pos[2]));
            EXPECT_NEAR(p.x, f[0], 1e-5f);
            EXPECT_NEAR(p.y, f[1], 1e-5f);
            EXPECT_NEAR(p.z, f[2], 1e-5f);
            // at walks the vertex in the order written: position, optional normal, colour, UV,
            // then the tangent. The normal sits before the colour, so it moves everything behind
            // it by 12.
            int at = 12;
            if (c.normal)
            {
                float n[3];
                std::memcpy(n, base + at, 12);
                // All vertices share the negated third column of the matrix as their normal. It
                // keeps the scale, so here it is (0, 0, -2) and not a unit vector.
                EXPECT_FLOAT_EQ(-m.m_Data[8], n[0]);
                EXPECT_FLOAT_EQ(-m.m_Data[9], n[1]);
                EXPECT_FLOAT_EQ(-m.m_Data[10], n[2]);
                at += 12;
            }
            EXPECT_EQ(0, std::memcmp(&colour, base + at, 4));
            at += 4;
            float uv[2];
            std::memcpy(uv, base + at, 8);
            EXPECT_FLOAT_EQ(source[v].uv[0], uv[0]);
            EXPECT_FLOAT_EQ(source[v].uv[1], uv[1]);
            at += 8;
            if (c.normal && c.tangent)
            {
                float t[4];
                std::memcpy(t, base + at, 16);
                // The shared tangent is the first column, also with its scale: about (1.732, 1,
                // 0), with w set to -1.
                EXPECT_FLOAT_EQ(m.m_Data[0], t[0]);
                EXPECT_FLOAT_EQ(m.m_Data[1], t[1]);
                EXPECT_FLOAT_EQ(m.m_Data[2], t[2]);
                EXPECT_FLOAT_EQ(-1.0f, t[3]);
            }
        }
    }
}
} // namespace
