// Bodies of the PlayerPrefs native functions.
#include "ScriptAPI/VexelEngine/PrefsBindings.h"

#include "Platform/Prefs/PlayerPrefs.h"

std::string PlayerPrefsStoreKey(const ICallString& key)
{
    return PlayerPrefs::GetPreferencesKey(key.AsUTF8());
}

bool PlayerPrefs_CUSTOM_TrySetSetString(ICallString key, ICallString value)
{
    return PlayerPrefs::SetString(PlayerPrefsStoreKey(key), value.AsUTF8());
}

ScriptingStringPtr PlayerPrefs_CUSTOM_GetString(ICallString key, ICallString defaultValue)
{
    return vx::String(PlayerPrefs::GetString(PlayerPrefsStoreKey(key), defaultValue.AsUTF8())).Object();
}

bool PlayerPrefs_CUSTOM_HasKey(ICallString key) { return PlayerPrefs::HasKey(PlayerPrefsStoreKey(key)); }

void PlayerPrefs_CUSTOM_DeleteKey(ICallString key) { PlayerPrefs::DeleteKey(PlayerPrefsStoreKey(key)); }

void PlayerPrefs_CUSTOM_DeleteAll() { PlayerPrefs::DeleteAll(); }

void PlayerPrefs_CUSTOM_Save() { PlayerPrefs::Sync(); }
