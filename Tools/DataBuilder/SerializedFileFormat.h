// The on-disk layout of a serialized file in format 9, as the tools see it:
// the 20-byte big-endian header, the metadata (engine version string,
// target platform, type-tree field, object table, external references) and
// the object data. The builder encodes it, the dump decodes it; the player's
// own reader is Runtime/Serialize/SerializedFile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Serialize/FileIdentifier.h"

struct SerializedFileHeader
{
    uint32_t metadataSize = 0;
    uint32_t fileSize = 0;
    uint32_t version = 0;
    uint32_t dataOffset = 0;
    // 0: the player's byte order (little-endian); 1: the other one.
    uint8_t endianness = 0;
};

struct SerializedObjectEntry
{
    int32_t fileID = 0;
    // Relative to the header's data offset.
    int32_t dataStart = 0;
    int32_t dataSize = 0;
    int32_t typeID = 0;
    int16_t classID = 0;
    uint16_t destroyed = 0;
};

struct SerializedFileMetadata
{
    std::string engineVersion;
    int32_t targetPlatform = 0;
    // Files for the player carry 0: no type trees.
    int32_t typeTreeField = 0;
    // Non-zero when the object table stores 8-byte file ids.
    int32_t wideFileIDs = 0;
    std::vector<SerializedObjectEntry> objects;
    std::vector<FileIdentifier> externals;
};

// Every object's data starts at a file position that is a multiple of this,
// so that alignment inside an object, counted by its writer from the object's
// start, lands where the reader expects it.
constexpr uint32_t kSerializedObjectAlignment = 16;

// The whole file: header, metadata, padding up to a 16-aligned data offset,
// then data, the object data section that the entries' data starts point
// into. The metadata is written in the player's byte order with 4-byte ids.
std::vector<uint8_t> EncodeSerializedFile(const SerializedFileMetadata& metadata, const std::vector<uint8_t>& data);

// Parses and checks a whole file held in memory. On a refusal returns false
// and sets error to one line that says what is wrong.
bool DecodeSerializedFile(const uint8_t* bytes, size_t size, SerializedFileHeader& header,
                          SerializedFileMetadata& metadata, std::string& error);
