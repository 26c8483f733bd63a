// Texture uploads of the OpenGL ES 2 device: whole mip chains of 2D
// textures and cube maps, sub-rectangles, and the read-back of the current
// target into a CPU image. Formats the GPU lacks are decompressed or
// converted on the CPU, never refused.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Graphics/TextureFormat.h"

class ImageReference;

// The format to upload for format: the format itself when the GPU has it,
// else its fallback (RGBA32 when the table has none); compressed formats
// uploaded as such set uploadCompressed, those to decompress decompress.
TextureFormat GetUploadFormat(TextureFormat format, bool* uploadCompressed, bool* decompress);
// The GL format and byte size of a compressed level.
void GetCompressedTextureFormat(TextureFormat format, bool sRGB, int width, int height, GLenum* glFormat,
                                int* byteSize);

void UploadTexture2DGLES2(TextureID texture, TextureDimension dimension, const uint8_t* data, int width, int height,
                          TextureFormat format, int mipCount, uint32_t uploadFlags, int skipMipLevels,
                          TextureColorSpace colorSpace);
void UploadTextureSubData2DGLES2(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width,
                                 int height, TextureFormat format, TextureColorSpace colorSpace);
void UploadTextureCubeGLES2(TextureID texture, const uint8_t* data, int faceDataSize, int size, TextureFormat format,
                            int mipCount, uint32_t uploadFlags, TextureColorSpace colorSpace);
bool ReadbackTextureGLES2(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY,
                          GLuint, GLuint);

// Binds (making the GL name if needed) a texture on unit 0 for upload, with
// tight unpack rows.
void BeginTextureUploadGLES(TextureID texture, TextureDimension dimension);
