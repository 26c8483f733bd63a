// The one-frame renderer lists (see IntermediateRenderers.h).
#include "Runtime/Camera/IntermediateRenderers.h"

#include "Runtime/Camera/BaseRenderer.h"

// Owns its renderers through two parallel arrays: Add appends a node and a copy of the bounds at
// the same index, and Clear deletes the tail and cuts both arrays to one length.
IntermediateRenderers::IntermediateRenderers() : m_SceneNodes(kMemRenderer), m_BoundingBoxes(kMemRenderer) {}

IntermediateRenderers::~IntermediateRenderers()
{
    Clear(0);
}

int IntermediateRenderers::Add(BaseRenderer* renderer, int layer)
{
    SceneNode node(renderer, static_cast<uint32_t>(layer));
    node.occlusionObjectIndex = -1;
    m_SceneNodes.push_back(node);
    m_BoundingBoxes.push_back(renderer->GetWorldAABB());
    return static_cast<int>(m_SceneNodes.size()) - 1;
}

void IntermediateRenderers::Clear(size_t first)
{
    // Without this return, a first beyond the count would make the resizes grow the arrays with
    // unset entries.
    if (first >= m_SceneNodes.size())
        return;
    for (size_t i = first; i < m_SceneNodes.size(); ++i)
        delete m_SceneNodes[i].renderer;
    m_SceneNodes.resize_uninitialized(first);
    m_BoundingBoxes.resize_uninitialized(first);
}
