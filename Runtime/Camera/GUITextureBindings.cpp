// Bodies of the script's texture drawing and texture size natives.
#include "Runtime/Camera/GUITextureBindings.h"

#include "Runtime/Camera/GUITexture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/IMGUI/GUIDrawBatch.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Shaders/Material.h"

void Graphics_CUSTOM_DrawTexture(InternalDrawTextureArguments& arguments)
{
    Texture* texture = ReadOnlyScriptingObjectOfType<Texture>(arguments.texture).GetPtr();
    Vexel::Material* material = ReadOnlyScriptingObjectOfType<Vexel::Material>(arguments.mat).GetPtr();
    // Inside an OnGUI an image in one of the GUI's own materials (what
    // GUI.DrawTexture draws with) joins the runs of the GUI's backgrounds,
    // as a style's background does. Another material is drawn at once: the
    // script may set its properties between two draws, and a held draw
    // would read them when the runs go out.
    if (texture != nullptr && material != nullptr && IsGfxDevice() &&
        (material == GetGUIBlendMaterial() || material == GetGUIBlitMaterial()))
    {
        GUITextureGridLines lines;
        MakeGUITextureGridLines(arguments.screenRect, *texture, arguments.sourceRect, arguments.leftBorder,
                                arguments.rightBorder, arguments.topBorder, arguments.bottomBorder, arguments.color,
                                lines);
        if (GUIDrawBatch::AddRectangle(lines, MakeGUITextureBinding(*texture), *material))
            return;
    }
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
