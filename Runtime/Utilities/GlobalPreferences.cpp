// Global preferences over the registered preferences store.
#include "Runtime/Utilities/GlobalPreferences.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
GlobalPreferencesStore* gStore = nullptr;
}

void SetGlobalPreferencesStore(GlobalPreferencesStore* store)
{
    gStore = store;
}

std::string GetGlobalPreference(const std::string& key)
{
    std::string value;
    if (gStore == nullptr || !gStore->GetString(key, value))
        return std::string();
    return value;
}

void SetGlobalPreference(const std::string& key, const std::string& value)
{
    if (gStore == nullptr)
    {
        ErrorString("No preferences store: the global preference " + key + " is not saved");
        return;
    }
    gStore->SetString(key, value);
}

bool GetGlobalBoolPreference(const std::string& key, bool defaultValue)
{
    const std::string value = GetGlobalPreference(key);
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    return defaultValue;
}

void SetGlobalBoolPreference(const std::string& key, bool value)
{
    SetGlobalPreference(key, value ? "yes" : "no");
}
