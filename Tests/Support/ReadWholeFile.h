#pragma once

#include <filesystem>
#include <fstream>
#include <string>

// A whole file's bytes, read in one call: test code is compiled without
// optimisation, where a stream iterator's byte-by-byte read of a large file
// costs seconds. Empty when the file cannot be opened; the bytes that could
// be read when it is shorter than its size said.
template <class Bytes = std::string>
Bytes ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = file ? std::streamoff(file.tellg()) : 0;
    if (size <= 0)
        return Bytes();
    Bytes bytes(size_t(size), 0);
    file.seekg(0);
    file.read(reinterpret_cast<char*>(bytes.data()), size);
    bytes.resize(size_t(file.gcount()));
    return bytes;
}
