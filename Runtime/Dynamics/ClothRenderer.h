// ClothRenderer: draws the interactive cloth of its game object from one
// dynamic vertex buffer holding exactly the channels the shader pass asks
// for (those the cloth has), in world space, and suspends the cloth while
// it is not seen. The buffer is refilled only for new simulation output,
// for channels it lacks, or when the device lost it.
#pragma once

#include <cstdint>

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/VBO.h"

namespace Vexel
{
class Cloth;
class InteractiveCloth;
}  // namespace Vexel

// The interleaved layout of a cloth's buffer: the required channels the
// cloth can give, in channel order, each in its default format.
struct ClothVertexLayout
{
    uint32_t channels = 0;
    uint32_t missing = 0;
    VertexBufferData data;
};

class ClothRenderer : public Renderer
{
    VX_DECLARE_OBJECT(ClothRenderer, Renderer, 161, false)
    VX_DECLARE_TRANSFER_REDIRECTS(ClothRenderer)
public:
    ClothRenderer(MemLabelId label, ObjectCreationMode mode);
    ~ClothRenderer() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_PauseWhenNotVisible, "m_PauseWhenNotVisible");
    }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void UpdateTransformInfo() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;

    void ReloadVBOToGfxDevice();
    void UpdateClothVBOImmediate(uint32_t requiredChannels, uint32_t& missingChannels);
    void UpdateClothVerticesFromPhysics();
    void UpdateAABB();

    // The layout for the required channels; a colour array of the wrong
    // size becomes opaque white first.
    static ClothVertexLayout MakeLayout(Vexel::Cloth& cloth, uint32_t requiredChannels);
    static void FillVBO(uint8_t* destination, const Vexel::Cloth& cloth, uint32_t vertexCount, uint32_t channels);

    const AABB& GetClothBounds() const { return m_ClothBounds; }
    uint32_t GetBufferChannels() const { return m_BufferChannels; }
    uint32_t GetMissingChannels() const { return m_MissingChannels; }
    bool IsPausedByVisibility() const { return m_PausedByVisibility; }
    bool m_PauseWhenNotVisible = true;

private:
    Vexel::InteractiveCloth* GetCloth() const;

    VBO* m_VBO = nullptr;
    uint32_t m_BufferChannels = 0;
    uint32_t m_MissingChannels = 0;
    AABB m_ClothBounds;
    bool m_PausedByVisibility = false;
    bool m_BoundsOutOfDate = true;
};
