// The canvas group's notifications and the nested alpha below groups.
#include "Runtime/UI/CanvasGroup.h"

#include <algorithm>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform.h"

namespace UI
{
namespace
{
// Announces changes of a canvas group to everything below it and computes the alpha that nested
// groups produce. A new parent, an awake and joining or leaving the manager all lead to the same
// broadcast. Canvas renderers answer it by marking their inherited alpha dirty, and their next
// sync calls CalculateNestedAlpha to walk up the hierarchy again.
void OnCanvasGroupParentChanged(void* receiver, int, MessageData&)
{
    static_cast<CanvasGroup*>(static_cast<Object*>(receiver))->SendCanvasGroupChanged();
}

// Awake modes that carry both of these bits announce nothing.
constexpr int kQuietAwakeBits = 1 | 4;
}  // namespace

void CanvasGroup::InitializeClass()
{
    Vexel::GameObject::RegisterMessageHandler(kClassID, kTransformParentChanged, &OnCanvasGroupParentChanged, 0);
}

void CanvasGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeFromLoad(mode);
    // Both bits must be set to stay quiet: a mode of 5 announces nothing, while 1 or 4 alone still
    // does.
    if ((mode & kQuietAwakeBits) != kQuietAwakeBits)
        SendCanvasGroupChanged();
}

void CanvasGroup::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // A NaN alpha from the data becomes 0, like one below 0.
    m_Alpha = m_Alpha >= 0 ? std::min(1.0f, m_Alpha) : 0.0f;
}

void CanvasGroup::AddToManager() { SendCanvasGroupChanged(); }

void CanvasGroup::RemoveFromManager() { SendCanvasGroupChanged(); }

void CanvasGroup::SendCanvasGroupChanged()
{
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    Transform* transform = static_cast<Transform*>(gameObject->QueryComponentTransform());
    if (transform == nullptr)
        return;
    MessageData data;
    transform->BroadcastMessageAny(kCanvasGroupChanged, data);
}

float CalculateNestedAlpha(Transform* t, Transform* stop, float alpha)
{
    float product = 1;
    for (; t != nullptr && t != stop; t = t->GetParent())
    {
        Vexel::GameObject* gameObject = t->GetGameObjectPtr();
        CanvasGroup* group = gameObject != nullptr
                                 ? static_cast<CanvasGroup*>(gameObject->QueryComponentExactTypeImplementation(
                                       CanvasGroup::kClassID))
                                 : nullptr;
        // A disabled group is passed over whole, its ignore-parents switch included.
        if (group == nullptr || !group->GetEnabled())
            continue;
        // Enabled groups of 0.5 and, above it, 0.8 give 0.4 with an alpha of 1; if the lower one
        // ignores its parents, the result is 0.5.
        product *= group->GetAlpha();
        if (group->GetIgnoreParentGroups())
            return product;
    }
    return alpha * product;
}
}  // namespace UI
