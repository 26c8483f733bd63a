// Textured screen rectangles: the nine-slice drawing every GUI texture draw
// goes through (the immediate-mode GUI's clipped textures and the script
// texture drawing), with the GUI material made from the built-in
// "Internal-GUITexture.shader".
#pragma once

#include "Runtime/Camera/GUILayer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

namespace Vexel
{
class Material;
}
namespace Facetry
{
class PropertySheet;
}

// The screen rectangle's edge at y + height receives the source
// rectangle's y, the edge at y its y + height. A null material draws with
// the GUI material; a null texture logs "DrawGUITexture: texture is null".
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder,
                    int rightBorder, int topBorder, int bottomBorder, ColorRGBA32 color, Vexel::Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder,
                    int bottomBorder, ColorRGBA32 color, Vexel::Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Vexel::Material* material);

// One corner of a GUI texture rectangle, in the channels the GUI shaders
// read (kGUITextureChannels).
struct GUITextureVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
constexpr uint32_t kGUITextureChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
// DrawGUITexture's rectangle before it is drawn: the 4 x 4 grid of a
// bordered rectangle (16 corners, 9 cells) or the one quad of a plain one.
struct GUITextureGrid
{
    GUITextureVertex vertices[16];
    uint16_t indices[54];
    int vertexCount = 0;
    int indexCount = 0;
};
void MakeGUITextureGrid(const Rectf& screenRect, const Texture& texture, const Rectf& sourceRect, int leftBorder,
                        int rightBorder, int topBorder, int bottomBorder, ColorRGBA32 color, GUITextureGrid& grid);
// The same rectangle before its corners are written: the grid's columns
// (x, texture u) and rows (y, v), its tint and whether it has borders. A
// quarter of the grid's size, for a drawer that holds many rectangles and
// writes their corners only once, where they are drawn from.
struct GUITextureGridLines
{
    float xs[4], us[4], ys[4], vs[4];
    ColorRGBA32 color;
    bool bordered = false;
    uint32_t VertexCount() const { return bordered ? 16u : 4u; }
    uint32_t IndexCount() const { return bordered ? 54u : 6u; }
};
void MakeGUITextureGridLines(const Rectf& screenRect, const Texture& texture, const Rectf& sourceRect,
                             int leftBorder, int rightBorder, int topBorder, int bottomBorder, ColorRGBA32 color,
                             GUITextureGridLines& lines);
// Writes the grid's corners (VertexCount) and triangles (IndexCount), the
// indices counted from first, as MakeGUITextureGrid lays them out.
void WriteGUITextureGrid(const GUITextureGridLines& lines, GUITextureVertex* vertices, uint16_t* indices,
                         uint16_t first);

// Binds the texture as "_MainTex" with its UV scale. A 2D texture of a
// size the device cannot take as it is (not both sides powers of two, no
// support for such sizes, not padded in place) is drawn from its unscaled
// copy, whose pixels sit in a corner of a larger texture: the scale then
// covers only that corner, and the result is true.
bool HandleGUITextureProps(Facetry::PropertySheet& sheet, Texture* texture);
// What HandleGUITextureProps binds of a texture, read at once, so that a
// draw made later binds it as the texture was when the draw was made.
struct GUITextureBinding
{
    TextureID textureID = 0;
    TextureID unscaledTextureID = 0;
    int width = 0, height = 0;
    float uvScaleX = 1, uvScaleY = 1;
    Vector2f unscaledShare{1, 1};
    bool fromUnscaledCopy = false;

    bool operator==(const GUITextureBinding& o) const
    {
        return textureID == o.textureID && unscaledTextureID == o.unscaledTextureID && width == o.width &&
               height == o.height && uvScaleX == o.uvScaleX && uvScaleY == o.uvScaleY &&
               unscaledShare.x == o.unscaledShare.x && unscaledShare.y == o.unscaledShare.y &&
               fromUnscaledCopy == o.fromUnscaledCopy;
    }
};
GUITextureBinding MakeGUITextureBinding(const Texture& texture);
// HandleGUITextureProps for a binding read before.
bool ApplyGUITextureBinding(Facetry::PropertySheet& sheet, const GUITextureBinding& binding);
// Draws the dynamic buffer's last chunk with the material's passes, its
// sheet bound to the texture.
void DrawGUITextureChunk(const GUITextureBinding& texture, Vexel::Material& material);
// The writable sheet of a GUI material for one more draw: the sheet it has
// (every draw sets what it uses), made anew only when it has none or a
// draw left the texture pointing at an unscaled copy (ForgetGUISheet).
Facetry::PropertySheet* GUIMaterialSheet(Vexel::Material& material);
// After a draw whose HandleGUITextureProps returned true: the next draw of
// the material starts from its saved properties again.
void ForgetGUISheet(Vexel::Material& material);
// The share of the device texture that the texture's own pixels cover when
// it is drawn from its unscaled copy (1 when it is drawn as it is).
Vector2f GUITextureUnscaledShare(const Texture& texture);
// The material made from "Internal-GUITexture.shader" (null when the
// built-in resources lack it).
Vexel::Material* GetGUITextureMaterial();
// Forgets the material (the engine's shutdown).
void ForgetGUITextureMaterial();

// A textured, tinted, nine-sliced screen rectangle placed by its transform
// in viewport units plus a pixel inset.
class GUITexture : public GUIElement
{
    VX_DECLARE_OBJECT(GUITexture, GUIElement, 131, false)
    VX_DECLARE_TRANSFER_REDIRECTS(GUITexture)
public:
    GUITexture(MemLabelId label, ObjectCreationMode mode);
    ~GUITexture() override;

    static void InitializeClass() {}
    static void CleanupClass() { ForgetGUITextureMaterial(); }

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void RenderGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override { return CalculateDrawBox(cameraRect); }
    // Pixels relative to the camera rectangle's origin, y up.
    Rectf CalculateDrawBox(const Rectf& cameraRect);
    // The 16-vertex grid of the element's borders, v 0 at the box's y, drawn
    // with the element's own property sheet.
    void DrawGUITexture(const Rectf& drawBox);
    // Makes the element's own property sheet for its texture, with the scale
    // of the texture's size when the sheet was last built.
    void BuildSheet();
    const Facetry::PropertySheet* GetSheet() const { return m_Sheet; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Texture, "m_Texture", 2048);
        transfer.Transfer(m_Color, "m_Color", 2048);
        transfer.Transfer(m_PixelInset, "m_PixelInset");
        transfer.Transfer(m_LeftBorder, "m_LeftBorder");
        transfer.Transfer(m_RightBorder, "m_RightBorder");
        transfer.Transfer(m_TopBorder, "m_TopBorder");
        transfer.Transfer(m_BottomBorder, "m_BottomBorder");
    }

    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color{0.5f, 0.5f, 0.5f, 0.5f};
    Rectf m_PixelInset{0, 0, 0, 0};
    int m_LeftBorder = 0;
    int m_RightBorder = 0;
    int m_TopBorder = 0;
    int m_BottomBorder = 0;

private:
    void ReleaseSheet();

    // Shared ownership: a draw in flight may hold the sheet too.
    Facetry::PropertySheet* m_Sheet = nullptr;
    int m_LastWidth = 0;
    int m_LastHeight = 0;
    int m_LastMasterTextureLimit = Texture::GetMasterTextureLimit();
    TextureID m_SheetTextureID = 0;
};
