// The cloth renderer: the cloth's render arrays in one dynamic buffer.
#include "Runtime/Dynamics/ClothRenderer.h"

#include <cstring>

#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/GfxDevice/GfxDevice.h"

ClothRenderer::ClothRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(static_cast<RendererType>(3), label, mode)
{
}

ClothRenderer::~ClothRenderer()
{
    // The device may be gone before the renderer is, and the buffer can only be deleted through
    // it.
    if (m_VBO != nullptr && IsGfxDevice())
        GetGfxDevice().DeleteVBO(m_VBO);
}

void ClothRenderer::Reset()
{
    Super::Reset();
    m_PauseWhenNotVisible = true;
}

void ClothRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ReloadVBOToGfxDevice();
}

// Replaces the buffer with a new, empty one and leaves it to Render to fill. Without a device
// nothing changes.
void ClothRenderer::ReloadVBOToGfxDevice()
{
    if (!IsGfxDevice())
        return;
    if (m_VBO != nullptr)
        GetGfxDevice().DeleteVBO(m_VBO);
    m_VBO = GetGfxDevice().CreateVBO();
    if (m_VBO != nullptr)
    {
        m_VBO->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
        m_VBO->SetIndicesDynamic(true);
    }
    // The new buffer holds no channels. Clearing the mask makes the next Render that asks for a
    // channel fill it.
    m_BufferChannels = m_MissingChannels = 0;
}

Vexel::InteractiveCloth* ClothRenderer::GetCloth() const
{
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Vexel::InteractiveCloth>() : nullptr;
}

// Takes over the newest simulation output. The reported count is cleared only after the cloth has
// processed it, since a nonzero count is Render's sign that new output waits, and the bounds come
// last because they are read from the processed vertices.
void ClothRenderer::UpdateClothVerticesFromPhysics()
{
    Vexel::InteractiveCloth* cloth = GetCloth();
    if (cloth == nullptr)
        return;
    cloth->ProcessMeshForRenderer();
    cloth->ClearReportedVertexCount();
    UpdateAABB();
}

void ClothRenderer::UpdateAABB()
{
    Vexel::InteractiveCloth* cloth = GetCloth();
    const uint32_t count = cloth != nullptr ? cloth->GetVertexCount() : 0;
    if (count > 0)
    {
        const Vector3f* v = cloth->GetRenderVertices();
        // Starts at the first vertex rather than at the origin, so vertices at x = 5 and x = 7
        // give a box from 5 to 7, not from 0 to 7.
        m_ClothBounds = AABB(v[0], Vector3f::zero);
        for (uint32_t i = 1; i < count && i < cloth->GetRenderVertexArraySize(); ++i)
            m_ClothBounds.Encapsulate(v[i]);
    }
    else
        m_ClothBounds = AABB(Vector3f::zero, Vector3f::zero);
    BoundsChanged();
    m_BoundsOutOfDate = false;
}

void ClothRenderer::UpdateTransformInfo()
{
    TransformInfo& info = m_TransformInfo;
    // The cloth's vertices are in world space already.
    info.worldMatrix = Matrix4x4f::identity;
    info.invScale = 1.0f;
    info.transformType = static_cast<TransformType>(0);
    // True until the first UpdateAABB, so bounds exist before anything has been drawn. Later
    // updates come from Render. With no cloth the flag stays set and the next call tries again.
    if (m_BoundsOutOfDate)
        UpdateClothVerticesFromPhysics();
    info.worldAABB = m_ClothBounds;
    const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
    // The vertices are in world space, so the local box is derived from the world box, the reverse
    // of the usual direction.
    if (transform != nullptr)
        TransformAABB(m_ClothBounds, transform->GetWorldToLocalMatrixNoScale(), info.localAABB);
    else
        info.localAABB = m_ClothBounds;
}

ClothVertexLayout ClothRenderer::MakeLayout(Vexel::Cloth& cloth, uint32_t required)
{
    // An optional array counts as available only if it has one entry for each slot of the render
    // vertex array, because FillVBO indexes them all with the same vertex number.
    const size_t size = cloth.GetRenderVertexArraySize();
    uint32_t available = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor);
    if (cloth.GetUV0().size() == size)
        available |= 1u << kShaderChannelTexCoord0;
    if (cloth.GetUV1().size() == size)
        available |= 1u << kShaderChannelTexCoord1;
    if (cloth.GetTangents().size() == size)
        available |= 1u << kShaderChannelTangent;
    dynamic_array<ColorRGBA32>& colors = cloth.GetColors();
    // Colour is always offered, so the array is made to fit here. This changes the cloth's own
    // array, and FillVBO reads it from there.
    if (colors.size() != size)
    {
        ColorRGBA32 white;
        std::memset(&white, 0xFF, sizeof(white));
        colors.clear();
        colors.resize_initialized(size, white);
    }
    ClothVertexLayout layout;
    // If position, normal and tangent are required and the cloth has no tangents, the tangent bit
    // goes to missing and the other two make up the buffer.
    layout.missing = required & ~available;
    layout.channels = required & available;
    int offset = 0;
    // Channels are packed without gaps: position, normal, colour and the first texture coordinates
    // lie at 0, 12, 24 and 28, with a stride of 36. FillVBO writes in a fixed order with fixed
    // sizes, so channel numbering and default sizes must agree with it.
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(layout.channels & (1u << c)))
            continue;
        ChannelInfo& info = layout.data.channels[c];
        info.stream = 0;
        info.offset = static_cast<uint8_t>(offset);
        info.format = static_cast<uint8_t>(VBO::GetDefaultChannelFormat(c));
        info.dimension = static_cast<uint8_t>(VBO::GetDefaultChannelDimension(c));
        offset += VBO::GetDefaultChannelByteSize(c);
    }
    layout.data.streams[0].channelMask = layout.channels;
    layout.data.streams[0].stride = static_cast<uint8_t>(offset);
    layout.data.vertexCount = static_cast<int>(cloth.GetRenderVertexCount());
    layout.data.bufferSize = offset * layout.data.vertexCount;
    return layout;
}

// Writes vertex after vertex, each with its chosen channels side by side. The destination must
// have room for count times the stride, and channels must be the mask from MakeLayout, which
// leaves out arrays that are too short.
void ClothRenderer::FillVBO(uint8_t* destination, const Vexel::Cloth& cloth, uint32_t count, uint32_t channels)
{
    auto put = [&](const void* source, size_t bytes) {
        std::memcpy(destination, source, bytes);
        destination += bytes;
    };
    // GetColors has no const form; the array is only read here.
    Vexel::Cloth& c = const_cast<Vexel::Cloth&>(cloth);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (channels & (1u << kShaderChannelVertex))
            put(&cloth.GetRenderVertices()[i], 12);
        if (channels & (1u << kShaderChannelNormal))
            put(&cloth.GetRenderNormals()[i], 12);
        if (channels & (1u << kShaderChannelColor))
            put(&c.GetColors()[i], 4);
        if (channels & (1u << kShaderChannelTexCoord0))
            put(&cloth.GetUV0()[i], 8);
        if (channels & (1u << kShaderChannelTexCoord1))
            put(&cloth.GetUV1()[i], 8);
        if (channels & (1u << kShaderChannelTangent))
            put(&cloth.GetTangents()[i], 16);
    }
}

void ClothRenderer::UpdateClothVBOImmediate(uint32_t required, uint32_t& missing)
{
    Vexel::InteractiveCloth* cloth = GetCloth();
    if (cloth == nullptr || m_VBO == nullptr)
        return;
    ClothVertexLayout layout = MakeLayout(*cloth, required);
    // Handed out before the buffer is mapped, so the caller has it even if mapping fails.
    missing = layout.missing;
    m_VBO->SetVertexStreamMode(0, VBO::kStreamModeWritePersist);
    m_VBO->UpdateVertexData(layout.data);
    VertexStreamData mapped;
    if (!m_VBO->MapVertexStream(mapped, 0))
        return;
    FillVBO(mapped.buffer, *cloth, cloth->GetRenderVertexCount(), layout.channels);
    m_VBO->UnmapVertexStream(0);
    // Recorded only once the data is written. After a failed mapping the old mask stays, so a
    // channel that was lacking still counts as lacking.
    m_BufferChannels = layout.channels;
    IndexBufferData indices;
    indices.indices = const_cast<uint16_t*>(cloth->GetRenderIndices());
    indices.count = static_cast<int>(cloth->GetRenderIndexCount());
    indices.hasTopologies = 1u << kPrimitiveTriangles;
    m_VBO->UpdateIndexData(indices);
}

void ClothRenderer::Render(int, const ChannelAssigns& channels)
{
    Vexel::InteractiveCloth* cloth = GetCloth();
    if (cloth == nullptr || m_VBO == nullptr)
        return;
    // Nothing has been processed and nothing is waiting, so there is nothing to draw.
    if (cloth->GetVertexCount() == 0 && cloth->GetReportedVertexCount() == 0)
        return;
    const uint32_t required = channels.GetSourceMap();
    // Only channels absent from the buffer count. With bits 011 in the buffer, a pass asking for
    // 101 leaves 100 and refills, while one asking for 001 draws the buffer as it is.
    const bool refill = (required & ~m_BufferChannels) != 0 || cloth->GetReportedVertexCount() != 0 ||
                        m_VBO->IsVertexBufferLost();
    if (refill)
    {
        // Must come before the buffer is filled, which copies the cloth's processed arrays.
        if (cloth->GetReportedVertexCount() != 0)
            UpdateClothVerticesFromPhysics();
        UpdateClothVBOImmediate(required, m_MissingChannels);
    }
    if (GetCustomProperties() != nullptr)
        GetGfxDevice().SetMaterialProperties(*GetCustomProperties());
    m_VBO->DrawVBO(channels, 0, cloth->GetIndexCount(), kPrimitiveTriangles, 0, cloth->GetRenderVertexCount());
}

void ClothRenderer::RendererBecameInvisible()
{
    Super::RendererBecameInvisible();
    Vexel::InteractiveCloth* cloth = GetCloth();
    // The flag records that this renderer suspended the cloth, so that becoming visible resumes
    // only what was suspended here and repeated calls do not suspend it twice.
    if (m_PauseWhenNotVisible && cloth != nullptr && !m_PausedByVisibility)
    {
        m_PausedByVisibility = true;
        cloth->SetSuspended(true);
    }
}

void ClothRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    Vexel::InteractiveCloth* cloth = GetCloth();
    // Depends on the flag, not on m_PauseWhenNotVisible, so a cloth suspended here is resumed even
    // if that option was switched off meanwhile. The flag is cleared even when the cloth is gone.
    if (m_PausedByVisibility)
    {
        m_PausedByVisibility = false;
        if (cloth != nullptr)
            cloth->SetSuspended(false);
    }
}
