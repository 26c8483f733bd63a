// The engine's software decoders of compressed texture levels into RGBA32
// pixels (rows of outputWidth pixels, row 0 first, the rows of the input in
// the same order), used where a device lacks a compressed format and where
// pixels are read on the CPU.
//
// Decoded: PVRTC 2 and 4 bits per pixel (30-33), ETC1 (34), EAC R and RG
// (41-44), ETC2 RGB, RGB with punch-through alpha and RGBA (45-47), and
// DXT1, DXT3 and DXT5 (10-12). Where a format leaves the rounding open, the
// decoders give what the OpenGL ES driver here gives when it samples the
// same blocks into an 8-bit colour target (and tests hold them to it): the
// DXT interpolations in 256ths, the 11-bit EAC channels through half-float
// precision; the single- and two-channel EAC formats as red (and green),
// the missing colour channels 0, alpha 255, signed values below 0 as 0.
// ETC1 blocks whose sums leave 0..31 decode as ETC2 modes. DXT1 decodes
// opaque, as the device uploads it. ATC and ASTC have no decoder.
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
