// Immediate destructions held back while work runs on an object (or on
// everything, through a camera's render), carried out when the hold ends.
#include "Runtime/Misc/DestructionHold.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace Vexel
{
namespace
{
std::vector<int> gHeld;
// Open DestructionHoldAllScopes.
int gHoldAll = 0;
// Instance ids with the dependency-check choice of their request.
std::vector<std::pair<int, bool>> gPending;

bool IsHeld(int instanceID)
{
    return std::find(gHeld.begin(), gHeld.end(), instanceID) != gHeld.end();
}

// What a camera's render keeps pointers to: renderers (and the game
// objects that carry one), materials and meshes. Lights and the rest are
// left out by the loops themselves when they go in the middle of a frame.
constexpr int kRendererClassID = 25;
constexpr int kMaterialClassID = 21;
constexpr int kMeshClassID = 43;

bool IsHeldByRender(Object& object)
{
    if (gHoldAll == 0)
        return false;
    if (object.IsDerivedFrom(kRendererClassID) || object.IsDerivedFrom(kMaterialClassID) ||
        object.IsDerivedFrom(kMeshClassID))
        return true;
    GameObject* gameObject = dynamic_cast<GameObject*>(&object);
    return gameObject != nullptr && gameObject->QueryComponentImplementation(kRendererClassID) != nullptr;
}

// Requests still held go back to the list through the same check.
void DestroyWhatIsNoLongerHeld()
{
    if (gPending.empty())
        return;
    std::vector<std::pair<int, bool>> pending;
    pending.swap(gPending);
    for (const std::pair<int, bool>& request : pending)
    {
        if (Object* object = Object::IDToPointerNoThreadCheck(request.first))
            DestroyObjectHighLevel(object, request.second);
    }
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
    DestroyWhatIsNoLongerHeld();
}

DestructionHoldAllScope::DestructionHoldAllScope()
{
    ++gHoldAll;
}

DestructionHoldAllScope::~DestructionHoldAllScope()
{
    --gHoldAll;
    DestroyWhatIsNoLongerHeld();
}

bool DeferDestructionIfHeld(Object& object, bool skipDependencyCheck)
{
    const int instanceID = object.GetInstanceID();
    if (!IsHeld(instanceID) && !IsHeldByRender(object))
        return false;
    const auto same = [instanceID](const std::pair<int, bool>& request) { return request.first == instanceID; };
    if (std::find_if(gPending.begin(), gPending.end(), same) == gPending.end())
        gPending.emplace_back(instanceID, skipDependencyCheck);
    return true;
}
}  // namespace Vexel
