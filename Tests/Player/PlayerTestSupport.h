// Player tests run the real engine on data folders written by the data
// builder: the folder is written with the tool engine, which is then torn
// down completely, and the player starts from a bare runtime as the
// executable does. Start-up changes the current directory; the fixture
// restores it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Prefs/PlayerPrefs.h"
#include "PlatformDependent/rEvudoVaveri/PlayerRun.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Engine/EngineRegistration.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Tests/Support/ScopedTempFolder.h"
#include "Tools/DataBuilder/DataFolder.h"
#include "Tools/DataBuilder/ToolEngine.h"

class PlayerTest : public ::testing::Test
{
protected:
    // The engine reaches its areas as the player's does.
    void SetUp() override
    {
        m_SavedDirectory = std::filesystem::current_path();
        InstallEngineAreas();
    }

    void TearDown() override
    {
        if (g_RuntimeInitialized)
            ExpectRealAllocators();
        if (GetPersistentManagerPtr() != nullptr)
            PlayerCleanup(true, true);
        RuntimeCleanup();
        std::filesystem::current_path(m_SavedDirectory);
    }

    // Writes files into the data folder with the tool engine up, then
    // tears the tool engine down again.
    void WriteData(const std::function<void(const std::string& folder)>& write)
    {
        {
            ScopedToolEngine engine;
            write(m_Data.Path());
        }
        RuntimeInitialize();
    }

    void WriteFullDataFolder()
    {
        WriteData([](const std::string& folder) { ASSERT_EQ("", WriteDataFolder(folder)); });
    }

    // Starts the engine on the data folder and loads the first scene.
    void StartPlayer()
    {
        ExpectRealAllocators();
        ASSERT_TRUE(PlayerInitEngineNoGraphics(m_Data.Path(), m_Data.Root()));
        ASSERT_TRUE(PlayerInitEngineGraphics(true));
        PlayerLoadFirstLevel();
    }

    // Runs the player headless on the data folder on a screen of width x
    // height for at most frames frames (a script's quit ends it sooner);
    // its exit status.
    int RunHeadless(long frames, int width, int height)
    {
        PlayerRunOptions options;
        options.dataFolder = m_Data.Path();
        options.batchMode = true;
        options.frames = frames;
        options.screenWidth = width;
        options.screenHeight = height;
        return RunPlayer(options, m_Data.Path());
    }

    // The application folder's "Data", as the bundle has it: the engine
    // finds the built-in resources there.
    ScopedTempFolder m_Data{"Data"};

    // Every test of the process starts the runtime again after the previous
    // one cleaned it up; the engine must then run on its own allocators, not
    // on the heap meant for before start-up and after shut-down.
    static void ExpectRealAllocators()
    {
        MemoryManager& manager = GetMemoryManager();
        EXPECT_TRUE(manager.IsActive());
        for (MemLabelId label : {kMemDefault, kMemBaseObject, kMemTexture, kMemNewDelete, kMemTempAlloc})
            EXPECT_NE(manager.GetAllocator(label), manager.GetFallbackAllocator()) << MemLabelName[label.label];
    }

private:
    std::filesystem::path m_SavedDirectory;
};

// The engine preferences of the process, from its start to its end, in a
// folder of the test's own: what a test's runs store there (a quality level,
// a report sent) is neither read by later tests nor left in the user's.
class ScopedPreferencesFolder
{
public:
    ScopedPreferencesFolder() : m_Persistent("VEXEL_PERSISTENT_DATA_PATH", m_Folder.Path().c_str())
    {
        PlayerPrefs::StaticDestroy();
    }
    ~ScopedPreferencesFolder() { PlayerPrefs::StaticDestroy(); }
    ScopedPreferencesFolder(const ScopedPreferencesFolder&) = delete;
    ScopedPreferencesFolder& operator=(const ScopedPreferencesFolder&) = delete;

    const std::string& Path() const { return m_Folder.Path(); }

private:
    ScopedTempFolder m_Folder;
    ScopedEnvironment m_Persistent;
};

// The live game object of that name, or null.
inline Vexel::GameObject* FindGameObject(const std::string& name)
{
    std::vector<Object*> gameObjects;
    Object::FindObjectsOfType(Vexel::GameObject::kClassID, &gameObjects, false);
    for (Object* object : gameObjects)
        if (name == object->GetName())
            return static_cast<Vexel::GameObject*>(object);
    return nullptr;
}

// A player test that reads back the screenshot of its run: the pixels, y
// counting from the top (the file's rows are bottom first), and how many
// pixels of a band of rows pass a test.
class ScreenshotTest : public PlayerTest
{
protected:
    struct Rgb
    {
        int r, g, b;
    };

    bool ReadScreenshot(const std::string& path) { return ReadPNGFileAsRGBA(path, m_Pixels, m_Width, m_Height); }

    // Runs the player on the data folder as the options say, reads its
    // screenshot back (of the options' size) and keeps a copy in the
    // test's working folder as keptAs.
    void RunAndReadScreenshot(PlayerRunOptions options, const std::string& keptAs)
    {
        options.dataFolder = m_Data.Path();
        options.batchMode = true;
        PlayerRunResult result;
        ASSERT_EQ(0, RunPlayer(options, m_Data.Path(), &result));
        ASSERT_TRUE(result.screenshotWritten);
        ASSERT_TRUE(ReadScreenshot(options.screenshot));
        ASSERT_EQ(options.screenWidth, m_Width);
        ASSERT_EQ(options.screenHeight, m_Height);
        std::filesystem::copy_file(options.screenshot, keptAs, std::filesystem::copy_options::overwrite_existing);
    }

    Rgb At(int x, int y) const
    {
        const uint8_t* p = &m_Pixels[(size_t(m_Height - 1 - y) * size_t(m_Width) + size_t(x)) * 4];
        return Rgb{p[0], p[1], p[2]};
    }

    template <class Test>
    int Count(int top, int bottom, Test test) const
    {
        return CountIn(0, top, m_Width, bottom, test);
    }
    // Pixels in a box (screen pixels from the top left, right and bottom
    // excluded) that pass the test.
    template <class Test>
    int CountIn(int left, int top, int right, int bottom, Test test) const
    {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                count += test(At(x, y)) ? 1 : 0;
        return count;
    }

    std::vector<uint8_t> m_Pixels;
    int m_Width = 0, m_Height = 0;
};
