// The GUI skins of the data folder: the built-in skin's table of style
// values, the script objects that carry them, and the game's language
// skins with their file and resource-table entries.
#include "Tools/DataBuilder/GUISkinAssets.h"

#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptAPI/VexelEngine/GUISkin.h"
#include "Tools/DataBuilder/Canvas.h"
#include "Tools/DataBuilder/DataFileBuilder.h"
#include "Tools/DataBuilder/DataFolder.h"
#include "Tools/DataBuilder/FontAssets.h"
#include "Tools/DataBuilder/GameResources.h"
#include "Tools/DataBuilder/ShaderAssets.h"

const char kBuiltinSkinResourceName[] = "GameSkin/GameSkin.guiskin";
const char kBuiltinSkinObjectName[] = "GameSkin";

namespace
{
namespace VE = VexelEngine;

// Fixed file ids in the built-in resources.
constexpr int kGUISkinScriptFileID = 12001;
// Together with the script's id above, this is written as a reference into the built-in resources,
// so it has to equal the id the font has there. A different number would make the skins point at
// another object or at none.
constexpr int kBuiltinFontFileID = 10102;

// Ordinary text is slightly grey so that the full white of kBright can mark the hover and on
// states; kDim is darker still, for a text field at rest.
const ColorRGBAf kText(0.9f, 0.9f, 0.9f, 1.0f);
const ColorRGBAf kBright(1.0f, 1.0f, 1.0f, 1.0f);
const ColorRGBAf kDim(0.8f, 0.8f, 0.8f, 1.0f);
// A look that is never drawn: without a background the style falls back.
const SkinLook kNone = {nullptr, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f)};
// Offsets are given in the order left, right, top, bottom, here and in the brace lists below. {6,
// 6, 4, 4} is therefore 6 at each side and 4 above and below.
const SkinOffsets kZero = {0, 0, 0, 0};
const SkinOffsets kFour = {4, 4, 4, 4};

SkinLook Look(const char* texture, const ColorRGBAf& text) { return SkinLook{texture, text}; }

// The defaults of a new style, under its fixed name.
SkinStyle Plain(const char* name)
{
    // Empty braces zero every value first, so a style below has to state only what differs:
    // alignment 0, no wrapping, no clipping, no fixed size and font size 0 are already in place.
    SkinStyle style = {};
    style.name = name;
    // All eight looks are reset, so a state that a style leaves unset has no background of its
    // own.
    for (SkinLook& look : style.looks)
        look = kNone;
    style.border = style.margin = style.padding = style.overflow = kZero;
    // Styles stretch sideways unless they say otherwise, which is why those with a fixed width or
    // a width taken from their content turn this off below.
    style.stretchWidth = true;
    return style;
}

// The pieces of the 12-pixel panels (button, box, text field) keep their
// one-pixel edge and rounded corners inside a 4-pixel border, so the
// middle stretches. The toggle's 14-pixel box sits in the top left corner
// of its texture, with transparent texels right and below that stretch;
// the window's title strip is its top 18 rows.
std::vector<SkinStyle> MakeBuiltinSkinStyles()
{
    // The looks are set by index: 0 to 3 are normal, hover, active and focused, and 4 to 7 are the
    // same four for a control that is on.
    std::vector<SkinStyle> styles;

    SkinStyle box = Plain("box");
    box.looks[0] = Look("GameSkin/box.png", kText);
    box.border = kFour;
    box.margin = kFour;
    box.padding = {6, 6, 4, 4};
    box.alignment = 1;  // upper centre
    styles.push_back(box);

    SkinStyle button = Plain("button");
    button.looks[0] = Look("GameSkin/button.png", kText);
    button.looks[1] = Look("GameSkin/button hover.png", kBright);
    button.looks[2] = Look("GameSkin/button active.png", kText);
    button.looks[4] = Look("GameSkin/button on.png", kBright);
    button.looks[5] = Look("GameSkin/button on hover.png", kBright);
    // A button that is on shares the pressed picture with one that is off; only the text colour
    // tells index 6 from index 2. Focused, 3 and 7, stays without a look.
    button.looks[6] = Look("GameSkin/button active.png", kBright);
    button.border = kFour;
    button.margin = kFour;
    button.padding = {8, 8, 4, 4};
    button.alignment = 4;  // middle centre
    button.textClipping = 1;
    button.stretchWidth = false;
    styles.push_back(button);

    SkinStyle toggle = Plain("toggle");
    toggle.looks[0] = Look("GameSkin/toggle.png", kText);
    toggle.looks[1] = Look("GameSkin/toggle hover.png", kBright);
    toggle.looks[2] = Look("GameSkin/toggle active.png", kText);
    toggle.looks[4] = Look("GameSkin/toggle on.png", kText);
    toggle.looks[5] = Look("GameSkin/toggle on hover.png", kBright);
    toggle.looks[6] = Look("GameSkin/toggle on active.png", kText);
    // Only left and top are fixed, 14 each, which holds the box at its size in the corner; zero at
    // right and bottom leaves the rest free to stretch.
    toggle.border = {14, 0, 14, 0};
    toggle.margin = kFour;
    // 18 on the left is the 14-pixel box plus a gap of 4 before the text.
    toggle.padding = {18, 0, 0, 0};
    // The third value is the top: a negative overflow pulls the picture in, so the box is drawn
    // one pixel lower than the control's upper edge.
    toggle.overflow = {0, 0, -1, 0};
    toggle.textClipping = 1;
    toggle.stretchWidth = false;
    styles.push_back(toggle);

    SkinStyle label = Plain("label");
    label.looks[0] = Look(nullptr, kText);
    label.margin = kFour;
    label.padding = {6, 6, 4, 4};
    label.wordWrap = true;
    label.stretchWidth = true;
    styles.push_back(label);

    SkinStyle window = Plain("window");
    window.looks[0] = Look("GameSkin/window.png", kBright);
    window.looks[4] = Look("GameSkin/window on.png", kBright);
    // The top border of 18 equals the height of the title strip, so the strip keeps its height
    // however tall the window is. Change it together with the picture, the top padding and the
    // content offset.
    window.border = {8, 8, 18, 8};
    window.padding = {8, 8, 20, 5};
    window.alignment = 1;
    window.textClipping = 1;
    // The top padding of 20 keeps the window's content below the title strip, and this lifts the
    // title back into it: 20 - 18 leaves it 2 pixels under the window's upper edge.
    window.contentOffset = Vector2f(0.0f, -18.0f);
    styles.push_back(window);

    SkinStyle textField = Plain("textfield");
    textField.looks[0] = Look("GameSkin/textfield.png", kDim);
    textField.looks[1] = Look("GameSkin/textfield hover.png", kBright);
    // Focused and on share one lit picture. Active, index 2, is left without a look.
    textField.looks[3] = Look("GameSkin/textfield on.png", kBright);
    textField.looks[4] = Look("GameSkin/textfield on.png", kBright);
    textField.border = {3, 3, 3, 3};
    textField.margin = kFour;
    textField.padding = {3, 3, 3, 3};
    textField.textClipping = 1;
    styles.push_back(textField);

    // Copied once the text field is complete, so a change to the field above reaches the text area
    // too; only the name and the wrapping differ.
    SkinStyle textArea = textField;
    textArea.name = "textarea";
    textArea.wordWrap = true;
    styles.push_back(textArea);

    SkinStyle horizontalSlider = Plain("horizontalslider");
    horizontalSlider.looks[0] = Look("GameSkin/horizontalslider.png", kText);
    horizontalSlider.border = {3, 3, 1, 1};
    horizontalSlider.margin = kFour;
    // A 12-pixel control drawn as a 4-pixel track through its middle.
    horizontalSlider.overflow = {0, 0, -4, -4};
    horizontalSlider.imagePosition = kImageOnly;
    horizontalSlider.fixedHeight = 12;
    styles.push_back(horizontalSlider);

    SkinStyle horizontalThumb = Plain("horizontalsliderthumb");
    horizontalThumb.looks[0] = Look("GameSkin/slider thumb.png", kText);
    horizontalThumb.looks[1] = Look("GameSkin/slidert humb hover.png", kText);
    horizontalThumb.looks[2] = Look("GameSkin/slider thumb active.png", kText);
    horizontalThumb.padding = {6, 6, 0, 0};
    horizontalThumb.imagePosition = kImageOnly;
    horizontalThumb.fixedWidth = 12;
    horizontalThumb.fixedHeight = 12;
    horizontalThumb.stretchWidth = false;
    styles.push_back(horizontalThumb);

    SkinStyle verticalSlider = Plain("verticalslider");
    verticalSlider.looks[0] = Look("GameSkin/verticalslider.png", kText);
    verticalSlider.border = {1, 1, 3, 3};
    verticalSlider.margin = kFour;
    // The same thin track turned upright: 12 wide less 4 on the left and 4 on the right draws 4
    // pixels.
    verticalSlider.overflow = {-4, -4, 0, 0};
    verticalSlider.imagePosition = kImageOnly;
    verticalSlider.fixedWidth = 12;
    verticalSlider.stretchWidth = false;
    verticalSlider.stretchHeight = true;
    styles.push_back(verticalSlider);

    // Takes over the horizontal thumb's pictures and its 12 x 12 size; only the padding changes
    // axis, from the sides to top and bottom.
    SkinStyle verticalThumb = horizontalThumb;
    verticalThumb.name = "verticalsliderthumb";
    verticalThumb.padding = {0, 0, 6, 6};
    styles.push_back(verticalThumb);

    SkinStyle horizontalScrollbar = Plain("horizontalscrollbar");
    horizontalScrollbar.looks[0] = Look("GameSkin/horizontal scrollbar.png", kText);
    horizontalScrollbar.border = kFour;
    // The margin above is 1 instead of 4, which keeps the bar close to what lies over it; the
    // vertical bar does the same with its left margin.
    horizontalScrollbar.margin = {4, 4, 1, 4};
    horizontalScrollbar.imagePosition = kImageOnly;
    horizontalScrollbar.fixedHeight = 12;
    styles.push_back(horizontalScrollbar);

    SkinStyle horizontalScrollbarThumb = Plain("horizontalscrollbarthumb");
    horizontalScrollbarThumb.looks[0] = Look("GameSkin/horizontal scrollbar thumb.png", kText);
    horizontalScrollbarThumb.border = kFour;
    horizontalScrollbarThumb.padding = {6, 6, 0, 0};
    // The thumb is drawn one pixel inside its 12-pixel height on both edges, 12 - 1 - 1 = 10, so
    // the bar behind it shows as a rim.
    horizontalScrollbarThumb.overflow = {0, 0, -1, -1};
    horizontalScrollbarThumb.imagePosition = kImageOnly;
    horizontalScrollbarThumb.fixedHeight = 12;
    styles.push_back(horizontalScrollbarThumb);

    // The skin's textures have no arrows: the scrollbars' end buttons take
    // no room.
    SkinStyle leftButton = Plain("horizontalscrollbarleftbutton");
    // With no picture, no fixed size and no stretching, nothing in the style asks for space. The
    // style is still listed so that the skin's field gets a value from the table.
    leftButton.imagePosition = kImageOnly;
    leftButton.stretchWidth = false;
    styles.push_back(leftButton);
    SkinStyle rightButton = leftButton;
    rightButton.name = "horizontalscrollbarrightbutton";
    styles.push_back(rightButton);

    SkinStyle verticalScrollbar = Plain("verticalscrollbar");
    verticalScrollbar.looks[0] = Look("GameSkin/vertical scrollbar.png", kText);
    verticalScrollbar.border = kFour;
    verticalScrollbar.margin = {1, 4, 4, 4};
    verticalScrollbar.imagePosition = kImageOnly;
    verticalScrollbar.fixedWidth = 12;
    verticalScrollbar.stretchWidth = false;
    verticalScrollbar.stretchHeight = true;
    styles.push_back(verticalScrollbar);

    SkinStyle verticalScrollbarThumb = Plain("verticalscrollbarthumb");
    verticalScrollbarThumb.looks[0] = Look("GameSkin/vertical scrollbar thumb.png", kText);
    verticalScrollbarThumb.border = kFour;
    verticalScrollbarThumb.padding = {0, 0, 6, 6};
    verticalScrollbarThumb.overflow = {-1, -1, 0, 0};
    verticalScrollbarThumb.imagePosition = kImageOnly;
    verticalScrollbarThumb.fixedWidth = 12;
    verticalScrollbarThumb.stretchWidth = false;
    verticalScrollbarThumb.stretchHeight = true;
    styles.push_back(verticalScrollbarThumb);

    SkinStyle upButton = Plain("verticalscrollbarupbutton");
    upButton.imagePosition = kImageOnly;
    upButton.stretchWidth = false;
    styles.push_back(upButton);
    SkinStyle downButton = upButton;
    downButton.name = "verticalscrollbardownbutton";
    styles.push_back(downButton);

    // The scroll view draws nothing itself and keeps the plain defaults, but it needs an entry for
    // its field to be filled.
    styles.push_back(Plain("scrollview"));
    return styles;
}

// The skin's style fields by fixed name.
struct SkinField
{
    // Compared with SkinStyle::name by exact, case-sensitive match.
    const char* name;
    // A pointer to the member, so that one loop in FillSkin can assign any of the styles.
    vx::Ref<VE::GUIStyle> VE::GUISkin::*field;
};
// A style added to the table also needs a row here: FillSkin passes over a name without a row and
// reports nothing. The spelling has to agree on both sides, while the order of the rows does not
// matter to the lookup.
const SkinField kSkinFields[] = {
    {"box", &VE::GUISkin::m_box},
    {"button", &VE::GUISkin::m_button},
    {"toggle", &VE::GUISkin::m_toggle},
    {"label", &VE::GUISkin::m_label},
    {"window", &VE::GUISkin::m_window},
    {"textfield", &VE::GUISkin::m_textField},
    {"textarea", &VE::GUISkin::m_textArea},
    {"horizontalslider", &VE::GUISkin::m_horizontalSlider},
    {"horizontalsliderthumb", &VE::GUISkin::m_horizontalSliderThumb},
    {"verticalslider", &VE::GUISkin::m_verticalSlider},
    {"verticalsliderthumb", &VE::GUISkin::m_verticalSliderThumb},
    {"horizontalscrollbar", &VE::GUISkin::m_horizontalScrollbar},
    {"horizontalscrollbarthumb", &VE::GUISkin::m_horizontalScrollbarThumb},
    {"horizontalscrollbarleftbutton", &VE::GUISkin::m_horizontalScrollbarLeftButton},
    {"horizontalscrollbarrightbutton", &VE::GUISkin::m_horizontalScrollbarRightButton},
    {"verticalscrollbar", &VE::GUISkin::m_verticalScrollbar},
    {"verticalscrollbarthumb", &VE::GUISkin::m_verticalScrollbarThumb},
    {"verticalscrollbarupbutton", &VE::GUISkin::m_verticalScrollbarUpButton},
    {"verticalscrollbardownbutton", &VE::GUISkin::m_verticalScrollbarDownButton},
    {"scrollview", &VE::GUISkin::m_ScrollView},
};

// Destroys an object made with Object::Produce, holding the object creation lock around the
// delete. The lock is taken here, so callers do not take it themselves.
void FreeObject(Object* object)
{
    LockObjectCreation();
    delete_object_internal(object);
    UnlockObjectCreation();
}

// Copies side by side by name, so the table's order of left, right, top, bottom does not depend on
// how RectOffset lays out its members.
RectOffset ToOffset(const SkinOffsets& offsets)
{
    RectOffset offset;
    offset.m_Left = offsets.left;
    offset.m_Right = offsets.right;
    offset.m_Top = offsets.top;
    offset.m_Bottom = offsets.bottom;
    return offset;
}
}

// The caller's manager is read before anything is replaced, since the destructor has to put
// exactly that one back. Nested scopes therefore work as long as they end in reverse order.
ScopedScriptManager::ScopedScriptManager() : m_Callers(GetManagerPtrFromContext(ManagerContext::kMonoManager))
{
    m_Manager = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // The order matters: the reset comes before the assembly names so that it cannot undo them,
    // the names are set before AwakeFromLoad, and the manager enters the context only when it is
    // complete.
    m_Manager->Reset();
    m_Manager->m_AssemblyNames.assign(std::begin(kScriptAssemblyNames), std::end(kScriptAssemblyNames));
    m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    SetManagerPtrInContext(ManagerContext::kMonoManager, m_Manager);
}

ScopedScriptManager::~ScopedScriptManager()
{
    // The context is switched back before the manager is freed, so it never points at a destroyed
    // object.
    SetManagerPtrInContext(ManagerContext::kMonoManager, m_Callers);
    FreeObject(m_Manager);
}

const std::vector<SkinStyle>& BuiltinSkinStyles()
{
    // Built on the first call and kept for the life of the program, so references into the table
    // stay valid. The names and texture names in it are string literals and need no owner.
    static const std::vector<SkinStyle> styles = MakeBuiltinSkinStyles();
    return styles;
}

// Overwrites the values listed below and leaves the rest of the native style, such as a font of
// its own, as it was. A texture that findTexture does not know becomes an empty background without
// any report; FillSkin checks for that beforehand.
void DescribeStyle(const SkinStyle& description, GUIStyle& style,
                   const std::function<Texture2D*(const char*)>& findTexture)
{
    style.m_Name = description.name;
    for (int i = 0; i < 8; ++i)
    {
        // Index i means the same state in the description and in the native style, so the order of
        // SkinStyle::looks must follow GetStyleState.
        GUIStyleState& state = style.GetStyleState(i);
        const SkinLook& look = description.looks[i];
        state.m_Background = PPtr<Texture2D>(look.texture != nullptr ? findTexture(look.texture) : nullptr);
        state.m_TextColor = look.textColor;
    }
    style.m_Border = ToOffset(description.border);
    style.m_Margin = ToOffset(description.margin);
    style.m_Padding = ToOffset(description.padding);
    style.m_Overflow = ToOffset(description.overflow);
    style.m_Alignment = description.alignment;
    style.m_WordWrap = description.wordWrap;
    style.m_TextClipping = description.textClipping;
    style.m_ImagePosition = description.imagePosition;
    style.m_ContentOffset = description.contentOffset;
    style.m_FixedWidth = description.fixedWidth;
    style.m_FixedHeight = description.fixedHeight;
    style.m_StretchWidth = description.stretchWidth;
    style.m_StretchHeight = description.stretchHeight;
    style.m_FontSize = description.fontSize;
    style.m_FontStyle = description.fontStyle;
}

namespace
{
// Makes behaviour the skin; false with the reason in error.
bool FillSkin(MonoBehaviour& behaviour, MonoScript& script, const char* name, const std::vector<SkinStyle>& styles,
              const std::function<Texture2D*(const char*)>& findTexture, Font* font, std::string& error)
{
    // Named here, the class is linked into every program that writes skins.
    script.Rebuild(&VE::GUISkin::StaticScriptClass());
    // The behaviour is reset before it gets its name and script, and the script already has its
    // class by then. The instance can be asked for only after SetScript.
    behaviour.Reset();
    behaviour.SetName(name);
    behaviour.SetScript(PPtr<MonoScript>(&script));
    // The cast checks that the binding worked: without an instance of the GUISkin class there are
    // no fields to fill, and the function stops before touching any style.
    auto* skin = dynamic_cast<VE::GUISkin*>(behaviour.GetInstance().Get());
    if (skin == nullptr)
    {
        error = std::string(name) + ": the skin's script did not make a GUISkin";
        return false;
    }
    for (const SkinStyle& description : styles)
    {
        // Every named texture is looked up here and again in DescribeStyle, so findTexture must
        // give the same answer twice. The loop does not stop at a missing one; with several
        // missing, error names the last.
        for (const SkinLook& look : description.looks)
            if (look.texture != nullptr && findTexture(look.texture) == nullptr)
                error = std::string(name) + ": no built-in texture \"" + look.texture + "\"";
        for (const SkinField& field : kSkinFields)
        {
            // Styles without a matching row fall through all rows unused. Fields that no
            // description names keep what the instance already held, as most do in the language
            // skins, which describe only a label and a text field.
            if (std::strcmp(field.name, description.name) != 0)
                continue;
            vx::Ref<VE::GUIStyle> style = vx::New<VE::GUIStyle>();
            // The script style is a wrapper; its m_Ptr holds the native GUIStyle that receives the
            // values.
            DescribeStyle(description, *static_cast<GUIStyle*>(style->m_Ptr), findTexture);
            skin->*field.field = style;
        }
    }
    skin->m_Font = font != nullptr ? vx::Ref<VE::Object>(vx::RefCast<VE::Object>(Scripting::ScriptingWrapperFor(font)))
                                   : vx::Ref<VE::Object>();
    // No custom styles: an empty array, not the constructor's null entry.
    skin->m_CustomStyles = vx::New<VE::GUIStyleArray>(0);
    // Success is judged by error alone, so the caller must pass it in empty: text left from an
    // earlier step would turn a good skin into a failure.
    return error.empty();
}

// Produces the behaviour and hands it to the caller on success. On failure it is freed here, so a
// null result leaves nothing to clean up.
MonoBehaviour* MakeSkin(MonoScript& script, const char* name, const std::vector<SkinStyle>& styles,
                        const std::function<Texture2D*(const char*)>& findTexture, Font* font, std::string& error)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
        Object::Produce(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (FillSkin(*behaviour, script, name, styles, findTexture, font, error))
        return behaviour;
    FreeObject(behaviour);
    return nullptr;
}

// Finds a texture of resources by its name.
std::function<Texture2D*(const char*)> TextureAmong(const std::vector<Object*>& resources)
{
    // The list is captured by reference: the returned function must not outlive it, and it sees
    // objects added later. Names must match exactly, and the first match wins.
    return [&resources](const char* name) -> Texture2D* {
        for (Object* object : resources)
            if (auto* texture = dynamic_cast<Texture2D*>(object);
                texture != nullptr && std::strcmp(name, texture->GetName()) == 0)
                return texture;
        return nullptr;
    };
}
}  // namespace

MonoBehaviour* MakeBuiltinSkin(MonoScript& script, const std::vector<Object*>& resources, Font* font,
                               std::string& error)
{
    // The script must name its class, namespace and assembly before FillSkin binds it. An object
    // passed in with other values is overwritten.
    script.Init(std::string(), "GUISkin", "VexelEngine", kScriptAssemblyNames[0], false);
    return MakeSkin(script, kBuiltinSkinObjectName, BuiltinSkinStyles(), TextureAmong(resources), font, error);
}

bool MakeBuiltinSkin(MonoBehaviour& skin, MonoScript& script, const std::vector<Object*>& resources, Font* font,
                     std::string& error)
{
    script.Init(std::string(), "GUISkin", "VexelEngine", kScriptAssemblyNames[0], false);
    // The behaviour belongs to the caller, so unlike the overload above nothing is freed on
    // failure; it may then be partly filled.
    return FillSkin(skin, script, kBuiltinSkinObjectName, BuiltinSkinStyles(), TextureAmong(resources), font, error);
}

std::string AddBuiltinSkin(DataFileBuilder& builder, const BuiltinResourceManager& table,
                           std::vector<Object*>& resources, Font* font)
{
    // 0 stands for "not in the table". The loop runs to the end, so if the name occurred twice the
    // later entry would count; the script search below works the same way.
    int skinFileID = 0;
    for (const BuiltinResourceManager::Resource& resource : table.GetResources())
        if (resource.classID == MonoBehaviour::kClassID && std::strcmp(resource.name, kBuiltinSkinResourceName) == 0)
            skinFileID = resource.fileID;
    MonoScript* script = nullptr;
    for (Object* object : resources)
        if (auto* asset = dynamic_cast<MonoScript*>(object); asset != nullptr && std::strcmp(asset->GetName(), "GUISkin") == 0)
            script = asset;
    // A table without the skin is not an error: the result is the same empty string as on success,
    // so a caller cannot tell the two apart from it.
    if (skinFileID == 0 || script == nullptr)
        return std::string();
    std::string error;
    MonoBehaviour* skin = MakeBuiltinSkin(*script, resources, font, error);
    if (skin == nullptr)
        return error;
    // The skin joins the list only after the texture lookup over that same list is finished, and
    // from here on it is freed with the other resources.
    resources.push_back(skin);
    builder.AddObject(*skin, skinFileID);
    return std::string();
}

// ---- The game's language skins ---------------------------------------------------

const char* const kLanguageSkinNames[kLanguageSkinCount] = {"EnglishSkin", "ChineseSkin", "JapaneseSkin",
                                                           "SimChineseSkin", "OtherSkin"};
// The main data refers to the skins' file by this name, so the path given to
// WriteLanguageSkinsFile has to end in it for the references to resolve.
const char kLanguageSkinsFile[] = "resources.assets";

// Ids run from 1 to 5 for indexes 0 to 4, leaving out 0. The skins are written and referred to
// through this one function, which keeps the two files in agreement.
int LanguageSkinFileID(int index) { return 1 + index; }

namespace
{
// After the skins and the game's pictures.
constexpr int kCJKFontFileID = 100000;
}

const std::vector<SkinStyle>& LanguageSkinStyles()
{
    // The screens place every text themselves (alignment, wrapping and the
    // rectangle in design units): the label adds no room around it, and
    // the GUI colour gives its colour.
    // The text field (the game's name and text inputs) shows the built-in
    // field pictures, lit while it has the focus, with the text inside its
    // frame and clipped to it.
    static const std::vector<SkinStyle> styles = [] {
        SkinStyle label = Plain("label");
        label.looks[0] = Look(nullptr, kBright);
        // The built-in skin's field with white text (the GUI colour tints
        // it) and, like the label, no room around it.
        SkinStyle textField = Plain("textfield");
        // Starts from a copy of the built-in field, so its pictures, border, clipping and inner
        // padding of 3 follow any change in that table.
        for (const SkinStyle& builtin : BuiltinSkinStyles())
            if (std::strcmp(builtin.name, "textfield") == 0)
                textField = builtin;
        // All eight colours are replaced, including those of states without a picture.
        for (SkinLook& look : textField.looks)
            look.textColor = kBright;
        textField.margin = {0, 0, 0, 0};
        return std::vector<SkinStyle>{label, textField};
    }();
    return styles;
}

LanguageSkinReferences::LanguageSkinReferences(DataFileBuilder& builder)
    : m_File(builder.AddExternal(kLanguageSkinsFile))
{
    for (int i = 0; i < kLanguageSkinCount; ++i)
    {
        // Stands for the skin only while the pointers to it are written.
        Object* standIn = Object::Produce(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        builder.AddExternalObject(*standIn, m_File, LanguageSkinFileID(i));
        m_StandIns.push_back(standIn);
    }
}

LanguageSkinReferences::~LanguageSkinReferences()
{
    // The builder and the resource table still hold pointers to these objects until the main file
    // is written, so this must not run earlier.
    for (Object* standIn : m_StandIns)
        FreeObject(standIn);
}

void LanguageSkinReferences::List(ResourceManager& resources) const
{
    for (int i = 0; i < kLanguageSkinCount; ++i)
        resources.AddResource(kLanguageSkinNames[i], PPtr<Object>(m_StandIns[size_t(i)]));
}

std::string WriteLanguageSkinsFile(const std::string& path)
{
    // Declared first so that it is destroyed last: the skins are script objects and are all freed
    // at the end of this function while its manager is still in the context.
    ScopedScriptManager scriptManager;
    // The skins run the built-in "GUISkin" script; the English skin draws
    // with the built-in font.
    const int builtin = 1;
    DataFileBuilder builder;
    // The references below use the number 1 for the built-in resources, so that file must be added
    // before any other. The check runs before any object is made, so returning here leaves nothing
    // to free.
    if (builder.AddExternal(ShaderFileReference("vexel default resources")) != builtin)
        return "the language skins: the built-in resources are not the first external file";
    // This script serves two ends: in memory it binds the skins to their class, and in the file it
    // appears only as a reference to the built-in script asset.
    auto* script = static_cast<MonoScript*>(Object::Produce(MonoScript::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    script->Reset();
    script->Init(std::string(), "GUISkin", "VexelEngine", kScriptAssemblyNames[0], false);
    builder.AddExternalObject(*script, builtin, kGUISkinScriptFileID);
    Object* font = Object::Produce(Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    builder.AddExternalObject(*font, builtin, kBuiltinFontFileID);
    std::vector<Object*> made;
    // The Chinese, Japanese and Korean skins draw with the CJK face first;
    // its glyph atlas lives beside it.
    auto* cjkFont = static_cast<Font*>(Object::Produce(Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    cjkFont->Reset();
    cjkFont->SetName(kCJKFamily);
    auto* cjkAtlas = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    cjkAtlas->Reset();
    cjkAtlas->SetName(kCJKFamily);
    MakeFontAtlasTexture(*cjkAtlas);
    cjkFont->m_Texture = cjkAtlas;
    // Both objects are listed before the step that can fail, so the cleanup at the end frees them
    // even when they never reach the builder.
    made.push_back(cjkFont);
    made.push_back(cjkAtlas);
    std::string error = MakeCJKFont(*cjkFont);
    if (error.empty())
    {
        builder.AddObject(*cjkFont, kCJKFontFileID);
        builder.AddObject(*cjkAtlas, kCJKFontFileID + 1);
    }
    // The built-in pictures the skins show live in the built-in resources
    // file: stand-ins carry their places there. Listing the table reserves
    // instance ids with the installed loader, which writing must leave
    // alone.
    PersistentManagerHook* loader = GetPersistentManagerHook();
    SetPersistentManagerHook(nullptr);
    BuiltinResourceManager table;
    table.InitializeResources();
    SetPersistentManagerHook(loader);
    std::vector<Object*> standIns;
    const auto builtinTexture = [&](const char* name) -> Texture2D* {
        for (Object* standIn : standIns)
            if (std::strcmp(standIn->GetName(), name) == 0)
                return static_cast<Texture2D*>(standIn);
        for (const BuiltinResourceManager::Resource& resource : table.GetResources())
            if (resource.classID == Texture2D::kClassID && std::strcmp(resource.name, name) == 0)
            {
                Object* standIn = Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
                standIn->SetName(name);
                builder.AddExternalObject(*standIn, builtin, resource.fileID);
                standIns.push_back(standIn);
                return static_cast<Texture2D*>(standIn);
            }
        return nullptr;
    };
    // Index 0 must stay the English skin, as the position alone selects the built-in font; the
    // other four get the CJK font. The loop ends at the first failure, so error is empty on every
    // call.
    for (int i = 0; i < kLanguageSkinCount && error.empty(); ++i)
        if (MonoBehaviour* skin = MakeSkin(*script, kLanguageSkinNames[i], LanguageSkinStyles(), builtinTexture,
                                           i == 0 ? static_cast<Font*>(font) : cjkFont, error))
        {
            made.push_back(skin);
            builder.AddObject(*skin, LanguageSkinFileID(i));
        }
    if (error.empty())
        error = Art::TextFacesError();
    if (error.empty())
    {
        AddGameTextures(builder, made);
        AddGameSounds(builder, made);
    }
    // The builder works from the live objects, so nothing may be freed before this call returns.
    if (error.empty())
        error = builder.WriteFile(path);
    // Success and failure both pass through here. Once objects exist, the steps above record an
    // error and skip ahead instead of returning, so that this cleanup always runs.
    for (Object* object : made)
        FreeObject(object);
    for (Object* standIn : standIns)
        FreeObject(standIn);
    FreeObject(font);
    FreeObject(script);
    return error;
}
