// The built-in GUI skin end to end: the data builder writes it into the
// built-in resources, the player loads it as the GUI's default skin, and
// every style holds the values written, with its textures and font
// resolved.
#include "Tests/Player/PlayerTestSupport.h"

#include <cstring>
#include <string>

#include "Runtime/Fonts/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIBindings.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Scripting/Scripting.h"
#include "ScriptAPI/VexelEngine/GUISkin.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataBuilder/GUISkinAssets.h"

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
}  // namespace
