// VexelEngine.Font and VexelEngine.TextGenerator: the script-facing font
// (read-only properties and the texture-rebuilt callback), the script text
// generator (its cache of the last request, its lazily filled result lists
// and its native calls) with the settings record whose equality decides
// when a request is laid out again, and the vertex, character and line
// records they exchange byte for byte with the engine.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "ScriptAPI/VexelEngine/Color.h"
#include "ScriptAPI/VexelEngine/GUIStyle.h"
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
    vx::Ref<FontTextureRebuildCallback> get_textureRebuildCallback() const { return textureRebuildCallback; }
    // Replaces every handler; combining is the caller's.
    void set_textureRebuildCallback(vx::Ref<FontTextureRebuildCallback> value) { textureRebuildCallback = value; }

    vx::Ref<FontTextureRebuildCallback> textureRebuildCallback;
};

// What a glyph of a font is; nothing here fills it, the engine only finds
// the class by its shape.
struct CharacterInfo
{
    VX_SCRIPT_STRUCT(CharacterInfo)
    int32_t index = 0;
    Rect uv;
    Rect vert;
    float width = 0.0f;
    int32_t size = 0;
    FontStyle style = FontStyle_Normal;
    bool flipped = false;
};

enum VerticalWrapMode : int32_t
{
    VerticalWrapMode_Truncate = 0,
    VerticalWrapMode_Overflow = 1,
};
VX_SCRIPT_ENUM(VerticalWrapMode)

enum HorizontalWrapMode : int32_t
{
    HorizontalWrapMode_Wrap = 0,
    HorizontalWrapMode_Overflow = 1,
};
VX_SCRIPT_ENUM(HorizontalWrapMode)

struct TextGenerationSettings
{
    VX_SCRIPT_STRUCT(TextGenerationSettings)
    vx::Ref<Font> font;
    Color color = Color(0.0f, 0.0f, 0.0f, 0.0f);
    int32_t fontSize = 0;
    float lineSpacing = 0.0f;
    bool richText = false;
    float scaleFactor = 0.0f;
    FontStyle fontStyle = FontStyle_Normal;
    TextAnchor textAnchor = TextAnchor_UpperLeft;
    bool resizeTextForBestFit = false;
    int32_t resizeTextMinSize = 0;
    int32_t resizeTextMaxSize = 0;
    bool updateBounds = false;
    VerticalWrapMode verticalOverflow = VerticalWrapMode_Truncate;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode_Wrap;
    Vector2 generationExtents;
    Vector2 pivot;
    bool generateOutOfBounds = false;

    // generateOutOfBounds is left out: a change there lays nothing out again.
    bool Equals(const TextGenerationSettings& other) const;

private:
    static bool CompareColors(Color left, Color right);
    static bool CompareVector2(Vector2 left, Vector2 right);
};

class TextGenerator : public vx::NativeOwnedObject
{
    VX_SCRIPT_CLASS(TextGenerator, vx::NativeOwnedObject)
    TextGenerator() = default;
    // The finalizer: Dispose_cpp, whatever it raises.
    ~TextGenerator() override;
    TextGenerator(const TextGenerator&) = delete;
    TextGenerator& operator=(const TextGenerator&) = delete;

    // The script constructors: room for 50 or the given number of
    // characters in the result lists.
    void Construct();
    void ConstructWithCapacity(int32_t initialCapacity);
    void Init();
    void Dispose() { Dispose_cpp(); }
    void Dispose_cpp();

    // The next Populate lays out again even for the same request.
    void Invalidate() { m_HasGenerated = false; }
    // Answered from the last layout when the string and the settings equal it.
    bool Populate(const vx::String& str, const TextGenerationSettings& settings);
    float GetPreferredWidth(const vx::String& str, TextGenerationSettings settings);
    float GetPreferredHeight(const vx::String& str, TextGenerationSettings settings);
    // The same list every time, refilled on its first read after a layout.
    vx::Ref<vx::List<UIVertex>> get_verts();
    vx::Ref<vx::List<UICharInfo>> get_characters();
    vx::Ref<vx::List<UILineInfo>> get_lines();
    int32_t get_characterCountVisible();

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

private:
    bool PopulateAlways(const vx::String& str, const TextGenerationSettings& settings);
    static TextGenerationSettings ValidatedSettings(TextGenerationSettings settings);

    vx::String m_LastString;
    TextGenerationSettings m_LastSettings;
    bool m_HasGenerated = false;
    bool m_LastValid = false;
    vx::Ref<vx::List<UIVertex>> m_Verts;
    vx::Ref<vx::List<UICharInfo>> m_Characters;
    vx::Ref<vx::List<UILineInfo>> m_Lines;
    bool m_CachedVerts = false;
    bool m_CachedCharacters = false;
    bool m_CachedLines = false;
};
}
