// Nine-slice screen rectangles through the device's dynamic vertex buffer.
#include "Runtime/Camera/GUITexture.h"

#include <cmath>
#include <cstring>

#include "External/facetry/Library/PropertySheet.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
PPtr<Vexel::Material> sGUIMaterial;

float RoundHalfUp(float v) { return std::floor(v + 0.5f); }

struct GUIVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(GUIVertex) == 24, "position, colour and one texture coordinate");

constexpr uint32_t kGUIChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
}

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

void ForgetGUITextureMaterial() { sGUIMaterial = PPtr<Vexel::Material>(); }

void HandleGUITextureProps(Facetry::PropertySheet& sheet, Texture* texture)
{
    static const Facetry::FastPropertyName mainTex("_MainTex");
    const int width = texture->GetDataWidth();
    const int height = texture->GetDataHeight();
    sheet.SetRectTextureID(mainTex, texture->GetTextureID(), width, height, width > 0 ? 1.0f / width : 0.0f,
                           height > 0 ? 1.0f / height : 0.0f, texture->GetUVScaleX(), texture->GetUVScaleY());
}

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
    const float x0 = RoundHalfUp(R.x);
    const float x3 = RoundHalfUp(R.x + R.width);
    const float y0 = RoundHalfUp(R.y + R.height);
    const float y3 = RoundHalfUp(R.y);
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    const bool bordered = l != 0 || r != 0 || t != 0 || b != 0;
    const uint32_t vertexCount = bordered ? 16 : 4;
    const uint32_t indexCount = bordered ? 54 : 6;
    void* vertexData = nullptr;
    void* indexData = nullptr;
    if (!vbo.GetChunk(kGUIChannels, vertexCount, indexCount, DynamicVBO::kDrawIndexedTriangles, &vertexData,
                      &indexData))
        return;
    GUIVertex* v = static_cast<GUIVertex*>(vertexData);
    uint16_t* index = static_cast<uint16_t*>(indexData);
    if (!bordered)
    {
        v[0] = {x0, y0, 0, c, Q.x, Q.y};
        v[1] = {x3, y0, 0, c, Q.x + Q.width, Q.y};
        v[2] = {x0, y3, 0, c, Q.x, Q.y + Q.height};
        v[3] = {x3, y3, 0, c, Q.x + Q.width, Q.y + Q.height};
        const uint16_t quad[6] = {0, 2, 1, 1, 2, 3};
        std::memcpy(index, quad, sizeof(quad));
    }
    else
    {
        const float dw = float(texture->GetDataWidth());
        const float dh = float(texture->GetDataHeight());
        const float xs[4] = {x0, x0 + float(l), x3 - float(r), x3};
        const float us[4] = {Q.x, Q.x + float(l) / dw, Q.x + Q.width - float(r) / dw, Q.x + Q.width};
        const float ys[4] = {y0, y0 - float(b), y3 + float(t), y3};
        const float vs[4] = {Q.y, Q.y + float(b) / dh, Q.y + Q.height - float(t) / dh, Q.y + Q.height};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                v[row * 4 + column] = {xs[column], ys[row], 0, c, us[column], vs[row]};
        for (int cell = 0; cell < 9; ++cell)
        {
            const uint16_t i = uint16_t((cell / 3) * 4 + cell % 3);
            const uint16_t triangles[6] = {i, uint16_t(i + 4), uint16_t(i + 1),
                                           uint16_t(i + 1), uint16_t(i + 4), uint16_t(i + 5)};
            std::memcpy(index + cell * 6, triangles, sizeof(triangles));
        }
    }
    vbo.ReleaseChunk(vertexCount, indexCount);
    material->BuildProperties();
    Facetry::PropertySheet* sheet = material->GetWritableProperties();
    if (sheet == nullptr)
        return;
    HandleGUITextureProps(*sheet, texture);
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
        if (const ChannelAssigns* channels = material->SetPass(pass, 0, false))
            vbo.DrawChunk(*channels);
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
