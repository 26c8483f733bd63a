// The native functions behind PlayerPrefs, over the process's preference
// store. Keys go through the store's key rule first: each '@' becomes '_',
// so keys that differ only there name the same entry.
#pragma once

#include <string>

#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

// The key as the store uses it.
std::string PlayerPrefsStoreKey(const ICallString& key);

bool PlayerPrefs_CUSTOM_TrySetSetString(ICallString key, ICallString value);
// The stored text, else the default; a number stored under the key is not
// text and gives the default too.
ScriptingStringPtr PlayerPrefs_CUSTOM_GetString(ICallString key, ICallString defaultValue);
bool PlayerPrefs_CUSTOM_HasKey(ICallString key);
void PlayerPrefs_CUSTOM_DeleteKey(ICallString key);
void PlayerPrefs_CUSTOM_DeleteAll();
void PlayerPrefs_CUSTOM_Save();
