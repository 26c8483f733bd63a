// VexelEngine.Font and VexelEngine.TextGenerator: members and their native
// calls, the generator's request cache and result lists.
#include "ScriptAPI/VexelEngine/Font.h"

#include <algorithm>
#include <limits>

#include "Runtime/Fonts/Font.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptAPI/VexelEngine/Debug.h"
#include "ScriptAPI/VexelEngine/FontBindings.h"
#include "ScriptAPI/VexelEngine/Mathf.h"

namespace VexelEngine
{
namespace
{
// Wraps any script object as the self argument; the text generator's native calls use it as well
// as the font's.
ScriptingObjectPtr FontSelf(vx::ScriptObject* self) { return ScriptingObjectPtr(self); }
}

vx::Ref<Object> Font::get_material()
{
    return vx::RefCast<Object>(
        VX_ICALL("VexelEngine.Font::get_material()", decltype(&Font_Get_Custom_PropMaterial))(FontSelf(this)));
}

bool Font::HasCharacter(int32_t c)
{
    // A script character has 16 bits, so only the low half of c is passed on: 65601 (65536 + 65)
    // asks about 65.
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
    // The delegate is taken once, so the test and the call agree even if a handler replaces the
    // field. With no handlers nothing happens.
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

bool TextGenerationSettings::CompareColors(Color left, Color right)
{
    // Colours are compared after conversion to Color32, so two float colours that convert to the
    // same four channels count as equal.
    const Color32 l(left), r(right);
    return l.r == r.r && l.g == r.g && l.b == r.b && l.a == r.a;
}

bool TextGenerationSettings::CompareVector2(Vector2 left, Vector2 right)
{
    // Each component may differ by the tolerance of Mathf::Approximately, so small float noise in
    // a rectangle does not force a new layout.
    return Mathf::Approximately(left.x, right.x) && Mathf::Approximately(left.y, right.y);
}

bool TextGenerationSettings::Equals(const TextGenerationSettings& other) const
{
    // Populate uses this to decide whether the last result can be reused. Integers, enums and
    // flags must match exactly, the scalar floats and vectors approximately, and the font goes
    // through the engine's own object equality rather than a pointer comparison.
    return CompareColors(color, other.color) && fontSize == other.fontSize &&
           Mathf::Approximately(scaleFactor, other.scaleFactor) && resizeTextMinSize == other.resizeTextMinSize &&
           resizeTextMaxSize == other.resizeTextMaxSize && Mathf::Approximately(lineSpacing, other.lineSpacing) &&
           fontStyle == other.fontStyle && richText == other.richText && textAnchor == other.textAnchor &&
           resizeTextForBestFit == other.resizeTextForBestFit && updateBounds == other.updateBounds &&
           horizontalOverflow == other.horizontalOverflow && verticalOverflow == other.verticalOverflow &&
           CompareVector2(generationExtents, other.generationExtents) && CompareVector2(pivot, other.pivot) &&
           Object::op_Equality(font, other.font);
}

// Room for 50 characters is the default; the lists start with 51 character and 204 vertex entries.
void TextGenerator::Construct() { ConstructWithCapacity(50); }

void TextGenerator::ConstructWithCapacity(int32_t initialCapacity)
{
    // A negative capacity from a caller is no room, and one too large for
    // four vertices a character is held where the count still fits.
    const int32_t characters =
        initialCapacity < 0 ? 1 : std::min(initialCapacity, std::numeric_limits<int32_t>::max() / 4 - 1) + 1;
    m_Verts = vx::New<vx::List<UIVertex>>();
    // The array sets the capacity while the count of 0 keeps the list empty, so the first fill can
    // use the reserved room.
    m_Verts->SetStorage(vx::New<vx::Array<UIVertex>>(characters * 4), 0);
    m_Characters = vx::New<vx::List<UICharInfo>>();
    m_Characters->SetStorage(vx::New<vx::Array<UICharInfo>>(characters), 0);
    m_Lines = vx::New<vx::List<UILineInfo>>();
    // Room for lines is a fixed 20, independent of the requested character capacity.
    m_Lines->SetStorage(vx::New<vx::Array<UILineInfo>>(20), 0);
    Init();
}

bool TextGenerator::Populate(const vx::String& str, const TextGenerationSettings& settings)
{
    // m_HasGenerated keeps the initial string and settings from passing for an earlier request.
    // The remembered result is returned as it was, so a request that failed before answers false
    // again without a new native call.
    if (m_HasGenerated && str == m_LastString && settings.Equals(m_LastSettings))
        return m_LastValid;
    return PopulateAlways(str, settings);
}

bool TextGenerator::PopulateAlways(const vx::String& str, const TextGenerationSettings& settings)
{
    m_LastString = str;
    m_HasGenerated = true;
    // The script lists still hold the previous layout; clearing the flags makes each getter fetch
    // again when it is next asked, so a list nobody reads costs nothing.
    m_CachedVerts = m_CachedCharacters = m_CachedLines = false;
    // Kept as asked, so a repeated request is answered without warning again.
    m_LastSettings = settings;
    // Only this adjusted copy goes to the native generator. For a font that is not dynamic, a
    // requested size of 14 reaches it as 0, while m_LastSettings still holds 14 for the comparison
    // in Populate.
    const TextGenerationSettings s = ValidatedSettings(settings);
    m_LastValid = Populate_Internal_cpp(str, s.font, s.color, s.fontSize, s.scaleFactor, s.lineSpacing, s.fontStyle,
                                        s.richText, s.resizeTextForBestFit, s.resizeTextMinSize, s.resizeTextMaxSize,
                                        s.verticalOverflow, s.horizontalOverflow, s.updateBounds, s.textAnchor,
                                        s.generationExtents.x, s.generationExtents.y, s.pivot.x, s.pivot.y,
                                        s.generateOutOfBounds);
    return m_LastValid;
}

// Takes the settings by value and returns the changed copy, so the caller's settings stay as they
// were.
TextGenerationSettings TextGenerator::ValidatedSettings(TextGenerationSettings settings)
{
    // The object test comes first so that get_dynamic is not called on a null or destroyed font;
    // such a font is handled like one that is not dynamic.
    if (Object::op_Implicit(settings.font) && settings.font->get_dynamic())
        return settings;
    // Size 0 with the normal style means no override was asked for, and then there is neither a
    // warning nor a change.
    if (settings.fontSize != 0 || settings.fontStyle != FontStyle_Normal)
    {
        Debug::LogWarning(vx::String("Font size and style overrides are only supported for dynamic fonts."));
        settings.fontSize = 0;
        settings.fontStyle = FontStyle_Normal;
    }
    if (settings.resizeTextForBestFit)
    {
        Debug::LogWarning(vx::String("BestFit is only suppoerted for dynamic fonts."));
        settings.resizeTextForBestFit = false;
    }
    return settings;
}

float TextGenerator::GetPreferredWidth(const vx::String& str, TextGenerationSettings settings)
{
    // With both directions free to overflow, the text is not confined by the generation extents,
    // and the bounds show how wide it wants to be. The settings are a copy, so the caller's values
    // survive.
    settings.horizontalOverflow = HorizontalWrapMode_Overflow;
    settings.verticalOverflow = VerticalWrapMode_Overflow;
    settings.updateBounds = true;
    // The measurement goes through the same generator and replaces its last result: lists read
    // afterwards belong to this layout until Populate runs with other settings. The bool is
    // ignored, so the extents are returned even when generation reports failure.
    Populate(str, settings);
    return get_rectExtents().width();
}

float TextGenerator::GetPreferredHeight(const vx::String& str, TextGenerationSettings settings)
{
    // Unlike the width measurement, the horizontal mode stays as the caller set it, because
    // wrapping at the given width decides how many lines add to the height.
    settings.verticalOverflow = VerticalWrapMode_Overflow;
    settings.updateBounds = true;
    Populate(str, settings);
    return get_rectExtents().height();
}

namespace
{
// A generator made without its script constructor still hands out lists.
template <class T>
const vx::Ref<vx::List<T>>& TextGeneratorList(vx::Ref<vx::List<T>>& list)
{
    // The new list is written into the member through the reference, so later calls fill and
    // return the same object.
    if (!list)
        list = vx::New<vx::List<T>>();
    return list;
}
}

vx::Ref<vx::List<UIVertex>> TextGenerator::get_verts()
{
    // The first read after a populate copies the vertices over from the native side; further reads
    // return the same list without a native call. The caller receives the generator's own list,
    // not a copy, and must copy it to keep its contents beyond the next populate.
    if (!m_CachedVerts)
    {
        GetVerticesInternal(TextGeneratorList(m_Verts));
        // Set after the fill, so that an exception from the native call leaves the flag clear and
        // the next read tries again.
        m_CachedVerts = true;
    }
    return TextGeneratorList(m_Verts);
}

vx::Ref<vx::List<UICharInfo>> TextGenerator::get_characters()
{
    // Follows the pattern of get_verts with its own flag, so reading characters does not fetch
    // vertices or lines.
    if (!m_CachedCharacters)
    {
        GetCharactersInternal(TextGeneratorList(m_Characters));
        m_CachedCharacters = true;
    }
    return TextGeneratorList(m_Characters);
}

vx::Ref<vx::List<UILineInfo>> TextGenerator::get_lines()
{
    // The flag for lines is separate too; PopulateAlways clears all three together.
    if (!m_CachedLines)
    {
        GetLinesInternal(TextGeneratorList(m_Lines));
        m_CachedLines = true;
    }
    return TextGeneratorList(m_Lines);
}

int32_t TextGenerator::get_characterCountVisible()
{
    if (vx::String::IsNullOrEmpty(m_LastString))
        return 0;
    // Each character takes four vertices and the last four are not counted: 24 vertices give (24 -
    // 4) / 4 = 5. With no vertices the division gives -1, which max raises to 0.
    const int32_t quads = std::max(0, (get_vertexCount() - 4) / 4);
    // The string length caps the count: with 24 vertices and a string of 3 characters the answer
    // is 3.
    return std::min(m_LastString.Length(), quads);
}

void TextGenerator::Init()
{
    // The pointer type comes from the declared native body, so a changed parameter list there
    // shows up here at compile time; the signature text is not checked that way.
    VX_ICALL("VexelEngine.TextGenerator::Init()", decltype(&TextGenerator_CUSTOM_Init))(this);
}

void TextGenerator::Dispose_cpp()
{
    VX_ICALL("VexelEngine.TextGenerator::Dispose_cpp()", decltype(&TextGenerator_CUSTOM_Dispose_cpp))(this);
}

// The vertical overflow comes before the horizontal one here, in the native signature and in the
// call from PopulateAlways. Both are plain integers, so swapping them in one place would compile
// and silently exchange the modes.
bool TextGenerator::Populate_Internal_cpp(vx::String str, vx::Ref<Font> font, Color color, int32_t fontSize,
                                          float scaleFactor, float lineSpacing, int32_t style, bool richText,
                                          bool resizeTextForBestFit, int32_t resizeTextMinSize,
                                          int32_t resizeTextMaxSize, int32_t verticalOverFlow,
                                          int32_t horizontalOverflow, bool updateBounds, int32_t anchor,
                                          float extentsX, float extentsY, float pivotX, float pivotY,
                                          bool generateOutOfBounds)
{
    // The native side takes the colour by reference in its own type, so a local copy is made that
    // lives until the call returns.
    const ColorRGBAf native(color.r, color.g, color.b, color.a);
    return VX_ICALL(
        "VexelEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(VexelEngine.TextGenerator,"
        "System.String,VexelEngine.Font,VexelEngine.Color&,System.Int32,System.Single,System.Single,"
        "System.Int32,System.Boolean,System.Boolean,System.Int32,System.Int32,System.Int32,System.Int32,"
        "System.Boolean,System.Int32,System.Single,System.Single,System.Single,System.Single,"
        "System.Boolean)",
        decltype(&TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal_cpp))(
        FontSelf(this), ICallString(str.Object()), ICallFont(ScriptingObjectPtr(font)), native, fontSize, scaleFactor,
        lineSpacing, style, richText, resizeTextForBestFit, resizeTextMinSize, resizeTextMaxSize, verticalOverFlow,
        horizontalOverflow, updateBounds, anchor, extentsX, extentsY, pivotX, pivotY, generateOutOfBounds);
}

Rect TextGenerator::get_rectExtents()
{
    // The native rectangle type differs from the script one, so the four values are carried over
    // one by one.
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
    // The list itself is handed over as a plain object for the native side to fill; get_verts is
    // the caller that adds caching.
    VX_ICALL("VexelEngine.TextGenerator::GetVerticesInternal(System.Object)",
             decltype(&TextGenerator_CUSTOM_GetVerticesInternal))(FontSelf(this), ScriptingObjectPtr(vertices));
}

vx::Ref<vx::Array<UIVertex>> TextGenerator::GetVerticesArray()
{
    // Asks the native side on every call and touches neither m_Verts nor its flag, unlike
    // get_verts.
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
    // Fills the given list, which for get_characters is the generator's own; calling it directly
    // leaves m_CachedCharacters as it was.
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
    // Like the other array getters, this bypasses the cached list and makes a native call each
    // time.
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
VX_REGISTER_CLASS(CharacterInfo, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(index);
    VX_FIELD(uv);
    VX_FIELD(vert);
    VX_FIELD(width);
    VX_FIELD(size);
    VX_FIELD(style);
    VX_FIELD(flipped);
}
// The text enums the styles share with the text generator's settings live
// with the fonts: a program that lays out text needs none of the GUI.
VX_REGISTER_ENUM(TextAnchor, "VexelEngine", vx::kEngineAssemblyName)
VX_REGISTER_ENUM(FontStyle, "VexelEngine", vx::kEngineAssemblyName)
VX_REGISTER_ENUM(VerticalWrapMode, "VexelEngine", vx::kEngineAssemblyName)
VX_REGISTER_ENUM(HorizontalWrapMode, "VexelEngine", vx::kEngineAssemblyName)
VX_REGISTER_CLASS(TextGenerationSettings, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(font);
    VX_FIELD(color);
    VX_FIELD(fontSize);
    VX_FIELD(lineSpacing);
    VX_FIELD(richText);
    VX_FIELD(scaleFactor);
    VX_FIELD(fontStyle);
    VX_FIELD(textAnchor);
    VX_FIELD(resizeTextForBestFit);
    VX_FIELD(resizeTextMinSize);
    VX_FIELD(resizeTextMaxSize);
    VX_FIELD(updateBounds);
    VX_FIELD(verticalOverflow);
    VX_FIELD(horizontalOverflow);
    VX_FIELD(generationExtents);
    VX_FIELD(pivot);
    VX_FIELD(generateOutOfBounds);
}
VX_REGISTER_CLASS(FontTextureRebuildCallback, "VexelEngine", vx::kEngineAssemblyName) {}
VX_REGISTER_CLASS(Font, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(textureRebuildCallback, vx::kFieldPrivate);
    VX_METHOD(get_material);
    VX_METHOD(HasCharacter);
    VX_METHOD(get_dynamic);
    VX_METHOD(get_fontSize);
    VX_METHOD(get_textureRebuildCallback);
    VX_METHOD(set_textureRebuildCallback);
    // The atlas callback at the end reaches this method through the script manager's common
    // classes, so it has to stay registered.
    VX_METHOD(InvokeTextureRebuilt_Internal);
}
VX_REGISTER_CLASS(TextGenerator, "VexelEngine", vx::kEngineAssemblyName)
{
    // Both forms are registered as script constructors; they make the lists and call Init. An
    // object allocated without running one of them gets its lists from TextGeneratorList on first
    // read.
    VX_CONSTRUCTOR(Construct);
    VX_CONSTRUCTOR(ConstructWithCapacity);
    VX_METHOD(Init);
    VX_METHOD(Dispose);
    VX_METHOD(Dispose_cpp);
    VX_METHOD(Invalidate);
    VX_METHOD(Populate);
    VX_METHOD(GetPreferredWidth);
    VX_METHOD(GetPreferredHeight);
    VX_METHOD(get_verts);
    VX_METHOD(get_characters);
    VX_METHOD(get_lines);
    VX_METHOD(get_characterCountVisible);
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

// The lists are handed to native code that uses its own declarations of these structs. The checks
// compare total sizes only, so the order and types of the fields must be kept in step by hand.
static_assert(sizeof(UIVertex) == sizeof(UI::UIVertex), "UIVertex crosses byte for byte");
static_assert(sizeof(UICharInfo) == sizeof(::UICharInfo), "UICharInfo crosses byte for byte");
static_assert(sizeof(UILineInfo) == sizeof(::UILineInfo), "UILineInfo crosses byte for byte");
}

namespace
{
// A native font's atlas rebuilt: the script method by name through the
// script manager's common classes, on the font's script object, which runs
// the handlers set on it.
class FontTextureRebuiltToScripts final : public IFontScriptCallbacks
{
public:
    void TextureRebuilt(::Font& font) override
    {
        // An atlas can be rebuilt in a process without a script manager; there are no handlers to
        // run then.
        MonoManager* manager = GetMonoManagerPtr();
        if (manager == nullptr)
            return;
        ScriptingMethodPtr method = manager->GetCommonClasses().font_InvokeTextureRebuilt_Internal;
        ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(&font);
        // A font without a script object has no place where handlers could be set, so the rebuild
        // passes without a call.
        if (method == nullptr || !wrapper)
            return;
        ScriptingInvocationNoArgs invocation(method);
        invocation.object = wrapper;
        // Ties an exception raised by a handler to this font through its instance id.
        invocation.objectInstanceIDContextForException = font.GetInstanceID();
        invocation.Invoke();
    }
};

// Must stay above the flag below: objects in one source file are initialised in order, and the
// installer is given this object's address, which stays valid because the object has static
// lifetime.
FontTextureRebuiltToScripts sFontTextureRebuiltToScripts;
// With the script Font class, whose handlers it runs: a program that links
// it gets the callback before anything runs.
const bool sFontTextureRebuiltInstalled = (SetIFontScriptCallbacks(&sFontTextureRebuiltToScripts), true);
}
