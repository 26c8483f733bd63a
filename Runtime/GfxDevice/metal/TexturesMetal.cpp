// Texture registry, formats and uploads of the Metal device (see
// TexturesMetal.h).
#include "Runtime/GfxDevice/metal/TexturesMetal.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "Runtime/Allocator/FixedSizeAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

namespace
{
// One pool serves the records of every TexturesMetal. It is null before the first init and after
// the destroy call, so its users test it or run the init first.
FixedSizeAllocator* gTextureRecords = nullptr;

RegisterRuntimeInitializeAndCleanup gMetalTexturesRegistration(StaticMetalTexturesInit, StaticMetalTexturesDestroy, 0);

// The record is constructed in place in a pool block, so it must go back through
// DeleteTextureRecord and never through a plain delete. Null comes back when the pool has no block
// to give.
TexturesMetal::TextureRecord* NewTextureRecord()
{
    StaticMetalTexturesInit();
    void* block = gTextureRecords->Alloc();
    return block != nullptr ? new (block) TexturesMetal::TextureRecord() : nullptr;
}

// The destructor is run by hand because the pool only takes back raw memory; it drops the record's
// reference to its texture. Once the pool is gone the call does nothing, so a TexturesMetal that
// outlives the runtime's cleanup does not touch blocks that went with the pool.
void DeleteTextureRecord(TexturesMetal::TextureRecord* record)
{
    if (record == nullptr || gTextureRecords == nullptr)
        return;
    record->~TextureRecord();
    gTextureRecords->Free(record);
}
}  // namespace

void StaticMetalTexturesInit()
{
    // Repeated calls keep the existing pool, which lets NewTextureRecord call this each time.
    if (gTextureRecords == nullptr)
        gTextureRecords =
            VX_NEW(FixedSizeAllocator, kMemGfxDevice)(sizeof(TexturesMetal::TextureRecord), kMemGfxDevice);
}

void StaticMetalTexturesDestroy()
{
    VX_DELETE(gTextureRecords, kMemGfxDevice);
    // The null makes later deletes harmless no-ops and lets a later init build a new pool.
    gTextureRecords = nullptr;
}

size_t GetMetalTextureRecordCount()
{
    return gTextureRecords != nullptr ? gTextureRecords->GetUsedBlockCount() : 0;
}

namespace metal
{
// An unknown format yields kPixelInvalid, and uploadFormat is then still written, with the format
// itself. When the two formats differ, the caller has to convert the data before uploading it.
int PixelFormat(uint32_t textureFormat, bool sRGB, uint32_t* uploadFormat)
{
    uint32_t upload = textureFormat;
    int pixel = kPixelInvalid;
    switch (textureFormat)
    {
    case 1: pixel = kPixelA8Unorm; break;
    // Formats 2 and 13 share one pixel format, but only data of format 2 has to be converted, to
    // the layout of 13.
    case 2: pixel = kPixelABGR4Unorm; upload = 13; break;
    case 13: pixel = kPixelABGR4Unorm; break;
    // These three are stored as 8-bit RGBA, so their data is converted to format 4 first.
    case 3: case 5: case 8: pixel = sRGB ? kPixelRGBA8UnormSRGB : kPixelRGBA8Unorm; upload = 4; break;
    case 4: pixel = sRGB ? kPixelRGBA8UnormSRGB : kPixelRGBA8Unorm; break;
    case 6: pixel = kPixelRGBA32Float; break;
    case 7: pixel = kPixelB5G6R5Unorm; break;
    case 9: pixel = kPixelR16Unorm; break;
    case 14: pixel = sRGB ? kPixelBGRA8UnormSRGB : kPixelBGRA8Unorm; break;
    case 17: pixel = kPixelRGBA16Float; break;
    // For the compressed formats the sRGB form is numbered one above the linear one, which is why
    // their enumerators are two apart: 160 becomes 161. The one- and two-channel EAC formats below
    // ignore sRGB.
    case 30: pixel = kPixelPVRTCRGB2 + (sRGB ? 1 : 0); break;
    case 31: pixel = kPixelPVRTCRGBA2 + (sRGB ? 1 : 0); break;
    case 32: pixel = kPixelPVRTCRGB4 + (sRGB ? 1 : 0); break;
    case 33: pixel = kPixelPVRTCRGBA4 + (sRGB ? 1 : 0); break;
    case 41: pixel = kPixelEACR11Unorm; break;
    case 42: pixel = kPixelEACR11Snorm; break;
    case 43: pixel = kPixelEACRG11Unorm; break;
    case 44: pixel = kPixelEACRG11Snorm; break;
    case 45: pixel = kPixelETC2RGB8 + (sRGB ? 1 : 0); break;
    case 46: pixel = kPixelETC2RGB8A1 + (sRGB ? 1 : 0); break;
    case 47: pixel = kPixelEACRGBA8 + (sRGB ? 1 : 0); break;
    default: break;
    }
    if (uploadFormat != nullptr)
        *uploadFormat = upload;
    return pixel;
}

int RenderTexturePixelFormat(int format, bool sRGB)
{
    // Indexed by the render texture format. The zero entries equal kPixelInvalid, so formats 1, 3
    // and 10 are reported as unsupported just like an index out of range.
    static const int kMetalRTFormats[21] = {
        kPixelBGRA8Unorm, 0, kPixelRGBA16Float, 0, kPixelB5G6R5Unorm, kPixelABGR4Unorm, kPixelA1BGR5Unorm,
        kPixelRGBA8Unorm, kPixelRGB10A2Unorm, kPixelRG11B10Float, 0, kPixelRGBA32Float, kPixelRG32Float,
        kPixelRG16Float, kPixelR32Float, kPixelR16Float, kPixelR8Unorm, kPixelRGBA32Uint, kPixelRG32Uint,
        kPixelR32Uint, kPixelBGRA8Unorm};
    if (format < 0 || format >= 21)
        return kPixelInvalid;
    const int pixel = kMetalRTFormats[format];
    if (!sRGB)
        return pixel;
    // A format without an sRGB twin in this list keeps its linear form, so format 2 stays
    // kPixelRGBA16Float even when sRGB is asked for.
    switch (pixel)
    {
    case kPixelBGRA8Unorm: return kPixelBGRA8UnormSRGB;
    case kPixelRGBA8Unorm: return kPixelRGBA8UnormSRGB;
    case kPixelR8Unorm: return kPixelR8UnormSRGB;
    default: return pixel;
    }
}

int DepthPixelFormat(int depthFormat)
{
    // Every non-zero depth format gets the same 32-bit float depth; the differences between them
    // show only in the stencil.
    return depthFormat != 0 ? kPixelDepth32Float : kPixelInvalid;
}

int StencilPixelFormat(int depthFormat)
{
    // Stencil is a texture of its own beside the depth, and only depth format 2 has one. Format 1
    // gets depth alone.
    return depthFormat == 2 ? kPixelStencil8 : kPixelInvalid;
}

uint32_t VexelTextureFormat(int pixelFormat)
{
    // Anything not listed reads back as BGRA32, so a caller cannot tell an unsupported pixel
    // format from a real BGRA one by this result.
    switch (pixelFormat)
    {
    case kPixelRGBA8Unorm:
    case kPixelRGBA8UnormSRGB: return kTexFormatRGBA32;
    case kPixelRGBA16Float: return 17;
    default: return kTexFormatBGRA32;
    }
}

int BytesPerPixelMetal(int pixelFormat)
{
    switch (pixelFormat)
    {
    case kPixelA8Unorm: case kPixelR8Unorm: case kPixelR8UnormSRGB: case kPixelStencil8: return 1;
    case kPixelR16Unorm: case kPixelR16Float: case kPixelB5G6R5Unorm: case kPixelA1BGR5Unorm: case kPixelABGR4Unorm:
        return 2;
    case kPixelRGBA16Float: case kPixelRG32Float: case kPixelRG32Uint: return 8;
    case kPixelRGBA32Float: case kPixelRGBA32Uint: return 16;
    // The compressed formats fill the range from 160 up to, but not including, 252, and have no
    // whole byte count per pixel. Everything else not listed above counts as four bytes,
    // kPixelDepth32Float among them.
    default: return pixelFormat >= kPixelPVRTCRGB2 && pixelFormat < kPixelDepth32Float ? 0 : 4;
    }
}
}  // namespace metal

TexturesMetal::~TexturesMetal()
{
    // The map holds raw pointers, so the records have to be given back one by one.
    for (const auto& entry : m_Records)
        DeleteTextureRecord(entry.second);
}

void TexturesMetal::AddCreatedTexture(uint32_t id, std::shared_ptr<mtlshim::Texture> texture, bool native)
{
    auto found = m_Records.find(id);
    if (found != m_Records.end())
    {
        // A known id changes only its texture. Its sampler settings and native mark survive, so an
        // upload that replaces the texture does not undo an earlier SetTextureParams.
        found->second->texture = std::move(texture);
        return;
    }
    TextureRecord* record = NewTextureRecord();
    if (record == nullptr)
        return;
    record->texture = std::move(texture);
    record->sampler = MakeSampler(0, 0, 0, false);
    // Bit 2 of the flags marks a texture that was added as native; SetTextureParams carries it
    // over.
    if (native)
        record->sampler.flags = 2;
    m_Records.emplace(id, record);
}

void TexturesMetal::RemoveCreatedTexture(uint32_t id)
{
    auto found = m_Records.find(id);
    if (found == m_Records.end())
        return;
    DeleteTextureRecord(found->second);
    m_Records.erase(found);
}

// The pointer stays good until the id is removed, even if its texture is replaced meanwhile,
// because AddCreatedTexture reuses the record.
TexturesMetal::TextureRecord* TexturesMetal::Find(uint32_t id)
{
    auto found = m_Records.find(id);
    return found != m_Records.end() ? found->second : nullptr;
}

mtlshim::Texture* TexturesMetal::GetNativeTexture(uint32_t id)
{
    // Null means either an unknown id or a record that holds no texture.
    TextureRecord* record = Find(id);
    return record != nullptr ? record->texture.get() : nullptr;
}

void TexturesMetal::SetTextureParams(uint32_t id, int filter, int wrap, int aniso, bool hasMipMap)
{
    TextureRecord* record = Find(id);
    if (record == nullptr)
        return;
    // MakeSampler builds the whole sampler description anew, so the native bit is saved first and
    // put back after.
    const uint8_t keep = record->sampler.flags & 2;
    record->sampler = MakeSampler(filter, wrap, aniso, hasMipMap);
    record->sampler.flags |= keep;
}

void TexturesMetal::RegisterDummyTexture2D(uint32_t id)
{
    // The 4 by 4 texture is made on first use and then shared by every id registered here; each
    // record holds its own reference to it.
    if (!m_DummyTexture2D)
    {
        mtlshim::TextureDescriptor desc;
        desc.pixelFormat = metal::kPixelBGRA8Unorm;
        desc.width = 4;
        desc.height = 4;
        m_DummyTexture2D = m_Device.newTextureWithDescriptor(desc);
    }
    // The record has to exist before the parameters are set, as SetTextureParams ignores an
    // unknown id.
    AddCreatedTexture(id, m_DummyTexture2D, false);
    SetTextureParams(id, 1, 1, 1, false);
}

bool TexturesMetal::SetTexture(int stage, int unit, int samplerUnit, uint32_t id,
                               mtlshim::RenderCommandEncoder& encoder)
{
    TextureRecord* record = Find(id);
    // An unknown id leaves the encoder as it was, with whatever was bound to the unit before.
    if (record == nullptr)
        return false;
    const mtlshim::SamplerState* sampler = GetSampler(record->sampler);
    // The vertex stage gets the texture but no sampler, so samplerUnit matters only in the other
    // branch. Any stage other than 1 is treated as the fragment stage.
    if (stage == 1)
        encoder.setVertexTexture(record->texture.get(), unit);
    else
    {
        encoder.setFragmentTexture(record->texture.get(), unit);
        encoder.setFragmentSamplerState(sampler, samplerUnit);
    }
    return true;
}

namespace
{
// The accounting knows an uploaded texture by its engine id.
void* TextureMemoryKeyMetal(uint32_t id)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(id));
}

// What a device spends on the texture: 24-bit data takes 32 bits, and a
// full mip chain adds a third of the top level.
void RegisterTextureMemoryMetal(uint32_t id, int width, int height, uint32_t format, int mipCount, int slices)
{
    // Id 0 would give a null key, so such a texture stays out of the accounting; the delete
    // functions skip it in the same way.
    if (id == 0)
        return;
    size_t bytes = static_cast<size_t>(CalculateImageSizeForTypicalGPU(width, height, format)) *
                   static_cast<size_t>(std::max(slices, 1));
    // Multiplying before dividing keeps the precision: 262144 bytes with mips are entered as
    // 349525.
    if (mipCount > 1)
        bytes = bytes * 4 / 3;
    // A texture made anew under the same id replaces the old entry.
    register_external_gfx_deallocation(TextureMemoryKeyMetal(id), __FILE__, __LINE__);
    register_external_gfx_allocation(TextureMemoryKeyMetal(id), bytes, id, __FILE__, __LINE__);
}
}  // namespace

void TexturesMetal::DeleteTexture(uint32_t id)
{
    RemoveCreatedTexture(id);
    if (id != 0)
        register_external_gfx_deallocation(TextureMemoryKeyMetal(id), __FILE__, __LINE__);
}

void TexturesMetal::DeleteAllTextures()
{
    for (const auto& entry : m_Records)
    {
        if (entry.first != 0)
            register_external_gfx_deallocation(TextureMemoryKeyMetal(entry.first), __FILE__, __LINE__);
        // The map keeps the freed pointers until the clear after the loop, so nothing in the loop
        // may look up a record that was already passed.
        DeleteTextureRecord(entry.second);
    }
    m_Records.clear();
}

void UploadTexture2DMetal(TexturesMetal& textures, mtlshim::Device& device, uint32_t id, const uint8_t* data,
                          int width, int height, uint32_t format, int mipCount, bool sRGB, int textureType,
                          int slices)
{
    if (width <= 0 || height <= 0 || data == nullptr)
        return;
    // A count of zero or less means the top level alone.
    mipCount = std::max(mipCount, 1);
    uint32_t uploadFormat = format;
    const int pixelFormat = metal::PixelFormat(format, sRGB, &uploadFormat);
    TexturesMetal::TextureRecord* record = textures.Find(id);
    const mtlshim::Texture* existing = record != nullptr ? record->texture.get() : nullptr;
    // The pixel formats are compared, not the engine formats. Data of format 3 that follows data
    // of format 4 at the same size is written into the same texture, as both are stored as 8-bit
    // RGBA.
    if (existing == nullptr || existing->descriptor.width != width || existing->descriptor.height != height ||
        existing->descriptor.pixelFormat != pixelFormat || existing->descriptor.mipmapLevelCount != mipCount ||
        existing->descriptor.textureType != textureType)
    {
        mtlshim::TextureDescriptor desc;
        desc.textureType = textureType;
        desc.pixelFormat = pixelFormat;
        desc.width = width;
        desc.height = height;
        desc.mipmapLevelCount = mipCount;
        std::shared_ptr<mtlshim::Texture> texture = device.newTextureWithDescriptor(desc);
        const int bpp = metal::BytesPerPixelMetal(pixelFormat);
        // Compressed formats report 0 bytes per pixel, and the texture is given 1 instead.
        texture->bytesPerPixel = bpp > 0 ? bpp : 1;
        textures.AddCreatedTexture(id, std::move(texture), false);
        // For a new id there was no record before the call above, so it is looked up again.
        record = textures.Find(id);
        RegisterTextureMemoryMetal(id, width, height, format, mipCount, slices);
    }
    mtlshim::Texture& texture = *record->texture;
    const bool compressed = IsCompressedTextureFormat(format);
    std::vector<uint8_t> converted;
    // The data holds slice after slice, each with its levels from the largest down and no gaps
    // between them.
    for (int slice = 0; slice < slices; ++slice)
    {
        int w = width, h = height;
        for (int level = 0; level < mipCount; ++level)
        {
            const int size = CalculateImageSize(w, h, format);
            const uint8_t* bytes = data;
            // Compressed data is passed with a row size of 0, having no rows of single pixels.
            // Otherwise the row size follows the upload format, since that is the layout of the
            // bytes handed over, converted or not.
            int rowBytes = compressed ? 0 : GetRowBytesFromWidthAndFormat(w, uploadFormat);
            if (uploadFormat != format && !compressed)
            {
                // The scratch buffer is sized anew for each level, in the upload format, and lives
                // only until the next level needs it.
                converted.assign(static_cast<size_t>(CalculateImageSize(w, h, uploadFormat)), 0);
                ImageReference source(w, h, GetRowBytesFromWidthAndFormat(w, format), format,
                                      const_cast<uint8_t*>(data));
                ImageReference dest(w, h, rowBytes, uploadFormat, converted.data());
                dest.BlitImage(source);
                bytes = converted.data();
            }
            texture.replaceRegion(0, 0, w, h, level, slice, bytes, rowBytes);
            // The step is the level's size in the source format, even when converted bytes were
            // uploaded, because the pointer walks the caller's data.
            data += size;
            // Each side halves but stops at 1, so an 8 by 2 texture goes on with 4 by 1, 2 by 1
            // and 1 by 1.
            w = std::max(w / 2, 1);
            h = std::max(h / 2, 1);
        }
    }
}
