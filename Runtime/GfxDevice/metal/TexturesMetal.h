// Engine texture and render-texture formats as the stand-in's pixel
// formats (numbered as Metal numbers them), and the texture uploads: the
// data goes into the stand-in texture's contents, converted first where
// Metal has no form of the engine's format.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/metal/RenderStateMetal.h"

// The blocks every Metal texture record comes from: made at the runtime's
// start (or the first record made outside the runtime) and freed at its
// end, label kMemGfxDevice.
void StaticMetalTexturesInit();
void StaticMetalTexturesDestroy();
// Records handed out and not given back (diagnostics).
size_t GetMetalTextureRecordCount();

namespace metal
{
enum PixelFormatMetal
{
    kPixelInvalid = 0,
    kPixelA8Unorm = 1,
    kPixelR8Unorm = 10,
    kPixelR8UnormSRGB = 11,
    kPixelR16Unorm = 20,
    kPixelR16Float = 25,
    kPixelR32Uint = 53,
    kPixelR32Float = 55,
    kPixelRG16Float = 65,
    kPixelB5G6R5Unorm = 40,
    kPixelA1BGR5Unorm = 41,
    kPixelABGR4Unorm = 42,
    kPixelRGBA8Unorm = 70,
    kPixelRGBA8UnormSRGB = 71,
    kPixelBGRA8Unorm = 80,
    kPixelBGRA8UnormSRGB = 81,
    kPixelRGB10A2Unorm = 90,
    kPixelRG11B10Float = 92,
    kPixelRG32Uint = 103,
    kPixelRG32Float = 105,
    kPixelRGBA16Float = 115,
    kPixelRGBA32Uint = 123,
    kPixelRGBA32Float = 125,
    kPixelPVRTCRGB2 = 160,
    kPixelPVRTCRGB4 = 162,
    kPixelPVRTCRGBA2 = 164,
    kPixelPVRTCRGBA4 = 166,
    kPixelEACR11Unorm = 170,
    kPixelEACR11Snorm = 172,
    kPixelEACRG11Unorm = 174,
    kPixelEACRG11Snorm = 176,
    kPixelEACRGBA8 = 178,
    kPixelETC2RGB8 = 180,
    kPixelETC2RGB8A1 = 182,
    kPixelDepth32Float = 252,
    kPixelStencil8 = 253
};

// The pixel format of a texture format, and the format the data is
// converted to before upload (the format itself unless Metal lacks it).
int PixelFormat(uint32_t textureFormat, bool sRGB, uint32_t* uploadFormat);
int RenderTexturePixelFormat(int renderTextureFormat, bool sRGB);
int DepthPixelFormat(int depthFormat);
int StencilPixelFormat(int depthFormat);
// The engine format read-back images of a pixel format have.
uint32_t VexelTextureFormat(int pixelFormat);
// Bytes per pixel the stand-in keeps for a pixel format (0: compressed).
int BytesPerPixelMetal(int pixelFormat);
}  // namespace metal

// Creates the texture on first upload and writes every level; a later
// upload of another size or format makes a new texture (the old one is
// too small or of another layout for the data).
void UploadTexture2DMetal(TexturesMetal& textures, mtlshim::Device& device, uint32_t id, const uint8_t* data,
                          int width, int height, uint32_t format, int mipCount, bool sRGB, int textureType = 2,
                          int slices = 1);
