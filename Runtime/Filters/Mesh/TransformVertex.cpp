// The CPU vertex transforms of dynamic batching (see TransformVertex.h).
#include "Runtime/Filters/Mesh/TransformVertex.h"

#include <cmath>
#include <cstring>

namespace
{
// The matrix is column-major: the columns start at elements 0, 4 and 8 and the translation at 12.
// The bottom row is not read and there is no divide by w, so the matrix must be affine.
inline void WritePoint(const Matrix4x4f& m, const float* in, float* out)
{
    // All three inputs are read before the first write, so in and out may be the same floats.
    const float x = in[0], y = in[1], z = in[2];
    out[0] = m.m_Data[0] * x + m.m_Data[4] * y + m.m_Data[8] * z + m.m_Data[12];
    out[1] = m.m_Data[1] * x + m.m_Data[5] * y + m.m_Data[9] * z + m.m_Data[13];
    out[2] = m.m_Data[2] * x + m.m_Data[6] * y + m.m_Data[10] * z + m.m_Data[14];
}

// r is the rotation part as nine floats, column-major.
inline void WriteDirection(const float* r, const float* in, float* out)
{
    // No translation is added: a direction does not depend on where the object stands.
    const float x = in[0], y = in[1], z = in[2];
    out[0] = r[0] * x + r[3] * y + r[6] * z;
    out[1] = r[1] * x + r[4] * y + r[7] * z;
    out[2] = r[2] * x + r[5] * y + r[8] * z;
}

// Copies the upper 3x3 part with every element multiplied by scale, so a caller can pass 1 to keep
// the matrix's lengths or a reciprocal length to remove them.
inline void Rotation(const Matrix4x4f& m, float scale, float* r)
{
    // Elements 3, 7 and 11 belong to the bottom row and are skipped, so column c starts at r[3 *
    // c]; r[3], for example, is matrix element 4.
    const int source[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (int i = 0; i < 9; ++i)
        r[i] = m.m_Data[source[i]] * scale;
}

// The fast routines: the single-stream layout, one stride for everything.
// kNormal: the normal is the three floats after the position; kTangent
// (with kNormal): the tangent is read through its own pointer; kWords:
// 4-byte words copied from the extra pointer.
template <bool kNormal, bool kTangent, int kWords>
uint8_t* TransformVerticesStrided(const uint8_t* begin, const uint8_t* end, const uint8_t* extra,
                                  const Matrix4x4f& matrix, uint8_t* out, int stride, const uint8_t* tangent)
{
    float rotation[9];
    // Scale 1 leaves the matrix's own scale in the normals and tangents, unlike the general
    // routine.
    Rotation(matrix, 1.0f, rotation);
    // Every channel written is a whole number of 4-byte words, so one float cursor can step over
    // all of them, colour included.
    float* dst = reinterpret_cast<float*>(out);
    // The end is begin plus a whole number of strides, so p lands on it exactly; the stride must
    // be above zero or the loop would not advance.
    for (const uint8_t* p = begin; p < end; p += stride)
    {
        float in[3];
        // Copying into a local array lets the source vertex have any byte alignment.
        std::memcpy(in, p, sizeof(in));
        WritePoint(matrix, in, dst);
        dst += 3;
        if constexpr (kNormal)
        {
            std::memcpy(in, p + 12, sizeof(in));
            WriteDirection(rotation, in, dst);
            dst += 3;
        }
        if constexpr (kWords > 0)
        {
            // The words are copied as bytes because a colour is not a float and must keep its
            // exact bit pattern. With kWords 3, one copy of 12 bytes takes a colour and the uv
            // pair behind it.
            std::memcpy(dst, extra, kWords * 4);
            // The source steps by the whole vertex stride, the output only by the words written.
            extra += stride;
            dst += kWords;
        }
        if constexpr (kTangent)
        {
            float t[4];
            std::memcpy(t, tangent, sizeof(t));
            WriteDirection(rotation, t, dst);
            // Only xyz are rotated; the fourth component passes through unchanged.
            dst[3] = t[3];
            dst += 4;
            tangent += stride;
        }
    }
    // The distance from out is the vertex count times the channels written: with normal, three
    // words and tangent that is 3 + 3 + 3 + 4 = 13 floats, or 52 bytes a vertex.
    return reinterpret_cast<uint8_t*>(dst);
}

// Whether the present channels sit where the fast routines read them: all
// with the position's stride, the normal right after the position, colour
// and texture coordinates one after the other.
bool HasSingleStreamLayout(const StrideIterator<Vector3f>& position, const StrideIterator<Vector3f>& normal,
                           const StrideIterator<ColorRGBA32>& color, const StrideIterator<Vector2f>& texCoord0,
                           const StrideIterator<Vector2f>& texCoord1, const StrideIterator<Vector4f>& tangent)
{
    const int stride = position.GetStride();
    const uint8_t* base = reinterpret_cast<const uint8_t*>(position.GetPointer());
    // The address where the next present channel must start; the position's 12 bytes come first.
    const uint8_t* expected = base + 12;
    // An absent channel passes and leaves the expected address alone, so the next one must close
    // the gap. With the position at byte 0 and no normal, a colour has to sit at 12 and uv0 at 16.
    auto fits = [&](const void* pointer, int channelStride, size_t size) {
        if (pointer == nullptr)
            return true;
        if (channelStride != stride || pointer != expected)
            return false;
        expected += size;
        return true;
    };
    // The calls must stay in channel order, since each success moves the expected address for the
    // next.
    if (!fits(normal.GetPointer(), normal.GetStride(), 12))
        return false;
    if (!fits(color.GetPointer(), color.GetStride(), 4) || !fits(texCoord0.GetPointer(), texCoord0.GetStride(), 8) ||
        !fits(texCoord1.GetPointer(), texCoord1.GetStride(), 8))
        return false;
    // The tangent may start anywhere because it is read through its own pointer, but that pointer
    // advances by the shared stride, so the strides must agree.
    return tangent.GetPointer() == nullptr || tangent.GetStride() == stride;
}

// One signature for every instantiation lets the tables below hold them and the caller choose by
// index.
typedef uint8_t* (*StridedRoutine)(const uint8_t*, const uint8_t*, const uint8_t*, const Matrix4x4f&, uint8_t*, int,
                                   const uint8_t*);
}

// The eighteen routines by kind (no normal, normal, normal and tangent) and
// number of extra words.
#define VX_STRIDED_FAMILY(Name, normal, tangent)                                      \
    static const StridedRoutine Name[6] = {                                           \
        &TransformVerticesStrided<normal, tangent, 0>, &TransformVerticesStrided<normal, tangent, 1>, \
        &TransformVerticesStrided<normal, tangent, 2>, &TransformVerticesStrided<normal, tangent, 3>, \
        &TransformVerticesStrided<normal, tangent, 4>, &TransformVerticesStrided<normal, tangent, 5>};
// The index is the number of extra words, at most 1 + 2 + 2 = 5 for a colour and both uv sets.
// There is no table for a tangent without a normal, so that case must be turned away before the
// lookup.
VX_STRIDED_FAMILY(s_TransformVertices_Strided_XYZ_NEON, false, false)
VX_STRIDED_FAMILY(s_TransformVertices_Strided_XYZN_NEON, true, false)
VX_STRIDED_FAMILY(s_TransformVertices_Strided_XYZNT_NEON, true, true)
#undef VX_STRIDED_FAMILY

uint8_t* TransformVerticesStridedARM(StrideIterator<Vector3f> position, StrideIterator<Vector3f> normal,
                                     StrideIterator<ColorRGBA32> color, StrideIterator<Vector2f> texCoord0,
                                     StrideIterator<Vector2f> texCoord1, StrideIterator<Vector4f> tangent,
                                     uint8_t* out, const Matrix4x4f& matrix, unsigned vertexCount, bool multiStream)
{
    const bool hasNormal = normal.GetPointer() != nullptr;
    const bool hasColor = color.GetPointer() != nullptr;
    const bool hasUV0 = texCoord0.GetPointer() != nullptr;
    const bool hasUV1 = texCoord1.GetPointer() != nullptr;
    const bool hasTangent = tangent.GetPointer() != nullptr;
    // Layouts the fast routines cannot read (a layout read from a file may
    // order the channels otherwise) go the general way too.
    if (multiStream || (hasColor && hasUV1 && !hasUV0) || (hasTangent && !hasNormal) ||
        !HasSingleStreamLayout(position, normal, color, texCoord0, texCoord1, tangent))
        return TransformVerticesStridedREF(position, normal, color, texCoord0, texCoord1, tangent, out, matrix,
                                           vertexCount, multiStream);
    // Nothing is written for an empty range, so the end equals the start.
    if (vertexCount == 0)
        return out;
    // A colour is one word and a uv pair two: colour with uv0 gives 3, both uv sets without colour
    // give 4.
    const int words = (hasColor ? 1 : 0) + (hasUV0 ? 2 : 0) + (hasUV1 ? 2 : 0);
    // The layout check has shown the extra channels to be contiguous, so the first present one
    // leads to the rest. With none present the pointer is null, and the zero-word routines never
    // read it.
    const uint8_t* extra = hasColor ? reinterpret_cast<const uint8_t*>(color.GetPointer())
                           : hasUV0 ? reinterpret_cast<const uint8_t*>(texCoord0.GetPointer())
                                    : reinterpret_cast<const uint8_t*>(texCoord1.GetPointer());
    const int stride = position.GetStride();
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(position.GetPointer());
    // The product is formed in size_t rather than in the narrower type of the count.
    const uint8_t* end = begin + static_cast<size_t>(vertexCount) * stride;
    // A tangent implies a normal here, because the opposite case has already gone to the general
    // routine.
    const StridedRoutine* family = !hasNormal   ? s_TransformVertices_Strided_XYZ_NEON
                                   : !hasTangent ? s_TransformVertices_Strided_XYZN_NEON
                                                 : s_TransformVertices_Strided_XYZNT_NEON;
    return family[words](begin, end, extra, matrix, out, stride, reinterpret_cast<const uint8_t*>(tangent.GetPointer()));
}

// Reads each channel through its own iterator, so strides, order and streams may differ freely.
// The output order is still fixed by the sequence of the blocks in the loop. The last parameter
// has no name because the result does not depend on it.
uint8_t* TransformVerticesStridedREF(StrideIterator<Vector3f> position, StrideIterator<Vector3f> normal,
                                     StrideIterator<ColorRGBA32> color, StrideIterator<Vector2f> texCoord0,
                                     StrideIterator<Vector2f> texCoord1, StrideIterator<Vector4f> tangent,
                                     uint8_t* out, const Matrix4x4f& matrix, unsigned vertexCount, bool)
{
    // Length of the first column, taken as the scale of the whole matrix. For a uniform scale of 2
    // it is 2, the rotation part is multiplied by 0.5 and a unit normal comes out with length 1.
    const float columnLength =
        std::sqrt(matrix.m_Data[0] * matrix.m_Data[0] + matrix.m_Data[1] * matrix.m_Data[1] +
                  matrix.m_Data[2] * matrix.m_Data[2]);
    float rotation[9];
    // A first column of nearly zero length would make the reciprocal huge or infinite, so the
    // rotation part is then used unscaled.
    Rotation(matrix, columnLength > 1e-6f ? 1.0f / columnLength : 1.0f, rotation);
    float* dst = reinterpret_cast<float*>(out);
    for (unsigned v = 0; v < vertexCount; ++v)
    {
        // The position is the one channel read without a null check, so it must be present
        // whenever vertexCount is not zero.
        WritePoint(matrix, &position[static_cast<int>(v)].x, dst);
        dst += 3;
        if (normal.GetPointer() != nullptr)
        {
            WriteDirection(rotation, &normal[static_cast<int>(v)].x, dst);
            dst += 3;
        }
        if (color.GetPointer() != nullptr)
        {
            // Four raw bytes go into one float slot; assigning through the float pointer would
            // convert the value instead.
            std::memcpy(dst, &color[static_cast<int>(v)], 4);
            dst += 1;
        }
        if (texCoord0.GetPointer() != nullptr)
        {
            std::memcpy(dst, &texCoord0[static_cast<int>(v)], 8);
            dst += 2;
        }
        if (texCoord1.GetPointer() != nullptr)
        {
            std::memcpy(dst, &texCoord1[static_cast<int>(v)], 8);
            dst += 2;
        }
        if (tangent.GetPointer() != nullptr)
        {
            const Vector4f& t = tangent[static_cast<int>(v)];
            // The helper takes three floats, so w is left out here and copied by itself after the
            // rotation.
            const float in[3] = {t.x, t.y, t.z};
            WriteDirection(rotation, in, dst);
            dst[3] = t.w;
            dst += 4;
        }
    }
    return reinterpret_cast<uint8_t*>(dst);
}

namespace
{
// A flat sprite has one normal and one tangent, so both are worked out once before the loop and
// copied into every vertex.
template <bool kNormal, bool kTangent>
uint8_t* TransformSpriteVertices(uint8_t* out, const Matrix4x4f& matrix, const SpriteVertex* begin,
                                 const SpriteVertex* end, ColorRGBA32 color)
{
    // The negated third column is the image of the direction (0, 0, -1), and the first column
    // below is the image of (1, 0, 0). Neither is normalised: a matrix scaling by 2 gives both a
    // length of 2.
    const float normal[3] = {-matrix.m_Data[8], -matrix.m_Data[9], -matrix.m_Data[10]};
    const float tangent[4] = {matrix.m_Data[0], matrix.m_Data[1], matrix.m_Data[2], -1.0f};
    float* dst = reinterpret_cast<float*>(out);
    for (const SpriteVertex* v = begin; v < end; ++v)
    {
        WritePoint(matrix, v->pos, dst);
        dst += 3;
        if constexpr (kNormal)
        {
            std::memcpy(dst, normal, sizeof(normal));
            dst += 3;
        }
        // The one colour passed in is repeated for every vertex, placed after the normal and
        // before the uv pair to keep the single-stream order.
        std::memcpy(dst, &color, 4);
        dst += 1;
        std::memcpy(dst, v->uv, 8);
        dst += 2;
        if constexpr (kTangent)
        {
            std::memcpy(dst, tangent, sizeof(tangent));
            dst += 4;
        }
    }
    return reinterpret_cast<uint8_t*>(dst);
}
}

uint8_t* TransformSpriteVerticesNEON(uint8_t* out, const Matrix4x4f& matrix, size_t sourceByteSize,
                                     const SpriteVertex* source, ColorRGBA32 color, bool withNormal, bool withTangent)
{
    // The division drops an incomplete vertex at the end: 50 bytes at 20 bytes each give 2
    // vertices.
    const SpriteVertex* end = source + sourceByteSize / sizeof(SpriteVertex);
    // The case with both must be tested first, as the next test would also accept it and lose the
    // tangent. A tangent asked for without a normal falls through to the last call.
    if (withNormal && withTangent)
        return TransformSpriteVertices<true, true>(out, matrix, source, end, color);
    if (withNormal)
        return TransformSpriteVertices<true, false>(out, matrix, source, end, color);
    return TransformSpriteVertices<false, false>(out, matrix, source, end, color);
}

VertexStrideIterators GetVertexStrideIterators(const VertexBufferData& data, uint32_t firstVertex, uint32_t mask)
{
    VertexStrideIterators result;
    // Entries start as null with stride 0, so a channel that is not requested or not found ends up
    // as an absent iterator.
    void* pointers[kShaderChannelCount] = {};
    int strides[kShaderChannelCount] = {};
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if ((mask & (1u << channel)) == 0)
            continue;
        const ChannelInfo& info = data.channels[channel];
        if (!info.IsValid() || data.buffer == nullptr)
        {
            // The caller learns of a requested channel it cannot have from this bit as well as
            // from the null iterator; a null buffer marks every requested channel missing.
            result.missing |= 1u << channel;
            continue;
        }
        const StreamInfo& stream = data.streams[info.stream];
        // Stream start, then whole vertices, then the place within the vertex: stream offset 0,
        // first vertex 10, stride 24 and channel offset 12 give byte 252.
        pointers[channel] = data.buffer + stream.offset + static_cast<size_t>(firstVertex) * stream.stride + info.offset;
        strides[channel] = stream.stride;
        // Only channels that are both requested and present count, so an unrequested one in
        // another stream does not force the general routine.
        if (info.stream != 0)
            result.multiStream = true;
    }
    result.position = StrideIterator<Vector3f>(pointers[kShaderChannelVertex], strides[kShaderChannelVertex]);
    result.normal = StrideIterator<Vector3f>(pointers[kShaderChannelNormal], strides[kShaderChannelNormal]);
    result.color = StrideIterator<ColorRGBA32>(pointers[kShaderChannelColor], strides[kShaderChannelColor]);
    result.texCoord0 = StrideIterator<Vector2f>(pointers[kShaderChannelTexCoord0], strides[kShaderChannelTexCoord0]);
    result.texCoord1 = StrideIterator<Vector2f>(pointers[kShaderChannelTexCoord1], strides[kShaderChannelTexCoord1]);
    result.tangent = StrideIterator<Vector4f>(pointers[kShaderChannelTangent], strides[kShaderChannelTangent]);
    return result;
}
