// Nine-slice screen rectangles through the device's dynamic vertex buffer.
#include "Runtime/Camera/GUITexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "External/facetry/Library/CachedPropertyName.h"
#include "External/facetry/Library/IntShader.h"
#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/SubShader.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/ComponentHelpers.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DeferredDraws.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Turns a rectangle and its borders into four x and four y lines, expands them to a 16-vertex grid
// or a plain quad, copies that into a dynamic buffer chunk and draws the chunk once per usable
// pass. The free functions bind their texture into the material's own property sheet at each draw.
// A GUITexture component instead keeps a private sheet, rebuilt when its texture changes, and
// hands it to the shared material's shader. On both routes the chunk must be filled before it is
// drawn. Where needed, a texture is sampled from the corner of an unscaled copy.
PPtr<Vexel::Material> sGUIMaterial;

// Halves go up on both sides of zero: 2.5 becomes 3 and -2.5 becomes -2, so rectangles that share
// an edge value also share the rounded edge.
float RoundHalfUp(float v) { return std::floor(v + 0.5f); }

using GUIVertex = GUITextureVertex;
// The grid writer relies on this layout: 12 bytes of position, 4 of colour and 8 of texture
// coordinate make six four-byte lanes a vertex.
static_assert(sizeof(GUIVertex) == 24, "position, colour and one texture coordinate");
}

// Failure is not cached: while the resource manager or the shader is absent this returns null and
// the next call tries again. Once made, the material is reused for as long as the reference
// resolves, so callers must handle null on any call.
Vexel::Material* GetGUITextureMaterial()
{
    if (Vexel::Material* material = sGUIMaterial)
        return material;
    BuiltinResourceManager* resources = GetBuiltinResourceManagerPtr();
    Shader* shader = resources != nullptr ? static_cast<Shader*>(resources->GetResource(
                                                Shader::kClassID, "Internal-GUITexture.shader"))
                                          : nullptr;
    if (shader == nullptr)
        return nullptr;
    Vexel::Material* material = Vexel::Material::CreateMaterial(shader, 13);
    sGUIMaterial = PPtr<Vexel::Material>(material);
    return material;
}

// Clears only the reference; the next GetGUITextureMaterial call makes a new material.
void ForgetGUITextureMaterial() { sGUIMaterial = PPtr<Vexel::Material>(); }

namespace
{
Facetry::FastPropertyName MainTexName()
{
    static const Facetry::CachedPropertyName name("_MainTex");
    return name;
}

// Whether a texture of this size is drawn from its unscaled copy: a 2D
// texture whose sides are not both powers of two, on a device that does not
// take such sizes, unless it was padded in place (usage mode 6).
template <class NPOTAllowed>
bool DrawsFromUnscaledCopy(TextureDimension dimension, int width, int height, int usageMode, NPOTAllowed npotAllowed)
{
    if (dimension != kTexDim2D)
        return false;
    // Clamped before the cast, because a negative size would wrap to a huge unsigned number. A 256
    // by 128 texture leaves here, before npotAllowed is ever called.
    if (IsPowerOfTwo(uint32_t(std::max(width, 0))) && IsPowerOfTwo(uint32_t(std::max(height, 0))))
        return false;
    return !npotAllowed() && usageMode != 6;
}

bool DrawsFromUnscaledCopy(const Texture& texture, int width, int height)
{
    return DrawsFromUnscaledCopy(texture.GetDimension(), width, height, int(texture.GetUsageMode()),
                                 [&] { return texture.IsNPOTAllowed(); });
}

// The part of the device texture that the real data covers, per axis. Both sizes are shifted down
// by the skipped mip levels before dividing, as each rounds down separately: 100 of 128 with three
// levels skipped is 12 / 16 = 0.75, not 0.78125.
Vector2f UnscaledShare(const Texture& texture)
{
    // Capped at 31 because shifting a 32-bit int by 32 or more is undefined.
    const int skipped = texture.HasMipMap() ? std::min(Texture::GetMasterTextureLimit() & 0xFF, 31) : 0;
    const auto share = [skipped](int data, int device) {
        const int divisor = device >> skipped;
        // A device size shifted away to zero counts as fully covered, which also avoids dividing
        // by zero.
        return divisor < 1 ? 1.0f : float(data >> skipped) / float(divisor);
    };
    return Vector2f(share(texture.GetDataWidth(), texture.GetGLWidth()),
                    share(texture.GetDataHeight(), texture.GetGLHeight()));
}

// Points the texture property at the unscaled copy with the scale of its
// corner: for the fixed-function path (the environment's UV scale) and for
// programs (the property's scale-and-offset vector).
void UseUnscaledCopy(Facetry::PropertySheet& sheet, Facetry::TexEnv& env, TextureID texture, TextureID unscaled,
                     float scaleX, float scaleY)
{
    // Without an unscaled copy on the device (not uploaded yet) the texture
    // is drawn whole, as it is.
    if (unscaled == texture)
        return;
    env.OverrideTextureInfo(unscaled, scaleX, scaleY);
    const Facetry::PropertySheet::TextureProperty* property = sheet.GetTextureProperty(MainTexName());
    if (property != nullptr && property->scaleOffsetValue != nullptr)
        *property->scaleOffsetValue = Vector4f(scaleX, scaleY, 0.0f, 0.0f);
}

Facetry::TexEnv* BindMainTexture(Facetry::PropertySheet& sheet, TextureID texture, int width, int height, float scaleX,
                                 float scaleY)
{
    // The reciprocals are the size of one texel; a texture without a size gets 0 rather than a
    // division by zero.
    return sheet.SetRectTextureID(MainTexName(), texture, width, height, width > 0 ? 1.0f / float(width) : 0.0f,
                                  height > 0 ? 1.0f / float(height) : 0.0f, scaleX, scaleY);
}
}

// Gives (1, 1) whenever the texture itself is what gets drawn. The id comparison mirrors the early
// return in UseUnscaledCopy: with no separate copy no scale is applied there, so none may be
// reported here.
Vector2f GUITextureUnscaledShare(const Texture& texture)
{
    if (!DrawsFromUnscaledCopy(texture, texture.GetDataWidth(), texture.GetDataHeight()) ||
        texture.GetUnscaledTextureID() == texture.GetTextureID())
        return Vector2f(1.0f, 1.0f);
    return UnscaledShare(texture);
}

GUITextureBinding MakeGUITextureBinding(const Texture& texture)
{
    GUITextureBinding binding;
    // Tests for the exact class, not for derivation: the qualified calls below bypass virtual
    // dispatch, so a subclass with its own overrides has to take the other branch.
    if (texture.GetClassID() == Texture2D::kClassID)
    {
        // Every GUI draw binds its texture (a skin's backgrounds and a
        // font's atlas are plain 2D textures, bound hundreds of times a
        // repaint): of that exact class the members it would reach through
        // the table are called directly, most of them in line.
        const Texture2D& plain = static_cast<const Texture2D&>(texture);
        binding.textureID = plain.Texture2D::GetTextureID();
        binding.unscaledTextureID = plain.Texture2D::GetUnscaledTextureID();
        binding.width = plain.Texture2D::GetDataWidth();
        binding.height = plain.Texture2D::GetDataHeight();
        binding.fromUnscaledCopy =
            DrawsFromUnscaledCopy(plain.Texture2D::GetDimension(), binding.width, binding.height,
                                  int(plain.GetUsageMode()), [&] { return plain.Texture2D::IsNPOTAllowed(); });
    }
    else
    {
        binding.textureID = texture.GetTextureID();
        binding.unscaledTextureID = texture.GetUnscaledTextureID();
        binding.width = texture.GetDataWidth();
        binding.height = texture.GetDataHeight();
        binding.fromUnscaledCopy = DrawsFromUnscaledCopy(texture, binding.width, binding.height);
    }
    binding.uvScaleX = texture.GetUVScaleX();
    binding.uvScaleY = texture.GetUVScaleY();
    // Worked out only for the copy route; ApplyGUITextureBinding does not read the share
    // otherwise.
    if (binding.fromUnscaledCopy)
        binding.unscaledShare = UnscaledShare(texture);
    return binding;
}

// The result tells the caller whether the sheet may now hold an override that the next bind would
// leave in place. DrawGUITextureChunk answers true by clearing the sheet after its passes; any
// other caller that reuses a sheet needs to do likewise.
bool ApplyGUITextureBinding(Facetry::PropertySheet& sheet, const GUITextureBinding& binding)
{
    Facetry::TexEnv* env = BindMainTexture(sheet, binding.textureID, binding.width, binding.height, binding.uvScaleX,
                                           binding.uvScaleY);
    if (env == nullptr || !binding.fromUnscaledCopy)
        return false;
    UseUnscaledCopy(sheet, *env, binding.textureID, binding.unscaledTextureID,
                    binding.unscaledShare.x * binding.uvScaleX, binding.unscaledShare.y * binding.uvScaleY);
    // The override reaches past what binding a texture sets again.
    return true;
}

// The texture must not be null, as it is dereferenced at once. The result means the same as that
// of ApplyGUITextureBinding.
bool HandleGUITextureProps(Facetry::PropertySheet& sheet, Texture* texture)
{
    return ApplyGUITextureBinding(sheet, MakeGUITextureBinding(*texture));
}

Facetry::PropertySheet* GUIMaterialSheet(Vexel::Material& material)
{
    // Rebuilding the sheet for every draw cost more than the draw itself;
    // a draw binds its texture (and the text its colour) over the last one.
    return material.GetWritableProperties();
}

void ForgetGUISheet(Vexel::Material& material) { material.ClearProperties(); }

namespace
{
// The triangles of a bordered grid's nine cells and of a plain quad,
// counted from its first corner.
struct GridTriangles
{
    uint16_t cells[54];
    GridTriangles()
    {
        for (int cell = 0; cell < 9; ++cell)
        {
            // The cell's first corner in a grid of four vertices a row. The middle cell, 4, starts
            // at 1 * 4 + 1 = 5 and gets the triangles 5, 9, 6 and 6, 9, 10.
            const uint16_t i = uint16_t((cell / 3) * 4 + cell % 3);
            const uint16_t triangles[6] = {i, uint16_t(i + 4), uint16_t(i + 1), uint16_t(i + 1), uint16_t(i + 4), uint16_t(i + 5)};
            std::memcpy(cells + cell * 6, triangles, sizeof(triangles));
        }
    }
};
const GridTriangles kGridTriangles;
// The same corner order as a grid cell, with two vertices a row instead of four, so both forms
// wind the same way.
constexpr uint16_t kQuadTriangles[6] = {0, 2, 1, 1, 2, 3};

void BuildGrid(const GUITextureGridLines& lines, GUITextureGrid& grid)
{
    grid.vertexCount = int(lines.VertexCount());
    grid.indexCount = int(lines.IndexCount());
    WriteGUITextureGrid(lines, grid.vertices, grid.indices, 0);
}

// Fills a chunk of the device's dynamic vertex buffer with the grid; false
// when the chunk was refused.
bool FillGrid(const GUITextureGrid& grid)
{
    // Held draws go out first: sending them later, from this draw's pass,
    // would take the device's chunk this one is written into.
    FlushDeferredDraws();
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vertexData = nullptr;
    void* indexData = nullptr;
    if (!vbo.GetChunk(kGUITextureChannels, uint32_t(grid.vertexCount), uint32_t(grid.indexCount),
                      DynamicVBO::kDrawIndexedTriangles, &vertexData, &indexData))
        return false;
    std::memcpy(vertexData, grid.vertices, sizeof(GUIVertex) * size_t(grid.vertexCount));
    std::memcpy(indexData, grid.indices, sizeof(uint16_t) * size_t(grid.indexCount));
    // Released before any draw: the callers then issue DrawChunk for each pass over this one
    // chunk, so nothing may take another chunk in between.
    vbo.ReleaseChunk(uint32_t(grid.vertexCount), uint32_t(grid.indexCount));
    return true;
}

bool FillGrid(const GUITextureGridLines& lines)
{
    GUITextureGrid grid;
    BuildGrid(lines, grid);
    return FillGrid(grid);
}

}

// Draws whatever chunk was filled last, so a successful FillGrid must come directly before it.
// Without a sheet nothing is drawn.
void DrawGUITextureChunk(const GUITextureBinding& texture, Vexel::Material& material)
{
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    Facetry::PropertySheet* sheet = GUIMaterialSheet(material);
    if (sheet == nullptr)
        return;
    // Bound before the first SetPass so that every pass is set up with this texture.
    const bool overridden = ApplyGUITextureBinding(*sheet, texture);
    // Asked once: each ask finds the material's shader again.
    const int passes = material.GetPassCount();
    // A pass that yields no channels is skipped; the remaining passes still draw.
    for (int pass = 0; pass < passes; ++pass)
        if (const ChannelAssigns* channels = material.SetPass(pass, 0, false))
            vbo.DrawChunk(*channels);
    // Otherwise the copy's texture and corner scale would carry over to the next texture drawn
    // with this material.
    if (overridden)
        ForgetGUISheet(material);
}

// The caller provides room for 4 vertices and 6 indices, or 16 and 54 when bordered. Adding first
// to every index lets several grids share one vertex array: with first = 16, cell 0 becomes 16,
// 20, 17 and 17, 20, 21.
void WriteGUITextureGrid(const GUITextureGridLines& lines, GUITextureVertex* v, uint16_t* index, uint16_t first)
{
    const float* xs = lines.xs;
    const float* us = lines.us;
    const float* ys = lines.ys;
    const float* vs = lines.vs;
    const ColorRGBA32 c = lines.color;
    if (!lines.bordered)
    {
        v[0] = {xs[0], ys[0], 0, c, us[0], vs[0]};
        v[1] = {xs[3], ys[0], 0, c, us[3], vs[0]};
        v[2] = {xs[0], ys[3], 0, c, us[0], vs[3]};
        v[3] = {xs[3], ys[3], 0, c, us[3], vs[3]};
        for (int i = 0; i < 6; ++i)
            index[i] = uint16_t(kQuadTriangles[i] + first);
        return;
    }
#if defined(__SSE2__)
    // Every held button background of a repaint comes through here: two
    // corners (three lanes of four) and eight indices a store.
    float colorBits;
    // The colour's bytes travel unchanged in a float lane; a numeric conversion would alter them.
    std::memcpy(&colorBits, &c, sizeof(colorBits));
    float* out = &v->x;
    // A row is four vertices of six floats, hence the step of 24; each pair of vertices fills 12
    // floats, which is three stores.
    for (int row = 0; row < 4; ++row, out += 24)
    {
        const float y = ys[row], t = vs[row];
        for (int pair = 0; pair < 2; ++pair)
        {
            const int column = pair * 2;
            _mm_storeu_ps(out + pair * 12, _mm_setr_ps(xs[column], y, 0.0f, colorBits));
            _mm_storeu_ps(out + pair * 12 + 4, _mm_setr_ps(us[column], t, xs[column + 1], y));
            _mm_storeu_ps(out + pair * 12 + 8, _mm_setr_ps(0.0f, colorBits, us[column + 1], t));
        }
    }
    // 54 indices: six stores of eight and one more over the last eight.
    const __m128i add = _mm_set1_epi16(short(first));
    for (int i = 0; i < 48; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(index + i),
                         _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kGridTriangles.cells + i)), add));
    // Starts at 54 - 8 = 46, so indices 46 and 47 are written twice. They come out the same both
    // times because the source is the constant table, not the output.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(index + 46),
                     _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kGridTriangles.cells + 46)), add));
#else
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            v[row * 4 + column] = {xs[column], ys[row], 0, c, us[column], vs[row]};
    for (int i = 0; i < 54; ++i)
        index[i] = uint16_t(kGridTriangles.cells[i] + first);
#endif
}

void MakeGUITextureGridLines(const Rectf& R, const Texture& texture, const Rectf& Q, int l, int r, int t, int b,
                             ColorRGBA32 c, GUITextureGridLines& lines)
{
    const float x0 = RoundHalfUp(R.x);
    // The far edge is rounded, not the width: x = 0.4 with width 10.2 spans 0 to 11, and a
    // neighbour starting at 10.6 begins at 11 too.
    const float x3 = RoundHalfUp(R.x + R.width);
    const float y0 = RoundHalfUp(R.y + R.height);
    const float y3 = RoundHalfUp(R.y);
    const float dw = float(texture.GetDataWidth());
    const float dh = float(texture.GetDataHeight());
#if defined(__SSE2__)
    // Each row of four in one store: a held background's lines are read
    // back at once four lanes at a time (its extent, its copy), which
    // waits out four separate stores but takes one from the store before.
    _mm_storeu_ps(lines.xs, _mm_setr_ps(x0, x0 + float(l), x3 - float(r), x3));
    // Borders are measured against the whole texture, not against Q: with Q.x = 0.5, a 64 texel
    // wide texture and l = 4, the second line is at 0.5 + 4 / 64 = 0.5625.
    _mm_storeu_ps(lines.us, _mm_setr_ps(Q.x, Q.x + float(l) / dw, Q.x + Q.width - float(r) / dw, Q.x + Q.width));
    _mm_storeu_ps(lines.ys, _mm_setr_ps(y0, y0 - float(b), y3 + float(t), y3));
    _mm_storeu_ps(lines.vs, _mm_setr_ps(Q.y, Q.y + float(b) / dh, Q.y + Q.height - float(t) / dh, Q.y + Q.height));
#else
    lines.xs[0] = x0;
    lines.xs[1] = x0 + float(l);
    lines.xs[2] = x3 - float(r);
    lines.xs[3] = x3;
    lines.us[0] = Q.x;
    lines.us[1] = Q.x + float(l) / dw;
    lines.us[2] = Q.x + Q.width - float(r) / dw;
    lines.us[3] = Q.x + Q.width;
    lines.ys[0] = y0;
    lines.ys[1] = y0 - float(b);
    lines.ys[2] = y3 + float(t);
    lines.ys[3] = y3;
    lines.vs[0] = Q.y;
    lines.vs[1] = Q.y + float(b) / dh;
    lines.vs[2] = Q.y + Q.height - float(t) / dh;
    lines.vs[3] = Q.y + Q.height;
#endif
    lines.color = c;
    // One nonzero border is enough to need all nine cells; the writer then emits 16 vertices
    // instead of 4.
    lines.bordered = l != 0 || r != 0 || t != 0 || b != 0;
}

void MakeGUITextureGrid(const Rectf& R, const Texture& texture, const Rectf& Q, int l, int r, int t, int b,
                        ColorRGBA32 c, GUITextureGrid& grid)
{
    GUITextureGridLines lines;
    MakeGUITextureGridLines(R, texture, Q, l, r, t, b, c, lines);
    BuildGrid(lines, grid);
}

// A null material selects the shared one. A null texture is logged as an error, while a missing
// material or device ends the call silently. If the chunk is refused, the material's sheet is left
// untouched.
void DrawGUITexture(const Rectf& R, Texture* texture, const Rectf& Q, int l, int r, int t, int b, ColorRGBA32 c,
                    Vexel::Material* material)
{
    if (texture == nullptr)
    {
        DebugStringToFile("DrawGUITexture: texture is null", 0, "", 0, kLogModeError);
        return;
    }
    if (material == nullptr)
        material = GetGUITextureMaterial();
    if (material == nullptr || !IsGfxDevice())
        return;
    GUITextureGrid grid;
    MakeGUITextureGrid(R, *texture, Q, l, r, t, b, c, grid);
    if (FillGrid(grid))
        DrawGUITextureChunk(MakeGUITextureBinding(*texture), *material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int l, int r, int t, int b, ColorRGBA32 color,
                    Vexel::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), l, r, t, b, color, material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Vexel::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, color, material);
}

// ---------------------------------------------------------------- GUITexture

GUITexture::GUITexture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

GUITexture::~GUITexture()
{
    ReleaseSheet();
}

void GUITexture::ReleaseSheet()
{
    if (m_Sheet != nullptr)
        m_Sheet->Release();
    // Cleared so that the destructor or a later rebuild can't release the sheet twice; a null
    // sheet also makes RenderGUIElement build again.
    m_Sheet = nullptr;
}

void GUITexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    BuildSheet();
}

// Without a shader or texture the old sheet is kept. Without a runtime shader the old sheet is
// released and none replaces it, so RenderGUIElement tries again at its next call.
void GUITexture::BuildSheet()
{
    Vexel::Material* material = GetGUITextureMaterial();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    Texture* texture = m_Texture;
    if (shader == nullptr || texture == nullptr)
        return;
    ReleaseSheet();
    if (shader->GetRuntimeShader() == nullptr)
        return;
    m_Sheet = shader->MakeProperties();
    // Remembered so that RenderGUIElement can tell when the texture has a different device id from
    // the one bound here.
    m_SheetTextureID = texture->GetTextureID();
    Facetry::TexEnv* env =
        BindMainTexture(*m_Sheet, texture->GetTextureID(), texture->GetDataWidth(), texture->GetDataHeight(), 1.0f, 1.0f);
    // Judged by the stored size, not the texture's present one, so RenderGUIElement has to store
    // the new size before it calls this.
    if (env == nullptr || !DrawsFromUnscaledCopy(*texture, m_LastWidth, m_LastHeight))
        return;
    const Vector2f share = UnscaledShare(*texture);
    UseUnscaledCopy(*m_Sheet, *env, texture->GetTextureID(), texture->GetUnscaledTextureID(),
                    share.x * texture->GetUVScaleX(), share.y * texture->GetUVScaleY());
}

void GUITexture::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_PixelInset = Rectf(0, 0, 0, 0);
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
}

// The transform gives centre and size as shares of the camera rectangle, and the inset adds
// pixels. With W = 800, P.x = 0.5, S.x = 0.25 and an inset of x = 10, width = -20, left is 10 +
// 300 = 310 and right is 500 + 10 - 20 = 490. With zero scale the box is the inset alone, placed
// around the position.
Rectf GUITexture::CalculateDrawBox(const Rectf& cameraRect)
{
    Transform* transform = GetTransformOf(*this);
    const Vector3f P = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    const Vector3f S = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1, 1, 1);
    const float W = cameraRect.width, H = cameraRect.height;
    const Rectf& inset = m_PixelInset;
    const float left = inset.x + W * (P.x - S.x / 2);
    const float right = W * (P.x + S.x / 2) + inset.x + inset.width;
    const float bottom = inset.y + H * (P.y - S.y / 2);
    const float top = H * (P.y + S.y / 2) + inset.y + inset.height;
    return Rectf(left, bottom, right - left, top - bottom);
}

void GUITexture::RenderGUIElement(const Rectf& cameraRect)
{
    Texture* texture = m_Texture;
    if (texture == nullptr)
        return;
    const int width = texture->GetDataWidth(), height = texture->GetDataHeight();
    // Held at 0 for a texture without mip maps, so a change of the global limit does not rebuild
    // its sheet.
    const int limit = texture->HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
    // The sheet follows the texture's size and mip limit; it is also made
    // again when it was built for another device texture (another texture,
    // or none yet at load).
    if (width != m_LastWidth || height != m_LastHeight || limit != m_LastMasterTextureLimit || m_Sheet == nullptr ||
        m_SheetTextureID != texture->GetTextureID())
    {
        m_LastWidth = width;
        m_LastHeight = height;
        m_LastMasterTextureLimit = limit;
        BuildSheet();
    }
    // The sheet can still be null after BuildSheet, for instance while the shader has no runtime
    // form.
    if (m_Sheet == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState saved(device);
    // The origin is the camera rectangle's own corner, to match CalculateDrawBox, which uses only
    // the rectangle's width and height.
    LoadPixelMatrix(Rectf(0, 0, cameraRect.width, cameraRect.height), device, true, false);
    DrawGUITexture(CalculateDrawBox(cameraRect));
}

void GUITexture::DrawGUITexture(const Rectf& B)
{
    Texture* texture = m_Texture;
    Vexel::Material* material = GetGUITextureMaterial();
    if (texture == nullptr || material == nullptr)
        return;
    const float X0 = RoundHalfUp(B.x), X3 = RoundHalfUp(B.x + B.width);
    const float Y0 = RoundHalfUp(B.y), Y3 = RoundHalfUp(B.y + B.height);
    const float dw = float(texture->GetDataWidth()), dh = float(texture->GetDataHeight());
    // Always marked as bordered: with all borders zero the full grid is still written, but only
    // the middle cell has any area.
    GUITextureGridLines lines{{X0, X0 + float(m_LeftBorder), X3 - float(m_RightBorder), X3},
                              {0, float(m_LeftBorder) / dw, 1 - float(m_RightBorder) / dw, 1},
                              {Y0, Y0 + float(m_BottomBorder), Y3 - float(m_TopBorder), Y3},
                              {0, float(m_BottomBorder) / dh, 1 - float(m_TopBorder) / dh, 1},
                              ColorRGBA32(),
                              true};
    lines.color.Set(m_Color);
    Shader* shader = material->GetShader();
    // FillGrid stands last so that no chunk is taken unless there is a sheet and a subshader to
    // draw it with.
    if (m_Sheet == nullptr || shader == nullptr || shader->GetRuntimeShader() == nullptr ||
        shader->GetRuntimeShader()->GetSubShaders().empty() || !FillGrid(lines))
        return;
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    const int passes = shader->GetRuntimeShader()->GetActiveSubShader().GetValidPassCount();
    for (int pass = 0; pass < passes; ++pass)
        if (const ChannelAssigns* channels = shader->SetPass(0, pass, 0, m_Sheet))
            vbo.DrawChunk(*channels);
}
