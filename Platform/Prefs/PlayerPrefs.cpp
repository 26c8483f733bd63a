// The process's preferences store and its link to the core's global
// preferences.
#include "Platform/Prefs/PlayerPrefs.h"

#include <algorithm>
#include <memory>

#include "Platform/Prefs/PrefsStore.h"
#include "Runtime/File/ApplicationSpecificPersistentDataPath.h"
#include "Runtime/Utilities/GlobalPreferences.h"
#include "Runtime/Utilities/PathNameUtility.h"

const char* const PlayerPrefs::kFileName = "prefs";

namespace
{
std::unique_ptr<PrefsStore> gStore;

PrefsStore& Store()
{
    if (!gStore)
    {
        const std::string folder = GetPersistentDataPathApplicationSpecific();
        gStore = std::make_unique<PrefsStore>(folder.empty() ? std::string() : AppendPathName(folder, PlayerPrefs::kFileName));
        gStore->Load();
    }
    return *gStore;
}

class GlobalStore : public GlobalPreferencesStore
{
public:
    bool GetString(const std::string& key, std::string& value) override
    {
        return Store().GetString(PlayerPrefs::GetPreferencesKey(key), value);
    }
    void SetString(const std::string& key, const std::string& value) override
    {
        Store().SetString(PlayerPrefs::GetPreferencesKey(key), value);
    }
    bool GetInt(const std::string& key, int& value) override
    {
        return Store().GetInt(PlayerPrefs::GetPreferencesKey(key), value);
    }
    void SetInt(const std::string& key, int value) override { Store().SetInt(PlayerPrefs::GetPreferencesKey(key), value); }
};
GlobalStore gGlobalStore;

template <typename T, bool (PrefsStore::*Getter)(const std::string&, T&) const>
T GetOrDefault(const std::string& key, T defaultValue)
{
    T value;
    return (Store().*Getter)(PlayerPrefs::GetPreferencesKey(key), value) ? value : defaultValue;
}
}

std::string PlayerPrefs::GetPreferencesKey(const std::string& key)
{
    std::string stored = key;
    std::replace(stored.begin(), stored.end(), '@', '_');
    return stored;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue)
{
    return GetOrDefault<std::string, &PrefsStore::GetString>(key, defaultValue);
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue)
{
    return GetOrDefault<int, &PrefsStore::GetInt>(key, defaultValue);
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue)
{
    return GetOrDefault<float, &PrefsStore::GetFloat>(key, defaultValue);
}

bool PlayerPrefs::SetString(const std::string& key, const std::string& value)
{
    Store().SetString(GetPreferencesKey(key), value);
    return true;
}

bool PlayerPrefs::SetInt(const std::string& key, int value)
{
    Store().SetInt(GetPreferencesKey(key), value);
    return true;
}

bool PlayerPrefs::SetFloat(const std::string& key, float value)
{
    Store().SetFloat(GetPreferencesKey(key), value);
    return true;
}

bool PlayerPrefs::HasKey(const std::string& key)
{
    return Store().HasKey(GetPreferencesKey(key));
}

std::vector<std::string> PlayerPrefs::GetKeys()
{
    return Store().Keys();
}

void PlayerPrefs::DeleteKey(const std::string& key)
{
    Store().DeleteKey(GetPreferencesKey(key));
}

void PlayerPrefs::DeleteAll()
{
    Store().DeleteAll();
}

bool PlayerPrefs::Sync()
{
    return Store().Sync();
}

void PlayerPrefs::RegisterAsGlobalPreferencesStore()
{
    SetGlobalPreferencesStore(&gGlobalStore);
}

void PlayerPrefs::StaticDestroy()
{
    if (gStore)
        gStore->Sync();
    gStore.reset();
}
