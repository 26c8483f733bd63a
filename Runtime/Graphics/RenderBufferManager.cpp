// The temporary render texture pool.
#include "Runtime/Graphics/RenderBufferManager.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Null before InitRenderBufferManager and after CleanupRenderBufferManager. GetRenderBufferManager
// dereferences it unchecked, so code that may run outside that span has to use
// GetRenderBufferManagerPtr.
RenderBufferManager* gRenderBufferManager = nullptr;
// Held outside the manager, so it outlasts a cleanup and a new initialisation.
bool (*gCameraRectProvider)(int rect[4]) = nullptr;
constexpr int kDontSaveHideFlags = 4;

bool IsValidAntiAliasing(int samples)
{
    // Zero is rejected; a buffer without multisampling is requested with 1.
    return samples == 1 || samples == 2 || samples == 4 || samples == 8;
}
} // namespace

void RenderBufferManager::InitRenderBufferManager()
{
    if (gRenderBufferManager == nullptr)
        gRenderBufferManager = new RenderBufferManager();
}

void RenderBufferManager::CleanupRenderBufferManager()
{
    delete gRenderBufferManager;
    gRenderBufferManager = nullptr;
}

RenderBufferManager& GetRenderBufferManager()
{
    return *gRenderBufferManager;
}

RenderBufferManager* GetRenderBufferManagerPtr()
{
    return gRenderBufferManager;
}

void RenderBufferManager::SetCurrentCameraRectProvider(bool (*provider)(int rect[4]))
{
    gCameraRectProvider = provider;
}

RenderTexture* RenderBufferManager::GetTempBuffer(int width, int height, DepthBufferFormat depthFormat,
                                                  RenderTextureFormat colorFormat, uint32_t flags,
                                                  RenderTextureReadWrite readWrite, int antiAliasing)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    // The default formats are resolved before the search, because pooled textures are compared by
    // their concrete format. Fixed fallbacks serve when there is no device.
    if (colorFormat == kRTFormatDefault)
        colorFormat = device != nullptr ? device->GetDefaultRTFormat() : kRTFormatARGB32;
    if (colorFormat == kRTFormatDefaultHDR)
        colorFormat = device != nullptr ? device->GetDefaultHDRRTFormat() : kRTFormatARGBHalf;
    const bool cube = (flags & kRBCubemap) != 0;
    const TextureDimension dimension = cube ? kTexDimCUBE : kTexDim2D;
    const RenderTextureFormat hdr = device != nullptr ? device->GetDefaultHDRRTFormat() : kRTFormatARGBHalf;
    // The default HDR format never gets sRGB conversion, even when it is asked for. Read-write
    // modes other than sRGB and default leave this false.
    bool sRGB = false;
    if (readWrite == kRTReadWriteSRGB)
        sRGB = colorFormat != hdr;
    else if (readWrite == kRTReadWriteDefault)
        sRGB = GetActiveColorSpace() == 1 && colorFormat != hdr;

    if (width < 1 || height < 1)
    {
        if (cube)
            return nullptr;
        int rect[4];
        if (gCameraRectProvider == nullptr || !gCameraRectProvider(rect))
            return nullptr;
        // A negative size divides the camera rectangle and 0 takes all of it: with a rectangle
        // 1920 wide, -2 gives 960 and 0 gives 1920.
        width = width < 0 ? rect[2] / -width : rect[2];
        height = height < 0 ? rect[3] / -height : rect[3];
    }
    if (cube && (width != height || !IsPowerOfTwo(static_cast<uint32_t>(width))))
        return nullptr;
    if (!IsValidAntiAliasing(antiAliasing))
        return nullptr;
    const bool depthSurfaceFlag = (flags & kRBDepthSurfaceFlag) != 0;

    for (auto it = m_FreeTextures.begin(); it != m_FreeTextures.end(); ++it)
    {
        // Looked up by ID because a pooled texture may have been destroyed elsewhere. Such an
        // entry is passed over here and dropped by GarbageCollect once it is old enough.
        RenderTexture* texture = static_cast<RenderTexture*>(Object::IDToPointerNoThreadCheck(it->texture.GetInstanceID()));
        if (texture == nullptr || texture->GetDepthFormat() != depthFormat || texture->GetColorFormat() != colorFormat ||
            texture->GetDimension() != dimension || texture->GetSRGBReadWrite() != sRGB ||
            texture->GetAntiAliasing() != antiAliasing || texture->GetDepthSurfaceFlag() != depthSurfaceFlag ||
            texture->GetWidth() != width || texture->GetHeight() != height)
            continue;
        m_TakenTextures.insert(texture->GetInstanceID());
        // This invalidates the iterator, which is fine only because the function returns without
        // continuing the loop.
        m_FreeTextures.erase(it);
        // The previous borrower may have changed the sampler settings, so they go back to a known
        // state before the texture is handed out again.
        texture->GetSettings().Reset();
        texture->GetSettings().m_WrapMode = kTexWrapClamp;
        texture->GetSettings().m_Aniso = 0;
        texture->ApplySettings();
        texture->SetCreatedFromScript((flags & kRBDiscardContents) != 0);
        // Without this flag nothing here clears a reused buffer, so callers must not expect blank
        // contents.
        if (flags & kRBDiscardContents)
            texture->DiscardContents();
        return texture;
    }

    // Counted before the object is made, so the first name is "TempBuffer 1" and a failed creation
    // still uses up a number.
    ++m_CreatedCount;
    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::Produce(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetHideFlags(kDontSaveHideFlags);
    texture->SetName(Format("TempBuffer %d", m_CreatedCount).c_str());
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(dimension);
    texture->SetSRGBReadWrite(sRGB);
    texture->SetAntiAliasing(antiAliasing);
    texture->SetDepthSurfaceFlag(depthSurfaceFlag);
    // Awakened only after every property is set, so that it starts from the complete description.
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    m_TakenTextures.insert(texture->GetInstanceID());
    return texture;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    // Erasing doubles as the ownership test. A second release of the same texture erases nothing
    // and ends in the error, so it cannot enter the free list twice.
    if (m_TakenTextures.erase(texture->GetInstanceID()) == 0)
    {
        ErrorStringForObject("Attempting to release RenderTexture that were not gotten as a temp buffer", *texture);
        return;
    }
    m_FreeTextures.push_back({m_CurrentFrame, PPtr<RenderTexture>(texture)});
}

void RenderBufferManager::GarbageCollect(int framesUnused)
{
    // The frame number is simply the count of these calls, so framesUnused is measured in calls.
    ++m_CurrentFrame;
    for (auto it = m_FreeTextures.begin(); it != m_FreeTextures.end();)
    {
        const int age = m_CurrentFrame - it->frame;
        // With framesUnused 2, a texture released at frame 10 is kept at 12 and destroyed at 13. A
        // negative age also counts as expired.
        if (age <= framesUnused && age >= 0)
        {
            ++it;
            continue;
        }
        Object* texture = Object::IDToPointerNoThreadCheck(it->texture.GetInstanceID());
        // The entry leaves the list before its texture is destroyed, and erase supplies the next
        // valid iterator.
        it = m_FreeTextures.erase(it);
        DestroySingleObject(texture);
    }
}

void RenderBufferManager::Cleanup()
{
    // Both containers are moved to locals first, so a call back into the pool during destruction
    // cannot disturb the loops. Textures still on loan are destroyed too, leaving their borrowers'
    // pointers invalid.
    const std::set<int> taken = std::move(m_TakenTextures);
    // A moved-from container has unspecified contents, so it is emptied explicitly.
    m_TakenTextures.clear();
    for (int instanceID : taken)
        DestroySingleObject(Object::IDToPointerNoThreadCheck(instanceID));
    const std::list<FreeEntry> free = std::move(m_FreeTextures);
    m_FreeTextures.clear();
    for (const FreeEntry& entry : free)
        DestroySingleObject(Object::IDToPointerNoThreadCheck(entry.texture.GetInstanceID()));
}
