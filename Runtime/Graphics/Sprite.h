// Sprite: a 2D image asset: a rectangle of a texture (possibly packed into
// an atlas) with a pivot, a nine-slice border, a pixels-per-unit scale and
// a small triangle mesh over its visible pixels. The vertices' texture
// coordinates are computed at load from a stored transform from positions
// to texture pixels. A sprite whose triangles name vertices it does not
// have is refused on read (logged, left without a mesh).
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Camera/IntermediateUsers.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Stored forms of the vector fields, each a node of its own type.
struct SerializedVector2
{
    Vector2f value = Vector2f(0.0f, 0.0f);
    static const char* GetTypeString() { return "Vector2f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
    }
};

struct SerializedVector4
{
    Vector4f value = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    static const char* GetTypeString() { return "Vector4f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
        transfer.Transfer(value.z, "z");
        transfer.Transfer(value.w, "w");
    }
};

// A vertex as stored: its position only.
struct SerializedSpriteVertex
{
    float pos[3] = {};
    static const char* GetTypeString() { return "SpriteVertex"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        SerializedPosition position{pos[0], pos[1], pos[2]};
        transfer.Transfer(position, "pos");
        pos[0] = position.x;
        pos[1] = position.y;
        pos[2] = position.z;
    }

    struct SerializedPosition
    {
        float x, y, z;
        static const char* GetTypeString() { return "Vector3f"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(x, "x");
            transfer.Transfer(y, "y");
            transfer.Transfer(z, "z");
        }
    };
};

// A vertex as a resource image holds it: position and texture coordinates.
struct ResourceSpriteVertex
{
    float pos[3];
    float uv[2];
    static constexpr bool kTransferAsPlainData = true;
    static const char* GetTypeString() { return "SpriteVertex"; }
    template <class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }
};

struct SpriteRenderData
{
    enum SettingsBits
    {
        kPacked = 1,
        kPackingRectangle = 2,
        kUVsFromTransform = 0x80,
    };

    PPtr<Texture2D> texture;
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;
    Rectf textureRect;
    Vector2f textureRectOffset = Vector2f(0.0f, 0.0f);
    uint32_t settingsRaw = 0;
    Vector4f uvTransform = Vector4f(1.0f, 0.0f, 1.0f, 0.0f);
    bool uvsDirty = true;

    static const char* GetTypeString() { return "SpriteRenderData"; }

    // The texture, when the reference leads to a 2D texture.
    Texture2D* ResolveTexture() const;
    // Computes the texture coordinates from uvTransform when they are dirty
    // (and the texture resolves).
    void CalculateUVs();
    // Packed tightly (not as a rectangle): textureRect has no meaning.
    bool IsTightlyPacked() const { return (settingsRaw & (kPacked | kPackingRectangle)) == kPacked; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class Sprite : public NamedObject
{
    VX_DECLARE_OBJECT(Sprite, NamedObject, 213, false)
    VX_DECLARE_TRANSFER_REDIRECTS(Sprite)
public:
    static constexpr const char* kNotRectanglePackedMessage = "Sprite is not rectangle-packed. TextureRect is invalid.";

    Sprite(MemLabelId label, ObjectCreationMode mode);
    ~Sprite() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    SpriteRenderData& GetRenderDataForPlayMode() { return m_RD; }
    const SpriteRenderData& GetRenderDataForPlayMode() const { return m_RD; }
    // Margins trimmed at left, bottom, right and top, in pixels.
    Vector4f GetPadding(bool unused = false) const;
    Vector4f GetOuterUVs(bool unused = false) const;
    Vector4f GetInnerUVs(bool unused = false) const;
    AABB GetBounds(const Vector2f& offset = Vector2f(0.0f, 0.0f)) const;
    Vector2f GetMinSize() const { return Vector2f(m_Border.x + m_Border.z, m_Border.y + m_Border.w); }

    const Rectf& GetRect() const { return m_Rect; }
    void SetRect(const Rectf& rect) { m_Rect = rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    void SetOffset(const Vector2f& offset) { m_Offset = offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    void SetBorder(const Vector4f& border) { m_Border = border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    void SetPixelsToUnits(float pixels) { m_PixelsToUnits = pixels; }
    uint32_t GetExtrude() const { return m_Extrude; }
    void SetExtrude(uint32_t extrude) { m_Extrude = extrude; }
    // False (the texture rect has no meaning) for a tightly packed sprite.
    bool GetTextureRect(Rectf& rect) const;

    // The device fence of the last batch that drew the sprite's arrays.
    void SetRenderFence(uint32_t fence)
    {
        m_RenderFence = fence;
        m_InUseByDevice = true;
    }
    bool IsInUseByDevice() const { return m_InUseByDevice; }
    void WaitOnRenderThreadUse();

    // One-frame renderers drawing the sprite; told when it is destroyed.
    void AddIntermediateUser(void* user, IntermediateUsers::Callback* callback) { m_IntermediateUsers.Add(user, callback); }
    void RemoveIntermediateUser(void* user) { m_IntermediateUsers.Remove(user); }

    // Marks the texture coordinates of every loaded sprite dirty.
    static void ReloadAll();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    Rectf m_Rect;
    Vector2f m_Offset = Vector2f(0.0f, 0.0f);
    Vector4f m_Border = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    SpriteRenderData m_RD;
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;
    uint32_t m_RenderFence = 0;
    bool m_InUseByDevice = false;
    IntermediateUsers m_IntermediateUsers;
};

template <class TransferFunction>
void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    bool readFromImage = false;
    if constexpr (std::is_same_v<TransferFunction, StreamedBinaryRead<false>>)
        readFromImage = transfer.GetCachedReader().GetActiveResourceImage() != nullptr;
    if (readFromImage)
    {
        dynamic_array<ResourceSpriteVertex> stored(kMemTempAlloc);
        transfer.Transfer(stored, "vertices");
        // The image holds whole vertices: positions and the texture
        // coordinates that sprites without the transform bit keep.
        vertices.resize(stored.size());
        for (size_t i = 0; i < stored.size(); ++i)
        {
            for (int c = 0; c < 3; ++c)
                vertices[i].pos[c] = stored[i].pos[c];
            vertices[i].uv[0] = stored[i].uv[0];
            vertices[i].uv[1] = stored[i].uv[1];
        }
    }
    else
    {
        std::vector<SerializedSpriteVertex> stored;
        if (transfer.IsWriting())
            for (const SpriteVertex& vertex : vertices)
                stored.push_back(SerializedSpriteVertex{{vertex.pos[0], vertex.pos[1], vertex.pos[2]}});
        transfer.Transfer(stored, "vertices");
        if (transfer.IsReading())
        {
            vertices.assign(stored.size(), SpriteVertex{});
            for (size_t i = 0; i < stored.size(); ++i)
                for (int c = 0; c < 3; ++c)
                    vertices[i].pos[c] = stored[i].pos[c];
        }
    }
    transfer.Transfer(indices, "indices");
    transfer.Align();
    transfer.Transfer(textureRect, "textureRect");
    SerializedVector2 offset{textureRectOffset};
    transfer.Transfer(offset, "textureRectOffset");
    transfer.Transfer(settingsRaw, "settingsRaw");
    SerializedVector4 transform{uvTransform};
    transfer.Transfer(transform, "uvTransform");
    if (transfer.IsReading())
    {
        textureRectOffset = offset.value;
        uvTransform = transform.value;
        uvsDirty = true;
    }
}

template <class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Rect, "m_Rect");
    SerializedVector2 offset{m_Offset};
    transfer.Transfer(offset, "m_Offset");
    SerializedVector4 border{m_Border};
    transfer.Transfer(border, "m_Border");
    transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(m_Extrude, "m_Extrude");
    transfer.Transfer(m_RD, "m_RD");
    transfer.Align();
    if (!transfer.IsReading())
        return;
    m_Offset = offset.value;
    m_Border = border.value;
    for (uint16_t index : m_RD.indices)
        if (index >= m_RD.vertices.size())
        {
            ErrorString(Format("Sprite '%s' is refused: its triangles name vertex %u of %u", GetName(), index,
                               static_cast<unsigned>(m_RD.vertices.size())));
            m_RD.vertices.clear();
            m_RD.indices.clear();
            break;
        }
}
