// The game's table of engine services and its start-up entries: the
// script-facing engine API where it offers the service, the engine's own
// services below it elsewhere.
#include "Game/GameEngine.h"

#include <chrono>
#include <ctime>
#include <string>

#include "Platform/Prefs/PlayerPrefs.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/PlayerPrefs.h"
#include "ScriptAPI/VexelEngine/PrefsBindings.h"
#include "ScriptAPI/VexelEngine/Resources.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"

namespace
{
int64_t SystemLocalNowTicks()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const int64_t offset = int64_t(local.tm_gmtoff);
    const int64_t unixTicks = duration_cast<microseconds>(now.time_since_epoch()).count() * 10;
    // Ticks from 0001-01-01 to 1970-01-01.
    constexpr int64_t kUnixEpochTicks = 621355968000000000LL;
    return kUnixEpochTicks + unixTicks + offset * 10000000LL;
}

int64_t SystemUtcOffsetTicks()
{
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    localtime_r(&seconds, &local);
    return int64_t(local.tm_gmtoff) * 10000000LL;
}

GameEngine StartUpEntries()
{
    using ScriptPrefs = VexelEngine::PlayerPrefs;
    GameEngine engine;
    engine.randomValue = [] { return VexelEngine::Random::value(); };
    engine.setMultiTouchEnabled = [](bool value) { VexelEngine::Input::multiTouchEnabled(value); };
    engine.resourcesLoad = [](const vx::String& path) { return VexelEngine::Resources::Load(path); };
    engine.localNowTicks = SystemLocalNowTicks;
    engine.deltaTime = [] { return VexelEngine::Time::deltaTime(); };
    engine.utcOffsetTicks = SystemUtcOffsetTicks;
    engine.prefsHasKey = [](const vx::String& key) { return ScriptPrefs::HasKey(key); };
    engine.prefsGetString = [](const vx::String& key, const vx::String& defaultValue) {
        return ScriptPrefs::GetString(key, defaultValue);
    };
    engine.prefsSetString = [](const vx::String& key, const vx::String& value) { ScriptPrefs::SetString(key, value); };
    // The script-facing preferences have no whole-number members; these two
    // use the store below them, under the same key rule.
    engine.prefsGetInt = [](const vx::String& key, int32_t defaultValue) {
        return int32_t(PlayerPrefs::GetInt(PlayerPrefsStoreKey(key.Object()), defaultValue));
    };
    engine.prefsSetInt = [](const vx::String& key, int32_t value) {
        if (!PlayerPrefs::SetInt(PlayerPrefsStoreKey(key.Object()), value))
            throw VexelEngine::PlayerPrefsException(vx::String("Could not store preference value"));
    };
    engine.prefsDeleteKey = [](const vx::String& key) { ScriptPrefs::DeleteKey(key); };
    engine.prefsSave = [] { ScriptPrefs::Save(); };
    engine.prefsKeys = [] {
        std::vector<vx::String> keys;
        for (const std::string& key : PlayerPrefs::GetKeys())
            keys.push_back(vx::String(key));
        return keys;
    };
    engine.persistentDataPath = [] { return VexelEngine::Application::persistentDataPath(); };
    engine.deviceName = [] { return VexelEngine::SystemInfo::deviceName(); };
    engine.deviceUniqueIdentifier = [] { return VexelEngine::SystemInfo::deviceUniqueIdentifier(); };
    engine.applicationPlatform = [] { return int32_t(VexelEngine::Application::platform()); };
    engine.setRunInBackground = [](bool value) { VexelEngine::Application::runInBackground(value); };
    engine.iPhoneGeneration = [] { return int32_t(VexelEngine::iPhone::generation()); };
    engine.systemLanguage = [] { return int32_t(VexelEngine::Application::systemLanguage()); };
    return engine;
}
}

GameEngine& GetGameEngine()
{
    static GameEngine engine = StartUpEntries();
    return engine;
}

void ResetGameEngine() { GetGameEngine() = StartUpEntries(); }
