// RenderBufferManager: the pool of temporary render textures. A render
// step borrows one (GetTempBuffer) and gives it back (ReleaseTempBuffer);
// a returned texture is kept for a later request with exactly the same
// parameters and destroyed when nobody asked for it for more frames than
// GarbageCollect is told. Pooled textures are ordinary render textures named
// "TempBuffer <n>", hidden and not saved.
#pragma once

#include <list>
#include <set>

#include "Runtime/Graphics/RenderTexture.h"

enum RenderTextureReadWrite
{
    kRTReadWriteDefault = 0,
    kRTReadWriteLinear = 1,
    kRTReadWriteSRGB = 2,
};

class RenderBufferManager
{
public:
    enum TempBufferFlags
    {
        kRBCubemap = 1,
        kRBDiscardContents = 2,  // also sets the surface hint of a reused texture
        kRBDepthSurfaceFlag = 4,
    };

    static void InitRenderBufferManager();
    static void CleanupRenderBufferManager();

    // Width or height below 1 is relative to the current camera's pixel
    // rectangle (-n: its size divided by n, 0: its size). Null for requests
    // that cannot be met.
    RenderTexture* GetTempBuffer(int width, int height, DepthBufferFormat depthFormat, RenderTextureFormat colorFormat,
                                 uint32_t flags, RenderTextureReadWrite readWrite, int antiAliasing = 1);
    void ReleaseTempBuffer(RenderTexture* texture);
    // Advances the frame counter and destroys the free textures released
    // more than framesUnused frames ago.
    void GarbageCollect(int framesUnused);
    // Destroys every pooled texture, lent out or free.
    void Cleanup();

    int GetCreatedCount() const { return m_CreatedCount; }
    int GetCurrentFrame() const { return m_CurrentFrame; }
    size_t GetFreeCount() const { return m_FreeTextures.size(); }
    size_t GetTakenCount() const { return m_TakenTextures.size(); }

    // The current camera's pixel rectangle (x, y, width, height); false
    // when there is no current camera. Installed by the render manager.
    static void SetCurrentCameraRectProvider(bool (*provider)(int rect[4]));

private:
    struct FreeEntry
    {
        int frame;
        PPtr<RenderTexture> texture;
    };

    std::list<FreeEntry> m_FreeTextures;
    std::set<int> m_TakenTextures;  // instance ids
    int m_CreatedCount = 0;
    int m_CurrentFrame = 0;
};

RenderBufferManager& GetRenderBufferManager();
// Null before InitRenderBufferManager and after clean-up.
RenderBufferManager* GetRenderBufferManagerPtr();
