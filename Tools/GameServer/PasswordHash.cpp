// Password hashing over libcrypto.
#include "Tools/GameServer/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace gameserver
{
namespace
{
// The passwords are random texts of about 119 bits that the server issues,
// so the work factor guards the stored hashes against nothing a guess
// could reach; it stays modest to keep log-ins cheap.
constexpr int kIterations = 2048;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

std::string RandomBytes(int count)
{
    std::string bytes(size_t(count), '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1)
        throw std::runtime_error("the system's random source failed");
    return bytes;
}

std::string Derive(const std::string& password, const std::string& salt)
{
    std::string hash(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), int(salt.size()), kIterations,
                          EVP_sha256(), kHashBytes, reinterpret_cast<unsigned char*>(hash.data())) != 1)
        throw std::runtime_error("password hashing failed");
    return hash;
}
}

std::string NewPassword()
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr unsigned kLetters = sizeof kAlphabet - 1;
    std::string password;
    // Bytes of the last incomplete run of the alphabet are drawn again, so
    // that every character is equally likely.
    while (password.size() < 20)
        for (unsigned char byte : RandomBytes(32))
            if (byte < 256 / kLetters * kLetters && password.size() < 20)
                password += kAlphabet[byte % kLetters];
    return password;
}

PasswordHash HashPassword(const std::string& password)
{
    PasswordHash stored;
    stored.salt = RandomBytes(kSaltBytes);
    stored.hash = Derive(password, stored.salt);
    return stored;
}

bool VerifyPassword(const std::string& password, const PasswordHash& stored)
{
    if (stored.salt.empty() || stored.hash.size() != size_t(kHashBytes))
        return false;
    const std::string hash = Derive(password, stored.salt);
    return CRYPTO_memcmp(hash.data(), stored.hash.data(), hash.size()) == 0;
}
}
