// The CPU vertex transform of dynamic batching: positions through a
// matrix, normals and tangents through its rotation part, colour and
// texture coordinates copied, written interleaved in the single-stream
// order (position, normal, colour, uv0, uv1, tangent; only the channels
// whose input is present).
//
// TransformVerticesStridedARM picks a fast routine when the input has the
// single-stream layout (normal right after the position, the extra words
// one after the other) and otherwise the general TransformVerticesStridedREF.
// The fast routines do not renormalise: a matrix scaling by 2 gives normals
// of length 2. The general one divides the rotation part by the length of
// the matrix's first column, so unit normals stay unit under uniform scale.
//
// TransformSpriteVerticesNEON writes sprite vertices (position and one
// texture coordinate, 20 bytes each) with a colour and, optionally, the
// normal and tangent every vertex of a flat sprite shares.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

// A channel is absent when its iterator's pointer is null. The multi-stream
// flag (some present channel outside vertex stream 0) forces the general
// routine. Returns the end of what was written.
uint8_t* TransformVerticesStridedARM(StrideIterator<Vector3f> position, StrideIterator<Vector3f> normal,
                                     StrideIterator<ColorRGBA32> color, StrideIterator<Vector2f> texCoord0,
                                     StrideIterator<Vector2f> texCoord1, StrideIterator<Vector4f> tangent,
                                     uint8_t* out, const Matrix4x4f& matrix, unsigned vertexCount, bool multiStream);
uint8_t* TransformVerticesStridedREF(StrideIterator<Vector3f> position, StrideIterator<Vector3f> normal,
                                     StrideIterator<ColorRGBA32> color, StrideIterator<Vector2f> texCoord0,
                                     StrideIterator<Vector2f> texCoord1, StrideIterator<Vector4f> tangent,
                                     uint8_t* out, const Matrix4x4f& matrix, unsigned vertexCount, bool multiStream);

// source holds sourceByteSize / 20 sprite vertices. A tangent is written
// only together with a normal. Returns the end of what was written.
uint8_t* TransformSpriteVerticesNEON(uint8_t* out, const Matrix4x4f& matrix, size_t sourceByteSize,
                                     const SpriteVertex* source, ColorRGBA32 color, bool withNormal,
                                     bool withTangent);

// The iterators of the channels of mask in a vertex description (null for
// the others), and whether a present one lies outside stream 0.
struct VertexStrideIterators
{
    StrideIterator<Vector3f> position;
    StrideIterator<Vector3f> normal;
    StrideIterator<ColorRGBA32> color;
    StrideIterator<Vector2f> texCoord0;
    StrideIterator<Vector2f> texCoord1;
    StrideIterator<Vector4f> tangent;
    bool multiStream = false;
    // The channels of mask the description lacks.
    uint32_t missing = 0;
};
VertexStrideIterators GetVertexStrideIterators(const VertexBufferData& data, uint32_t firstVertex, uint32_t mask);
