// Bodies of the script's texture drawing and texture size natives.
#include "Runtime/Camera/GUITextureBindings.h"

#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/Material.h"

void Graphics_CUSTOM_DrawTexture(InternalDrawTextureArguments& arguments)
{
    Texture* texture = ReadOnlyScriptingObjectOfType<Texture>(arguments.texture).GetPtr();
    Vexel::Material* material = ReadOnlyScriptingObjectOfType<Vexel::Material>(arguments.mat).GetPtr();
    DrawGUITexture(arguments.screenRect, texture, arguments.sourceRect, arguments.leftBorder, arguments.rightBorder,
                   arguments.topBorder, arguments.bottomBorder, arguments.color, material);
}

int32_t Texture_CUSTOM_Internal_GetWidth(ReadOnlyScriptingObjectOfType<Texture> texture)
{
    return texture.GetReference().GetDataWidth();
}

int32_t Texture_CUSTOM_Internal_GetHeight(ReadOnlyScriptingObjectOfType<Texture> texture)
{
    return texture.GetReference().GetDataHeight();
}
