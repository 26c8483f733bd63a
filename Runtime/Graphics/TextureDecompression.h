// The engine's software decoders of compressed texture levels into RGBA32
// pixels (rows of outputWidth pixels, row 0 first, the rows of the input in
// the same order), used where a device lacks a compressed format and where
// pixels are read on the CPU.
//
// Decoded: PVRTC 2 and 4 bits per pixel (30-33) and ETC2 RGB, RGB with
// punch-through alpha and RGBA with EAC alpha (45-47). No other format has
// a decoder here (DXT, ETC1, EAC alone, ATC, ASTC): the decoder answers
// false and the caller serves the format some other way. Where ETC2
// leaves the rounding open, the decoder gives what the OpenGL ES driver
// here gives when it samples the same blocks into an 8-bit colour target
// (and tests hold it to that); ETC2 blocks whose differential sums leave
// 0..31 decode in the T, H and planar modes.
//
// A decoder reads exactly the bytes CalculateImageSize gives for its level
// and writes only pixels inside both the level and the output rectangle;
// garbage data gives garbage colours, never an access outside either.
#pragma once

#include <cstdint>

#include "Runtime/Graphics/TextureFormat.h"

// Decodes a width x height level of format; false, with the output
// untouched, for a format it has no decoder for or an empty level.
bool DecompressNativeTextureFormat(TextureFormat format, int width, int height, const void* source, int outputWidth,
                                   int outputHeight, void* output);
// The same; the mip level is not used.
bool DecompressNativeTextureFormatWithMipLevel(TextureFormat format, int width, int height, int mipLevel,
                                               const void* source, int outputWidth, int outputHeight, void* output);
// Whether DecompressNativeTextureFormat decodes format.
bool HasTextureDecompressor(TextureFormat format);

void DecompressETC2_RGB8(uint8_t* output, const uint8_t* source, int width, int height, int outputWidth,
                         int outputHeight);
void DecompressETC2_RGB8_A1(uint8_t* output, const uint8_t* source, int width, int height, int outputWidth,
                            int outputHeight);
void DecompressETC2_RGBA8(uint8_t* output, const uint8_t* source, int width, int height, int outputWidth,
                          int outputHeight);
