// Global preferences over the registered preferences store.
#include "Runtime/Utilities/GlobalPreferences.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Routes preference reads and writes to the one registered store, held in gStore. Ints and
// booleans are layered over strings, though a store may override the int pair. Reads without a
// store fall back to the default or "", while writes report an error and are dropped.
GlobalPreferencesStore* gStore = nullptr;
}

bool GlobalPreferencesStore::GetInt(const std::string& key, int& value)
{
    std::string text;
    if (!GetString(key, text) || text.empty())
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so a stale value would reject a good
    // number.
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number: "42" passes, "42x" fails. The int limits matter where long
    // is wider, as for 3000000000.
    if (*end != '\0' || errno != 0 || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

void GlobalPreferencesStore::SetInt(const std::string& key, int value)
{
    SetString(key, std::to_string(value));
}

void SetGlobalPreferencesStore(GlobalPreferencesStore* store)
{
    gStore = store;
}

std::string GetGlobalPreference(const std::string& key)
{
    std::string value;
    // On failure a fresh empty string is returned, whatever the store left in value.
    if (gStore == nullptr || !gStore->GetString(key, value))
        return std::string();
    return value;
}

namespace
{
GlobalPreferencesStore* GetStoreForWriting(const std::string& key)
{
    if (gStore == nullptr)
        ErrorString("No preferences store: the global preference " + key + " is not saved");
    return gStore;
}
}

void SetGlobalPreference(const std::string& key, const std::string& value)
{
    if (GlobalPreferencesStore* store = GetStoreForWriting(key))
        store->SetString(key, value);
}

int GetGlobalIntPreference(const std::string& key, int defaultValue)
{
    int value = defaultValue;
    if (gStore == nullptr || !gStore->GetInt(key, value))
        return defaultValue;
    return value;
}

void SetGlobalIntPreference(const std::string& key, int value)
{
    if (GlobalPreferencesStore* store = GetStoreForWriting(key))
        store->SetInt(key, value);
}

bool GetGlobalBoolPreference(const std::string& key, bool defaultValue)
{
    // The match is exact, so a missing key, "" or "YES" gives defaultValue.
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
