// Texture uploads of the OpenGL ES 3 device: 2D mip chains, cube maps, 3D
// textures and sub-rectangles. Compressed formats the GPU lacks are
// decompressed and the byte orders it lacks (ARGB32, BGR24) converted.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Graphics/TextureFormat.h"

// "PVRTC", "DXT", "ETC1", "ATC", "EAC", "ETC2" or "UNKNOWN".
const char* GetCompressedTextureFormatName(TextureFormat format);

void UploadTexture2DGLES3(TextureID texture, TextureDimension dimension, const uint8_t* data, int width, int height,
                          TextureFormat format, int mipCount, uint32_t uploadFlags, int skipMipLevels,
                          TextureColorSpace colorSpace);
void UploadTextureSubData2DGLES3(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width,
                                 int height, TextureFormat format, TextureColorSpace colorSpace);
void UploadTextureCubeGLES3(TextureID texture, const uint8_t* data, int faceDataSize, int size, TextureFormat format,
                            int mipCount, uint32_t uploadFlags, TextureColorSpace colorSpace);
void UploadTexture3DGLES3(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                          TextureFormat format, int mipCount, uint32_t uploadFlags);
