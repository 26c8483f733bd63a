// Cubemap: six square faces, uploaded as one cube texture.
#include "Runtime/Graphics/Cubemap.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

Cubemap::Cubemap(MemLabelId label, ObjectCreationMode mode) : Texture2D(label, mode), m_SourceTextures(6)
{
}

bool Cubemap::InitTexture(int width, int height, TextureFormat format, int flags, int, intptr_t nativeTexture)
{
    if (!IsPowerOfTwo(static_cast<uint32_t>(std::max(width, 0))) ||
        !IsPowerOfTwo(static_cast<uint32_t>(std::max(height, 0))) || width <= 0 || height <= 0)
    {
        ErrorStringForObject("Texture has non-power of two size", *this);
        return false;
    }
    if (width != height)
    {
        ErrorStringForObject("Cubemap faces must be square", *this);
        return false;
    }
    return Texture2D::InitTexture(width, width, format, flags, 6, nativeTexture);
}

void Cubemap::UploadTexture(bool dontUseSubImage)
{
    if (GetGLWidth() != GetGLHeight() || m_ImageCount != 6)
    {
        ErrorStringForObject("GetGLWidth() != GetGLHeight() || m_ImageCount != 6", *this);
    }
    // The device reads six square faces of the device size from the data:
    // stored data of another shape would be read past its end.
    if (m_ImageCount != 6 || m_Width != m_Height || GetGLWidth() != m_Width || GetGLHeight() != m_Height)
        return;
    if (m_ImageData == nullptr || !IsGfxDevice())
        return;
    const uint32_t flags = (dontUseSubImage || !m_TextureUploaded) ? 1u : 0u;
    const TextureID texture = GetTextureID();
    GetGfxDevice().UploadTextureCube(texture, m_ImageData, m_CompleteImageSize * 6, m_CompleteImageSize, GetGLWidth(),
                                     m_TextureFormat, CountMipmaps(), flags, GetActiveTextureColorSpace());
    RegisterTextureID(texture, this);
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
    ApplySettings();
    m_TextureUploaded = true;
    if (!m_IsReadable)
    {
        FreeImageData();
        m_CompleteImageSize = 0;
    }
}

void Cubemap::RebuildMipMap()
{
    if (m_ImageData == nullptr || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringForObject("Rebuilding mipmaps of compressed textures is not supported", *this);
        return;
    }
    if (m_ImageCount != 6)
    {
        ErrorStringForObject("Cubemap must have 6 faces", *this);
        return;
    }
    // Each face's chain is laid out by its width and height: stored faces
    // need not be square, and a chain built for a square face of their
    // width would be written past a wide face's bytes.
    for (int face = 0; face < 6; ++face)
        CreateMipMap(GetRawImageData(face), m_Width, m_Height, 1, m_TextureFormat);
}
