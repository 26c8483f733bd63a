// Test helpers for the player data store: a fresh persistent-data folder per
// test, an in-memory engine preferences store behind the engine table, and
// reading the preferences text file back.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Game/GameEngine.h"
#include "Game/NewPlayerPrefs.h"
#include "Tests/Game/GameTestSupport.h"

// The engine's preferences store as a map; counts its saves.
struct FakeEnginePrefs
{
    std::map<std::u16string, std::u16string> entries;
    int saves = 0;

    void Install(GameEngine& engine)
    {
        engine.prefsHasKey = [this](const vx::String& key) { return entries.count(std::u16string(key.View())) != 0; };
        engine.prefsGetString = [this](const vx::String& key, const vx::String& defaultValue) {
            const auto found = entries.find(std::u16string(key.View()));
            return found == entries.end() ? defaultValue : vx::String(found->second);
        };
        engine.prefsSetString = [this](const vx::String& key, const vx::String& value) {
            entries[std::u16string(key.View())] = std::u16string(value.View());
        };
        engine.prefsGetInt = nullptr;
        engine.prefsSetInt = nullptr;
        engine.prefsDeleteKey = [this](const vx::String& key) { entries.erase(std::u16string(key.View())); };
        engine.prefsSave = [this] { ++saves; };
        engine.prefsKeys = [this] {
            std::vector<vx::String> keys;
            for (const auto& entry : entries)
                keys.push_back(vx::String(entry.first));
            return keys;
        };
    }
};

class DataStoreTest : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() /
                 ("vexel-datastore-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string path = folder.string();
        GetGameEngine().persistentDataPath = [path] { return vx::String(path); };
        enginePrefs.Install(GetGameEngine());
        NewPlayerPrefs::Forget();
    }
    void TearDown() override
    {
        // Record reads leave their fields in the shared list.
        PubF::gArr = vx::New<GameArray>();
        PubF::gNewSave = false;
        NewPlayerPrefs::Forget();
        std::filesystem::remove_all(folder);
        GameTest::TearDown();
    }

    // Moves the persistent-data folder to a memory file system, where a sync
    // costs nothing, when there is one: for tests that commit or copy the
    // file store hundreds of times.
    void UseMemoryFolder()
    {
        const std::filesystem::path memory = "/dev/shm";
        if (!std::filesystem::is_directory(memory) || ::access(memory.c_str(), W_OK) != 0)
            return;
        std::filesystem::remove_all(folder);
        folder = memory / folder.filename();
        std::filesystem::create_directories(folder);
        const std::string path = folder.string();
        GetGameEngine().persistentDataPath = [path] { return vx::String(path); };
    }

    std::filesystem::path FilePath() const { return folder / "PlayerPrefs.txt"; }

    // The whole file, or "<none>" when there is none.
    std::string FileText() const
    {
        std::ifstream file(FilePath(), std::ios::binary);
        if (!file)
            return "<none>";
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    void WriteFile(const std::string& text) const { std::ofstream(FilePath(), std::ios::binary) << text; }

    // The fields of a plain record line, and of the record stored under key
    // in the engine store.
    static std::vector<std::u16string> Fields(const vx::String& line)
    {
        std::vector<std::u16string> fields;
        auto list = PubF::getData2(line, PubF::gSep);
        for (int i = 0; i < list->Count(); ++i)
            fields.push_back(std::u16string(PubF::ArrayStr(list, i, false).View()));
        return fields;
    }
    std::vector<std::u16string> StoredFields(const vx::String& key) const
    {
        return Fields(PubF::DecodeStr(vx::String(enginePrefs.entries.at(std::u16string(key.View())))));
    }
    // A filler field: 2 to 4 letters.
    static bool IsFiller(const std::u16string& field)
    {
        return field.size() >= 2 && field.size() <= 4 && std::all_of(field.begin(), field.end(), [](char16_t c) {
                   return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
               });
    }

    // A new start of the process as the file store sees it.
    static void Restart() { NewPlayerPrefs::Forget(); }

    std::filesystem::path folder;
    FakeEnginePrefs enginePrefs;
};
