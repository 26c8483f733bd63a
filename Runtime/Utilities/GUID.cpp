// VexelGUID creation from the kernel's random source, and its text form.
#include "Runtime/Utilities/GUID.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Fills an identifier from the kernel's random source and spells it as hexadecimal text. Init
// gathers the bytes in a local buffer, continuing after short reads and interrupted calls, and
// copies them over only when complete, so a failure leaves data unchanged.
void VexelGUID::Init()
{
    unsigned char bytes[sizeof(data)];
    size_t filled = 0;
    while (filled < sizeof(bytes))
    {
        const ssize_t got = getrandom(bytes + filled, sizeof(bytes) - filled, 0);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            ErrorString(Format("Could not create a GUID: getrandom failed (%s)", strerror(errno)));
            return;
        }
        filled += size_t(got);
    }
    memcpy(data, bytes, sizeof(data));
}

void GUIDToString(const VexelGUID& guid, char* name)
{
    for (int word = 0; word < 4; ++word)
    {
        // The shift starts at the lowest four bits, so the word 0x12345678 is written as
        // "87654321".
        for (int digit = 0; digit < 8; ++digit)
            name[word * 8 + digit] = kHexToLiteral[(guid.data[word] >> (4 * digit)) & 0xF];
    }
}

std::string GUIDToString(const VexelGUID& guid)
{
    std::string name(32, '\0');
    GUIDToString(guid, name.data());
    return name;
}
