// The process's copy buffer.
#include "Runtime/Utilities/CopyPaste.h"

namespace
{
std::string& CopyBuffer()
{
    static std::string buffer;
    return buffer;
}
}

std::string GetCopyBuffer()
{
    return CopyBuffer();
}

void SetCopyBuffer(const std::string& text)
{
    CopyBuffer() = text;
}
