// VexelEngine.Font and VexelEngine.TextGenerator: the script-facing font
// (read-only properties and the texture-rebuilt callback) and the script
// text generator's native calls, with the vertex, character and line
// records they exchange byte for byte with the engine.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "ScriptAPI/VexelEngine/Color.h"
#include "ScriptAPI/VexelEngine/Object.h"
#include "ScriptAPI/VexelEngine/Rect.h"
#include "ScriptAPI/VexelEngine/ScriptDelegate.h"
#include "ScriptAPI/VexelEngine/Vector.h"

namespace VexelEngine
{
struct UIVertex
{
    VX_SCRIPT_STRUCT(UIVertex)
    Vector3 position;
    Vector3 normal;
    Color32 color;
    Vector2 uv0;
    Vector2 uv1;
    Vector4 tangent;
};

struct UICharInfo
{
    VX_SCRIPT_STRUCT(UICharInfo)
    Vector2 cursorPos;
    float charWidth = 0.0f;
};

struct UILineInfo
{
    VX_SCRIPT_STRUCT(UILineInfo)
    int32_t startCharIdx = 0;
    int32_t height = 0;
};

class FontTextureRebuildCallback final : public ScriptDelegate<FontTextureRebuildCallback>
{
    VX_SCRIPT_CLASS(FontTextureRebuildCallback, vx::ScriptObject)
    using ScriptDelegate::ScriptDelegate;
};

class Font : public Object
{
    VX_SCRIPT_CLASS(Font, Object)

    vx::Ref<Object> get_material();
    bool HasCharacter(int32_t c);
    bool get_dynamic();
    int32_t get_fontSize();
    // Run by the engine after the font's atlas was rebuilt.
    void InvokeTextureRebuilt_Internal();

    vx::Ref<FontTextureRebuildCallback> textureRebuildCallback;
};

class TextGenerator : public vx::NativeOwnedObject
{
    VX_SCRIPT_CLASS(TextGenerator, vx::NativeOwnedObject)
    TextGenerator() = default;
    // The finalizer: Dispose_cpp, whatever it raises.
    ~TextGenerator() override;
    TextGenerator(const TextGenerator&) = delete;
    TextGenerator& operator=(const TextGenerator&) = delete;

    // The script constructor.
    void Construct();
    void Init();
    void Dispose_cpp();
    bool Populate_Internal_cpp(vx::String str, vx::Ref<Font> font, Color color, int32_t fontSize, float scaleFactor,
                               float lineSpacing, int32_t style, bool richText, bool resizeTextForBestFit,
                               int32_t resizeTextMinSize, int32_t resizeTextMaxSize, int32_t verticalOverFlow,
                               int32_t horizontalOverflow, bool updateBounds, int32_t anchor, float extentsX,
                               float extentsY, float pivotX, float pivotY, bool generateOutOfBounds);
    Rect get_rectExtents();
    int32_t get_vertexCount();
    void GetVerticesInternal(vx::Ref<vx::List<UIVertex>> vertices);
    vx::Ref<vx::Array<UIVertex>> GetVerticesArray();
    int32_t get_characterCount();
    void GetCharactersInternal(vx::Ref<vx::List<UICharInfo>> characters);
    vx::Ref<vx::Array<UICharInfo>> GetCharactersArray();
    int32_t get_lineCount();
    void GetLinesInternal(vx::Ref<vx::List<UILineInfo>> lines);
    vx::Ref<vx::Array<UILineInfo>> GetLinesArray();
    int32_t get_fontSizeUsedForBestFit();
};
}
