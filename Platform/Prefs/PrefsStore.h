// A typed key/value store (string, int, float) kept in one file.
//
// File format, one entry a line after the header line "VexelPrefs 1":
//   <kind> <key> <value>\n      kind: s string, i int, f float
// Keys and string values are escaped so any bytes round-trip: '\' becomes
// "\\" and every byte outside '!'..'~' becomes "\xHH"; a field therefore
// never holds a space or a line break. Ints are decimal, floats "%.9g".
//
// Loading keeps every readable line; unreadable or truncated lines are
// reported in one error and the damaged file is copied to <path>.corrupt
// (or the first free <path>.corrupt-N, so an earlier copy is never written
// over) before anything overwrites it. A file that exists but cannot be read
// is never written over: the store then works in memory and Sync refuses.
// Writing is atomic: a temporary file in the same folder is written,
// flushed, synced and renamed over the old one, and the folder is synced.
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

class PrefsStore
{
public:
    PrefsStore() = default;
    explicit PrefsStore(std::string path) : m_Path(std::move(path)) {}

    // Replaces the entries with the file's; a missing file gives none.
    // False when the file could not be read or had unreadable lines.
    bool Load();
    // Writes the entries when they changed since the last load or sync;
    // false (nothing written) when the file could not be read at the load.
    bool Sync();

    bool GetString(const std::string& key, std::string& value) const;
    bool GetInt(const std::string& key, int& value) const;
    bool GetFloat(const std::string& key, float& value) const;
    void SetString(const std::string& key, const std::string& value);
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    bool HasKey(const std::string& key) const { return m_Entries.count(key) != 0; }
    // Every key, in key order.
    std::vector<std::string> Keys() const;
    // Removes the key; no effect when it is absent.
    void DeleteKey(const std::string& key) { m_Dirty |= m_Entries.erase(key) != 0; }
    // Removes every key.
    void DeleteAll()
    {
        m_Dirty |= !m_Entries.empty();
        m_Entries.clear();
    }

    const std::string& GetPath() const { return m_Path; }
    bool IsDirty() const { return m_Dirty; }

    // The file text of the entries, and the entries of a file text; the
    // second gives the number of unreadable lines and the first one's number.
    std::string Serialize() const;
    struct ParseResult
    {
        int badLines = 0;
        int firstBadLine = 0;
    };
    ParseResult Parse(const std::string& text);

private:
    typedef std::variant<std::string, int, float> Value;
    void Set(const std::string& key, Value value);
    template <typename T>
    bool Get(const std::string& key, T& value) const;

    std::string m_Path;
    std::map<std::string, Value> m_Entries;
    bool m_Dirty = false;
    bool m_Unreadable = false;
};

// Byte-exact escaping of one field (exposed for tests and tools).
std::string EscapePrefsField(const std::string& text);
bool UnescapePrefsField(const std::string& field, std::string& text);

// The file helpers shared with the game's own preferences file.
enum class PrefsFileRead
{
    Absent,      // nothing at the path
    Read,        // text holds the whole file
    Unreadable,  // something is there that cannot be read as a file
};
PrefsFileRead ReadPrefsFile(const std::string& path, std::string& text);
// Writes text to path through a synced temporary file in the same folder,
// renames it over path and syncs the folder. Nothing changes at path unless
// the whole text was written.
enum class PrefsFileWrite
{
    Written,
    NotOpened,   // no temporary file could be made
    NotWritten,  // writing, syncing or renaming failed
};
PrefsFileWrite WritePrefsFileAtomically(const std::string& path, const std::string& text);
// Removes the temporary files that writes of path (and of its kept copies)
// left behind when the process died between making and renaming them: one
// process owns a preferences file, so at its load none of them is in use.
// Gives how many were removed.
int RemoveStalePrefsTemporaries(const std::string& path);
// Keeps text in the first free file of path + suffix, path + suffix + "-2",
// ...; gives the file's path, or the empty text when it could not be written.
std::string KeepPrefsFileCopy(const std::string& path, const std::string& suffix, const std::string& text);
