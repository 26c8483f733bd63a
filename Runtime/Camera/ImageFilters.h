// ImageFilters: a camera's full-screen post effects, one list run right
// after the opaque geometry and one at the end of the camera's frame, and
// the temporary targets the camera draws into while filters are pending.
//
// This is the camera's side of the chain: the lists and the targets'
// queries. Until the chain runner exists the targets stay none, so a
// camera with filters draws straight into its own target and the filters
// are not run (DoRender logs that once).
#pragma once

#include <vector>

class RenderTexture;
class Texture;
namespace Vexel
{
class Component;
}

typedef void (*ImageFilterFunc)(Vexel::Component* component, RenderTexture* source, RenderTexture* destination);

struct ImageFilter
{
    Vexel::Component* component = nullptr;
    ImageFilterFunc renderFunc = nullptr;
    bool transformsToLDR = false;
    bool afterOpaque = false;
};

class ImageFilters
{
public:
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);
    const std::vector<ImageFilter>& GetAfterOpaqueFilters() const { return m_AfterOpaqueFilters; }
    const std::vector<ImageFilter>& GetFinalFilters() const { return m_FinalFilters; }
    bool HasAnyFilters() const { return !m_AfterOpaqueFilters.empty() || !m_FinalFilters.empty(); }

    void Prepare(bool needsRenderTexture, bool hdr, int antiAliasing);
    RenderTexture* GetTargetBeforeOpaque() const { return m_TargetBeforeOpaque; }
    RenderTexture* GetTargetAfterOpaque(bool needsRenderTexture, bool usesScreen) const;
    RenderTexture* GetTargetFinal() const { return m_TargetFinal; }
    void DoRender(RenderTexture* destination, bool needsRenderTexture, bool afterOpaque, bool usesScreen, bool hdr);
    static void Blit(Texture* source, RenderTexture* destination);

private:
    std::vector<ImageFilter> m_AfterOpaqueFilters;
    std::vector<ImageFilter> m_FinalFilters;
    RenderTexture* m_TargetBeforeOpaque = nullptr;
    RenderTexture* m_TargetAfterOpaque = nullptr;
    RenderTexture* m_TargetFinal = nullptr;
};
