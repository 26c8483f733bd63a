// The player and quality settings in the running player reach the device,
// the textures, the level-of-detail groups, the screen and the cursor: a
// change of quality level pushes the level's texture and level-of-detail
// limits and, when its anti-aliasing or vertical sync differ, asks the
// screen for its resolution again; the colour space follows the device's
// sRGB support; player settings loaded with a device set up the cursor.
#include "Tests/Player/PlayerTestSupport.h"

#include <string>
#include <vector>

#include "Runtime/BaseClasses/Cursor.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"

namespace PlayerSettingsServicesScripts
{
// What the engine holds right after a step of the probe.
struct Seen
{
    int anisoMinimum = -1, anisoMaximum = -1;
    int masterTextureLimit = -1;
    float lodBias = -1.0f;
    int maximumLOD = -1;
    // The screen's pending request (-1: none) and its width.
    int requestedWidth = -2, screenWidth = -2;
};

Seen Look()
{
    Seen seen;
    TextureSettings::GetAnisoLimits(seen.anisoMinimum, seen.anisoMaximum);
    seen.masterTextureLimit = Texture::GetMasterTextureLimit();
    if (LODGroupManager* lods = GetLODGroupManagerPtr())
    {
        seen.lodBias = lods->GetLODBias();
        seen.maximumLOD = lods->GetMaximumLODLevel();
    }
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        seen.requestedWidth = screen->GetRequestedWidth();
        seen.screenWidth = screen->GetWidth();
    }
    return seen;
}

// Frame 2: to level 0 ("Fastest"); frame 3: to level 4 ("Beautiful");
// frame 4: to level 5 ("Fantastic"), each as a script does. Frame 2 also
// reads the colour space on a device with sRGB support and gives the
// player settings a cursor, loading them again.
class SettingsProbe : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(SettingsProbe, VexelEngine::MonoBehaviour)
    void Update()
    {
        ++m_Frame;
        if (m_Frame == 1)
            s_Seen.push_back(Look());
        const int levels[] = {0, 4, 5};
        if (m_Frame >= 2 && m_Frame <= 4)
        {
            GetQualitySettings().SetCurrentIndex(levels[m_Frame - 2], true);
            s_Seen.push_back(Look());
        }
        if (m_Frame == 2)
            ColourSpaceAndCursor();
    }

    static void ColourSpaceAndCursor()
    {
        PlayerSettings& settings = GetPlayerSettings();
        const int storedColorSpace = settings.m_ActiveColorSpace;
        const bool sRGB = gGraphicsCaps.hasSRGBReadWrite;
        settings.m_ActiveColorSpace = 1;
        gGraphicsCaps.hasSRGBReadWrite = false;
        s_ColourSpaceWithout = GetActiveColorSpace();
        gGraphicsCaps.hasSRGBReadWrite = true;
        s_ColourSpaceWith = GetActiveColorSpace();
        gGraphicsCaps.hasSRGBReadWrite = sRGB;
        settings.m_ActiveColorSpace = storedColorSpace;

        std::vector<::Object*> textures;
        ::Object::FindObjectsOfType(Texture2D::kClassID, &textures, false);
        if (textures.empty())
            return;
        s_CursorTexture = textures[0]->GetInstanceID();
        settings.defaultCursor = PPtr<Texture2D>(s_CursorTexture);
        settings.cursorHotspot = Vector2f(3.0f, 4.0f);
        settings.AwakeFromLoad(kDidLoadFromDisk);
        if (Cursors::DefaultCursorManager::Exists())
        {
            const Cursors::VexelCursor<int>& cursor = Cursors::DefaultCursorManager::Instance().defaultCursor;
            s_CursorSetTo = cursor.textureInstanceID;
            s_CursorHotspot = Vector2f(cursor.hotspotX, cursor.hotspotY);
        }
    }

    int m_Frame = 0;

public:
    static inline std::vector<Seen> s_Seen;
    static inline int s_ColourSpaceWithout = -2, s_ColourSpaceWith = -2;
    static inline int s_CursorTexture = 0, s_CursorSetTo = -1;
    static inline Vector2f s_CursorHotspot;
};
VX_REGISTER_CLASS(SettingsProbe, "Tests", "PlayerTests.dll")
{
    VX_METHOD(Update);
}
}  // namespace PlayerSettingsServicesScripts

namespace
{
using PlayerSettingsServicesScripts::SettingsProbe;

class PlayerSettingsServicesTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        SettingsProbe::s_Seen.clear();
    }
};

TEST_F(PlayerSettingsServicesTest, QualityLevelsColourSpaceAndCursorReachTheRunningPlayersServices)
{
    WriteData([](const std::string& folder) {
        ASSERT_EQ("", WriteDataFolder(folder, {{"SettingsProbe", "SettingsProbe", "Tests", "PlayerTests.dll"}}));
    });
    // The chosen level is kept in the preferences: a folder of the test's.
    ScopedPreferencesFolder preferences;
    ASSERT_EQ(0, RunHeadless(6, 480, 320));
    const std::vector<PlayerSettingsServicesScripts::Seen>& seen = SettingsProbe::s_Seen;
    ASSERT_EQ(4u, seen.size());

    // As loaded: the data's level 3 ("Good"), pushed when the settings
    // were awoken.
    EXPECT_EQ(1, seen[0].anisoMinimum);
    EXPECT_EQ(16, seen[0].anisoMaximum);
    EXPECT_EQ(0, seen[0].masterTextureLimit);
    EXPECT_FLOAT_EQ(1.0f, seen[0].lodBias);
    // "Fastest": no anisotropic filtering, one mipmap level skipped, bias
    // 0.3; its vertical sync differs from "Good"'s, so the screen is asked
    // for the resolution it has.
    EXPECT_EQ(1, seen[1].anisoMinimum);
    EXPECT_EQ(1, seen[1].anisoMaximum);
    EXPECT_EQ(1, seen[1].masterTextureLimit);
    EXPECT_FLOAT_EQ(0.3f, seen[1].lodBias);
    EXPECT_EQ(0, seen[1].maximumLOD);
    EXPECT_EQ(480, seen[1].screenWidth);
    EXPECT_EQ(480, seen[1].requestedWidth);
    // "Beautiful": anisotropic filtering forced on, anti-aliasing on (a
    // new request, the last one applied at its frame's end).
    EXPECT_EQ(9, seen[2].anisoMinimum);
    EXPECT_EQ(16, seen[2].anisoMaximum);
    EXPECT_EQ(0, seen[2].masterTextureLimit);
    EXPECT_FLOAT_EQ(1.5f, seen[2].lodBias);
    EXPECT_EQ(480, seen[2].requestedWidth);
    // "Fantastic" keeps anti-aliasing and vertical sync: nothing asked.
    EXPECT_FLOAT_EQ(2.0f, seen[3].lodBias);
    EXPECT_EQ(-1, seen[3].requestedWidth);

    EXPECT_EQ(0, SettingsProbe::s_ColourSpaceWithout);
    EXPECT_EQ(1, SettingsProbe::s_ColourSpaceWith);
    ASSERT_NE(0, SettingsProbe::s_CursorTexture);
    EXPECT_EQ(SettingsProbe::s_CursorTexture, SettingsProbe::s_CursorSetTo);
    EXPECT_EQ(3.0f, SettingsProbe::s_CursorHotspot.x);
    EXPECT_EQ(4.0f, SettingsProbe::s_CursorHotspot.y);
}
}  // namespace
