// PlayerPrefs: the script-facing face of the engine's key/value preference
// store, and PlayerPrefsException, raised when the store refuses a value.
// Every member that needs the store goes through its registered native
// function.
#pragma once

#include "Platform/ScriptRuntime/ScriptException.h"

namespace VexelEngine
{
class PlayerPrefsException : public vx::Exception
{
    VX_SCRIPT_CLASS(PlayerPrefsException, vx::Exception)
    using vx::Exception::Exception;
    vx::Ref<vx::Exception> Clone() const override { return vx::New<PlayerPrefsException>(*this); }
    [[noreturn]] void Throw() const override { throw *this; }
};

class PlayerPrefs
{
public:
    static bool TrySetSetString(const vx::String& key, const vx::String& value);
    // TrySetSetString; a refusal raises PlayerPrefsException.
    static void SetString(const vx::String& key, const vx::String& value);
    static vx::String GetString(const vx::String& key, const vx::String& defaultValue);
    static vx::String GetString(const vx::String& key);
    static bool HasKey(const vx::String& key);
    static void DeleteKey(const vx::String& key);
    static void DeleteAll();
    static void Save();
};
}
