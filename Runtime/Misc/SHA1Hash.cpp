// SHA-1 over a byte string held in memory, computed by the system's crypto
// library.
#include "Runtime/Misc/SHA1Hash.h"

#include <openssl/evp.h>

#include "Runtime/Misc/DigestText.h"

void ComputeSHA1(const void* data, size_t length, uint8_t digest[20])
{
    unsigned int written = 0;
    EVP_Digest(data, length, digest, &written, EVP_sha1(), nullptr);
}

std::string ComputeSHA1Hex(const std::string& text)
{
    uint8_t digest[20];
    ComputeSHA1(text.data(), text.size(), digest);
    return DigestToLowerHex(digest, sizeof(digest));
}
