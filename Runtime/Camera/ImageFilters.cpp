// The camera's lists of image filters and the queries of their targets.
#include "Runtime/Camera/ImageFilters.h"

#include <algorithm>

#include "Runtime/Utilities/LogAssert.h"

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    (filter.afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters).push_back(filter);
}

void ImageFilters::RemoveImageFilter(const ImageFilter& filter)
{
    const auto same = [&](const ImageFilter& f) {
        return f.component == filter.component && f.renderFunc == filter.renderFunc;
    };
    for (std::vector<ImageFilter>* list : {&m_AfterOpaqueFilters, &m_FinalFilters})
        list->erase(std::remove_if(list->begin(), list->end(), same), list->end());
}

void ImageFilters::Prepare(bool, bool, int) {}

RenderTexture* ImageFilters::GetTargetAfterOpaque(bool needsRenderTexture, bool usesScreen) const
{
    if (m_AfterOpaqueFilters.empty() || (m_FinalFilters.empty() && !needsRenderTexture) ||
        (usesScreen && !needsRenderTexture))
        return m_TargetBeforeOpaque;
    return m_TargetAfterOpaque;
}

void ImageFilters::DoRender(RenderTexture*, bool, bool afterOpaque, bool, bool)
{
    const std::vector<ImageFilter>& list = afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters;
    static bool logged = false;
    if (!list.empty() && !logged)
    {
        logged = true;
        ErrorString("Image filters are not run: this build has no filter chain.");
    }
}

void ImageFilters::Blit(Texture*, RenderTexture*) {}
