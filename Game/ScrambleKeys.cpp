// The scramble key table: the committed keys, their rules, and the key
// file setting that may replace them.
#include "Game/ScrambleKeys.h"

#include <cstdlib>
#include <fstream>
#include <set>

#include "Runtime/Utilities/LogAssert.h"

namespace ScrambleKeys
{
namespace
{
// The ranges are spelled out, so the answer does not depend on the locale, and a byte of a
// multi-byte character fails whether char is signed or not.
bool IsKeyCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Callers test error before using the keys: a file that opens but breaks a rule still returns what
// was read.
std::vector<std::string> ReadKeyFile(const std::string& path, std::string& error)
{
    std::vector<std::string> keys;
    std::ifstream file(path);
    if (!file)
    {
        error = "cannot be read";
        return keys;
    }
    for (std::string line; std::getline(file, line);)
    {
        // getline drops only the line feed. A carriage return left on would make a 66-character
        // key 67 long, and a blank line would not count as empty.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            keys.push_back(line);
    }
    error = Check(keys);
    return keys;
}

// The setting is consulted once, on the first call from any function here, even when LoadFile or
// UseDefault then replaces the result.
std::vector<std::string>& InUse()
{
    static std::vector<std::string> table = [] {
        const char* path = std::getenv(kSettingVariable);
        if (path == nullptr || *path == '\0')
            return Default();
        std::string error;
        std::vector<std::string> keys = ReadKeyFile(path, error);
        if (error.empty())
            return keys;
        ErrorString("Scramble key file " + std::string(path) + " refused: " + error + "; using the built-in table");
        return Default();
    }();
    return table;
}
}

const std::vector<std::string>& Default()
{
    static const std::vector<std::string> table = {
#include "Game/ScrambleKeyData.inc"
    };
    return table;
}

const std::vector<std::string>& Current() { return InUse(); }

std::string Check(const std::vector<std::string>& keys)
{
    if (keys.size() != size_t(kKeyCount))
        return "it holds " + std::to_string(keys.size()) + " keys instead of " + std::to_string(kKeyCount);
    std::set<std::string> seen;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        // Numbers count keys from 1, not file lines, as blank lines were skipped in reading.
        const std::string number = "key " + std::to_string(i + 1);
        if (keys[i].size() != size_t(kKeyLength))
            return number + " is " + std::to_string(keys[i].size()) + " characters long instead of " +
                   std::to_string(kKeyLength);
        for (char c : keys[i])
            if (!IsKeyCharacter(c))
                return number + " holds a character that is not an ASCII letter or digit";
        if (!seen.insert(keys[i]).second)
            return number + " repeats an earlier key";
    }
    return "";
}

bool LoadFile(const std::string& path, std::string& error)
{
    std::vector<std::string> keys = ReadKeyFile(path, error);
    if (!error.empty())
    {
        ErrorString("Scramble key file " + path + " refused: " + error + "; keeping the table in use");
        return false;
    }
    // The table is replaced in place: a reference from Current() sees the new keys, but references
    // to single keys no longer hold.
    InUse() = std::move(keys);
    return true;
}

void UseDefault() { InUse() = Default(); }
}
