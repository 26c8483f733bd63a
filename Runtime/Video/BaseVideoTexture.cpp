// The video texture list, the image buffer and its upload.
#include "Runtime/Video/BaseVideoTexture.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
std::vector<BaseVideoTexture*>& VideoList()
{
    // Built on first use, so the list exists before the first constructor adds itself to it.
    static std::vector<BaseVideoTexture*> list;
    return list;
}

int NextPowerOfTwo(int value)
{
    // 100 gives 128 and 64 stays 64. The cap at 2^30 keeps the shift from overflowing; for a
    // larger value the result is below the value, which InitVideoMemory checks for.
    int result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

// The largest picture buffer: its byte size must fit in 32 bits.
constexpr int64_t kMostPixels = (int64_t(1) << 30) - 1;
}  // namespace

BaseVideoTexture::BaseVideoTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode)
{
    VideoList().push_back(this);
}

BaseVideoTexture::~BaseVideoTexture()
{
    // In a destructor this virtual call reaches this class's own version, since the derived part
    // is already gone.
    ReleaseVideoMemory();
    std::vector<BaseVideoTexture*>& list = VideoList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (m_TexID != 0 && IsGfxDevice())
    {
        GetGfxDevice().DeleteTexture(m_TexID);
        UnregisterTextureID(m_TexID);
    }
}

const std::vector<BaseVideoTexture*>& BaseVideoTexture::GetVideoTextures() { return VideoList(); }

void BaseVideoTexture::InitVideoMemory(int width, int height)
{
    if (width <= 0 || height <= 0)
    {
        ErrorStringForObject("A video picture needs a positive size.", *this);
        return;
    }
    const bool npot = IsNPOTTextureAllowed(false);
    const int textureWidth = npot ? width : NextPowerOfTwo(width);
    const int textureHeight = npot ? height : NextPowerOfTwo(height);
    if (textureWidth < width || textureHeight < height)
    {
        ErrorString("integer overflow in multiplication");
        return;
    }
    // The sum is made in 64 bits so that the largest int cannot overflow. A side that already
    // fills the texture gets no spare texel: a 100 x 64 picture in a 128 x 64 texture is padded to
    // 101 x 64.
    const int paddedWidth = std::min(static_cast<int64_t>(width) + 1, static_cast<int64_t>(textureWidth));
    const int paddedHeight = std::min(static_cast<int64_t>(height) + 1, static_cast<int64_t>(textureHeight));

    uint32_t* buffer = nullptr;
    if (m_UsesImageBuffer)
    {
        // One row more than the padded height, for the spare row in front: 64 + 1 = 65 rows of 101
        // pixels are 6565 pixels, or 26260 bytes.
        const int64_t rows = static_cast<int64_t>(std::min(static_cast<int64_t>(height) + 1,
                                                           static_cast<int64_t>(textureHeight))) + 1;
        if (rows > std::numeric_limits<int>::max())
        {
            ErrorString("integer overflow in addition");
            return;
        }
        const int64_t pixels = static_cast<int64_t>(paddedWidth) * rows;
        if (pixels > kMostPixels)
        {
            ErrorString("integer overflow in multiplication");
            return;
        }
        uint32_t* allocation =
            static_cast<uint32_t*>(VX_MALLOC_ALIGNED(GetMemoryLabel(), static_cast<size_t>(pixels) * 4, 16));
        // Nothing has been changed up to here, so a failure leaves the previous picture and its
        // sizes in place.
        if (allocation == nullptr)
            return;
        // The buffer starts behind the spare front row, which the fill below does not touch.
        buffer = allocation + paddedWidth;
        std::fill(buffer, buffer + static_cast<size_t>(paddedWidth) * paddedHeight, kUnsetPixel);
    }

    // The old buffer must go before m_PaddedWidth is replaced: ReleaseVideoMemory subtracts that
    // width to find the start of the allocation, and the new width would give a wrong address to
    // free.
    ReleaseVideoMemory();
    m_VideoWidth = width;
    m_VideoHeight = height;
    m_TextureWidth = textureWidth;
    m_TextureHeight = textureHeight;
    m_PaddedWidth = paddedWidth;
    m_PaddedHeight = paddedHeight;
    m_ImageBuffer = buffer;
    CreateGfxTextureAndUploadTextureImage(false);
}

void BaseVideoTexture::ReleaseVideoMemory()
{
    // The pointer is null after a release, so a second call does nothing.
    if (m_ImageBuffer == nullptr)
        return;
    // The allocation starts one padded row before the buffer.
    VX_FREE(GetMemoryLabel(), m_ImageBuffer - m_PaddedWidth);
    m_ImageBuffer = nullptr;
}

void BaseVideoTexture::UploadWholeTexture(uint8_t* data)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const TextureID texture = GetTextureID();
    // The texture is deleted and made again under the same id, since its size may have changed.
    // The data must hold m_TextureWidth * m_TextureHeight pixels, because that many bytes are
    // passed on.
    device.DeleteTexture(texture);
    device.UploadTexture2D(texture, kTexDim2D, data, m_TextureWidth * m_TextureHeight * 4, m_TextureWidth,
                           m_TextureHeight, GetBufferTextureFormat(), 1, 1, 0, m_UsageMode,
                           GetActiveTextureColorSpace());
    RegisterTextureID(texture, this);
}

void BaseVideoTexture::CreateGfxTextureAndUploadTextureImage(bool uploadCurrentBuffer)
{
    if (m_UsesImageBuffer && m_ImageBuffer != nullptr)
    {
        // Only a buffer as large as the device texture can be uploaded whole, and then it goes up
        // whatever uploadCurrentBuffer says. A smaller one would be read past its end, so the
        // other branch uploads a plain fill and puts the picture over it on request.
        if (m_PaddedWidth == m_TextureWidth && m_PaddedHeight == m_TextureHeight)
            UploadWholeTexture(reinterpret_cast<uint8_t*>(m_ImageBuffer));
        else
        {
            const size_t pixels = static_cast<size_t>(m_TextureWidth) * m_TextureHeight;
            // Small fills on the stack.
            uint32_t small[2000 / 4];
            std::vector<uint32_t> large;
            uint32_t* fill = small;
            // Up to 499 pixels fit on the stack; 500 pixels are 2000 bytes and use the vector. A
            // 16 x 16 texture needs 1024 bytes and stays on the stack.
            if (pixels * 4 >= 2000)
            {
                large.resize(pixels);
                fill = large.data();
            }
            std::fill(fill, fill + pixels, kUnsetPixel);
            UploadWholeTexture(reinterpret_cast<uint8_t*>(fill));
            if (uploadCurrentBuffer)
                UploadTextureData();
        }
        m_UpdatedThisFrame = true;
    }
    if (IsGfxDevice())
        GetGfxDevice().SetTextureParams(GetTextureID(), kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false,
                                        GetActiveTextureColorSpace());
    // The scale limits sampling to the picture's part of the texture: 100 x 64 in 128 x 64 gives
    // 0.78125 and 1.
    SetUVScale(static_cast<float>(m_VideoWidth) / static_cast<float>(m_TextureWidth),
               static_cast<float>(m_VideoHeight) / static_cast<float>(m_TextureHeight));
    NotifyUVScaleChanged();
}

void BaseVideoTexture::UploadTextureData()
{
    if (m_ImageBuffer == nullptr)
    {
        // A texture that works without an image buffer counts as updated; one that should have a
        // buffer but has none yet does not.
        m_UpdatedThisFrame = !m_UsesImageBuffer;
        return;
    }
    uint32_t* buffer = m_ImageBuffer;
    // A spare row exists only where the padded height exceeds the picture's. InitVideoMemory
    // refuses heights below 1, so the row before it is there to copy.
    if (m_VideoHeight < m_PaddedHeight && m_PaddedHeight > 1)
        std::memcpy(buffer + static_cast<size_t>(m_VideoHeight) * m_PaddedWidth,
                    buffer + static_cast<size_t>(m_VideoHeight - 1) * m_PaddedWidth,
                    static_cast<size_t>(m_PaddedWidth) * 4);
    if (m_VideoWidth < m_PaddedWidth && m_PaddedWidth > 1 && m_PaddedHeight > 0)
        for (int row = 0; row < m_PaddedHeight; ++row)
        {
            uint32_t* line = buffer + static_cast<size_t>(row) * m_PaddedWidth;
            line[m_VideoWidth] = line[m_VideoWidth - 1];
        }
    // Only the padded rectangle is sent; the rest of the device texture keeps what the whole
    // upload put there.
    if (IsGfxDevice())
        GetGfxDevice().UploadTextureSubData2D(GetTextureID(), reinterpret_cast<uint8_t*>(buffer),
                                              m_PaddedWidth * m_PaddedHeight * 4, 0, 0, 0, m_PaddedWidth,
                                              m_PaddedHeight, GetBufferTextureFormat(), GetActiveTextureColorSpace());
    m_UpdatedThisFrame = true;
}

bool BaseVideoTexture::ExtractImage(ImageReference* image, int) const
{
    if (image == nullptr || m_ImageBuffer == nullptr)
        return false;
    // The row stride is the padded width while the size is the picture's, so the spare column and
    // row stay out of the image.
    const ImageReference source(m_VideoWidth, m_VideoHeight, m_PaddedWidth * 4, GetBufferTextureFormat(),
                                m_ImageBuffer);
    image->BlitImage(source);
    return true;
}

namespace
{
// A texture's call may make or destroy video textures: the walk goes over
// the ids of those there at its start and skips the ones gone since (by
// id: a texture made meanwhile may take a destroyed one's address).
template <class Function>
void ForEachVideoTexture(Function function)
{
    std::vector<int> ids;
    for (BaseVideoTexture* texture : VideoList())
        ids.push_back(texture->GetInstanceID());
    for (int id : ids)
    {
        const Object* object = Object::IDToPointerNoThreadCheck(id);
        if (object == nullptr)
            continue;
        // The list is searched again for each id, because an earlier call may have changed it.
        // This also yields the pointer as a video texture without a cast from Object.
        for (BaseVideoTexture* texture : VideoList())
            if (static_cast<const Object*>(texture) == object)
            {
                function(*texture);
                // Leaving at once is required: the call may have added or removed list entries,
                // which invalidates the iterator of this loop.
                break;
            }
    }
}
}  // namespace

void BaseVideoTexture::UpdateVideoTextures()
{
    ForEachVideoTexture([](BaseVideoTexture& texture) {
        // Cleared for paused textures too, or they would keep the mark of an earlier frame. It
        // must precede Update, which may set it again through UploadTextureData.
        texture.m_UpdatedThisFrame = false;
        if (texture.IsPlaying())
            texture.Update();
    });
}

void BaseVideoTexture::PauseVideoTextures()
{
    ForEachVideoTexture([](BaseVideoTexture& texture) { texture.Pause(); });
}

void BaseVideoTexture::StopVideoTextures()
{
    ForEachVideoTexture([](BaseVideoTexture& texture) {
        texture.Stop();
        // Both device calls are empty in this class, so they have an effect only in classes that
        // override them.
        texture.UnloadFromGfxDevice(false);
        texture.UploadToGfxDevice();
    });
}
