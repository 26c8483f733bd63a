// VexelEngine.Font and VexelEngine.TextGenerator: members and their native
// calls.
#include "ScriptAPI/VexelEngine/Font.h"

#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/FontBindings.h"

namespace VexelEngine
{
namespace
{
ScriptingObjectPtr FontSelf(vx::ScriptObject* self) { return ScriptingObjectPtr(self); }
}

vx::Ref<Object> Font::get_material()
{
    return vx::RefCast<Object>(
        VX_ICALL("VexelEngine.Font::get_material()", decltype(&Font_Get_Custom_PropMaterial))(FontSelf(this)));
}

bool Font::HasCharacter(int32_t c)
{
    return VX_ICALL("VexelEngine.Font::HasCharacter(System.Char)", decltype(&Font_CUSTOM_HasCharacter))(FontSelf(this), uint16_t(c));
}

bool Font::get_dynamic()
{
    return VX_ICALL("VexelEngine.Font::get_dynamic()", decltype(&Font_Get_Custom_PropDynamic))(FontSelf(this));
}

int32_t Font::get_fontSize()
{
    return VX_ICALL("VexelEngine.Font::get_fontSize()", decltype(&Font_Get_Custom_PropFontSize))(FontSelf(this));
}

void Font::InvokeTextureRebuilt_Internal()
{
    if (vx::Ref<FontTextureRebuildCallback> callback = textureRebuildCallback)
        callback->Invoke();
}

TextGenerator::~TextGenerator()
{
    // A finalizer lets no script exception out.
    try
    {
        Dispose_cpp();
    }
    catch (...)
    {
    }
}

void TextGenerator::Construct() { Init(); }

void TextGenerator::Init()
{
    VX_ICALL("VexelEngine.TextGenerator::Init()", decltype(&TextGenerator_CUSTOM_Init))(this);
}

void TextGenerator::Dispose_cpp()
{
    VX_ICALL("VexelEngine.TextGenerator::Dispose_cpp()", decltype(&TextGenerator_CUSTOM_Dispose_cpp))(this);
}

bool TextGenerator::Populate_Internal_cpp(vx::String str, vx::Ref<Font> font, Color color, int32_t fontSize,
                                          float scaleFactor, float lineSpacing, int32_t style, bool richText,
                                          bool resizeTextForBestFit, int32_t resizeTextMinSize,
                                          int32_t resizeTextMaxSize, int32_t verticalOverFlow,
                                          int32_t horizontalOverflow, bool updateBounds, int32_t anchor,
                                          float extentsX, float extentsY, float pivotX, float pivotY,
                                          bool generateOutOfBounds)
{
    const ColorRGBAf native(color.r, color.g, color.b, color.a);
    return VX_ICALL("VexelEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp",
                    decltype(&TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal_cpp))(
        FontSelf(this), ICallString(str.Object()), ICallFont(ScriptingObjectPtr(font)), native, fontSize, scaleFactor, lineSpacing,
        style, richText, resizeTextForBestFit, resizeTextMinSize, resizeTextMaxSize, verticalOverFlow,
        horizontalOverflow, updateBounds, anchor, extentsX, extentsY, pivotX, pivotY, generateOutOfBounds);
}

Rect TextGenerator::get_rectExtents()
{
    const Rectf r = VX_ICALL("VexelEngine.TextGenerator::get_rectExtents()",
                             decltype(&TextGenerator_Get_Custom_PropRectExtents))(FontSelf(this));
    return Rect(r.x, r.y, r.width, r.height);
}

int32_t TextGenerator::get_vertexCount()
{
    return VX_ICALL("VexelEngine.TextGenerator::get_vertexCount()",
                    decltype(&TextGenerator_Get_Custom_PropVertexCount))(FontSelf(this));
}

void TextGenerator::GetVerticesInternal(vx::Ref<vx::List<UIVertex>> vertices)
{
    VX_ICALL("VexelEngine.TextGenerator::GetVerticesInternal(System.Object)",
             decltype(&TextGenerator_CUSTOM_GetVerticesInternal))(FontSelf(this), ScriptingObjectPtr(vertices));
}

vx::Ref<vx::Array<UIVertex>> TextGenerator::GetVerticesArray()
{
    return vx::RefCast<vx::Array<UIVertex>>(VX_ICALL("VexelEngine.TextGenerator::GetVerticesArray()",
                                                     decltype(&TextGenerator_CUSTOM_GetVerticesArray))(FontSelf(this)));
}

int32_t TextGenerator::get_characterCount()
{
    return VX_ICALL("VexelEngine.TextGenerator::get_characterCount()",
                    decltype(&TextGenerator_Get_Custom_PropCharacterCount))(FontSelf(this));
}

void TextGenerator::GetCharactersInternal(vx::Ref<vx::List<UICharInfo>> characters)
{
    VX_ICALL("VexelEngine.TextGenerator::GetCharactersInternal(System.Object)",
             decltype(&TextGenerator_CUSTOM_GetCharactersInternal))(FontSelf(this), ScriptingObjectPtr(characters));
}

vx::Ref<vx::Array<UICharInfo>> TextGenerator::GetCharactersArray()
{
    return vx::RefCast<vx::Array<UICharInfo>>(
        VX_ICALL("VexelEngine.TextGenerator::GetCharactersArray()",
                 decltype(&TextGenerator_CUSTOM_GetCharactersArray))(FontSelf(this)));
}

int32_t TextGenerator::get_lineCount()
{
    return VX_ICALL("VexelEngine.TextGenerator::get_lineCount()",
                    decltype(&TextGenerator_Get_Custom_PropLineCount))(FontSelf(this));
}

void TextGenerator::GetLinesInternal(vx::Ref<vx::List<UILineInfo>> lines)
{
    VX_ICALL("VexelEngine.TextGenerator::GetLinesInternal(System.Object)",
             decltype(&TextGenerator_CUSTOM_GetLinesInternal))(FontSelf(this), ScriptingObjectPtr(lines));
}

vx::Ref<vx::Array<UILineInfo>> TextGenerator::GetLinesArray()
{
    return vx::RefCast<vx::Array<UILineInfo>>(VX_ICALL("VexelEngine.TextGenerator::GetLinesArray()",
                                                       decltype(&TextGenerator_CUSTOM_GetLinesArray))(FontSelf(this)));
}

int32_t TextGenerator::get_fontSizeUsedForBestFit()
{
    return VX_ICALL("VexelEngine.TextGenerator::get_fontSizeUsedForBestFit()",
                    decltype(&TextGenerator_Get_Custom_PropFontSizeUsedForBestFit))(FontSelf(this));
}

VX_REGISTER_CLASS(UIVertex, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(position);
    VX_FIELD(normal);
    VX_FIELD(color);
    VX_FIELD(uv0);
    VX_FIELD(uv1);
    VX_FIELD(tangent);
}
VX_REGISTER_CLASS(UICharInfo, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(cursorPos);
    VX_FIELD(charWidth);
}
VX_REGISTER_CLASS(UILineInfo, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(startCharIdx);
    VX_FIELD(height);
}
VX_REGISTER_CLASS(FontTextureRebuildCallback, "VexelEngine", vx::kEngineAssemblyName) {}
VX_REGISTER_CLASS(Font, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(textureRebuildCallback, vx::kFieldPrivate);
    VX_METHOD(get_material);
    VX_METHOD(HasCharacter);
    VX_METHOD(get_dynamic);
    VX_METHOD(get_fontSize);
    VX_METHOD(InvokeTextureRebuilt_Internal);
}
VX_REGISTER_CLASS(TextGenerator, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_CONSTRUCTOR(Construct);
    VX_METHOD(Init);
    VX_METHOD(Dispose_cpp);
    VX_METHOD(Populate_Internal_cpp);
    VX_METHOD(get_rectExtents);
    VX_METHOD(get_vertexCount);
    VX_METHOD(GetVerticesInternal);
    VX_METHOD(GetVerticesArray);
    VX_METHOD(get_characterCount);
    VX_METHOD(GetCharactersInternal);
    VX_METHOD(GetCharactersArray);
    VX_METHOD(get_lineCount);
    VX_METHOD(GetLinesInternal);
    VX_METHOD(GetLinesArray);
    VX_METHOD(get_fontSizeUsedForBestFit);
}

static_assert(sizeof(UIVertex) == sizeof(UI::UIVertex), "UIVertex crosses byte for byte");
static_assert(sizeof(UICharInfo) == sizeof(::UICharInfo), "UICharInfo crosses byte for byte");
static_assert(sizeof(UILineInfo) == sizeof(::UILineInfo), "UILineInfo crosses byte for byte");
}
