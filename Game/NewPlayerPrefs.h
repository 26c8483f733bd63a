// NewPlayerPrefs: the game's own key/value store, one table per process,
// kept in the file "PlayerPrefs.txt" of the persistent-data folder as a
// single UTF-8 line of entries "key : value : type tag" joined by " ; ".
// It offers the operations of the engine's preferences store so that the
// data store can use either one. Everything is class-level and runs on the
// main thread; the table is created and the file read on the first call of
// any of its operations.
//
// A damaged file loses only the entries that hold the damage: the whole
// file is read (a line break inside it is damage, not its end), a separator
// with a changed character still parts its two entries, and a copy of the
// damaged file is kept as "PlayerPrefs.txt.damaged" (or the first free
// "-N" after it) before anything writes over it. A file that exists but
// cannot be read is never written over.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"

class NewPlayerPrefs : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(NewPlayerPrefs, vx::ScriptObject)

    // A stored value: text, 32-bit integer, 32-bit float or bool.
    using Value = std::variant<vx::String, int32_t, float, bool>;
    using Table = std::unordered_map<std::u16string, Value>;

    static bool HasKey(const vx::String& key);
    static void SetString(const vx::String& key, const vx::String& value);
    static void SetInt(const vx::String& key, int32_t value);
    static void SetFloat(const vx::String& key, float value);
    static void SetBool(const vx::String& key, bool value);
    // The stored value's text (any kind); null when the key is absent.
    static vx::String GetString(const vx::String& key);
    // As above; an absent key is stored with the default first.
    static vx::String GetString(const vx::String& key, const vx::String& defaultValue);
    // The typed getters never convert: a value of another kind throws
    // InvalidCastException. Without a default an absent key gives 0/false.
    static int32_t GetInt(const vx::String& key);
    static int32_t GetInt(const vx::String& key, int32_t defaultValue);
    static float GetFloat(const vx::String& key);
    static float GetFloat(const vx::String& key, float defaultValue);
    static bool GetBool(const vx::String& key);
    static bool GetBool(const vx::String& key, bool defaultValue);
    static void DeleteKey(const vx::String& key);
    static void DeleteAll();
    // Writes the file when anything was added or replaced in this run. The
    // new line goes to a temporary file that is flushed, synced and renamed
    // over the old file, and the folder is synced, so a failed write never
    // leaves a damaged store. Throws vx::Exception when the file cannot be
    // written, or when the file could not be read at creation.
    static void Flush();
    static void Serialize();
    static void Deserialize();
    static vx::String EscapeNonSeperators(const vx::String& text);
    static vx::String DeEscapeNonSeperators(const vx::String& text);
    // The value of a type tag and value text; false (and an error logged)
    // for an unknown tag, false for a text that is not of the tag's kind.
    static bool GetTypeValue(const vx::String& typeTag, const vx::String& valueText, Value& value);

    // Forgets the store, so that the next call creates it again from the
    // file (a new start of the process, for tests).
    static void Forget();
    // Every key of the table, in no particular order.
    static std::vector<vx::String> Keys();

    static inline const vx::String PARAMETERS_SEPERATOR = " ; ";
    static inline const vx::String KEY_VALUE_SEPERATOR = " : ";
    static inline Table playerPrefsHashtable;
    static inline bool hashTableChanged = false;
    static inline vx::String serializedOutput = "";
    static inline vx::String serializedInput = "";
    static inline vx::String fileName = "";

    // Script-facing forms of the overloads.
    static vx::String GetStringDefault(vx::String key, vx::String defaultValue) { return GetString(key, defaultValue); }
    static vx::String GetStringOnly(vx::String key) { return GetString(key); }

private:
    static void EnsureCreated();
    static void Store(const vx::String& key, Value value);
    static const Value* Find(const vx::String& key);
    template <class T>
    static T GetTyped(const vx::String& key, const T* defaultValue);
    static vx::String ValueText(const Value& value);
    static const char* TypeTag(const Value& value);

    static inline bool created = false;
    // The file was there but could not be read (or its damaged text could
    // not be copied): Flush refuses to write over it.
    static inline bool keepFile = false;
    // Entries of the last Deserialize that were damaged.
    static inline int damagedEntries = 0;
};
