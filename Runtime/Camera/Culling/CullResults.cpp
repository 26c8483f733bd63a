// Culling results: one block of index storage shared by the five output
// lists.
#include "Runtime/Camera/Culling/CullResults.h"

CullResults::CullResults() = default;
CullResults::~CullResults() = default;

void CullResults::Init(const RendererCullData* renderers)
{
    size_t total = 0;
    for (int i = 0; i < kVisibleListCount; ++i)
        total += static_cast<size_t>(renderers[i].rendererCount);
    m_IndexStorage.resize_uninitialized(total);
    int* next = m_IndexStorage.data();
    for (int i = 0; i < kVisibleListCount; ++i)
    {
        sceneCullingOutput.visible[i] = IndexList(next, 0, renderers[i].rendererCount);
        next += renderers[i].rendererCount;
    }
}
