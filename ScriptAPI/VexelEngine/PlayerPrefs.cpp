// PlayerPrefs members: each calls its native function through the registry.
#include "ScriptAPI/VexelEngine/PlayerPrefs.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

namespace VexelEngine
{
VX_REGISTER_CLASS(PlayerPrefsException, "VexelEngine", vx::kEngineAssemblyName) {}

bool PlayerPrefs::TrySetSetString(const vx::String& key, const vx::String& value)
{
    const bool stored = VX_ICALL("VexelEngine.PlayerPrefs::TrySetSetString(System.String,System.String)",
                                 bool (*)(ICallString, ICallString))(key.Object(), value.Object());
    return stored & 1;
}

void PlayerPrefs::SetString(const vx::String& key, const vx::String& value)
{
    if (!TrySetSetString(key, value))
        throw PlayerPrefsException(vx::String("Could not store preference value"));
}

vx::String PlayerPrefs::GetString(const vx::String& key, const vx::String& defaultValue)
{
    return vx::String(VX_ICALL("VexelEngine.PlayerPrefs::GetString(System.String,System.String)",
                               ScriptingStringPtr(*)(ICallString, ICallString))(key.Object(), defaultValue.Object()));
}

vx::String PlayerPrefs::GetString(const vx::String& key) { return GetString(key, vx::String("")); }

bool PlayerPrefs::HasKey(const vx::String& key)
{
    return VX_ICALL("VexelEngine.PlayerPrefs::HasKey(System.String)", bool (*)(ICallString))(key.Object()) & 1;
}

void PlayerPrefs::DeleteKey(const vx::String& key)
{
    VX_ICALL("VexelEngine.PlayerPrefs::DeleteKey(System.String)", void (*)(ICallString))(key.Object());
}

void PlayerPrefs::DeleteAll() { VX_ICALL("VexelEngine.PlayerPrefs::DeleteAll()", void (*)())(); }

void PlayerPrefs::Save() { VX_ICALL("VexelEngine.PlayerPrefs::Save()", void (*)())(); }
}
