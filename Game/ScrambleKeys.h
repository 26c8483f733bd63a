// The scramble key table shared by the game and the game server: 50 keys
// of 66 ASCII letters and digits, all distinct. It is a setting whose
// default is the committed table; a deployment may name a key file (one
// key per line) in the environment variable VEXEL_SCRAMBLE_KEYS. A file
// that breaks any rule of the table is refused with an error in the log
// and the table in use stays as it was.
#pragma once

#include <string>
#include <vector>

namespace ScrambleKeys
{
constexpr int kKeyCount = 50;
constexpr int kKeyLength = 66;
constexpr const char* kSettingVariable = "VEXEL_SCRAMBLE_KEYS";

// The committed table.
const std::vector<std::string>& Default();
// The table in use: on first use, the file named by the setting when it
// is set and valid, else the default.
const std::vector<std::string>& Current();

// Why keys do not form a table (count, length, characters, a repeated
// key); empty when they do.
std::string Check(const std::vector<std::string>& keys);
// Reads a key file and, when it is valid, makes it the table in use.
// Returns false with the reason in error, leaving the table unchanged.
bool LoadFile(const std::string& path, std::string& error);
// Puts the committed table back in use.
void UseDefault();
}
