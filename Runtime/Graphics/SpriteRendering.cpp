// Runs of sprite instances drawn as dynamic batches.
#include "Runtime/Graphics/SpriteRendering.h"

#include <cmath>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/ColorSpaceConversion.h"

namespace
{
// The gamma curve of one channel in single precision.
float GammaToLinear(float value)
{
    // The curve is linear near black and a power above it: 0.5 becomes (0.555 / 1.055)^2.4, about
    // 0.214. From 1 up the plain power is used, which also gives 1 at 1, so the pieces meet there.
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    return std::pow(value, 2.4f);
}
} // namespace

Sprite* SpriteRenderer::ResolveSprite() const
{
    // Instance ID 0 is an empty reference and is not looked up. The class check is what makes the
    // static_cast valid, so an object of another type counts as no sprite.
    Object* object = sprite.GetInstanceID() != 0 ? PersistentIDToObject(sprite.GetInstanceID()) : nullptr;
    return object != nullptr && object->IsDerivedFrom(Sprite::kClassID) ? static_cast<Sprite*>(object) : nullptr;
}

void SpriteRenderer::GetGeometrySize(const SpriteRenderer& renderer, int& indexCount, int& vertexCount)
{
    indexCount = vertexCount = 0;
    // A sprite with vertices but no indices reports 0 for both counts, so it adds nothing to a
    // batch's totals.
    const Sprite* sprite = renderer.ResolveSprite();
    if (sprite == nullptr || sprite->GetRenderDataForPlayMode().indices.empty())
        return;
    indexCount = static_cast<int>(sprite->GetRenderDataForPlayMode().indices.size());
    vertexCount = static_cast<int>(sprite->GetRenderDataForPlayMode().vertices.size());
}

void SpriteRenderer::GetGeometry(const SpriteRenderer& renderer, const SpriteVertex*& vertices,
                                 const uint16_t*& indices)
{
    vertices = nullptr;
    indices = nullptr;
    const Sprite* sprite = renderer.ResolveSprite();
    if (sprite == nullptr || sprite->GetRenderDataForPlayMode().indices.empty())
        return;
    // These point into the sprite's own render data and are not copies, so they hold only while
    // that data is unchanged.
    vertices = sprite->GetRenderDataForPlayMode().vertices.data();
    indices = sprite->GetRenderDataForPlayMode().indices.data();
}

uint32_t CalculateSpriteChannelMask(const ChannelAssigns& channels)
{
    return (channels.GetSourceMap() & ((1u << kShaderChannelNormal) | (1u << kShaderChannelTangent))) |
           (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
}

ColorRGBA32 SpriteTintToDevice(const ColorRGBAf& tint)
{
    ColorRGBAf color = tint;
    if (GetActiveColorSpace() == 1)
    {
        // Only the colour channels are converted; alpha stays linear. This happens before the
        // reduction to bytes, so the curve works on full precision.
        color.r = GammaToLinear(color.r);
        color.g = GammaToLinear(color.g);
        color.b = GammaToLinear(color.b);
    }
    ColorRGBA32 bytes;
    bytes.Set(color);
    return bytes;
}

void SpriteRenderer::RenderMultiple(const SpriteBatchInstance* instances, int count, const ChannelAssigns& channels)
{
    if (count <= 0)
        return;
    // Instances from runStart up to i form the pending run, and the totals are its sums. With
    // 1000, 900 and 300 indices the first two make 1900; the third would make 2200, over 2048, so
    // two are drawn and the third opens a new run.
    int runStart = 0, indexTotal = 0, vertexTotal = 0;
    for (int i = 0; i < count;)
    {
        int indexCount, vertexCount;
        GetGeometrySize(*instances[i].renderer, indexCount, vertexCount);
        if (indexTotal + indexCount <= kMaxIndicesPerBatch)
        {
            indexTotal += indexCount;
            vertexTotal += vertexCount;
            ++i;
            continue;
        }
        if (indexTotal == 0)
        {
            // This instance alone is over the limit.
            RenderBatch(instances + i, 1, indexCount, vertexCount, channels);
            runStart = ++i;
            continue;
        }
        // i is not advanced here: the instance that did not fit is looked at again with empty
        // totals, and either starts a run or is drawn alone.
        RenderBatch(instances + runStart, i - runStart, indexTotal, vertexTotal, channels);
        runStart = i;
        indexTotal = vertexTotal = 0;
    }
    // Draws the last run. A remainder made only of instances without geometry has a total of 0 and
    // needs no batch.
    if (indexTotal != 0)
        RenderBatch(instances + runStart, count - runStart, indexTotal, vertexTotal, channels);
}

void SpriteRenderer::RenderBatch(const SpriteBatchInstance* instances, int count, int indexTotal, int vertexTotal,
                                 const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    // The first instance's overrides are set once, before the batch begins, and so apply to the
    // whole run.
    if (count > 0 && instances[0].renderer->customProperties != nullptr)
        device.SetMaterialProperties(*instances[0].renderer->customProperties);
    const uint32_t channelMask = CalculateSpriteChannelMask(channels);
    // Taken before drawing so that each sprite drawn can be stamped with it; the matching
    // InsertCPUFence comes after the batch has ended.
    const uint32_t fence = device.GetNextCPUFence();
    if (!device.BeginDynamicBatching(channels, channelMask, static_cast<size_t>(vertexTotal),
                                     static_cast<size_t>(indexTotal), kPrimitiveTriangles))
        return;
    for (int i = 0; i < count; ++i)
    {
        int indexCount, vertexCount;
        GetGeometrySize(*instances[i].renderer, indexCount, vertexCount);
        // Instances without geometry may sit inside a run. Skipping them also guarantees that
        // ResolveSprite below does not return null.
        if (indexCount == 0)
            continue;
        Sprite* sprite = instances[i].renderer->ResolveSprite();
        sprite->SetRenderFence(fence);
        const SpriteVertex* vertices;
        const uint16_t* indices;
        GetGeometry(*instances[i].renderer, vertices, indices);
        device.DynamicBatchSprite(&instances[i].xform, vertices, static_cast<uint32_t>(vertexCount), indices,
                                  static_cast<uint32_t>(indexCount), SpriteTintToDevice(instances[i].renderer->color));
    }
    device.SetInverseScale(1.0f);
    device.EndDynamicBatching(kNoScaleTransform);
    device.InsertCPUFence();
}
