// Camera frames into 32-bit BGRA pictures (rows top first, packed): the
// uncompressed layouts through the system's picture converter, motion
// JPEG through its JPEG decoder. Every size is checked against the bytes
// the frame holds before anything is read or made.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/MediaKit/CaptureDevice.h"

namespace MediaKit
{
// The largest camera picture side the kit converts.
constexpr int kMaxCaptureSide = 4096;

class CaptureConverter
{
public:
    CaptureConverter();
    ~CaptureConverter();
    CaptureConverter(const CaptureConverter&) = delete;
    CaptureConverter& operator=(const CaptureConverter&) = delete;

    // The frame as width × height BGRA pixels into bgra; false with the
    // reason in error when the frame is damaged, short or of a layout the
    // kit does not convert.
    bool Convert(const RawFrame& frame, std::vector<uint8_t>& bgra, std::string& error);

    static bool IsConvertible(uint32_t layout);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
}  // namespace MediaKit
