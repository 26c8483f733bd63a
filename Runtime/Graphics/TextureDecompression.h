// The engine's software decoders of compressed texture levels into RGBA32
// pixels (rows of outputWidth pixels, row 0 first), used where a device
// lacks a compressed format and where pixels are read on the CPU.
#pragma once

#include "Runtime/Graphics/TextureFormat.h"

// Decodes a width x height level of format; false, with the output
// untouched, for a format it has no decoder for.
bool DecompressNativeTextureFormat(TextureFormat format, int width, int height, const void* source, int outputWidth,
                                   int outputHeight, void* output);
