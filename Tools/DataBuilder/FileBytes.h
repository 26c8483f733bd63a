// A whole file read into memory in one piece (a copy through stream
// iterators goes byte by byte: seconds for the builder's font faces and
// content files under the sanitizers).
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// The file's bytes in bytes; false (bytes empty) when it cannot be opened
// or read.
template <class Byte>
bool ReadFileBytes(const std::string& path, std::vector<Byte>& bytes)
{
    static_assert(sizeof(Byte) == 1, "a vector of bytes");
    bytes.clear();
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return false;
    const std::streamoff size = file.tellg();
    if (size < 0)
        return false;
    bytes.resize(size_t(size));
    file.seekg(0);
    if (size > 0 && !file.read(reinterpret_cast<char*>(bytes.data()), size))
    {
        bytes.clear();
        return false;
    }
    return true;
}
