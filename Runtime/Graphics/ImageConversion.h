// PNG and JPEG: bytes decoded into a Texture2D (its size and format
// replaced), and image views encoded into PNG or JPEG bytes. The bytes
// come from outside (downloads, the social service): every library error
// unwinds to the decoder, which reports failure; nothing reads past the
// bytes given, and images larger than a texture may be are refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ImageReference;
class Texture2D;

// 0 none; any other value asks for block compression on load, which no
// device of this system offers.
typedef int LoadImageCompression;

// Decodes JPEG or PNG bytes into the texture and uploads it. Bytes that
// are neither leave the 8x8 question-mark picture in the texture (uploaded
// too) and give false, so the caller can tell.
bool LoadMemoryBufferIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length,
                                 LoadImageCompression compression, bool makeNoLongerReadable = false);
// The decoders alone: false when the bytes are not a whole image of the
// kind. compressedOut receives a buffer only when compress is set (never
// here); the caller frees it with FreeLoadImageBuffer.
bool LoadJpegIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length, bool compress,
                         uint8_t** compressedOut);
bool LoadPngIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length, bool compress,
                        uint8_t** compressedOut);
void FreeLoadImageBuffer(uint8_t*& buffer);

// The fallback picture: 8x8 RGB24, a red question mark on white, rows
// bottom first.
const uint8_t* GetQuestionMarkPicture();

// Encoders; false when the library fails or nothing was written.
bool ConvertImageToPNGBuffer(const ImageReference& image, std::vector<uint8_t>& out);
bool ConvertImageToPNGFile(const ImageReference& image, const std::string& path);
bool ConvertImageToJPGBuffer(const ImageReference& image, std::vector<uint8_t>& out, int quality);
