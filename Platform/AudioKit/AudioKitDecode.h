// Decoding of encoded sound files (WAV, AIFF, Ogg Vorbis, FLAC, MPEG) into
// interleaved 32-bit float PCM, from memory or from a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"

namespace AudioKit
{
struct DecodedSound
{
    std::vector<float> samples;
    uint64_t frames = 0;
    int channels = 0;
    int sampleRate = 0;
    int type = kTypeUnknown;
    int format = kFormatNone;
    int bits = 0;
};

// A raw file (kOpenRaw) is read with the channel count, rate and format
// given by the caller. Damaged, truncated or implausible files (no
// channels, more than 8, no rate, a header that promises more data than
// the file holds) are refused: kErrFileBad for a damaged file of a known
// kind, kErrFormat for one of no known kind, kErrFileTooLarge for one that
// decodes past the kit's bounds (below).
Result DecodeMemory(const void* data, size_t size, bool raw, int rawChannels, int rawRate, int rawFormat,
                    DecodedSound& out);
Result DecodeFile(const std::string& path, size_t offset, size_t size, DecodedSound& out);

// Encodes interleaved float PCM as a WAV file: 16-bit PCM, or 32-bit
// float when asked (which reads back bit for bit). What the data builder
// stores in its generated clips, and what tests feed the kit.
std::vector<unsigned char> EncodeWAV(const float* samples, uint64_t frames, int channels, int sampleRate,
                                     bool floatSamples);

// libsndfile's file kinds and sample codes in the kit's numbering, and
// back (decoding whole and streamed share them).
int TypeOfFileMajor(int major);
void FormatOfFileSubtype(int subtype, int& format, int& bits);
int FileSubtypeOfFormat(int format);

// The longest sound the kit decodes: one hour at the file's rate.
constexpr uint64_t kMaxDecodedSeconds = 3600;
// The most samples a sound decodes to, in bytes (32-bit floats), and the
// most it may grow by decoding beyond a size any file may reach: a small
// file of silence claiming a long, wide and fast sound would otherwise take
// gigabytes. Past any of these bounds the file is refused with
// kErrFileTooLarge.
constexpr uint64_t kMaxDecodedBytes = uint64_t(256) << 20;
constexpr uint64_t kMaxDecodedRatio = 128;
constexpr uint64_t kDecodedBytesAnyRatio = uint64_t(32) << 20;
}  // namespace AudioKit
