// Procedural textures: the placeholder, baked and generated uploads, and
// clones that take over their source's place in the owner's sheet.
#include "Runtime/Graphics/ProceduralTexture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "External/facetry/Library/FastPropertyName.h"
#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/TexEnv.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// The bit of an awake mode that says the object was read on the loading
// thread.
constexpr int kProceduralTextureThreadedLoadBit = 2;

// The colour space uploads and sampler settings receive.
TextureColorSpace UploadColorSpace(const Texture& texture)
{
    // The stored colour space counts only while the active colour space is 1; in every other case
    // uploads and sampler settings get 0, whatever the texture has stored.
    return GetActiveColorSpace() == 1 ? texture.GetStoredColorSpace() : 0;
}
} // namespace

TextureFormat GetSubstanceTextureFormat(int outputFormat, bool)
{
    if (outputFormat == 0)
        return kTexFormatPVRTC_RGBA4;
    if (outputFormat == 2)
        return kTexFormatPVRTC_RGB4;
    return kTexFormatRGBA32;
}

ProceduralTexture::ProceduralTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

ProceduralTexture::~ProceduralTexture()
{
    // The owner pointer may be stale: the owner is looked up among the live
    // objects by its reference.
    const int ownerID =
        m_Owner != nullptr ? m_OwnerInstanceID : m_SubstanceMaterial.GetInstanceID();
    // With neither an owner nor a material reference the ID is 0 and the lookup is skipped. The
    // class check below is needed because the ID is looked up among objects of every kind.
    Object* found = ownerID != 0 ? Object::IDToPointerNoThreadCheck(ownerID) : nullptr;
    m_Owner = found != nullptr && found->IsDerivedFrom(ProceduralMaterial::kClassID)
                  ? static_cast<ProceduralMaterial*>(found)
                  : nullptr;
    // Pointer and ID are kept in step because GetOwner compares them, and the substance system is
    // handed this texture just below.
    m_OwnerInstanceID = m_Owner != nullptr ? ownerID : 0;
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
    {
        // The creation lock is released around the notification and taken again afterwards, so the
        // destructor expects to be entered with it held.
        UnlockObjectCreation();
        system->NotifyTextureDestruction(this);
        LockObjectCreation();
    }
    if (m_Owner != nullptr)
        m_Owner->ForgetTexture(this);
    RemoveTexture();
}

void ProceduralTexture::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    // Settles the runtime format and usage mode on the loading thread. AwakeFromLoad does the same
    // again, which is harmless because a second pass changes nothing.
    FixNormalUsageAndFormatAtRuntime();
}

void ProceduralTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The result of the conversion is dropped. It runs only when bit 2 of the mode is clear: mode
    // 1 runs it, mode 3 skips it.
    if ((mode & kProceduralTextureThreadedLoadBit) == 0)
        static_cast<void>(static_cast<ProceduralMaterial*>(m_SubstanceMaterial));
    if (m_BakedParameters.width != 0 && !m_BakedData.empty())
    {
        // Baked pixels replace nothing or the placeholder, but not generated pixels. After a
        // successful upload m_BakedData is empty, so a repeated awake takes the other branch and
        // leaves the texture alone.
        if (m_UploadState == kUploadNothing || m_UploadState == kUploadPlaceholder)
            UploadBakedTexture();
    }
    else if (m_UploadState == kUploadNothing)
        UploadWaitingTexture();
    FixNormalUsageAndFormatAtRuntime();
}

void ProceduralTexture::FixNormalUsageAndFormatAtRuntime()
{
    // m_RuntimeFormat is derived from m_Format only here, so SetSubstanceFormat has no effect on
    // uploads until this runs again.
    m_RuntimeFormat = GetSubstanceTextureFormat(m_Format);
    if (m_UsageMode == 3)
        m_UsageMode = 4;
}

void ProceduralTexture::SetSubstanceShuffledUID(uint32_t identifier)
{
    // Only the low 32 bits change; the high half, which GetSubstanceBaseTextureUID returns, must
    // survive. With identifier 9, 0x0000000500000007 becomes 0x0000000500000009.
    m_SubstanceTextureUID = (m_SubstanceTextureUID & 0xFFFFFFFF00000000ull) | identifier;
}

void ProceduralTexture::SetOwner(ProceduralMaterial* owner)
{
    // The first owner stays: a later call with another material is silently ignored, and null
    // cannot be used to clear it.
    if (m_Owner != nullptr || owner == nullptr)
        return;
    m_Owner = owner;
    m_OwnerInstanceID = owner->GetInstanceID();
}

ProceduralMaterial* ProceduralTexture::GetOwner() const
{
    if (m_Owner == nullptr)
        return nullptr;
    // m_Owner is only compared, not dereferenced, since the material may have been destroyed. The
    // lookup by ID then no longer yields the same pointer and the result is null.
    Object* found = Object::IDToPointerThreadSafe(m_OwnerInstanceID);
    return found == m_Owner ? m_Owner : nullptr;
}

// --- uploads ---

void ProceduralTexture::UploadWaitingTexture()
{
    // Must come before the state is set below, because RemoveTexture puts it back to
    // kUploadNothing.
    RemoveTexture();
    if (IsGfxDevice())
    {
        uint8_t pixel[4] = {0xFF, 0x00, 0x00, 0xFF};
        GetGfxDevice().UploadTexture2D(GetTextureID(), kTexDim2D, pixel, 4, 1, 1, kTexFormatARGB32, 1, 1, 0,
                                       m_UsageMode, 0);
        RegisterTextureID(GetTextureID(), this);
    }
    // The flag and state advance even without a graphics device, so the upload logic runs the same
    // way there; RemoveTexture tests for the device itself before deleting.
    m_RuntimeFlags |= kFlagUploaded;
    m_UploadState = kUploadPlaceholder;
    m_TextureSettings.Apply(GetTextureID(), kTexDim2D, false, 0);
}

bool ProceduralTexture::BakedDataIsComplete() const
{
    const TextureParameters& p = m_BakedParameters;
    // The format is checked first because the byte count below is computed from it.
    if (p.textureFormat < 0 || !IsValidTextureFormat(static_cast<TextureFormat>(p.textureFormat)))
        return false;
    // The limit is at least 1 even if the device capabilities report a maximum size of 0.
    const int limit = std::max(gGraphicsCaps.maxTextureSize, 1);
    if (p.width <= 0 || p.height <= 0 || p.width > limit || p.height > limit)
        return false;
    if (p.mipLevels < 1 || p.mipLevels > CalculateMipMapCount3D(p.width, p.height, 1))
        return false;
    // The bytes taken by all named mip levels together. A 4x4 RGBA32 texture with 3 levels needs
    // 64 + 16 + 4 = 84; surplus bytes are accepted, a shortfall is not.
    const int64_t needed = CalculateMipMapOffset(p.width, p.height, static_cast<TextureFormat>(p.textureFormat),
                                                 p.mipLevels);
    return needed > 0 && static_cast<int64_t>(m_BakedData.size()) >= needed;
}

void ProceduralTexture::UploadBakedTexture()
{
    // The old texture goes before the check, so baked data that fails it leaves the state at
    // kUploadNothing, with the bytes still in m_BakedData.
    RemoveTexture();
    if (!BakedDataIsComplete())
    {
        ErrorStringForObject(Format("Procedural texture '%s': the baked pixels do not match their size and format",
                                    GetName()),
                             *this);
        return;
    }
    const TextureColorSpace colorSpace = UploadColorSpace(*this);
    if (IsGfxDevice())
    {
        GetGfxDevice().UploadTexture2D(GetTextureID(), kTexDim2D, m_BakedData.data(),
                                       static_cast<int>(m_BakedData.size()), m_BakedParameters.width,
                                       m_BakedParameters.height,
                                       static_cast<TextureFormat>(m_BakedParameters.textureFormat),
                                       m_BakedParameters.mipLevels, 1, 0, m_UsageMode, colorSpace);
        RegisterTextureID(GetTextureID(), this);
    }
    m_RuntimeFlags |= kFlagUploaded;
    m_UploadState = kUploadBaked;
    m_TextureSettings.Apply(GetTextureID(), kTexDim2D, m_BakedParameters.mipLevels != 1, colorSpace);
    // This record is what UploadSubstanceTexture compares against: a generated image of the same
    // size, mip count and format then reuses the GPU texture.
    m_UploadedWidth = m_BakedParameters.width;
    m_UploadedHeight = m_BakedParameters.height;
    m_UploadedMipCount = m_BakedParameters.mipLevels;
    m_UploadedFormat = m_BakedParameters.textureFormat;
    // The pixels are dropped once uploaded, but m_BakedParameters stays. A nonzero width with no
    // bytes is how UploadToGfxDevice knows that it has to read them from disk again.
    m_BakedData.resize(0);
}

void ProceduralTexture::UploadSubstanceTexture(SubstanceTexture_& out)
{
    const int width = out.level0Width, height = out.level0Height;
    // A count of 0 stands for the full mip chain. The computed count is written back into the
    // caller's structure.
    if (out.mipmapCount == 0)
        out.mipmapCount = static_cast<uint8_t>(CalculateMipMapCount3D(width, height, 1));
    const int mipCount = out.mipmapCount;
    uint32_t uploadFlags = 0;
    // Any difference from the last recorded upload means that the existing GPU texture cannot be
    // updated in place, so it is removed and the upload flag is set to 1.
    if (width != m_UploadedWidth || height != m_UploadedHeight || mipCount != m_UploadedMipCount ||
        static_cast<int>(m_RuntimeFormat) != m_UploadedFormat)
    {
        RemoveTexture();
        uploadFlags = 1;
    }
    // The size is worked out from the dimensions and format, not read from the output, so the
    // buffer must really hold this many bytes in m_RuntimeFormat.
    const int dataSize = CalculateMipMapOffset(width, height, m_RuntimeFormat, mipCount);
    const TextureColorSpace colorSpace = UploadColorSpace(*this);
    if (IsGfxDevice() && out.buffer != nullptr && width > 0 && height > 0)
    {
        // Clamped so that at least one level is left: a limit of 3 with 2 mip levels skips 1, and
        // with a single level nothing is skipped.
        const int skip = std::min(GetMasterTextureLimit(), mipCount - 1);
        GetGfxDevice().UploadTexture2D(GetTextureID(), kTexDim2D, static_cast<uint8_t*>(out.buffer), dataSize, width,
                                       height, m_RuntimeFormat, mipCount, uploadFlags, skip, m_UsageMode,
                                       colorSpace);
        RegisterTextureID(GetTextureID(), this);
    }
    m_RuntimeFlags |= kFlagUploaded;
    m_UploadedWidth = width;
    m_UploadedHeight = height;
    m_UploadedMipCount = mipCount;
    m_UploadedFormat = m_RuntimeFormat;
    ProceduralMaterial* owner = GetOwner();
    if (owner != nullptr && (owner->GetFlags() & ProceduralMaterial::kFlagKeepReadableCopies) != 0 &&
        m_RuntimeFormat == kTexFormatRGBA32 && out.buffer != nullptr)
    {
        // Four bytes a pixel holds only for RGBA32, hence the format test above. Casting width
        // first makes the whole product size_t; 512x512 gives 1048576 bytes.
        const size_t bytes = static_cast<size_t>(width) * height * 4;
        m_BakedData.resize(bytes);
        std::memcpy(m_BakedData.data(), out.buffer, bytes);
        m_BakedParameters.width = width;
        m_BakedParameters.height = height;
        m_BakedParameters.mipLevels = mipCount;
        m_BakedParameters.textureFormat = m_RuntimeFormat;
    }
    // A clone takes its source's place only now, at its first generated upload. Until then the
    // owner's sheet keeps the bindings it had.
    if ((m_RuntimeFlags & kFlagCloneBindsSource) != 0)
        AwakeClone();
    m_TextureSettings.Apply(GetTextureID(), kTexDim2D, mipCount != 1, colorSpace);
    m_UploadState = kUploadGenerated;
}

void ProceduralTexture::RemoveTexture()
{
    // The flag makes repeated calls harmless: the GPU texture is deleted at most once per upload.
    if ((m_RuntimeFlags & kFlagUploaded) != 0)
    {
        if (IsGfxDevice() && m_TexID != 0)
            GetGfxDevice().DeleteTexture(m_TexID);
        m_RuntimeFlags &= ~kFlagUploaded;
    }
    m_UploadState = kUploadNothing;
}

void ProceduralTexture::Invalidate()
{
    // Only the record of the last upload is cleared, not the GPU texture. Width 0 matches no real
    // output, so the next generated upload takes the recreate path.
    m_UploadedWidth = m_UploadedHeight = m_UploadedMipCount = 0;
    m_UploadedFormat = kTexFormatCount;
}

void ProceduralTexture::UnloadFromGfxDevice(bool)
{
    RemoveTexture();
}

void ProceduralTexture::UploadToGfxDevice()
{
    // Without baked parameters there is nothing to restore from here, and the texture stays as it
    // is until something else uploads to it.
    if (m_BakedParameters.width == 0)
        return;
    if (!m_BakedData.empty())
    {
        UploadBakedTexture();
        return;
    }
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->ReloadFromDisk(this);
}

// --- clones ---

ProceduralTexture* ProceduralTexture::Clone(ProceduralMaterial* owner)
{
    ProceduralTexture* clone = CreateObjectFromCode<ProceduralTexture>(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (clone == nullptr)
        return nullptr;
    // The serialized reference and the live owner are set together; a null owner gives reference 0
    // and leaves the clone without one.
    clone->m_SubstanceMaterial = PPtr<ProceduralMaterial>(owner != nullptr ? owner->GetInstanceID() : 0);
    clone->SetOwner(owner);
    clone->m_SubstanceTextureUID = m_SubstanceTextureUID;
    clone->m_Type = m_Type;
    clone->m_AlphaSource = m_AlphaSource;
    clone->m_AlphaSourceUID = m_AlphaSourceUID;
    clone->m_AlphaSourceIsGrayscale = m_AlphaSourceIsGrayscale;
    clone->m_Mipmaps = m_Mipmaps;
    clone->m_Format = m_Format;
    clone->m_RuntimeFormat = m_RuntimeFormat;
    clone->SetName(GetName());
    // Remembers the source's texture ID, not the source itself, because AwakeClone finds the
    // bindings to take over by comparing IDs. No pixels are copied.
    clone->m_CloneSource = GetTextureID();
    clone->m_RuntimeFlags |= kFlagCloneBindsSource;
    clone->SetUsageMode(m_UsageMode);
    clone->SetStoredColorSpace(m_ColorSpace);
    return clone;
}

void ProceduralTexture::AwakeClone()
{
    if (ProceduralMaterial* owner = GetOwner())
    {
        // Named first: setting a texture writes the sheet being looked at.
        std::vector<Facetry::FastPropertyName> bound;
        if (const Facetry::PropertySheet* sheet = owner->GetProperties())
            for (const Facetry::PropertySheet::TexEnvs::value_type& entry : sheet->GetTexEnvsMap())
                if (entry.second.texEnv != nullptr && entry.second.texEnv->GetTextureID() == m_CloneSource)
                    bound.push_back(entry.first);
        for (Facetry::FastPropertyName name : bound)
            owner->SetTexture(name, this);
    }
    // Cleared even when no live owner was found, so the takeover is tried once and later uploads
    // do not search the sheet again.
    m_RuntimeFlags &= ~kFlagCloneBindsSource;
}
