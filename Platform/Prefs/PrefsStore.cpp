// The preferences file: escaping, parsing, serialising and the atomic write.
#include "Platform/Prefs/PrefsStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Runtime/Utilities/HexDigit.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
const char kHeader[] = "VexelPrefs 1";
// mkostemp's pattern after the file's name.
const char kTemporaryMark[] = ".tmp-";
const size_t kTemporaryLetters = 6;

bool ParseInt(const std::string& text, int& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long long parsed = strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

bool ParseFloat(const std::string& text, float& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = strtof(text.c_str(), &end);
    return *end == '\0';
}

std::string FormatFloat(float value)
{
    char buffer[32];
    snprintf(buffer, sizeof(buffer), "%.9g", static_cast<double>(value));
    return buffer;
}

// Writes all of text to the descriptor.
bool WriteAll(int descriptor, const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        const ssize_t written = write(descriptor, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// Syncs the folder so that a rename inside it survives a crash.
void SyncFolder(const std::string& folder)
{
    const int descriptor = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0)
    {
        fsync(descriptor);
        close(descriptor);
    }
}
}

PrefsFileRead ReadPrefsFile(const std::string& path, std::string& text)
{
    text.clear();
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT ? PrefsFileRead::Absent : PrefsFileRead::Unreadable;
    struct stat status;
    bool ok = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    char buffer[65536];
    while (ok)
    {
        const ssize_t count = read(descriptor, buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
        {
            ok = count == 0;
            break;
        }
        text.append(buffer, static_cast<size_t>(count));
    }
    close(descriptor);
    if (!ok)
        text.clear();
    return ok ? PrefsFileRead::Read : PrefsFileRead::Unreadable;
}

PrefsFileWrite WritePrefsFileAtomically(const std::string& path, const std::string& text)
{
    std::string temporary = path + ".tmp-XXXXXX";
    const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return PrefsFileWrite::NotOpened;
    bool ok = WriteAll(descriptor, text) && fsync(descriptor) == 0;
    ok = close(descriptor) == 0 && ok;
    ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
    {
        unlink(temporary.c_str());
        return PrefsFileWrite::NotWritten;
    }
    SyncFolder(DeleteLastPathNameComponent(path));
    return PrefsFileWrite::Written;
}

namespace
{
// The suffixes of the copies kept of damaged files (this store's and the
// game's own preferences file's).
const char* const kCopySuffixes[] = {".corrupt", ".damaged"};

// name is base + [copy suffix ["-N"]] + ".tmp-" + six letters or digits:
// what WritePrefsFileAtomically makes for base or one of its kept copies.
bool IsTemporaryOf(const std::string& name, const std::string& base)
{
    const size_t markLength = sizeof(kTemporaryMark) - 1;
    if (name.size() < base.size() + markLength + kTemporaryLetters || name.compare(0, base.size(), base) != 0)
        return false;
    const size_t mark = name.size() - kTemporaryLetters - markLength;
    if (name.compare(mark, markLength, kTemporaryMark) != 0)
        return false;
    for (size_t i = mark + markLength; i < name.size(); ++i)
        if (!isalnum(static_cast<unsigned char>(name[i])))
            return false;
    const std::string copy = name.substr(base.size(), mark - base.size());
    if (copy.empty())
        return true;
    for (const std::string suffix : kCopySuffixes)
    {
        if (copy.compare(0, suffix.size(), suffix) != 0)
            continue;
        const std::string number = copy.substr(suffix.size());
        if (number.empty() ||
            (number.size() >= 2 && number[0] == '-' && number.find_first_not_of("0123456789", 1) == std::string::npos))
            return true;
    }
    return false;
}
}

int RemoveStalePrefsTemporaries(const std::string& path)
{
    const std::string folder = DeleteLastPathNameComponent(path);
    const std::string base = GetLastPathNameComponent(path);
    DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
    if (directory == nullptr)
        return 0;
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(directory))
        if (IsTemporaryOf(entry->d_name, base))
            stale.push_back(entry->d_name);
    closedir(directory);
    int removed = 0;
    for (const std::string& name : stale)
    {
        const std::string file = folder.empty() ? name : AppendPathName(folder, name);
        struct stat status;
        // Only files: a folder or a link of that name is not ours.
        if (lstat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) && unlink(file.c_str()) == 0)
            ++removed;
    }
    return removed;
}

std::string KeepPrefsFileCopy(const std::string& path, const std::string& suffix, const std::string& text)
{
    // A bounded search: past it the folder is not one a copy belongs in.
    for (int number = 1; number <= 1000; ++number)
    {
        const std::string copy = path + suffix + (number == 1 ? std::string() : "-" + std::to_string(number));
        struct stat status;
        if (lstat(copy.c_str(), &status) == 0)
            continue;
        if (errno != ENOENT)
            return std::string();
        return WritePrefsFileAtomically(copy, text) == PrefsFileWrite::Written ? copy : std::string();
    }
    return std::string();
}

std::string EscapePrefsField(const std::string& text)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string field;
    field.reserve(text.size());
    for (const char c : text)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\\')
        {
            field += "\\\\";
        }
        else if (byte < '!' || byte > '~')
        {
            field += "\\x";
            field += kDigits[byte >> 4];
            field += kDigits[byte & 15];
        }
        else
        {
            field += c;
        }
    }
    return field;
}

bool UnescapePrefsField(const std::string& field, std::string& text)
{
    text.clear();
    for (size_t i = 0; i < field.size(); ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(field[i]);
        if (byte < '!' || byte > '~')
            return false;
        if (field[i] != '\\')
        {
            text += field[i];
            continue;
        }
        if (i + 1 < field.size() && field[i + 1] == '\\')
        {
            text += '\\';
            i += 1;
            continue;
        }
        if (i + 3 >= field.size() || field[i + 1] != 'x')
            return false;
        const int escaped = HexByteValue(field[i + 2], field[i + 3]);
        if (escaped < 0)
            return false;
        text += static_cast<char>(escaped);
        i += 3;
    }
    return true;
}

template <typename T>
bool PrefsStore::Get(const std::string& key, T& value) const
{
    auto found = m_Entries.find(key);
    if (found == m_Entries.end() || !std::holds_alternative<T>(found->second))
        return false;
    value = std::get<T>(found->second);
    return true;
}

bool PrefsStore::GetString(const std::string& key, std::string& value) const
{
    return Get(key, value);
}

bool PrefsStore::GetInt(const std::string& key, int& value) const
{
    return Get(key, value);
}

bool PrefsStore::GetFloat(const std::string& key, float& value) const
{
    return Get(key, value);
}

void PrefsStore::Set(const std::string& key, Value value)
{
    auto found = m_Entries.find(key);
    if (found != m_Entries.end() && found->second == value)
        return;
    m_Entries[key] = std::move(value);
    m_Dirty = true;
}

void PrefsStore::SetString(const std::string& key, const std::string& value)
{
    Set(key, value);
}

void PrefsStore::SetInt(const std::string& key, int value)
{
    Set(key, value);
}

void PrefsStore::SetFloat(const std::string& key, float value)
{
    Set(key, value);
}

std::string PrefsStore::Serialize() const
{
    std::string text = kHeader;
    text += '\n';
    for (const auto& [key, value] : m_Entries)
    {
        if (const std::string* string = std::get_if<std::string>(&value))
            text += "s " + EscapePrefsField(key) + " " + EscapePrefsField(*string);
        else if (const int* number = std::get_if<int>(&value))
            text += "i " + EscapePrefsField(key) + " " + std::to_string(*number);
        else
            text += "f " + EscapePrefsField(key) + " " + FormatFloat(std::get<float>(value));
        text += '\n';
    }
    return text;
}

namespace
{
// One entry line without its line break: "<kind> <key> <value>".
bool ParseLine(const std::string& line, std::string& key, std::variant<std::string, int, float>& value)
{
    const size_t first = line.find(' ');
    const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    if (first != 1 || second == std::string::npos || line.find(' ', second + 1) != std::string::npos)
        return false;
    if (!UnescapePrefsField(line.substr(first + 1, second - first - 1), key))
        return false;
    const std::string field = line.substr(second + 1);
    switch (line[0])
    {
        case 's':
        {
            std::string text;
            if (!UnescapePrefsField(field, text))
                return false;
            value = std::move(text);
            return true;
        }
        case 'i':
        {
            int number = 0;
            if (!ParseInt(field, number))
                return false;
            value = number;
            return true;
        }
        case 'f':
        {
            float number = 0.0f;
            if (!ParseFloat(field, number))
                return false;
            value = number;
            return true;
        }
    }
    return false;
}
}

PrefsStore::ParseResult PrefsStore::Parse(const std::string& text)
{
    ParseResult result;
    m_Entries.clear();
    if (text.empty())
    {
        // Every file written here has its header: an empty one was cut short.
        result.badLines = 1;
        result.firstBadLine = 1;
    }
    size_t start = 0;
    for (int lineNumber = 1; start < text.size(); ++lineNumber)
    {
        const size_t end = text.find('\n', start);
        // A last line without its line break was cut short: it may have lost
        // digits or bytes, so it is not trusted.
        bool ok = end != std::string::npos;
        const std::string line = text.substr(start, ok ? end - start : std::string::npos);
        start = ok ? end + 1 : text.size();
        if (lineNumber == 1)
        {
            ok = ok && line == kHeader;
        }
        else if (ok)
        {
            std::string key;
            Value value;
            ok = ParseLine(line, key, value);
            if (ok)
                m_Entries[key] = std::move(value);
        }
        if (!ok && result.badLines++ == 0)
            result.firstBadLine = lineNumber;
    }
    m_Dirty = false;
    return result;
}

std::vector<std::string> PrefsStore::Keys() const
{
    std::vector<std::string> keys;
    keys.reserve(m_Entries.size());
    for (const auto& entry : m_Entries)
        keys.push_back(entry.first);
    return keys;
}

bool PrefsStore::Load()
{
    m_Entries.clear();
    m_Dirty = false;
    m_Unreadable = false;
    if (m_Path.empty())
        return true;
    RemoveStalePrefsTemporaries(m_Path);
    std::string text;
    const PrefsFileRead read = ReadPrefsFile(m_Path, text);
    if (read == PrefsFileRead::Absent)
        return true;
    if (read == PrefsFileRead::Unreadable)
    {
        // What is there may be the player's only copy: it is never written
        // over, and this run keeps its preferences in memory.
        m_Unreadable = true;
        ErrorString("Preferences file " + m_Path +
                    " cannot be read; it is kept as it is and preferences are not saved in this run");
        return false;
    }
    const ParseResult result = Parse(text);
    if (result.badLines == 0)
        return true;
    const std::string backup = KeepPrefsFileCopy(m_Path, ".corrupt", text);
    // Without a copy the damaged lines would be lost at the next write.
    m_Unreadable = backup.empty();
    ErrorString("Preferences file " + m_Path + " is damaged: " + std::to_string(result.badLines) +
                " unreadable line(s), the first at line " + std::to_string(result.firstBadLine) +
                "; the readable entries are kept" +
                (backup.empty() ? " (the damaged file could not be copied, so it is not written over)"
                                : " and the file is copied to " + backup));
    // The readable entries must reach the file even if nothing changes.
    m_Dirty = true;
    return false;
}

bool PrefsStore::Sync()
{
    if (!m_Dirty)
        return true;
    if (m_Path.empty())
    {
        ErrorString("Preferences cannot be saved: there is no persistent data folder");
        return false;
    }
    if (m_Unreadable)
    {
        ErrorString("Preferences are not saved: " + m_Path + " could not be read and is kept as it is");
        return false;
    }
    if (WritePrefsFileAtomically(m_Path, Serialize()) != PrefsFileWrite::Written)
    {
        ErrorString("Preferences cannot be saved to " + m_Path);
        return false;
    }
    m_Dirty = false;
    return true;
}
