// The built-in GUI skin end to end: the data builder writes it into the
// built-in resources, the player loads it as the GUI's default skin, every
// style holds the values written, with its textures and font resolved, and
// a button a behaviour draws without a skin of its own shows the skin's
// button texture in the player's screenshot.
#include "Tests/Player/PlayerTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "PlatformDependent/rEvudoVaveri/PlayerRun.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Utilities/File.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/GUI.h"

#include "Runtime/Fonts/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIBindings.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Scripting/Scripting.h"
#include "ScriptAPI/VexelEngine/GUISkin.h"
#include "ScriptAPI/VexelEngine/Resources.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataBuilder/FontAssets.h"
#include "Tools/DataBuilder/GUISkinAssets.h"
#include "Tools/DataBuilder/SerializedFileFormat.h"

namespace SkinScripts
{
namespace VE = VexelEngine;

// Draws one button with whatever skin the GUI gives it.
class SkinButton : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(SkinButton, VE::MonoBehaviour)
    void OnGUI() { VE::GUI::Button(VE::Rect(40.0f, 40.0f, 120.0f, 60.0f), vx::String("")); }
};
VX_REGISTER_CLASS(SkinButton, "Tests", "PlayerTests.dll") { VX_METHOD(OnGUI); }
}  // namespace SkinScripts

namespace
{
namespace VE = VexelEngine;

// The native record behind a skin's style.
const GUIStyle& NativeOf(const vx::Ref<VE::GUIStyle>& style) { return *static_cast<const GUIStyle*>(style->m_Ptr); }

std::string TextureName(const GUIStyleState& state)
{
    Texture2D* texture = state.m_Background;
    return texture != nullptr ? texture->GetName() : std::string();
}

void ExpectOffsets(const SkinOffsets& expected, const RectOffset& actual, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(expected.left, actual.m_Left);
    EXPECT_EQ(expected.right, actual.m_Right);
    EXPECT_EQ(expected.top, actual.m_Top);
    EXPECT_EQ(expected.bottom, actual.m_Bottom);
}

class BuiltinSkinTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        WriteFullDataFolder();
        StartPlayer();
    }

    // The GUI's default skin, as the script side asks for it.
    vx::Ref<VE::GUISkin> DefaultSkin()
    {
        return vx::RefCast<VE::GUISkin>(GUIUtility_CUSTOM_Internal_GetDefaultSkin(0));
    }
};

TEST_F(BuiltinSkinTest, TheDefaultSkinIsTheBuiltinSkinWithEveryStyleAsWritten)
{
    ScopedLogCapture log;
    const vx::Ref<VE::GUISkin> skin = DefaultSkin();
    ASSERT_FALSE(skin.IsNull());
    // Only mode 0 has a built-in skin; the default skin is it whatever the mode.
    EXPECT_EQ(nullptr, GetBuiltinSkin(1));
    EXPECT_EQ(skin.Get(), GUIUtility_CUSTOM_Internal_GetDefaultSkin(2).Get());
    EXPECT_EQ(vx::String("GameSkin"), skin->get_name());

    // Every style of the table, found by its name in the loaded skin.
    for (const SkinStyle& expected : BuiltinSkinStyles())
    {
        SCOPED_TRACE(expected.name);
        const vx::Ref<VE::GUIStyle> style = skin->FindStyle(vx::String(expected.name));
        ASSERT_FALSE(style.IsNull());
        const GUIStyle& native = NativeOf(style);
        EXPECT_EQ(expected.name, native.m_Name);
        const GUIStyleState* looks = &native.m_Normal;
        for (int i = 0; i < 8; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(expected.looks[i].texture != nullptr ? expected.looks[i].texture : "", TextureName(looks[i]));
            const ColorRGBAf& colour = looks[i].m_TextColor;
            const ColorRGBAf& want = expected.looks[i].textColor;
            EXPECT_TRUE(want.r == colour.r && want.g == colour.g && want.b == colour.b && want.a == colour.a)
                << colour.r << " " << colour.g << " " << colour.b << " " << colour.a;
        }
        ExpectOffsets(expected.border, native.m_Border, "border");
        ExpectOffsets(expected.margin, native.m_Margin, "margin");
        ExpectOffsets(expected.padding, native.m_Padding, "padding");
        ExpectOffsets(expected.overflow, native.m_Overflow, "overflow");
        EXPECT_EQ(expected.alignment, native.m_Alignment);
        EXPECT_EQ(expected.wordWrap, native.m_WordWrap);
        EXPECT_EQ(expected.textClipping, native.m_TextClipping);
        EXPECT_EQ(expected.imagePosition, native.m_ImagePosition);
        EXPECT_EQ(expected.contentOffset, native.m_ContentOffset);
        EXPECT_EQ(expected.fixedWidth, native.m_FixedWidth);
        EXPECT_EQ(expected.fixedHeight, native.m_FixedHeight);
        EXPECT_EQ(expected.stretchWidth, native.m_StretchWidth);
        EXPECT_EQ(expected.stretchHeight, native.m_StretchHeight);
        EXPECT_EQ(expected.fontSize, native.m_FontSize);
        EXPECT_EQ(expected.fontStyle, native.m_FontStyle);
    }

    // The skin draws with the built-in font, carries the settings'
    // defaults and no custom style.
    Font* builtinFont = static_cast<Font*>(FindGUIBuiltinResource(Font::kClassID, "Arial.ttf"));
    ASSERT_NE(nullptr, builtinFont);
    ASSERT_FALSE(skin->font().IsNull());
    EXPECT_EQ(builtinFont->GetInstanceID(), Scripting::GetInstanceIDFromScriptingWrapper(skin->font()));
    ASSERT_FALSE(skin->settings().IsNull());
    EXPECT_TRUE(skin->settings()->m_DoubleClickSelectsWord);
    EXPECT_EQ(-1.0f, skin->settings()->m_CursorFlashSpeed);
    ASSERT_FALSE(skin->customStyles().IsNull());
    EXPECT_EQ(0, skin->customStyles()->Length());
    EXPECT_EQ(0, log.Count("custom styles is null"));
}

TEST_F(BuiltinSkinTest, TheControlsFindTheirLooksInTheDefaultSkin)
{
    // What the controls draw with, independent of the writer's table.
    struct Case
    {
        vx::Ref<VE::GUIStyle> (*style)(VE::GUISkin&);
        int look;
        const char* texture;
        int borderLeft, paddingLeft, marginTop;
        int alignment;
    };
    const Case cases[] = {
        {[](VE::GUISkin& s) { return s.button(); }, 0, "GameSkin/button.png", 4, 8, 4, 4},
        {[](VE::GUISkin& s) { return s.button(); }, 1, "GameSkin/button hover.png", 4, 8, 4, 4},
        {[](VE::GUISkin& s) { return s.button(); }, 2, "GameSkin/button active.png", 4, 8, 4, 4},
        {[](VE::GUISkin& s) { return s.button(); }, 4, "GameSkin/button on.png", 4, 8, 4, 4},
        {[](VE::GUISkin& s) { return s.box(); }, 0, "GameSkin/box.png", 4, 6, 4, 1},
        {[](VE::GUISkin& s) { return s.window(); }, 0, "GameSkin/window.png", 8, 8, 0, 1},
        {[](VE::GUISkin& s) { return s.window(); }, 4, "GameSkin/window on.png", 8, 8, 0, 1},
        {[](VE::GUISkin& s) { return s.toggle(); }, 5, "GameSkin/toggle on hover.png", 14, 18, 4, 0},
        {[](VE::GUISkin& s) { return s.textField(); }, 3, "GameSkin/textfield on.png", 3, 3, 4, 0},
        {[](VE::GUISkin& s) { return s.textArea(); }, 1, "GameSkin/textfield hover.png", 3, 3, 4, 0},
        {[](VE::GUISkin& s) { return s.horizontalSliderThumb(); }, 1, "GameSkin/slidert humb hover.png", 0, 6, 0, 0},
        {[](VE::GUISkin& s) { return s.verticalScrollbar(); }, 0, "GameSkin/vertical scrollbar.png", 4, 0, 4, 0},
        {[](VE::GUISkin& s) { return s.label(); }, 0, "", 0, 6, 4, 0},
    };
    const vx::Ref<VE::GUISkin> skin = DefaultSkin();
    ASSERT_FALSE(skin.IsNull());
    for (const Case& c : cases)
    {
        const GUIStyle& style = NativeOf(c.style(*skin));
        SCOPED_TRACE(style.m_Name + " look " + std::to_string(c.look));
        EXPECT_EQ(c.texture, TextureName((&style.m_Normal)[c.look]));
        EXPECT_EQ(c.borderLeft, style.m_Border.m_Left);
        EXPECT_EQ(c.paddingLeft, style.m_Padding.m_Left);
        EXPECT_EQ(c.marginTop, style.m_Margin.m_Top);
        EXPECT_EQ(c.alignment, style.m_Alignment);
    }
    // The label wraps words, the text field does not, the text area does.
    EXPECT_TRUE(skin->label()->wordWrap());
    EXPECT_FALSE(skin->textField()->wordWrap());
    EXPECT_TRUE(skin->textArea()->wordWrap());
    // The states' script handles were refreshed when the skin was enabled.
    EXPECT_FALSE(skin->button()->normal()->background().IsNull());
    EXPECT_TRUE(skin->label()->normal()->background().IsNull());
}

TEST_F(BuiltinSkinTest, TheGamesLanguageSkinsLoadAsResourcesWithTheirLabelStyleAndTheirFaces)
{
    Font* builtinFont = static_cast<Font*>(FindGUIBuiltinResource(Font::kClassID, "Arial.ttf"));
    ASSERT_NE(nullptr, builtinFont);
    // The names the game's platform set-up loads, in its order.
    for (const char* name : {"EnglishSkin", "ChineseSkin", "JapaneseSkin", "SimChineseSkin", "OtherSkin"})
    {
        SCOPED_TRACE(name);
        ScopedLogCapture log;
        const vx::Ref<VE::GUISkin> skin = vx::RefCast<VE::GUISkin>(VE::Resources::Load(vx::String(name)));
        ASSERT_FALSE(skin.IsNull());
        EXPECT_EQ(vx::String(name), skin->get_name());
        // English draws with the built-in font; the others name the CJK face
        // first, which the data folder's Fonts/ holds.
        const int fontID = Scripting::GetInstanceIDFromScriptingWrapper(skin->font());
        if (std::strcmp(name, "EnglishSkin") == 0)
        {
            EXPECT_EQ(builtinFont->GetInstanceID(), fontID);
        }
        else
        {
            auto* font = dynamic_cast<Font*>(Object::IDToPointerNoThreadCheck(fontID));
            ASSERT_NE(nullptr, font);
            ASSERT_FALSE(font->m_FontNames.empty());
            EXPECT_EQ(kCJKFamily, font->m_FontNames.front());
            EXPECT_TRUE(font->IsDynamic());
            EXPECT_NE(nullptr, font->GetTexture());
        }
        // The label the screens draw with: white (the GUI colour tints it),
        // no room around the text, no wrapping unless a screen asks.
        const GUIStyle& label = NativeOf(skin->label());
        EXPECT_EQ("label", label.m_Name);
        EXPECT_TRUE(label.m_Normal.m_TextColor.r == 1.0f && label.m_Normal.m_TextColor.a == 1.0f);
        EXPECT_EQ(0, label.m_Padding.m_Left + label.m_Padding.m_Top + label.m_Margin.m_Left + label.m_Margin.m_Top);
        EXPECT_FALSE(label.m_WordWrap);
        // The text field shows the built-in field pictures, lit with the
        // focus, its text inside the frame and clipped to it.
        const GUIStyle& field = NativeOf(skin->textField());
        EXPECT_EQ("textfield", field.m_Name);
        EXPECT_EQ("GameSkin/textfield.png", TextureName(field.m_Normal));
        EXPECT_EQ("GameSkin/textfield on.png", TextureName(field.m_Focused));
        EXPECT_EQ(3, field.m_Padding.m_Left);
        EXPECT_EQ(3, field.m_Border.m_Top);
        EXPECT_EQ(1, field.m_TextClipping);
        // The other standard styles are there, plain.
        ASSERT_FALSE(skin->FindStyle(vx::String("button")).IsNull());
        EXPECT_EQ("", TextureName(NativeOf(skin->button()).m_Normal));
        EXPECT_EQ(0, log.Count("corrupted"));
        EXPECT_EQ(0, log.Count("serialization layout"));
    }
    // A name with no skin finds nothing.
    EXPECT_TRUE(VE::Resources::Load(vx::String("KoreanSkin")).IsNull());
}

class BuiltinSkinScreenshotTest : public PlayerTest
{
};

TEST_F(BuiltinSkinScreenshotTest, AButtonDrawnWithTheDefaultSkinShowsTheSkinsButtonTexture)
{
    WriteData([](const std::string& folder) {
        ASSERT_EQ("", WriteDataFolder(folder, {{"SkinButton", "SkinButton", "Tests", "PlayerTests.dll"}}));
    });
    ScopedTempFolder files;
    PlayerRunOptions options;
    options.dataFolder = m_Data.Path();
    options.batchMode = true;
    options.frames = 2;
    options.screenshot = files.Path() + "/button.png";
    options.screenWidth = 240;
    options.screenHeight = 160;
    ScopedLogCapture log;
    PlayerRunResult result;
    ASSERT_EQ(0, RunPlayer(options, m_Data.Path(), &result));
    ASSERT_TRUE(result.screenshotWritten);
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPNGFileAsRGBA(options.screenshot, pixels, width, height));
    ASSERT_EQ(240, width);
    ASSERT_EQ(160, height);
    // GUI coordinates: y from the top; the file's rows are bottom first.
    const auto at = [&](int x, int y) {
        const uint8_t* p = &pixels[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // The button's texture: a one-pixel near-black edge around a grey fill
    // (96, darkening towards the bottom), nearly opaque over the scene.
    struct Probe
    {
        int x, y;
        int low, high;  // every channel within, and the channels alike
    };
    const Probe probes[] = {
        {100, 41, 80, 110},  // the fill near the top
        {100, 70, 70, 105},  // the middle
        {45, 70, 70, 105},   // inside the left border, stretched vertically
        {100, 40, 20, 50},   // the top edge
        {40, 70, 20, 50},    // the left edge
        {159, 70, 20, 50},   // the right edge
    };
    for (const Probe& probe : probes)
    {
        const std::vector<int> c = at(probe.x, probe.y);
        SCOPED_TRACE("(" + std::to_string(probe.x) + ", " + std::to_string(probe.y) + ") " + std::to_string(c[0]) +
                     " " + std::to_string(c[1]) + " " + std::to_string(c[2]));
        for (int channel : c)
        {
            EXPECT_GE(channel, probe.low);
            EXPECT_LE(channel, probe.high);
        }
        EXPECT_LE(std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}), 12);
    }
    // Outside the button the scene shows (the sky: blue over red).
    const std::vector<int> sky = at(200, 5);
    EXPECT_GT(sky[2], sky[0] + 40) << sky[0] << " " << sky[1] << " " << sky[2];
    EXPECT_EQ(0, log.Count("not implemented"));
}

// One damaged record among the good ones of the built-in resources: the
// skin's record is refused with a message, and the records beside it (the
// font, the textures) still load.
class DamagedBuiltinSkinTest : public PlayerTest
{
protected:
    // The skin's bytes in the built-in resources file, for the case to damage.
    void DamageSkin(const std::function<void(uint8_t* skin, size_t size)>& damage)
    {
        const std::string path = m_Data.Path() + "/vexel default resources";
        std::string text;
        ASSERT_TRUE(ReadStringFromFile(&text, path));
        std::vector<uint8_t> bytes(text.begin(), text.end());
        SerializedFileHeader header;
        SerializedFileMetadata metadata;
        std::string error;
        ASSERT_TRUE(DecodeSerializedFile(bytes.data(), bytes.size(), header, metadata, error)) << error;
        bool found = false;
        for (const SerializedObjectEntry& entry : metadata.objects)
            if (entry.fileID == 11000)
            {
                found = true;
                damage(&bytes[header.dataOffset + size_t(entry.dataStart)], size_t(entry.dataSize));
            }
        ASSERT_TRUE(found);
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), static_cast<int>(bytes.size()), path));
    }

    // The offset of the first stored string equal to text (its length
    // field), or size when there is none.
    static size_t FindString(const uint8_t* data, size_t size, const std::string& text)
    {
        for (size_t i = 0; i + 4 + text.size() <= size; ++i)
        {
            int32_t length;
            std::memcpy(&length, data + i, 4);
            if (length == int32_t(text.size()) && std::memcmp(data + i + 4, text.data(), text.size()) == 0)
                return i;
        }
        return size;
    }
};

TEST_F(DamagedBuiltinSkinTest, ASkinRecordThatCannotBeReadIsRefusedAndItsNeighboursLoad)
{
    struct Case
    {
        const char* title;
        void (*damage)(uint8_t* skin, size_t size);
        // The button's look: read before the damage, or a new style's.
        const char* buttonTexture;
    };
    const Case cases[] = {
        {"a style name longer than the record",
         [](uint8_t* skin, size_t size) {
             const size_t at = FindString(skin, size, "box");
             ASSERT_LT(at, size);
             const int32_t huge = 0x7ffffff0;
             std::memcpy(skin + at, &huge, 4);
         },
         ""},
        {"a custom style count beyond the record",
         [](uint8_t* skin, size_t size) {
             // The count stands before the settings: two flags (each
             // aligned to four bytes), a colour, a float and a colour.
             const size_t at = size - 4 - (4 + 4 + 16 + 4 + 16);
             int32_t count;
             std::memcpy(&count, skin + at, 4);
             ASSERT_EQ(0, count);
             count = 0x40000000;
             std::memcpy(skin + at, &count, 4);
         },
         "GameSkin/button.png"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        WriteFullDataFolder();
        ASSERT_NO_FATAL_FAILURE(DamageSkin(c.damage));
        ScopedLogCapture log;
        StartPlayer();
        // The skin is read when first asked for.
        const vx::Ref<VE::GUISkin> skin = vx::RefCast<VE::GUISkin>(GUIUtility_CUSTOM_Internal_GetDefaultSkin(0));
        EXPECT_EQ(1, log.Count("vexel default resources' is corrupted"));
        EXPECT_EQ(1, log.Count("A script behaviour has a different serialization layout when loading"));
        // Nothing past the damage is taken: the skin keeps working values.
        ASSERT_FALSE(skin.IsNull());
        for (const vx::Ref<VE::GUIStyle>& style : skin->GetEnumerator())
        {
            const GUIStyle& native = NativeOf(style);
            SCOPED_TRACE(native.m_Name);
            for (float value : {native.m_FixedWidth, native.m_FixedHeight, native.m_ContentOffset.x,
                                native.m_ContentOffset.y})
                EXPECT_TRUE(std::isfinite(value) && value >= -100.0f && value <= 100.0f) << value;
            for (const RectOffset* offset : {&native.m_Border, &native.m_Margin, &native.m_Padding, &native.m_Overflow})
                for (int value : {offset->m_Left, offset->m_Right, offset->m_Top, offset->m_Bottom})
                    EXPECT_TRUE(value >= -100 && value <= 100) << value;
            EXPECT_TRUE(native.m_Alignment >= 0 && native.m_Alignment <= 8) << native.m_Alignment;
        }
        EXPECT_EQ(c.buttonTexture, TextureName(NativeOf(skin->button()).m_Normal));
        // The neighbours of the damaged record.
        EXPECT_NE(nullptr, FindGUIBuiltinResource(Font::kClassID, "Arial.ttf"));
        Texture2D* button = static_cast<Texture2D*>(FindGUIBuiltinResource(Texture2D::kClassID, "GameSkin/button.png"));
        ASSERT_NE(nullptr, button);
        EXPECT_EQ(12, button->GetDataWidth());
        PlayerCleanup(true, true);
        RuntimeCleanup();
    }
}
}  // namespace
