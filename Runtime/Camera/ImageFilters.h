// ImageFilters: a camera's full-screen post effects. Components on the
// camera's game object register a callback that reads the rendered image
// (source) and writes a destination; the filters run in the order of their
// components, one list right after the opaque geometry and one at the end
// of the camera's frame. The camera draws into temporary targets while
// filters are pending; a chain ping-pongs through temporary buffers and
// switches to a low-dynamic-range buffer after a filter that asks for it.
// Blit draws a texture through a material as a full-screen quad.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/RenderSurface.h"

class GfxDevice;
class RenderTexture;
class Texture;
namespace Vexel
{
class Component;
class Material;
}

typedef void (*ImageFilterFunc)(Vexel::Component* component, RenderTexture* source, RenderTexture* destination);

struct ImageFilter
{
    Vexel::Component* component = nullptr;
    ImageFilterFunc renderFunc = nullptr;
    bool transformsToLDR = false;
    bool afterOpaque = false;

    ImageFilter() = default;
    ImageFilter(Vexel::Component* c, ImageFilterFunc f, bool toLDR, bool opaque)
        : component(c), renderFunc(f), transformsToLDR(toLDR), afterOpaque(opaque)
    {
    }
};

// While a filter callback runs: the source it reads and the destination it
// was given, so that a blit into that destination tests against the
// source's depth.
struct ImageFilterRedirect
{
    bool active = false;
    RenderTexture* source = nullptr;
    RenderTexture* destination = nullptr;
};
extern ImageFilterRedirect gImageFilterRedirect;

// The component's position among its game object's components; -1 when
// it has none or is not found there.
int GetImageFilterSortIndex(Vexel::Component* component);

class ImageFilters
{
public:
    ImageFilters() = default;
    ~ImageFilters();
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);
    const std::vector<ImageFilter>& GetAfterOpaqueFilters() const { return m_AfterOpaqueFilters; }
    const std::vector<ImageFilter>& GetFinalFilters() const { return m_FinalFilters; }
    bool HasAnyFilters() const { return !m_AfterOpaqueFilters.empty() || !m_FinalFilters.empty(); }

    // Takes the targets the camera draws into this frame.
    void Prepare(bool needsRenderTexture, bool hdr, int antiAliasing);
    RenderTexture* GetTargetBeforeOpaque() const { return m_TargetBeforeOpaque; }
    RenderTexture* GetTargetAfterOpaque(bool needsRenderTexture, bool usesScreen) const;
    RenderTexture* GetTargetFinal() const { return m_TargetFinal; }

    // Runs one stage's chain from the camera's image into destination.
    void DoRender(RenderTexture* destination, bool needsRenderTexture, bool afterOpaque, bool usesScreen, bool hdr);

    static RenderTexture* GetTemporaryRT(bool depth, bool hdr, bool linear, int antiAliasing, bool fullWidth,
                                         bool fullHeight);
    RenderTexture* SwitchTargetToLDR(RenderTexture* texture, bool linear);
    void ReleaseTargetForLDR(RenderTexture** slot);

    static void GetDestRenderTargetSurfaces(RenderTexture* texture, RenderSurfaceHandle& color,
                                            RenderSurfaceHandle& depth);
    static void SetCurrentRenderTarget(RenderTexture* texture, uint32_t flags);

    // Copies source into destination with the built-in copy material.
    static void Blit(Texture* source, RenderTexture* destination);
    // That material; null when the built-in shaders have no copy shader.
    static Vexel::Material* GetBlitCopyMaterial();
    // Draws source through the material's pass (-1: every pass) as a
    // full-screen quad into destination.
    static void Blit(Texture* source, RenderTexture* destination, Vexel::Material* material, int pass,
                     bool setRenderTarget);
    static void DrawQuadNoGPUTimestamp(GfxDevice& device, bool flip, float u, float v);

    // The process's copy material; released at shutdown.
    static void CleanupClass();

private:
    // Whether the filter is still registered (a callback may remove
    // filters of the chain being walked).
    bool IsRegistered(const ImageFilter& filter) const;
    void ReleaseTarget(RenderTexture* texture);
    void ForgetChainBuffer(RenderTexture* texture);

    std::vector<ImageFilter> m_AfterOpaqueFilters;
    std::vector<ImageFilter> m_FinalFilters;
    RenderTexture* m_TargetBeforeOpaque = nullptr;
    RenderTexture* m_TargetAfterOpaque = nullptr;
    RenderTexture* m_TargetFinal = nullptr;
    // The buffers a running chain took from the pool beyond the two
    // targets.
    std::vector<RenderTexture*> m_ChainBuffers;
};
