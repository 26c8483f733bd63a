// Bodies of the native functions of Font and TextGenerator.
#include "ScriptAPI/VexelEngine/FontBindings.h"

#include <cstring>

#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/StoredEnum.h"
#include "ScriptAPI/VexelEngine/Font.h"

namespace
{
// The registry links this file; the script classes must come with it.
[[maybe_unused]] const vx::ScriptClass& gFontClass = VexelEngine::Font::StaticScriptClass();
// The attribute only quiets the unused-variable warning; it is the initializers that matter, since
// they call StaticScriptClass for both classes when the program starts.
[[maybe_unused]] const vx::ScriptClass& gTextGeneratorClass = VexelEngine::TextGenerator::StaticScriptClass();

// Takes the wrapped self down to its native generator. The dereference at the end relies on the
// raise not returning.
ScriptingTextGenerator& GetRef(const ICallTextGenerator& self)
{
    ScriptingTextGenerator* generator = self.GetPtr();
    if (generator == nullptr)
        Scripting::RaiseNullException("GetRef");
    return *generator;
}

// Scales and truncates, so 0.5 gives 127 (127.5 cut), not 128. The upper test comes before the
// cast because converting a float too large for uint8_t is undefined in C++.
uint8_t ColorByte(float v)
{
    // Written so that NaN gives 0.
    return !(v > 0.0f) ? 0 : v >= 1.0f ? 255 : uint8_t(v * 255.0f);
}

// The records of one kind: their count (0 while no layout is valid; the
// vertices are cut to vertexCount when one is), a script list refilled in
// place (its item array kept when large enough), or a new script array.
template <class Container>
using Records = Container ScriptingTextGenerator::*;

// The member pointer picks which container is counted, so one body serves vertices, characters and
// lines.
template <class Container>
int CountOf(const ICallTextGenerator& self, Records<Container> records)
{
    const ScriptingTextGenerator& generator = GetRef(self);
    return generator.valid ? int((generator.*records).size()) : 0;
}

// ScriptRecord has to be named by the caller, while Container is deduced from the member pointer.
template <class ScriptRecord, class Container>
void FillList(const ICallTextGenerator& self, const ScriptingObjectPtr& listObject, Records<Container> records)
{
    typedef typename Container::value_type NativeRecord;
    // The records are moved with memcpy, so both layouts must match byte for byte. This catches a
    // size change only; reordered fields of the same size would still compile.
    static_assert(sizeof(ScriptRecord) == sizeof(NativeRecord));
    // The cast gives null for a missing list and also for a list of another record type, so both
    // raise the same exception.
    auto* list = dynamic_cast<vx::List<ScriptRecord>*>(listObject.Get());
    if (list == nullptr)
        Scripting::RaiseArgumentException("The results list cannot be null");
    const Container& source = GetRef(self).*records;
    const int n = int(source.size());
    vx::Ref<vx::Array<ScriptRecord>> items = list->Items();
    // An array that is long enough is reused. With 12 records, a 40-item array stays and a 10-item
    // one is replaced by an array of exactly 12.
    if (!items || items->Length() < n)
        items = vx::New<vx::Array<ScriptRecord>>(n);
    // An empty container may hand out a null data pointer, which memcpy must not be given even for
    // zero bytes.
    if (n != 0)
        memcpy(items->Data(), source.data(), size_t(n) * sizeof(NativeRecord));
    // The count is passed separately because a reused array can be longer than n; items past n are
    // left over from an earlier fill.
    list->SetStorage(items, n);
}

// Returns a new copy on each call, so a script that edits the array does not change the generator.
template <class ScriptRecord, class Container>
ScriptingObjectPtr MakeArray(const ICallTextGenerator& self, Records<Container> records)
{
    typedef typename Container::value_type NativeRecord;
    static_assert(sizeof(ScriptRecord) == sizeof(NativeRecord));
    // Goes through CountOf, so a generator without a valid layout yields an empty array rather
    // than null.
    const int count = CountOf(self, records);
    vx::Ref<vx::Array<ScriptRecord>> array = vx::New<vx::Array<ScriptRecord>>(count);
    if (count != 0)
        memcpy(array->Data(), (GetRef(self).*records).data(), size_t(count) * sizeof(NativeRecord));
    return ScriptingObjectPtr(array);
}
}

ScriptingObjectPtr Font_Get_Custom_PropMaterial(ICallFont self)
{
    // A font without a default material answers with an empty handle instead of a wrapper.
    Vexel::Material* material = self.GetReference().m_DefaultMaterial;
    return material != nullptr ? Scripting::ScriptingWrapperFor(material) : ScriptingObjectPtr();
}

// The character arrives as 16 bits, so a single call cannot ask about a code point above 0xFFFF.
bool Font_CUSTOM_HasCharacter(ICallFont self, uint16_t c)
{
    return self.GetReference().HasCharacter(c, 0, 0);
}

bool Font_Get_Custom_PropDynamic(ICallFont self)
{
    return self.GetReference().IsDynamic();
}

int Font_Get_Custom_PropFontSize(ICallFont self)
{
    return self.GetReference().m_FontSize;
}

void TextGenerator_CUSTOM_Init(vx::NativeOwnedObject* self)
{
    // The script object owns this allocation through m_Ptr until Dispose_cpp deletes it.
    self->m_Ptr = new ScriptingTextGenerator();
}

void TextGenerator_CUSTOM_Dispose_cpp(vx::NativeOwnedObject* self)
{
    if (self == nullptr || self->m_Ptr == nullptr)
        return;
    // Cast back to the concrete type so that delete runs the generator's own destructor.
    delete static_cast<ScriptingTextGenerator*>(self->m_Ptr);
    self->m_Ptr = nullptr;
}

bool TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal_cpp(
    ICallTextGenerator self, ICallString str, ICallFont font, const ColorRGBAf& color, int fontSize, float scaleFactor,
    float lineSpacing, int style, bool richText, bool resizeTextForBestFit, int resizeTextMinSize,
    int resizeTextMaxSize, int verticalOverFlow, int horizontalOverflow, bool updateBounds, int anchor, float extentsX,
    float extentsY, float pivotX, float pivotY, bool generateOutOfBounds)
{
    // Fetched first, so a missing generator raises before any text is converted.
    ScriptingTextGenerator& generator = GetRef(self);
    // Must stay a named local: the layout call gets a bare pointer into this string's storage.
    const std::string text = str.AsUTF8();
    const ColorRGBA32 bytes(ColorByte(color.r), ColorByte(color.g), ColorByte(color.b), ColorByte(color.a));
    // The overflow modes come from a script's (or a stored text's) fields.
    const VerticalWrapMode vertical =
        CheckedEnum(verticalOverFlow, kVerticalTruncate, kVerticalOverflow, kVerticalTruncate, "Vertical overflow");
    const HorizontalWrapMode horizontal =
        CheckedEnum(horizontalOverflow, kHorizontalWrap, kHorizontalOverflow, kHorizontalWrap, "Horizontal overflow");
    ScriptingTextGenerator::GetStringRenderInfo(generator, text.c_str(), font.GetPtr(), bytes, fontSize, scaleFactor,
                                                lineSpacing, style, richText, resizeTextForBestFit, resizeTextMinSize,
                                                resizeTextMaxSize, vertical, horizontal, updateBounds, anchor,
                                                Vector2f(extentsX, extentsY), Vector2f(pivotX, pivotY),
                                                generateOutOfBounds);
    // The same flag that CountOf tests: after a false result the three counts read 0.
    return generator.valid;
}

Rectf TextGenerator_Get_Custom_PropRectExtents(ICallTextGenerator self)
{
    const ScriptingTextGenerator& generator = GetRef(self);
    // The generator keeps only a size, so the rectangle's origin is fixed at 0, 0.
    return Rectf(0.0f, 0.0f, generator.rectSize.x, generator.rectSize.y);
}

int TextGenerator_Get_Custom_PropVertexCount(ICallTextGenerator self)
{
    return CountOf(self, &ScriptingTextGenerator::verts);
}

void TextGenerator_CUSTOM_GetVerticesInternal(ICallTextGenerator self, ScriptingObjectPtr vertices)
{
    FillList<VexelEngine::UIVertex>(self, vertices, &ScriptingTextGenerator::verts);
}

ScriptingObjectPtr TextGenerator_CUSTOM_GetVerticesArray(ICallTextGenerator self)
{
    return MakeArray<VexelEngine::UIVertex>(self, &ScriptingTextGenerator::verts);
}

int TextGenerator_Get_Custom_PropCharacterCount(ICallTextGenerator self)
{
    return CountOf(self, &ScriptingTextGenerator::chars);
}

void TextGenerator_CUSTOM_GetCharactersInternal(ICallTextGenerator self, ScriptingObjectPtr characters)
{
    FillList<VexelEngine::UICharInfo>(self, characters, &ScriptingTextGenerator::chars);
}

ScriptingObjectPtr TextGenerator_CUSTOM_GetCharactersArray(ICallTextGenerator self)
{
    return MakeArray<VexelEngine::UICharInfo>(self, &ScriptingTextGenerator::chars);
}

int TextGenerator_Get_Custom_PropLineCount(ICallTextGenerator self)
{
    return CountOf(self, &ScriptingTextGenerator::lines);
}

void TextGenerator_CUSTOM_GetLinesInternal(ICallTextGenerator self, ScriptingObjectPtr lines)
{
    FillList<VexelEngine::UILineInfo>(self, lines, &ScriptingTextGenerator::lines);
}

ScriptingObjectPtr TextGenerator_CUSTOM_GetLinesArray(ICallTextGenerator self)
{
    return MakeArray<VexelEngine::UILineInfo>(self, &ScriptingTextGenerator::lines);
}

int TextGenerator_Get_Custom_PropFontSizeUsedForBestFit(ICallTextGenerator self)
{
    // Unlike the counts, this is returned without looking at the valid flag.
    return GetRef(self).fontSizeUsedForBestFit;
}
