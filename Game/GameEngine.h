// The engine services that the game's common code calls: one table of
// functions that the script-facing engine API fills (Random.value,
// Screen, Input, Application, QualitySettings, iPhone, Resources and the
// local clock). Tests replace entries with fakes. An entry left empty is a
// service the engine does not offer yet; callers skip it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Platform/ScriptRuntime/ScriptString.h"

struct GameEngine
{
    // Random.value: the engine's script random generator, [0, 1].
    std::function<float()> randomValue;
    // Screen.sleepTimeout setter.
    std::function<void(int32_t)> setSleepTimeout;
    // Input.multiTouchEnabled setter.
    std::function<void(bool)> setMultiTouchEnabled;
    // Application.platform.
    std::function<int32_t()> applicationPlatform;
    // Application.runInBackground setter.
    std::function<void(bool)> setRunInBackground;
    // Screen.width and Screen.height.
    std::function<int32_t()> screenWidth;
    std::function<int32_t()> screenHeight;
    // QualitySettings.SetQualityLevel(level, applyExpensiveChanges).
    std::function<void(int32_t, bool)> setQualityLevel;
    // iPhone.generation.
    std::function<int32_t()> iPhoneGeneration;
    // Resources.Load(path): the resource, or null when there is none.
    std::function<vx::Ref<vx::ScriptObject>(const vx::String&)> resourcesLoad;
    // DateTime.Now: the local date and time as ticks of 100 ns since
    // 0001-01-01 00:00:00.
    std::function<int64_t()> localNowTicks;
    // The device's offset of local time from UTC now, in the same ticks
    // (local minus UTC): with localNowTicks it gives the exchange clock the
    // game server shares.
    std::function<int64_t()> utcOffsetTicks;
    // PlayerPrefs: the engine's preferences store. GetString gives the
    // default when the key is absent; SetString fails with the error "Could
    // not store preference value" when the store refuses the value; Save
    // writes the store out at once.
    std::function<bool(const vx::String&)> prefsHasKey;
    std::function<vx::String(const vx::String&, const vx::String&)> prefsGetString;
    std::function<void(const vx::String&, const vx::String&)> prefsSetString;
    std::function<int32_t(const vx::String&, int32_t)> prefsGetInt;
    std::function<void(const vx::String&, int32_t)> prefsSetInt;
    std::function<void(const vx::String&)> prefsDeleteKey;
    std::function<void()> prefsSave;
    // Every key the engine's preferences store holds (what the data store
    // searches when a record has lost its key); empty: none can be listed.
    std::function<std::vector<vx::String>()> prefsKeys;
    // Application.persistentDataPath: no trailing separator.
    std::function<vx::String()> persistentDataPath;
    // Application.systemLanguage: the device's language as the engine's
    // SystemLanguage number (Chinese 6, Japanese 22); empty: unknown.
    std::function<int32_t()> systemLanguage;
    // SystemInfo.deviceName: the device's user-visible name.
    std::function<vx::String()> deviceName;
    // SystemInfo.deviceUniqueIdentifier: the device's identifier, the same
    // on every run.
    std::function<vx::String()> deviceUniqueIdentifier;
    // Time.deltaTime: the duration of the last frame in seconds.
    std::function<float()> deltaTime;
};

// The process's table. At start-up randomValue, setMultiTouchEnabled,
// resourcesLoad, the preferences entries, persistentDataPath, deviceName,
// deviceUniqueIdentifier, applicationPlatform, setRunInBackground, iPhoneGeneration and
// systemLanguage answer through the script-facing engine API (Random.value,
// Input, Resources.Load, PlayerPrefs: keys follow its rule, each '@' reads
// as '_'; the whole-number entries use the store below it under the same
// rule; Application, SystemInfo, iPhone); localNowTicks reads the system
// clock in local time and utcOffsetTicks the system's offset from UTC; the screen and quality entries stay empty until the
// graphics device exists. The entries that go through the script API need
// the engine's native functions registered.
GameEngine& GetGameEngine();

// Restores the table's start-up entries (used by tests).
void ResetGameEngine();
