// The game's table of engine services and its start-up entries: the
// script-facing engine API where it offers the service, the engine's own
// services below it elsewhere.
#include "Game/GameEngine.h"

#include <string>

#include "Game/DateTime.h"
#include "Platform/Prefs/PlayerPrefs.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/PlayerPrefs.h"
#include "ScriptAPI/VexelEngine/PrefsBindings.h"
#include "ScriptAPI/VexelEngine/Resources.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"

namespace
{
// Builds a complete new table on each call, for both the first use and a reset. A field with no
// assignment here stays an empty std::function, and calling one throws std::bad_function_call, so
// callers test such an entry first.
GameEngine StartUpEntries()
{
    using ScriptPrefs = VexelEngine::PlayerPrefs;
    GameEngine engine;
    engine.randomValue = [] { return VexelEngine::Random::value(); };
    engine.setMultiTouchEnabled = [](bool value) { VexelEngine::Input::multiTouchEnabled(value); };
    engine.resourcesLoad = [](const vx::String& path) { return VexelEngine::Resources::Load(path); };
    // The system readings go in directly. GetGameEngine points DateTime's clock back at this
    // table, so an entry that asked that clock for the time would end up calling itself without
    // end.
    engine.localNowTicks = vx::DateTime::SystemLocalNowTicks;
    engine.deltaTime = [] { return VexelEngine::Time::deltaTime(); };
    engine.utcOffsetTicks = vx::DateTime::SystemUtcOffsetTicks;
    engine.prefsHasKey = [](const vx::String& key) { return ScriptPrefs::HasKey(key); };
    engine.prefsGetString = [](const vx::String& key, const vx::String& defaultValue) {
        return ScriptPrefs::GetString(key, defaultValue);
    };
    engine.prefsSetString = [](const vx::String& key, const vx::String& value) { ScriptPrefs::SetString(key, value); };
    // The script-facing preferences have no whole-number members; these two
    // use the store below them, under the same key rule.
    engine.prefsGetInt = [](const vx::String& key, int32_t defaultValue) {
        // The key passes through the same rule as the script-facing entries: "a@b" is looked up as
        // "a_b", so prefsHasKey and prefsDeleteKey reach the number stored here.
        return int32_t(PlayerPrefs::GetInt(PlayerPrefsStoreKey(key.Object()), defaultValue));
    };
    engine.prefsSetInt = [](const vx::String& key, int32_t value) {
        // The store reports a refusal as false; the throw turns it into the same error that a
        // refused prefsSetString gives.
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
    // Built on the first call, so code that runs during static initialisation can already use the
    // table.
    static GameEngine engine = StartUpEntries();
    // Dates tell the time by the table's clock, which tests move.
    static const bool clockInstalled = [] {
        // Both functions look the entry up at each reading instead of holding a copy, so a
        // replaced entry moves the clock at once. An empty offset entry counts as 0, but
        // localNowTicks has no such fallback and must stay filled.
        vx::DateTime::SetClock([] { return GetGameEngine().localNowTicks(); },
                               [] { return GetGameEngine().utcOffsetTicks ? GetGameEngine().utcOffsetTicks() : 0; });
        return true;
    }();
    (void)clockInstalled;
    return engine;
}

// Assigns into the existing object: references from GetGameEngine stay valid, and the clock needs
// no second installation.
void ResetGameEngine() { GetGameEngine() = StartUpEntries(); }
