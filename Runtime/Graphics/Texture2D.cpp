// Texture2D: data, initialisation, device-ready representations, uploads,
// the loading-thread hand-over and the script-facing pixel operations.
//
// Index:
//   construction, life and stored data
//   allowed sizes and initialisation
//   representations and uploads
//   loading-thread queue
//   pixel access
#include "Runtime/Graphics/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StoredEnum.h"
#include "Runtime/Utilities/Word.h"

// Holds the pixels of all images in one memory block and mirrors them into up to two device
// textures: a main one at a size the device accepts, and an unscaled one when data and device
// sizes differ. InitTexture sets format, sizes and memory, the pixel operations change that memory
// alone, and UploadTexture has BuildRepresentations prepare the copies it sends. Textures awoken
// on a loading thread wait in a mutex-guarded list until IntegrateLoadedImmediately uploads them,
// and AwakeFromLoad then skips them. A texture that is not readable loses its memory at the end of
// its upload, so later pixel access is refused.
bool Texture2D::s_ScreenReadAllowed = true;

namespace
{
// No device of this system needs power-of-two sizes for compressed data.
constexpr bool kCompressedTexturesNeedPowerOfTwo = false;
// In bytes. A batch with more pixel data than this is uploaded with the queue's lock still held.
constexpr size_t kIntegrationLockThreshold = 512 * 1024;

std::mutex gPendingMutex;
// Plain pointers without ownership, so a texture has to take itself out before it dies;
// MainThreadCleanup does that.
std::vector<Texture2D*> gPendingUploads;
bool gLastIntegrationHeldLock = false;

// Rounds up by integer division: 5 with a multiple of 4 gives 8 / 4 * 4 = 8, and 8 stays 8. A
// multiple of 1 or less returns the value as it is, which also keeps 0 away from the division.
int RoundUpToMultiple(int value, int multiple)
{
    return multiple <= 1 ? value : (value + multiple - 1) / multiple * multiple;
}
} // namespace

// --- construction, life and stored data ---

Texture2D::Texture2D(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode)
{
    // Without a device the id stays 0, and UploadTexture makes one when it first needs the
    // unscaled texture.
    if (IsGfxDevice())
        m_UnscaledTexID = GetGfxDevice().CreateTextureID();
}

Texture2D::~Texture2D()
{
    // Named with its class because a destructor no longer dispatches to derived overrides. After
    // an earlier cleanup m_Cleaned makes this pass straight on to the base.
    Texture2D::MainThreadCleanup();
}

void Texture2D::InitializeClass()
{
    GetGfxReloadCallbacks().reloadAllTextures = [] { Texture::ReloadAll(); };
}

// Clears the callback that InitializeClass installed, so no reload is started through it once the
// class is shut down.
void Texture2D::CleanupClass()
{
    GetGfxReloadCallbacks().reloadAllTextures = nullptr;
}

bool Texture2D::MainThreadCleanup()
{
    if (m_Cleaned)
        return Texture::MainThreadCleanup();
    // Set before the work, so a second call, such as the destructor's, neither unregisters nor
    // frees the unscaled id again.
    m_Cleaned = true;
    // Leaves the queue before anything is released, so a later integration does not find a pointer
    // to a dead texture.
    RemoveFromPendingUploads();
    // Has to come before the ids are given up, because it deletes the device textures through
    // them.
    DeleteGfxTexture();
    FreeImageData();
    // The map entry goes before the id itself, so an id handed out again cannot lead back to this
    // texture.
    UnregisterTextureID(m_UnscaledTexID);
    FreeDeviceTextureID(m_UnscaledTexID);
    m_UnscaledTexID = 0;
    return Texture::MainThreadCleanup();
}

void Texture2D::Reset()
{
    Texture::Reset();
    m_TextureSettings.Reset();
}

// Allocation and release both ask here, so a block is returned under the label it was taken with.
// A texture that itself lives under the cache label keeps its pixels there too.
MemLabelId Texture2D::GetDataLabel() const
{
    return GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
}

// Replaces the memory block. The old block goes first, so a failed allocation leaves the texture
// with no data and a byte count of 0. The slack depends on m_TextureFormat, so the new format must
// be set before the call.
bool Texture2D::AllocateImageData(size_t bytes, bool fill)
{
    FreeImageData();
    // One extra pixel for uncompressed formats, for example 4 bytes for RGBA32; compressed formats
    // get none.
    const size_t slack = IsCompressedTextureFormat(m_TextureFormat) ? 0 : GetBytesFromTextureFormat(m_TextureFormat);
    m_ImageData = static_cast<uint8_t*>(VX_MALLOC_ALIGNED(GetDataLabel(), bytes + slack, 32));
    if (m_ImageData == nullptr)
        return false;
    // Counts the image data alone, without the slack.
    m_ImageDataBytes = bytes;
    // With fill, data and slack get a fixed byte pattern. Without it only the slack is cleared,
    // and the caller has to write all the requested bytes itself.
    if (fill)
        std::memset(m_ImageData, 0xCD, bytes + slack);
    else if (slack > 0)
        std::memset(m_ImageData + bytes, 0, slack);
    return true;
}

void Texture2D::FreeImageData()
{
    if (m_ImageData != nullptr)
        VX_FREE(GetDataLabel(), m_ImageData);
    m_ImageData = nullptr;
    m_ImageDataBytes = 0;
}

void Texture2D::ReleaseAll()
{
    DeleteGfxTexture();
    FreeImageData();
}

// Removes the device contents but keeps both ids, so a later upload reuses them. The cleared flags
// make that upload set device flag 1, as a first upload does.
void Texture2D::DeleteGfxTexture()
{
    if (!IsGfxDevice())
    {
        // With no device there is nothing to delete, but the flags must still say that nothing is
        // uploaded.
        m_TextureUploaded = m_UnscaledTextureUploaded = false;
        return;
    }
    if (m_TextureUploaded)
        GetGfxDevice().DeleteTexture(m_TexID);
    if (m_UnscaledTextureUploaded)
        GetGfxDevice().DeleteTexture(m_UnscaledTexID);
    m_TextureUploaded = m_UnscaledTextureUploaded = false;
}

void Texture2D::CheckStoredDimension()
{
    // Derived textures (cube maps) answer their own dimension.
    const int last = GetClassID() == kClassID ? kTexDim2D : kTexDimCUBE;
    CheckEnumRange(m_TextureDimension, kTexDimNone, last, kTexDim2D, "Texture dimension");
}

// Tells whether the stored fields and the byte count agree before the data is used. The first
// mismatch found is logged as the reason, and the texture itself is not changed.
bool Texture2D::ValidateReadData(unsigned dataSize) const
{
    // Tested first, so the size calculations below see only sides from 0 to kMaxSide and at most 6
    // images.
    const bool sizesValid = m_Width >= 0 && m_Width <= kMaxSide && m_Height >= 0 && m_Height <= kMaxSide &&
                            m_ImageCount >= 0 && m_ImageCount <= 6 && m_CompleteImageSize >= 0;
    std::string problem;
    if (!sizesValid)
        problem = "out of range sizes or image count";
    else if (!IsValidTextureFormat(m_TextureFormat))
        problem = "an invalid format";
    else if (m_Width * m_Height * m_ImageCount != 0)
    {
        // The size of one image, with its mip chain if it has one. A 4x4 RGBA32 image without mip
        // maps needs 64 bytes, so six images must come with exactly 384.
        const int expected = m_MipMap ? CalculateImageMipMapSize(m_Width, m_Height, m_TextureFormat)
                                      : CalculateImageSize(m_Width, m_Height, m_TextureFormat);
        // The stored size must match exactly because GetRawImageData uses it as the distance from
        // one image to the next.
        if (expected <= 0 || m_CompleteImageSize != expected)
            problem = Format("an image size of %d bytes where its size and format need %d", m_CompleteImageSize,
                             expected);
        else if (static_cast<uint64_t>(dataSize) != static_cast<uint64_t>(expected) * m_ImageCount)
            problem = Format("%u bytes of image data where %d images need %llu", dataSize, m_ImageCount,
                             static_cast<unsigned long long>(static_cast<uint64_t>(expected) * m_ImageCount));
    }
    else if (dataSize != 0)
        problem = Format("%u bytes of image data for an empty texture", dataSize);
    if (problem.empty())
        return true;
    ErrorStringForObject(Format("Texture '%s' is refused: its stored data has %s", GetName(), problem.c_str()), *this);
    return false;
}

void Texture2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Texture::AwakeFromLoad(mode);
    // A texture made from code has no pixels yet, and uploading it would only log an error. In
    // other modes missing data does reach UploadTexture and is reported there.
    const bool madeWithoutData = (mode == kDefaultAwakeFromLoad || mode == kInstantiateOrCreateFromCodeAwakeFromLoad) &&
                                 m_ImageData == nullptr;
    // Integration has already uploaded such a texture. If it is not readable its memory is gone as
    // well, so a second upload would end in an error.
    const bool alreadyIntegrated = (mode & 2) != 0 && m_TextureUploaded;
    if (madeWithoutData || alreadyIntegrated)
        return;
    UploadTexture(false);
}

// Runs on the loading thread and only queues the texture; the upload happens on the thread that
// calls IntegrateLoadedImmediately.
void Texture2D::AwakeFromLoadThreaded()
{
    Texture::AwakeFromLoadThreaded();
    {
        std::lock_guard<std::mutex> lock(gPendingMutex);
        gPendingUploads.push_back(this);
    }
    // The pause comes after the scope has released the lock, so it does not hold up an integration
    // that wants the queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Counts the levels of the device size, which can differ from those of the data: 5x5 data raised
// to 8x8 has four levels on the device (8, 4, 2, 1) and three in memory (5, 2, 1).
int Texture2D::CountMipmaps() const
{
    return m_MipMap ? CalculateMipMapCount3D(m_GLWidth, m_GLHeight, 1) : 1;
}

int Texture2D::CountDataMipmaps() const
{
    return m_MipMap ? CalculateMipMapCount3D(m_Width, m_Height, 1) : 1;
}

// For uncompressed 5x5 data on an 8x8 device texture the limit is min(4, 3 + 1) = 4, so level 3 is
// accepted. For 4x4 data kept at its size it is min(3, 3 + 1) = 3, so level 3 is refused.
bool Texture2D::BadMipLevel(int level) const
{
    // The device's chain may be one level longer than the data's (a side
    // raised to the next power of two); that level is the one pixel of
    // slack behind the data. Compressed data has no slack, so it answers
    // only for its own levels.
    const int levels = IsCompressedTextureFormat(m_TextureFormat) ? CountDataMipmaps()
                                                                  : std::min(CountMipmaps(), CountDataMipmaps() + 1);
    return level < 0 || level >= levels;
}

uint8_t* Texture2D::GetRawImageData(int image)
{
    // The cast makes the product size_t, so a late image in a large texture does not overflow int.
    // The index is not checked here; callers must pass a valid one.
    return m_ImageData == nullptr ? nullptr : m_ImageData + static_cast<size_t>(image) * m_CompleteImageSize;
}

const uint8_t* Texture2D::GetRawImageData(int image) const
{
    return m_ImageData == nullptr ? nullptr : m_ImageData + static_cast<size_t>(image) * m_CompleteImageSize;
}

// Forbidding reads on one texture also clears the flag shared by all of them, and allowing reads
// again does not set it back.
void Texture2D::SetReadAllowed(bool allowed)
{
    m_ReadAllowed = allowed;
    if (!allowed)
        s_ScreenReadAllowed = false;
}

// Only marks the texture. The memory copy lives on until the next upload, which frees it because
// the texture is no longer readable.
void Texture2D::SetDeviceOnly()
{
    m_IsReadable = false;
    m_DeviceOnly = true;
}

void Texture2D::ApplySettings()
{
    const TextureColorSpace colorSpace = GetActiveTextureColorSpace();
    m_TextureSettings.Apply(GetTextureID(), GetDimension(), HasMipMap(), colorSpace);
    if (m_UnscaledTextureUploaded)
        m_TextureSettings.Apply(m_UnscaledTexID, GetDimension(), HasMipMap(), colorSpace);
    // The settings just applied may carry a new mip bias, so the texture environments that use the
    // texture are told.
    NotifyMipBiasChanged();
}

void Texture2D::UnloadFromGfxDevice(bool forceUnloadAll)
{
    // A device-only texture has no memory copy to be uploaded from again, so an ordinary unload
    // leaves it on the device.
    if (m_DeviceOnly && !forceUnloadAll)
        return;
    DeleteGfxTexture();
}

// Brings the device contents back, from memory if possible and otherwise by reading the object
// from disk again.
void Texture2D::UploadToGfxDevice()
{
    if (m_DeviceOnly)
        return;
    // A readable texture goes this way even when its memory is missing; UploadTexture then reports
    // the error and no disk read is tried.
    if (m_ImageData != nullptr || m_IsReadable)
    {
        UploadTexture(true);
        return;
    }
    // Reading from disk overwrites the settings with the stored ones. Keeping a copy saves changes
    // made at run time, and ApplySettings then sends them to the device again.
    const TextureSettings kept = m_TextureSettings;
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->ReloadFromDisk(this);
    m_TextureSettings = kept;
    ApplySettings();
}

// --- allowed sizes and initialisation ---

bool Texture2D::IsNPOTAllowed() const
{
    // Level 0 accepts powers of two only, level 1 other sizes without mip maps, level 2 other
    // sizes with them as well.
    if (gGraphicsCaps.npotSupport == 0)
        return false;
    if (gGraphicsCaps.npotSupport == 1 && kCompressedTexturesNeedPowerOfTwo &&
        IsCompressedTextureFormat(m_TextureFormat))
        return false;
    return IsNPOTTextureAllowed(HasMipMap());
}

int Texture2D::GetNextAllowedTextureSize(int size, bool hasMipMap, TextureFormat format)
{
    // The format's multiple is applied before the power of two. With a multiple of 4, a side of 10
    // becomes 12, and then 16 if the device needs a power of two.
    size = RoundUpToMultiple(size, GetTextureSizeAllowedMultiple(format));
    if (kCompressedTexturesNeedPowerOfTwo && IsCompressedTextureFormat(format) && gGraphicsCaps.npotSupport < 2)
        size = static_cast<int>(NextPowerOfTwo(static_cast<uint32_t>(size)));
    // At support level 1 a side of 100 stays 100 without mip maps but becomes 128 with them.
    const bool keep = hasMipMap ? gGraphicsCaps.npotSupport == 2 : gGraphicsCaps.npotSupport > 0;
    return keep ? size : static_cast<int>(NextPowerOfTwo(static_cast<uint32_t>(size)));
}

void Texture2D::UpdatePOTStatus()
{
    m_PowerOfTwo = IsPowerOfTwo(static_cast<uint32_t>(m_Width)) && IsPowerOfTwo(static_cast<uint32_t>(m_Height));
    // Devices with limited support for such sizes can only clamp them, so the wrap setting itself
    // is overwritten, not just what the device receives.
    if (!m_PowerOfTwo && !m_MipMap && gGraphicsCaps.npotSupport == 1)
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
}

// Works from the data size, format and mip flag, so these must be set first. The texel size is
// that of the device texture: a width of 100 raised to 128 gives 1/128. An empty side gives 1
// instead of a division by zero.
void Texture2D::SetDeviceSizeFromData()
{
    m_GLWidth = GetNextAllowedTextureSize(m_Width, m_MipMap, m_TextureFormat);
    m_GLHeight = GetNextAllowedTextureSize(m_Height, m_MipMap, m_TextureFormat);
    SetTexelSize(m_GLWidth > 0 ? 1.0f / static_cast<float>(m_GLWidth) : 1.0f,
                 m_GLHeight > 0 ? 1.0f / static_cast<float>(m_GLHeight) : 1.0f);
}

// Gives the texture a new size, format and memory without uploading anything. Arguments that fail
// the checks leave the texture as it was. After success the caller writes the pixels and then
// starts an upload.
bool Texture2D::InitTexture(int width, int height, TextureFormat format, int flags, int imageCount,
                            intptr_t nativeTexture)
{
    if (width < 0 || width > kMaxSide || height < 0 || height > kMaxSide)
    {
        ErrorStringForObject("Texture has out of range width / height", *this);
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringForObject("TextureFormat is invalid!", *this);
        return false;
    }
    const bool mipmap = (flags & kMipmapMask) != 0;
    // A negative result turns into a huge unsigned number here, which the limit on imageSize below
    // then refuses.
    const uint64_t imageSize = mipmap ? static_cast<uint64_t>(CalculateImageMipMapSize(width, height, format))
                                      : static_cast<uint64_t>(CalculateImageSize(width, height, format));
    const uint64_t total = imageSize * static_cast<uint64_t>(std::max(imageCount, 0));
    // All images plus one pixel of slack must fit 32 bits, and one image must fit the int of
    // m_CompleteImageSize. This refusal logs nothing.
    if (imageCount < 0 || total + GetBytesFromTextureFormat(format) > std::numeric_limits<uint32_t>::max() ||
        imageSize > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return false;

    // The previous memory copy goes in every case; flag 4 keeps only the
    // device textures of the previous contents.
    if ((flags & kKeepPreviousData) == 0)
        DeleteGfxTexture();
    // The new format is set early because AllocateImageData reads it for the slack. If that fails
    // only the format is put back; the former pixels have already been freed.
    const TextureFormat previousFormat = m_TextureFormat;
    m_TextureFormat = format;
    // A native texture gets no memory copy: the device id is pointed at the external texture, and
    // the sizes are still recorded below.
    if (nativeTexture != 0)
    {
        FreeImageData();
        if (IsGfxDevice())
            TextureIdMap::UpdateTexture(GetTextureID(), GetGfxDevice().CreateExternalTextureFromNative(nativeTexture));
    }
    else if (!AllocateImageData(static_cast<size_t>(total), true))
    {
        m_TextureFormat = previousFormat;
        return false;
    }
    m_TextureDimension = kTexDim2D;
    m_CompleteImageSize = static_cast<int>(imageSize);
    m_Width = width;
    m_Height = height;
    m_MipMap = mipmap;
    m_InitFlags = flags;
    m_ImageCount = imageCount;
    // Both calls read the fields assigned above, so they have to come last.
    UpdatePOTStatus();
    SetDeviceSizeFromData();
    return true;
}

void Texture2D::UpdateImageData()
{
    // The levels are rebuilt first, since the upload sends them and may free the memory
    // afterwards.
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::UpdateImageDataDontTouchMipmap()
{
    UploadTexture(false);
}

void Texture2D::RebuildMipMap()
{
    if (m_ImageData == nullptr || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorString("Rebuilding mipmaps of compressed textures is not supported");
        return;
    }
    // Each image's lower levels are made again from its own level 0, so anything SetPixels wrote
    // to them is lost.
    for (int image = 0; image < m_ImageCount; ++image)
        CreateMipMap(GetRawImageData(image), m_Width, m_Height, 1, m_TextureFormat);
}

// --- representations and uploads ---

int Texture2D::SourceMipLevelForBlit(int width, int height) const
{
    // Compares the highest set bits of the sides, so the pick leans to the larger level. From
    // 64x64 data a 16x16 target gives 6 - 4 = 2, the 16x16 level. From 100x60 data a 64x32 target
    // gives 6 - 6 and 5 - 5, so level 0 is used. A larger target gives a negative number, raised
    // to 0.
    const int level = std::max(0, std::max(HighestBitIndex(static_cast<uint32_t>(m_Width)) -
                                               HighestBitIndex(static_cast<uint32_t>(std::max(width, 1))),
                                           HighestBitIndex(static_cast<uint32_t>(m_Height)) -
                                               HighestBitIndex(static_cast<uint32_t>(std::max(height, 1)))));
    // The device chain can be longer than the data's, so the answer stops at the last level that
    // has data.
    return std::min(level, CountDataMipmaps() - 1);
}

ImageReference Texture2D::LevelView(int image, int level) const
{
    // Missing or compressed data has no addressable pixels; the invalid view lets
    // GetWriteImageReference report failure.
    if (m_ImageData == nullptr || IsCompressedTextureFormat(m_TextureFormat))
        return ImageReference();
    // A side stops at one pixel: level 2 of an 8x2 image is 2x1, not 2x0.
    const int width = std::max(1, m_Width >> level), height = std::max(1, m_Height >> level);
    uint8_t* data = const_cast<uint8_t*>(GetRawImageData(image)) +
                    CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, level);
    return ImageReference(width, height, GetRowBytesFromWidthAndFormat(width, m_TextureFormat), m_TextureFormat, data);
}

// Fills the destination from the nearest suitable data level, decoding compressed data first. With
// scale the source is stretched over the whole destination; without it the source keeps its size
// and the rest is padded.
bool Texture2D::ExtractImageInternal(ImageReference& destination, bool scale, int image) const
{
    if (m_ImageData == nullptr)
    {
        ErrorString("Texture is not accessible.");
        return false;
    }
    const int level = SourceMipLevelForBlit(destination.GetWidth(), destination.GetHeight());
    const int width = std::max(1, m_Width >> level), height = std::max(1, m_Height >> level);
    // Declared out here because source may point into it and must stay valid until the blit.
    Image decoded;
    ImageReference source;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        // Decoding works in whole 4x4 blocks. A 2x2 level is decoded to 4x4 and then clipped to
        // 2x2, so the surplus pixels do not enter the blit.
        const int raisedWidth = RoundUpToMultiple(width, 4), raisedHeight = RoundUpToMultiple(height, 4);
        decoded.SetImage(raisedWidth, raisedHeight, kTexFormatRGBA32, true);
        const uint8_t* levelData =
            GetRawImageData(image) + CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, level);
        if (!decoded.IsValid() || !DecompressNativeTextureFormat(m_TextureFormat, width, height, levelData,
                                                                 raisedWidth, raisedHeight, decoded.GetImageData()))
            return false;
        source = decoded.ClipImage(0, 0, width, height);
    }
    else
        source = LevelView(image, level);
    if (scale)
        destination.BlitImage(source, ImageReference::BLIT_BILINEAR_SCALE);
    else
    {
        destination.BlitImage(source, ImageReference::BLIT_COPY);
        PadImageBorder(destination, source.GetWidth(), source.GetHeight());
    }
    return true;
}

// Copies compressed blocks without decoding them, so the destination must be laid out in the
// texture's own format.
bool Texture2D::ExtractCompressedImageInternal(uint8_t* destination, int width, int height, int image) const
{
    if (m_ImageData == nullptr)
    {
        ErrorString("Texture data can not be accessed");
        return false;
    }
    const int level = SourceMipLevelForBlit(width, height);
    const uint8_t* source = GetRawImageData(image) + CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, level);
    BlitCopyCompressedImage(m_TextureFormat, source, std::max(1, m_Width >> level), std::max(1, m_Height >> level),
                            destination, width, height, true);
    return true;
}

bool Texture2D::ExtractImage(ImageReference* image, int imageIndex) const
{
    return image != nullptr && ExtractImageInternal(*image, true, imageIndex);
}

void Texture2D::FreeRepresentation(TextureRepresentation& representation) const
{
    // A representation may simply point at the texture's own pixels, which are not its to free.
    // The test needs m_ImageData still in place, so representations must be freed before the
    // texture's memory.
    if (representation.data != nullptr && representation.data != m_ImageData)
        VX_FREE(kMemTexture, representation.data);
    representation = TextureRepresentation();
}

// Prepares what the main and the unscaled device texture receive. On success the caller owns the
// results and must pass both to FreeRepresentation; on failure nothing is left to free.
bool Texture2D::BuildRepresentations(TextureRepresentation& main, TextureRepresentation& unscaled)
{
    const TextureRepresentation own = {m_ImageData, m_Width, m_Height, m_TextureFormat, m_CompleteImageSize};
    const int multiple = GetTextureSizeAllowedMultiple(m_TextureFormat);
    // When the device takes the size as it is, both results share the texture's own memory and
    // nothing is copied.
    if (m_Width % multiple == 0 && m_Height % multiple == 0 && (m_PowerOfTwo || IsNPOTAllowed()))
    {
        main = unscaled = own;
        SetTexelSize(1.0f / static_cast<float>(std::max(m_Width, 1)), 1.0f / static_cast<float>(std::max(m_Height, 1)));
        return true;
    }
    const bool compressed = IsCompressedTextureFormat(m_TextureFormat);
    const int mipCount = CountMipmaps();
    // Each copy holds the device's levels: a decoded copy of a side that is
    // not a power of two may have a shorter chain of its own than the
    // device size has.
    const auto allocate = [&](TextureFormat format, int width, int height) {
        TextureRepresentation representation;
        representation.width = width;
        representation.height = height;
        representation.format = format;
        // The offset of the level after the last one equals the size of all levels before it.
        representation.imageSize = m_MipMap ? CalculateMipMapOffset(width, height, format, mipCount)
                                            : CalculateImageSize(width, height, format);
        // Zeroed: a level that cannot be extracted uploads as black, never
        // as whatever the heap held.
        const size_t bytes = static_cast<size_t>(representation.imageSize) * m_ImageCount;
        representation.data = static_cast<uint8_t*>(VX_MALLOC_ALIGNED(kMemTexture, bytes + 16, 32));
        if (representation.data != nullptr)
            std::memset(representation.data, 0, bytes + 16);
        return representation;
    };
    const auto levelOffset = [](const TextureRepresentation& representation, int image, int level) {
        return static_cast<size_t>(image) * representation.imageSize +
               CalculateMipMapOffset(representation.width, representation.height, representation.format, level);
    };
    // In this usage mode no resampled copy is made, and the padded copy becomes the main texture.
    const bool padOnly = m_UsageMode == 6;
    TextureRepresentation padded = allocate(m_TextureFormat, m_GLWidth, m_GLHeight);
    TextureRepresentation scaled;
    // Compressed data is resampled into RGBA32, at the sizes the device
    // allows for that format rather than for the blocks.
    if (!padOnly && compressed)
        scaled = allocate(kTexFormatRGBA32, GetNextAllowedTextureSize(m_Width, m_MipMap, kTexFormatRGBA32),
                          GetNextAllowedTextureSize(m_Height, m_MipMap, kTexFormatRGBA32));
    else if (!padOnly)
        scaled = allocate(m_TextureFormat, m_GLWidth, m_GLHeight);
    // Either allocation can fail alone. FreeRepresentation accepts an empty one, so both can be
    // passed.
    if (padded.data == nullptr || (!padOnly && scaled.data == nullptr))
    {
        FreeRepresentation(padded);
        FreeRepresentation(scaled);
        return false;
    }
    for (int image = 0; image < m_ImageCount; ++image)
        for (int level = 0; level < mipCount; ++level)
        {
            if (!padOnly)
            {
                const int width = std::max(1, scaled.width >> level), height = std::max(1, scaled.height >> level);
                ImageReference view(width, height, GetRowBytesFromWidthAndFormat(width, scaled.format), scaled.format,
                                    scaled.data + levelOffset(scaled, image, level));
                ExtractImageInternal(view, true, image);
            }
            const int width = std::max(1, m_GLWidth >> level), height = std::max(1, m_GLHeight >> level);
            if (compressed)
                ExtractCompressedImageInternal(padded.data + levelOffset(padded, image, level), width, height, image);
            else
            {
                ImageReference view(width, height, GetRowBytesFromWidthAndFormat(width, padded.format), padded.format,
                                    padded.data + levelOffset(padded, image, level));
                ExtractImageInternal(view, false, image);
            }
        }
    if (padOnly)
    {
        main = padded;
        unscaled = own;
    }
    else
    {
        main = scaled;
        unscaled = padded;
    }
    return true;
}

// Sends the pixels to the device and gives up the memory if the texture is not readable. With no
// images, an empty side or no device it returns early and keeps the memory.
void Texture2D::UploadTexture(bool dontUseSubImage)
{
    if (m_ImageData == nullptr)
    {
        ErrorString("No Texture memory available to upload");
        return;
    }
    // A texture of no images passes the stored-data checks as an empty one
    // whatever its sizes say: there is no image behind them to upload.
    if (m_Width == 0 || m_Height == 0 || m_ImageCount == 0 || !IsGfxDevice())
        return;
    TextureRepresentation main, unscaled;
    if (!BuildRepresentations(main, unscaled))
    {
        ErrorStringForObject(Format("Texture '%s' could not be prepared for upload", GetName()), *this);
        return;
    }
    // The main copy is padded here, or the data itself, so the device size and texel size follow
    // the copy that is really sent.
    if (m_UsageMode == 6)
    {
        m_GLWidth = main.width;
        m_GLHeight = main.height;
        SetTexelSize(1.0f / static_cast<float>(m_GLWidth), 1.0f / static_cast<float>(m_GLHeight));
    }
    GfxDevice& device = GetGfxDevice();
    const int mipCount = CountMipmaps();
    // At least the smallest level is always sent: a limit of 3 on a chain of two levels skips only
    // one.
    const int skipped = std::min(GetMasterTextureLimit(), mipCount - 1);
    const TextureColorSpace colorSpace = GetActiveTextureColorSpace();
    const uint32_t extraFlags = (m_InitFlags & kUploadFlag2) != 0 ? 2u : 0u;
    const TextureID texture = GetTextureID();

    // Flag 1 marks a first upload, or one where the caller does not want the existing device
    // texture updated in place.
    uint32_t flags = ((dontUseSubImage || !m_TextureUploaded) ? 1u : 0u) | extraFlags;
    device.UploadTexture2D(texture, GetDimension(), main.data, main.imageSize * m_ImageCount, main.width, main.height,
                           main.format, mipCount, flags, skipped, m_UsageMode, colorSpace);
    RegisterTextureID(texture, this);
    m_TextureSettings.Apply(texture, GetDimension(), m_MipMap, colorSpace);
    m_TextureUploaded = true;

    // If the device size equals the data size the main texture already shows the pixels unscaled,
    // and a second one would only duplicate it.
    if (!((m_Width == m_GLWidth && m_Height == m_GLHeight) || m_UsageMode == 6))
    {
        if (m_UnscaledTexID == 0)
            m_UnscaledTexID = device.CreateTextureID();
        flags = ((dontUseSubImage || !m_UnscaledTextureUploaded) ? 1u : 0u) | extraFlags;
        device.UploadTexture2D(m_UnscaledTexID, GetDimension(), unscaled.data, unscaled.imageSize * m_ImageCount,
                               unscaled.width, unscaled.height, unscaled.format, mipCount, flags, skipped,
                               m_UsageMode, colorSpace);
        RegisterTextureID(m_UnscaledTexID, this);
        m_TextureSettings.Apply(m_UnscaledTexID, GetDimension(), m_MipMap, colorSpace);
        m_UnscaledTextureUploaded = true;
    }
    // Must come before FreeImageData. That call clears m_ImageData, so a representation sharing
    // the block would no longer be recognised and the block would be freed twice.
    FreeRepresentation(main);
    FreeRepresentation(unscaled);
    if (!m_IsReadable)
    {
        FreeImageData();
        // There is no image in memory any more for this size to describe.
        m_CompleteImageSize = 0;
    }
}

// --- loading-thread queue ---

void Texture2D::RemoveFromPendingUploads()
{
    std::lock_guard<std::mutex> lock(gPendingMutex);
    // Removes every entry of this texture, even if it was queued more than once.
    gPendingUploads.erase(std::remove(gPendingUploads.begin(), gPendingUploads.end(), this), gPendingUploads.end());
}

// Uploads everything queued so far on the calling thread. A non-recursive mutex may be held
// throughout, so nothing called from the upload loop may lock the queue again.
void Texture2D::IntegrateLoadedImmediately()
{
    std::unique_lock<std::mutex> lock(gPendingMutex);
    std::vector<Texture2D*> moved;
    // Takes the whole list at once, so textures queued later wait for the next call.
    moved.swap(gPendingUploads);
    size_t bytes = 0;
    for (Texture2D* texture : moved)
        bytes += static_cast<size_t>(std::max(texture->m_CompleteImageSize, 0));
    // Two 256x256 RGBA32 textures without mip maps make 524288 bytes, exactly the threshold, so
    // the lock is released. A third makes the batch hold it, and loading threads wait in
    // AwakeFromLoadThreaded until the uploads end.
    gLastIntegrationHeldLock = bytes > kIntegrationLockThreshold;
    if (!gLastIntegrationHeldLock)
        lock.unlock();
    for (Texture2D* texture : moved)
        if (texture->m_ImageData != nullptr)
            texture->UploadTexture(false);
}

bool Texture2D::LastIntegrationHeldLock()
{
    return gLastIntegrationHeldLock;
}

size_t Texture2D::GetPendingUploadCount()
{
    std::lock_guard<std::mutex> lock(gPendingMutex);
    return gPendingUploads.size();
}

// --- pixel access ---

bool Texture2D::CheckHasPixelData() const
{
    if (m_ImageData != nullptr)
        return true;
    // A readable texture without memory has no pixels to offer yet, while one that is not readable
    // gave them up after its upload; the messages tell the two apart.
    if (m_IsReadable)
        ErrorString(Format("Texture '%s' has no data", GetName()));
    else
        ErrorString(Format("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You "
                           "can make the texture readable in the Texture Import Settings.",
                           GetName()));
    return false;
}

// Gives a view straight into the texture's memory. Writes through it reach the device only with
// the next upload, and the view is invalid once the memory is freed.
bool Texture2D::GetWriteImageReference(ImageReference* image, int imageIndex, int mipLevel)
{
    if (m_ImageData == nullptr || IsCompressedTextureFormat(m_TextureFormat) || BadImageIndex(imageIndex) ||
        BadMipLevel(mipLevel))
        return false;
    *image = LevelView(imageIndex, mipLevel);
    return image->IsValid();
}

// Writes level 0 in memory only. The lower levels and the device keep the old colour until Apply.
// The wrap mode is passed on for coordinates outside the image.
void Texture2D::SetPixel(int image, int x, int y, const ColorRGBAf& color)
{
    if (!CheckHasPixelData())
        return;
    if (BadImageIndex(image))
    {
        ErrorString(Format("SetPixel called on an undefined image (valid values are 0 - %d", m_ImageCount - 1));
        return;
    }
    ImageReference view;
    if (!GetWriteImageReference(&view, image, 0))
    {
        ErrorString(IsCompressedTextureFormat(m_TextureFormat) ? kUnsupportedSetPixelOpFormatMessage
                                                               : "Unable to retrieve image reference");
        return;
    }
    SetImagePixel(view, x, y, static_cast<TextureWrapMode>(m_TextureSettings.m_WrapMode), color);
}

void Texture2D::SetPixels(int x, int y, int width, int height, int arraySize, const ColorRGBAf* colors, int mipLevel,
                          int image)
{
    // An empty rectangle is a success without effect, so it is answered before any check that
    // could log an error.
    if (width == 0 || height == 0)
        return;
    if (!CheckHasPixelData())
        return;
    if (BadMipLevel(mipLevel))
    {
        ErrorString("Invalid mip level");
        return;
    }
    if (BadImageIndex(image))
    {
        ErrorString(Format("SetPixels called on an undefined image (valid values are 0 - %d", m_ImageCount - 1));
        return;
    }
    const int levelWidth = std::max(1, m_Width >> mipLevel), levelHeight = std::max(1, m_Height >> mipLevel);
    // The extra level accepted by BadMipLevel lands in the slack: for a single 5x5 RGBA32 image
    // level 3 starts at (25 + 4 + 1) * 4 = 120 bytes, just behind the data.
    uint8_t* data = GetRawImageData(image) + CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, mipLevel);
    SetImagePixelBlock(data, levelWidth, levelHeight, m_TextureFormat, x, y, width, height, arraySize, colors);
}

bool Texture2D::GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBAf* colors, int image) const
{
    if (width == 0 || height == 0)
        return true;
    if (!CheckHasPixelData())
        return false;
    if (BadMipLevel(mipLevel))
    {
        ErrorString("Invalid mip level");
        return false;
    }
    if (BadImageIndex(image))
    {
        ErrorString(Format("GetPixels called on an undefined image (valid values are 0 - %d", m_ImageCount - 1));
        return false;
    }
    const int levelWidth = std::max(1, m_Width >> mipLevel), levelHeight = std::max(1, m_Height >> mipLevel);
    const uint8_t* data = GetRawImageData(image) + CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, mipLevel);
    return GetImagePixelBlock(data, levelWidth, levelHeight, m_TextureFormat, x, y, width, height, colors);
}

// Samples level 0 only. White stands for every refused call, so a caller cannot tell it from a
// white pixel.
ColorRGBAf Texture2D::GetPixelBilinear(int image, float u, float v) const
{
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    if (!CheckHasPixelData())
        return white;
    if (BadImageIndex(image))
    {
        ErrorString(
            Format("GetPixelBilinear called on an undefined image (valid values are 0 - %d", m_ImageCount - 1));
        return white;
    }
    return GetImagePixelBilinear(GetRawImageData(image), m_Width, m_Height, m_TextureFormat,
                                 static_cast<TextureWrapMode>(m_TextureSettings.m_WrapMode), u, v);
}

// Reads one level of image 0, whatever the texture's format. The caller's array must hold the
// width times the height of that level; failed checks return false without a message.
bool Texture2D::GetPixels32(int mipLevel, ColorRGBA32* out) const
{
    if (m_ImageData == nullptr || out == nullptr || m_ImageCount < 1 || BadMipLevel(mipLevel))
        return false;
    const int width = std::max(1, m_Width >> mipLevel), height = std::max(1, m_Height >> mipLevel);
    const uint8_t* data = GetRawImageData(0) + CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, mipLevel);
    if (!IsCompressedTextureFormat(m_TextureFormat))
    {
        // Wrapping the caller's array as an RGBA32 image lets the blit do the format conversion.
        ImageReference destination(width, height, width * 4, kTexFormatRGBA32, out);
        destination.BlitImage(LevelView(0, mipLevel), ImageReference::BLIT_COPY);
        return true;
    }
    // The level is decoded at least at the format's smallest size. The
    // caller's array holds the level only, so a smaller level is decoded
    // apart and clipped.
    const int minimum = GetMinimumTextureMipSizeForFormat(m_TextureFormat);
    // With a minimum of 4, a width of 2 is decoded as 4 and a width of 6 as 8.
    const int decodeWidth = RoundUpToMultiple(std::max(width, minimum), minimum);
    const int decodeHeight = RoundUpToMultiple(std::max(height, minimum), minimum);
    if (decodeWidth == width && decodeHeight == height)
    {
        DecompressNativeTextureFormat(m_TextureFormat, width, height, data, width, height, out);
        return true;
    }
    Image decoded(decodeWidth, decodeHeight, kTexFormatRGBA32);
    if (decoded.IsValid() && DecompressNativeTextureFormat(m_TextureFormat, width, height, data, decodeWidth,
                                                           decodeHeight, decoded.GetImageData()))
    {
        ImageReference destination(width, height, width * 4, kTexFormatRGBA32, out);
        destination.BlitImage(decoded, ImageReference::BLIT_COPY);
    }
    return true;
}

// Copies a rectangle of the active render texture, or of the back buffer if there is none, into
// level 0 in memory. The device texture changes only with a later upload.
void Texture2D::ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, bool flipped,
                           bool computeMipMap)
{
    if (destX < 0 || destY < 0 || destX >= GetDataWidth() || destY >= GetDataHeight())
    {
        ErrorString("Trying to read pixels out of bounds");
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorString("Negative read pixels rectangle width|height");
        return;
    }
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    RenderTexture* active = device.GetActiveRenderTexture();
    if (!device.IsInsideFrame() && active == nullptr)
        ErrorString("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.");
    if (BadImageIndex(image))
    {
        ErrorString(Format("ReadPixels called on undefined image %d (valid values are 0 - %d", image, m_ImageCount - 1));
        return;
    }
    if (m_TextureFormat != kTexFormatRGB24 && m_TextureFormat != kTexFormatARGB32 && m_TextureFormat != kTexFormatAlpha8)
    {
        ErrorString("Unsupported image format - the texture needs to be ARGB32 or RGB24");
        return;
    }
    ImageReference view;
    if (!GetWriteImageReference(&view, image, 0))
    {
        ErrorString("Unable to retrieve image reference");
        return;
    }
    // Back buffer coordinates are relative to the window's rectangle, so they are shifted before
    // the clipping below: with an offset of 5, a y of -3 becomes 2 and nothing is cut.
    if (active == nullptr)
    {
        int window[4];
        GetBackBufferWindowRect(window);
        x += window[0];
        y += window[1];
    }
    // A start below 0 shortens the rectangle: y = -3 with height 10 becomes y = 0 with height 7.
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    // Keeps the write inside the texture: at destX 12 in a texture 16 wide, a width of 10 is cut
    // to 4.
    width = std::min(width, GetDataWidth() - destX);
    height = std::min(height, GetDataHeight() - destY);
    // Clipping may leave nothing to read, which is not an error.
    if (width <= 0 || height <= 0)
        return;
    device.ReadbackImage(view, x, y, width, height, destX, destY);
    if (flipped)
    {
        // Only the rectangle just read is turned over, through a clipped view of the same memory;
        // the pixels around it stay.
        ImageReference written = view.ClipImage(destX, destY, width, height);
        written.FlipImageY();
    }
    if (computeMipMap && m_MipMap)
        RebuildMipMap();
}

bool Texture2D::EncodeToPNG(std::vector<uint8_t>& out)
{
    // A negative quality is how EncodeToJPG is asked for PNG.
    return EncodeToJPG(out, -1);
}

bool Texture2D::EncodeToJPG(std::vector<uint8_t>& out, int quality)
{
    const char* const kind = quality < 0 ? "PNG" : "JPG";
    // GetWriteImageReference would refuse compressed data as well; testing it here gives the
    // caller the more useful message.
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorString(kUnsupportedSetPixelOpFormatMessage);
        return false;
    }
    ImageReference view;
    if (!GetWriteImageReference(&view, 0, 0))
    {
        ErrorString("Unable to retrieve image reference");
        return false;
    }
    const bool encoded = quality < 0 ? ConvertImageToPNGBuffer(view, out) : ConvertImageToJPGBuffer(view, out, quality);
    if (!encoded)
    {
        ErrorString(Format("Failed to encode to %s", kind));
        return false;
    }
    return true;
}

// Starts over with one image of the new size. The old pixels are not carried across: the new
// memory holds fill bytes until the caller writes it and calls Apply.
bool Texture2D::ResizeWithFormat(int width, int height, TextureFormat format, bool mipmap)
{
    if (!m_IsReadable)
    {
        ErrorString("Texture is not readable.");
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringForObject("Can't resize to a compressed texture format", *this);
        return false;
    }
    return InitTexture(width, height, format, mipmap ? kMipmapMask : 0, 1, 0);
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    // Has to happen before the upload, which looks at the readable flag at its end to decide
    // whether to free the memory.
    if (makeNoLongerReadable)
        SetDeviceOnly();
    // Compressed textures skip the rebuild, which could only log an error, and upload the levels
    // they already have.
    if (!IsCompressedTextureFormat(m_TextureFormat) && updateMipmaps)
        UpdateImageData();
    else
        UpdateImageDataDontTouchMipmap();
}
