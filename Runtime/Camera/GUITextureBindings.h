// The native functions behind the script's texture drawing, which the
// registry enters under "VexelEngine.Graphics::DrawTexture",
// "VexelEngine.Texture::Internal_GetWidth" and
// "VexelEngine.Texture::Internal_GetHeight".
#pragma once

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

class Texture;

// The script's argument record of Graphics.DrawTexture, field for field.
struct InternalDrawTextureArguments
{
    Rectf screenRect;
    ScriptingObjectPtr texture;
    Rectf sourceRect;
    int32_t leftBorder = 0;
    int32_t rightBorder = 0;
    int32_t topBorder = 0;
    int32_t bottomBorder = 0;
    ColorRGBA32 color;
    ScriptingObjectPtr mat;
};

// Draws the record's texture nine-sliced into its screen rectangle with
// its material (null: the GUI texture material); inside an OnGUI, in the
// GUI's blend or blit material, it is held with the GUI's draws (see
// GUIDrawBatch.h). A texture or material
// that is null, destroyed or of another class arrives as null; a null
// texture is logged and draws nothing.
void Graphics_CUSTOM_DrawTexture(InternalDrawTextureArguments& arguments);

// The texture's size in pixels; a null or destroyed texture raises the
// script's null-reference exception.
int32_t Texture_CUSTOM_Internal_GetWidth(ReadOnlyScriptingObjectOfType<Texture> texture);
int32_t Texture_CUSTOM_Internal_GetHeight(ReadOnlyScriptingObjectOfType<Texture> texture);
