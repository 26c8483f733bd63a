// Engine-internal preferences, kept as strings in the engine preferences
// store beside the scripts' preferences; booleans are "yes" and "no".
//
// The store lives outside the core (the platform preferences layer); it
// registers itself here with SetGlobalPreferencesStore. Without a store,
// reads give "" and writes are refused with an error.
#pragma once

#include <string>

class GlobalPreferencesStore
{
public:
    virtual ~GlobalPreferencesStore() = default;
    // True and the string when the key holds one.
    virtual bool GetString(const std::string& key, std::string& value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    // Ints; a store without typed entries keeps them as decimal strings.
    virtual bool GetInt(const std::string& key, int& value);
    virtual void SetInt(const std::string& key, int value);
};

// Not owned; nullptr removes the store.
void SetGlobalPreferencesStore(GlobalPreferencesStore* store);

std::string GetGlobalPreference(const std::string& key);
void SetGlobalPreference(const std::string& key, const std::string& value);
// true for "yes", false for "no", defaultValue for anything else.
bool GetGlobalBoolPreference(const std::string& key, bool defaultValue);
void SetGlobalBoolPreference(const std::string& key, bool value);
// The stored int, or defaultValue when the key holds none or no store exists.
int GetGlobalIntPreference(const std::string& key, int defaultValue);
void SetGlobalIntPreference(const std::string& key, int value);
