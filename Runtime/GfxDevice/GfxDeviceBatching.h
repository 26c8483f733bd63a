// The index and vertex routines of static and dynamic batching.
#pragma once

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/VBO.h"

struct ColorRGBA32;

// Appends n indices at dst[count]; a strip after another gets two joint
// indices first and an odd strip one repeat of its last. Returns the number
// written.
uint32_t AppendMeshIndices(uint16_t* dst, uint32_t& count, const uint16_t* src, uint32_t n, bool isStrip);
// Writes count indices from byteOffset of src, each plus baseVertex minus
// firstVertex, with strip joints as above after earlier vertices. Returns the
// number written.
uint32_t TransformIndices(uint16_t* dst, const void* src, uint32_t byteOffset, uint32_t count, uint32_t firstVertex,
                          uint32_t baseVertex, bool isStrip);
// Interleaves the channels of channelMask in the default layout: positions
// through the matrix, normals and tangents through its rotation (not
// renormalised), the rest copied.
uint32_t TransformVertices(uint8_t* dst, const Matrix4x4f& matrix, const VertexBufferData& data, uint32_t firstVertex,
                           uint32_t vertexCount, uint32_t channelMask);
void TransformSprite(uint8_t* dstVertices, uint16_t* dstIndices, uint32_t channelMask, const Matrix4x4f& matrix,
                     const SpriteVertex* vertices, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                     const ColorRGBA32& color, uint32_t baseVertex);
// The merged index list of the last static batch.
const uint16_t* GetStaticBatchIndices(uint32_t* count);
