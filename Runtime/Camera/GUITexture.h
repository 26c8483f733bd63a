// Textured screen rectangles: the nine-slice drawing every GUI texture draw
// goes through (the immediate-mode GUI's clipped textures and the script
// texture drawing), with the GUI material made from the built-in
// "Internal-GUITexture.shader".
#pragma once

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

class Texture;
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

// Binds the texture as "_MainTex" with its UV scale.
void HandleGUITextureProps(Facetry::PropertySheet& sheet, Texture* texture);
// The material made from "Internal-GUITexture.shader" (null when the
// built-in resources lack it).
Vexel::Material* GetGUITextureMaterial();
// Forgets the material (the engine's shutdown).
void ForgetGUITextureMaterial();
