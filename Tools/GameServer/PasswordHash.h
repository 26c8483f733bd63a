// Account passwords: the server issues each account a random password and
// keeps only a salted hash of it (PBKDF2 with HMAC-SHA-256 from libcrypto).
#pragma once

#include <string>

namespace gameserver
{
struct PasswordHash
{
    std::string salt;  // raw bytes
    std::string hash;  // raw bytes
};

// A new password: 20 letters and digits from the system's random source.
std::string NewPassword();
// A fresh salt and the hash of the password under it.
PasswordHash HashPassword(const std::string& password);
// Whether the password hashes to hash under salt (compared in constant
// time).
bool VerifyPassword(const std::string& password, const PasswordHash& stored);
}
