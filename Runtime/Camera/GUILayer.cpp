// Screen-space GUI elements, their registry, and the camera's GUI layer.
#include "Runtime/Camera/GUILayer.h"

#include <algorithm>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ComponentHelpers.h"

// Elements queue themselves in one shared set as they come and go; a layer's render applies that
// queue, resolves the ids to elements, sorts them by local z and draws those on layers in its
// camera's culling mask. The hit test walks the same set for the largest z, so it favours what is
// drawn last. It does not apply the queue, so it sees the set as the last render left it. Before
// InitializeClass and after CleanupClass the set is null and registering does nothing.
GUILayer::DelayedElementSet* GUILayer::ms_GUIElements = nullptr;

namespace
{
float LocalZ(GUIElement& element)
{
    Transform* transform = GetTransformOf(element);
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

int LayerOf(const Vexel::Component& component)
{
    const Vexel::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetLayer() : 0;
}

constexpr int kIgnoreRaycastLayer = 2;
}

bool GUIElement::HitTest(const Vector2f& p, const Rectf& cameraRect)
{
    const Rectf r = GetScreenRect(cameraRect);
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

void GUIElement::AddToManager()
{
    if (GUILayer::ms_GUIElements != nullptr)
        GUILayer::ms_GUIElements->Add(this);
}

void GUIElement::RemoveFromManager()
{
    if (GUILayer::ms_GUIElements != nullptr)
        GUILayer::ms_GUIElements->Remove(this);
}

void GUILayer::DelayedElementSet::ApplyDelayed()
{
    // Replayed in the order queued, so the last change to an id wins: add then remove leaves it
    // out, remove then add keeps it.
    for (const auto& change : m_Pending)
    {
        if (change.first)
            m_Elements.insert(change.second.GetInstanceID());
        else
            m_Elements.erase(change.second.GetInstanceID());
    }
    m_Pending.clear();
}

void GUILayer::InitializeClass()
{
    if (ms_GUIElements == nullptr)
        ms_GUIElements = new DelayedElementSet();
}

void GUILayer::CleanupClass()
{
    delete ms_GUIElements;
    // Nulled so that elements removed after this skip the deleted set.
    ms_GUIElements = nullptr;
}

bool SortGUIByDepth(GUIElement* a, GUIElement* b) { return LocalZ(*a) < LocalZ(*b); }

void GUILayer::RenderGUILayer()
{
    if (ms_GUIElements == nullptr)
        return;
    // Applied before the empty check, since the first elements may still be waiting in the queue.
    ms_GUIElements->ApplyDelayed();
    if (ms_GUIElements->GetElements().empty())
        return;
    std::vector<GUIElement*> sorted;
    // The set holds ids, not pointers; an id that no longer resolves to an element is skipped.
    for (int id : ms_GUIElements->GetElements())
        if (GUIElement* element = PPtr<GUIElement>(id))
            sorted.push_back(element);
    std::sort(sorted.begin(), sorted.end(), SortGUIByDepth);
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    Camera* camera = gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr;
    if (camera == nullptr)
        return;
    const uint32_t mask = camera->GetCullingMask();
    const Rectf cameraRect = camera->GetCameraRect(true);
    for (GUIElement* element : sorted)
        if ((mask & (1u << LayerOf(*element))) != 0)
            element->RenderGUIElement(cameraRect);
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPoint)
{
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    Camera* camera = gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr;
    if (camera == nullptr || ms_GUIElements == nullptr)
        return nullptr;
    const Vector3f v = camera->ScreenToViewportPoint(Vector3f(screenPoint.x, screenPoint.y, camera->GetNear()));
    // Written as a negated range test so that a NaN coordinate is rejected too.
    if (!(v.x >= 0.0f && v.x < 1.0f && v.y >= 0.0f && v.y < 1.0f))
        return nullptr;
    const Rectf cameraRect = camera->GetCameraRect(true);
    // From viewport share to pixels within the camera's rectangle: 0.25 of an 800 wide camera is
    // 200.
    const Vector2f p(v.x * cameraRect.width, v.y * cameraRect.height);
    // Elements on the ignore-raycast layer are still drawn but can't be hit.
    const uint32_t mask = camera->GetCullingMask() & ~(1u << kIgnoreRaycastLayer);
    GUIElement* best = nullptr;
    float bestZ = -std::numeric_limits<float>::infinity();
    for (int id : ms_GUIElements->GetElements())
    {
        GUIElement* element = PPtr<GUIElement>(id);
        if (element == nullptr || (mask & (1u << LayerOf(*element))) == 0 || !element->HitTest(p, cameraRect))
            continue;
        const float z = LocalZ(*element);
        // Strictly greater, so among equal z the element with the lowest instance id stays.
        if (best == nullptr || z > bestZ)
        {
            best = element;
            bestZ = z;
        }
    }
    return best;
}
