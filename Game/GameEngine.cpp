// The game's table of engine services and its start-up entries.
#include "Game/GameEngine.h"

#include <chrono>
#include <ctime>
#include <random>

#include <unistd.h>

#include "Platform/Prefs/PlayerPrefs.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/File/ApplicationSpecificPersistentDataPath.h"

namespace
{
float OwnRandomValue()
{
    static std::mt19937 generator{std::random_device{}()};
    // 23 bits scaled as the engine's generator does, both ends possible.
    return float(generator() & 0x7FFFFF) * (1.0f / 8388607.0f);
}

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

vx::String HostName()
{
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0)
        return "";
    return vx::String(name);
}

GameEngine StartUpEntries()
{
    GameEngine engine;
    engine.randomValue = OwnRandomValue;
    engine.localNowTicks = SystemLocalNowTicks;
    engine.prefsHasKey = [](const vx::String& key) { return PlayerPrefs::HasKey(key.ToUTF8()); };
    engine.prefsGetString = [](const vx::String& key, const vx::String& defaultValue) {
        return vx::String(PlayerPrefs::GetString(key.ToUTF8(), defaultValue.ToUTF8()));
    };
    engine.prefsSetString = [](const vx::String& key, const vx::String& value) {
        if (!PlayerPrefs::SetString(key.ToUTF8(), value.ToUTF8()))
            throw vx::Exception("Could not store preference value");
    };
    engine.prefsGetInt = [](const vx::String& key, int32_t defaultValue) {
        return int32_t(PlayerPrefs::GetInt(key.ToUTF8(), defaultValue));
    };
    engine.prefsSetInt = [](const vx::String& key, int32_t value) {
        if (!PlayerPrefs::SetInt(key.ToUTF8(), value))
            throw vx::Exception("Could not store preference value");
    };
    engine.prefsDeleteKey = [](const vx::String& key) { PlayerPrefs::DeleteKey(key.ToUTF8()); };
    engine.prefsSave = [] { PlayerPrefs::Sync(); };
    engine.persistentDataPath = [] { return vx::String(GetPersistentDataPathApplicationSpecific()); };
    engine.deviceName = HostName;
    return engine;
}
}

GameEngine& GetGameEngine()
{
    static GameEngine engine = StartUpEntries();
    return engine;
}

void ResetGameEngine() { GetGameEngine() = StartUpEntries(); }
