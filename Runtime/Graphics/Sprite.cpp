// Sprite: texture coordinates, padding and UV queries, bounds.
#include "Runtime/Graphics/Sprite.h"

#include "Runtime/GfxDevice/GfxDevice.h"

// Turns a sprite's stored rectangle, border and mesh into texture coordinates, margins and bounds.
// Texture lookups go through this method, which yields null for an empty reference, an object that
// is not found or one that is not a 2D texture; callers then fall back or give up. Loading runs
// CalculateUVs, which fills the vertices once and clears uvsDirty, while ReloadAll sets that flag
// again. The destructor waits for the device before the arrays are freed.
Texture2D* SpriteRenderData::ResolveTexture() const
{
    Object* object = texture.GetInstanceID() != 0 ? PersistentIDToObject(texture.GetInstanceID()) : nullptr;
    return object != nullptr && object->IsDerivedFrom(Texture2D::kClassID) ? static_cast<Texture2D*>(object) : nullptr;
}

void SpriteRenderData::CalculateUVs()
{
    if (!uvsDirty)
        return;
    // Without this bit the vertices keep the coordinates they already have, and the flag is
    // cleared so that later calls return at once.
    if ((settingsRaw & kUVsFromTransform) == 0)
    {
        uvsDirty = false;
        return;
    }
    Texture2D* source = ResolveTexture();
    // The flag stays dirty here, so a later call tries again once the texture resolves.
    if (source == nullptr)
        return;
    float width = static_cast<float>(source->GetDataWidth());
    float height = static_cast<float>(source->GetDataHeight());
    const bool powerOfTwo = IsPowerOfTwo(static_cast<uint32_t>(source->GetDataWidth())) &&
                            IsPowerOfTwo(static_cast<uint32_t>(source->GetDataHeight()));
    // A 2D texture whose size is not a power of two, and which may not stay so, is measured by its
    // GL size instead of its data size.
    if (source->GetDimension() == kTexDim2D && !powerOfTwo && !source->IsNPOTAllowed())
    {
        width = static_cast<float>(source->GetGLWidth());
        height = static_cast<float>(source->GetGLHeight());
    }
    if (width <= 0.0f || height <= 0.0f)
        return;
    for (SpriteVertex& vertex : vertices)
    {
        // The transform holds scale and offset for u in x and y, and for v in z and w. Position
        // 0.3 with scale 100 and offset 114 is pixel 144, which over a width of 256 gives u =
        // 0.5625.
        vertex.uv[0] = (vertex.pos[0] * uvTransform.x + uvTransform.y) / width;
        vertex.uv[1] = (vertex.pos[1] * uvTransform.z + uvTransform.w) / height;
    }
    uvsDirty = false;
}

Sprite::Sprite(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

Sprite::~Sprite()
{
    WaitOnRenderThreadUse();
    // Users are told while the sprite's members still exist, then the list is emptied.
    m_IntermediateUsers.Notify(IntermediateUsers::kAssetDeleted);
    m_IntermediateUsers.Clear();
}

void Sprite::AwakeFromLoad(AwakeFromLoadMode mode)
{
    NamedObject::AwakeFromLoad(mode);
    m_RD.CalculateUVs();
}

void Sprite::WaitOnRenderThreadUse()
{
    if (!m_InUseByDevice)
        return;
    // Without a device there is no fence to wait for, and only the flag is cleared.
    if (IsGfxDevice())
        GetGfxDevice().WaitOnCPUFence(m_RenderFence);
    m_InUseByDevice = false;
}

Vector4f Sprite::GetPadding(bool) const
{
    const Rectf& inner = m_RD.textureRect;
    const Vector2f& offset = m_RD.textureRectOffset;
    // A 100 pixel wide sprite with offset 10 and a 70 pixel inner rectangle has 10 pixels trimmed
    // at the left and 100 - (10 + 70) = 20 at the right.
    return Vector4f(offset.x, offset.y, m_Rect.width - (offset.x + inner.width),
                    m_Rect.height - (offset.y + inner.height));
}

namespace
{
bool TextureSize(const SpriteRenderData& data, float& width, float& height)
{
    Texture2D* texture = data.ResolveTexture();
    if (texture == nullptr)
        return false;
    width = static_cast<float>(texture->GetGLWidth());
    height = static_cast<float>(texture->GetGLHeight());
    return width > 0.0f && height > 0.0f;
}
} // namespace

Vector4f Sprite::GetOuterUVs(bool) const
{
    float width, height;
    if (!TextureSize(m_RD, width, height))
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const Rectf& rect = m_RD.textureRect;
    return Vector4f(rect.x / width, rect.y / height, rect.GetXMax() / width, rect.GetYMax() / height);
}

Vector4f Sprite::GetInnerUVs(bool) const
{
    float width, height;
    if (!TextureSize(m_RD, width, height))
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const Rectf& rect = m_RD.textureRect;
    const Vector4f padding = GetPadding();
    // The border counts from the untrimmed edge, but textureRect starts after the trimmed margin,
    // so the margin is taken off. With rect.x 32, border 12 and padding 10 the inner edge is at
    // pixel 34.
    return Vector4f((rect.x + m_Border.x - padding.x) / width, (rect.y + m_Border.y - padding.y) / height,
                    (rect.GetXMax() - (m_Border.z - padding.z)) / width,
                    (rect.GetYMax() - (m_Border.w - padding.w)) / height);
}

AABB Sprite::GetBounds(const Vector2f& offset) const
{
    const float ppu = m_PixelsToUnits;
    // The second vector is a half size: 100 pixels at 100 pixels per unit give 0.5.
    return AABB(Vector3f(offset.x - m_Offset.x / ppu, offset.y - m_Offset.y / ppu, 0.0f),
                Vector3f(m_Rect.width / (2.0f * ppu), m_Rect.height / (2.0f * ppu), 0.1f));
}

bool Sprite::GetTextureRect(Rectf& rect) const
{
    // The caller's rectangle is left untouched in this case.
    if (m_RD.IsTightlyPacked())
        return false;
    rect = m_RD.textureRect;
    return true;
}

void Sprite::ReloadAll()
{
    std::vector<Object*> sprites;
    Object::FindObjectsOfType(kClassID, &sprites, false);
    // Only marks the sprites; the coordinates change when CalculateUVs next runs on each.
    for (Object* object : sprites)
        static_cast<Sprite*>(object)->GetRenderDataForPlayMode().uvsDirty = true;
}
