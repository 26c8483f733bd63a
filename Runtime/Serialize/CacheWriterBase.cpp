// Shared behaviour of block sinks.
#include "Runtime/Serialize/CacheWriterBase.h"

#include "Runtime/Utilities/LogAssert.h"

// Fallbacks for sinks without a file header or a memory address: the former just returns false,
// the latter logs an error.
bool CacheWriterBase::WriteHeaderAndCloseFile(void*, uint32_t, uint32_t)
{
    return false;
}

void* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}
