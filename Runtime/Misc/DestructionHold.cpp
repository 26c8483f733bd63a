// Immediate destructions held back while work runs on an object, carried
// out when the hold ends.
#include "Runtime/Misc/DestructionHold.h"

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace Vexel
{
namespace
{
std::vector<int> gHeld;
std::vector<int> gPending;

bool IsHeld(int instanceID)
{
    return std::find(gHeld.begin(), gHeld.end(), instanceID) != gHeld.end();
}
}  // namespace

DestructionHoldScope::DestructionHoldScope(Object& object) : m_Start(static_cast<unsigned>(gHeld.size()))
{
    gHeld.push_back(object.GetInstanceID());
    Component* component = dynamic_cast<Component*>(&object);
    GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
        return;
    gHeld.push_back(gameObject->GetInstanceID());
    Transform* transform = gameObject->QueryComponent<Transform>();
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        if (GameObject* above = parent->GetGameObjectPtr())
            gHeld.push_back(above->GetInstanceID());
    }
}

DestructionHoldScope::~DestructionHoldScope()
{
    gHeld.resize(m_Start);
    if (gPending.empty())
        return;
    // Requests still held go back to the list through the same check.
    std::vector<int> pending;
    pending.swap(gPending);
    for (int instanceID : pending)
    {
        if (Object* object = Object::IDToPointerNoThreadCheck(instanceID))
            DestroyObjectHighLevel(object);
    }
}

bool DeferDestructionIfHeld(Object& object)
{
    const int instanceID = object.GetInstanceID();
    if (!IsHeld(instanceID))
        return false;
    if (std::find(gPending.begin(), gPending.end(), instanceID) == gPending.end())
        gPending.push_back(instanceID);
    return true;
}
}  // namespace Vexel
