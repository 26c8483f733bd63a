// The engine preferences store of the process: one PrefsStore kept in the
// file "prefs" of the persistent-data folder, loaded on first use and
// written by Sync. Scripts' preferences and the engine's global preferences
// share it.
#pragma once

#include <string>
#include <vector>

class PlayerPrefs
{
public:
    // The key as the store holds it: every '@' becomes '_', nothing else
    // changes. Every operation below rewrites its key this way first, so
    // "a@b" and "a_b" name one entry.
    static std::string GetPreferencesKey(const std::string& key);

    // The stored value of the key, or defaultValue when the key is absent
    // or holds another kind of value.
    static std::string GetString(const std::string& key, const std::string& defaultValue = std::string());
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    // Stores the value; it reaches the disk at the next Sync.
    static bool SetString(const std::string& key, const std::string& value);
    static bool SetInt(const std::string& key, int value);
    static bool SetFloat(const std::string& key, float value);
    static bool HasKey(const std::string& key);
    // Every key of the store, in key order.
    static std::vector<std::string> GetKeys();
    // Removes the key; no effect when it is absent.
    static void DeleteKey(const std::string& key);
    // Removes every key of the store.
    static void DeleteAll();
    // Writes the preferences to their file when they changed.
    static bool Sync();

    // Makes this store the one behind the core's global preferences.
    static void RegisterAsGlobalPreferencesStore();
    // Syncs and forgets the store (engine shut-down); the next use loads the
    // file again from the then current persistent-data folder.
    static void StaticDestroy();

    static const char* const kFileName;
};
