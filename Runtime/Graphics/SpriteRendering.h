// Batched drawing of sprites. The sprite renderer component is not part of
// this system; what batching reads of one (its sprite, tint and material
// property overrides) is SpriteRenderer here. A flush of two or more sprite
// instances cuts them into runs of at most 2048 indices and draws each run
// as one dynamic batch whose vertices the device transforms on the CPU.
#pragma once

#include <cstdint>

#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/TransformType.h"

class ChannelAssigns;
class MaterialPropertyBlock;

struct SpriteRenderer
{
    PPtr<Sprite> sprite;
    ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    const MaterialPropertyBlock* customProperties = nullptr;

    static constexpr int kMaxIndicesPerBatch = 2048;

    // The sprite's index and vertex counts; 0 and 0 without a sprite or
    // indices.
    static void GetGeometrySize(const SpriteRenderer& renderer, int& indexCount, int& vertexCount);
    static void GetGeometry(const SpriteRenderer& renderer, const SpriteVertex*& vertices, const uint16_t*& indices);
    static void RenderMultiple(const struct SpriteBatchInstance* instances, int count, const ChannelAssigns& channels);
    static void RenderBatch(const struct SpriteBatchInstance* instances, int count, int indexTotal, int vertexTotal,
                            const ChannelAssigns& channels);
    // The sprite, when the reference leads to one.
    Sprite* ResolveSprite() const;
};

// One instance of a flushed batch.
struct SpriteBatchInstance
{
    Matrix4x4f xform;
    const SpriteRenderer* renderer;
    int subsetIndex;
    TransformType transformType;
};

// The channels a sprite batch fills: normal and tangent when the pass reads
// them, position, colour and the first texture coordinate always.
uint32_t CalculateSpriteChannelMask(const ChannelAssigns& channels);
// A tint as the device receives it: linearised in linear colour space, then
// bytes.
ColorRGBA32 SpriteTintToDevice(const ColorRGBAf& tint);
