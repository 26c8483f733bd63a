// A font that only a script's style field refers to, across the clean-up
// that follows every level load: the unused-asset collection follows the
// style's font through the script field, so the font (and its glyph
// texture) stays loaded and the style still draws with it, while an asset
// nothing refers to goes.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/EngineSetup.h"
#include "Runtime/Misc/LevelLoading.h"
#include "ScriptAPI/VexelEngine/GUIStyle.h"
#include "Tests/Runtime/IMGUI/GLES/GUIScreenFixture.h"
#include "Tools/DataBuilder/FontAssets.h"

namespace GUIStyleFontLoadTests
{
namespace VE = VexelEngine;

// A behaviour whose only stored field is a style.
class Banner : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Banner, VE::MonoBehaviour)
    vx::Ref<VE::GUIStyle> style;
};
VX_REGISTER_CLASS(Banner, "GUIStyleFontLoadTests", "ScriptAPITests.dll")
{
    VX_FIELD(style);
}

namespace
{
const char kSharedAssets[] = "sharedassets1.assets";

class GUIStyleFontLoadTest : public GUIScreenTest
{
protected:
    void SetUp() override
    {
        GUIScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        StartScreen(320, 200);
        // What the fixture made stands for what the player keeps across a
        // load (built-in resources, managers, the screen): kept here.
        for (const auto& entry : *Object::GetIDToPointerMap())
            entry.second->SetHideFlags(entry.second->GetHideFlags() | LevelLoading::kDontSaveHideFlag);
    }

    // A font asset of the built-in face drawn at size, with its glyph
    // texture, as a level's shared assets hold them.
    Font* LoadedFont(int fileID, int size)
    {
        Font* made = PPtr<Font>(host->persistentManager.AddFileObject(kSharedAssets, fileID, Font::kClassID));
        EXPECT_NE(nullptr, made);
        if (made == nullptr)
            return nullptr;
        EXPECT_EQ("", MakeBuiltinFont(*made));
        const float scale = float(size) / float(made->m_FontSize);
        made->m_FontSize = size;
        made->m_LineSpacing *= scale;
        made->m_Ascent *= scale;
        Texture2D* atlas =
            PPtr<Texture2D>(host->persistentManager.AddFileObject(kSharedAssets, fileID + 1, Texture2D::kClassID));
        EXPECT_NE(nullptr, atlas);
        if (atlas != nullptr)
        {
            MakeFontAtlasTexture(*atlas);
            made->m_Texture = atlas;
        }
        made->AwakeFromLoad(kDefaultAwakeFromLoad);
        return made;
    }

    // How many rows of the screen the style's text reaches in a repaint.
    int InkHeight(const ::GUIStyle& style, const char* text)
    {
        int top = 0, bottom = 0;
        return RepaintStyle(style, Rectf(10, 10, 300, 180), text).LitRows(top, bottom) ? bottom - top + 1 : 0;
    }
};

TEST_F(GUIStyleFontLoadTest, AFontOnlyAScriptsStyleReachesStaysAndDrawsAfterALevelLoad)
{
    Font* large = LoadedFont(2, 48);
    Font* unused = LoadedFont(4, 48);
    ASSERT_TRUE(large != nullptr && unused != nullptr);
    const int largeID = large->GetInstanceID();
    const int atlasID = large->m_Texture.GetInstanceID();
    const int unusedID = unused->GetInstanceID();

    vx::Ref<Banner> banner = host->AddScript<Banner>();
    ASSERT_FALSE(banner.IsNull());
    banner->style = vx::New<VE::GUIStyle>();
    ::GUIStyle& style = *static_cast<::GUIStyle*>(banner->style->m_Ptr);
    style.m_Font = PPtr<Font>(large);
    style.m_Normal.m_TextColor = ColorRGBAf(1, 1, 1, 1);
    const int before = InkHeight(style, "HH");
    // Drawn at 48, far taller than the built-in font's text.
    ASSERT_GT(before, 28);

    CleanupAfterLoad();

    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(unusedID)) << "the collection did not run";
    ASSERT_NE(nullptr, Object::IDToPointerNoThreadCheck(largeID)) << "the style's font was unloaded";
    EXPECT_NE(nullptr, Object::IDToPointerNoThreadCheck(atlasID)) << "the font's glyph texture was unloaded";
    EXPECT_EQ(large, style.GetCurrentFont());
    EXPECT_EQ(before, InkHeight(style, "HH"));
}
}  // namespace
}  // namespace GUIStyleFontLoadTests
