// Software decoding of compressed texture levels. No format has a decoder
// yet, so every request answers false and leaves the output as it was;
// callers fill such levels themselves.
#include "Runtime/Graphics/TextureDecompression.h"

bool DecompressNativeTextureFormat(TextureFormat, int, int, const void*, int, int, void*)
{
    return false;
}
