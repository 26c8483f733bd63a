// The event system's frame step, module choice, selection changes and
// raycast sort, and the raycaster registry.
#include "UI/EventSystems/EventSystem.h"

#include <algorithm>

#include "Platform/ScriptRuntime/Attribute.h"
#include "Platform/ScriptRuntime/StringFormat.h"
#include "ScriptAPI/VexelEngine/Debug.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "UI/EventSystems/ExecuteEvents.h"
#include "UI/EventSystems/InputModules.h"
#include "UI/EventSystems/Raycasters.h"

namespace VexelEngine::EventSystems
{
namespace
{
// Picks the input module that handles a frame, tells objects when they gain or lose the selection,
// and gathers raycast hits in front-to-back order. UpdateModules fills the module list; Update
// ticks it, settles on a current module and lets that module process, but acts only for the system
// held in s_Current. Raycasters register with RaycasterManager, whose list RaycastAll walks before
// sorting the hits with RaycastComparer. Selection changes run under a guard that refuses nested
// ones.
int32_t CompareDescending(int32_t lhs, int32_t rhs) { return rhs < lhs ? -1 : (rhs > lhs ? 1 : 0); }

// The script runtime's float ordering: a not-a-number sorts below every
// number and equals another not-a-number.
int32_t CompareScriptFloats(float lhs, float rhs)
{
    if (lhs < rhs)
        return -1;
    if (lhs > rhs)
        return 1;
    if (lhs == rhs)
        return 0;
    // Reached only when at least one side is not a number, as such a value is the one thing that
    // differs from itself.
    const bool lhsNaN = lhs != lhs, rhsNaN = rhs != rhs;
    return lhsNaN == rhsNaN ? 0 : (lhsNaN ? -1 : 1);
}
}

vx::Ref<BaseEventData> EventSystem::get_baseEventDataCache()
{
    // Made on first use and then shared by later calls. It is handed out as it stands: a used mark
    // left by an earlier event stays until Reset is called.
    if (!m_DummyData)
        m_DummyData = vx::New<BaseEventData>(vx::Ref<EventSystem>(this));
    return m_DummyData;
}

void EventSystem::UpdateModules()
{
    GetComponents<BaseInputModule>(m_SystemInputModules);
    // Rebuilt rather than removed from in place: the list has no removal.
    std::vector<vx::Ref<BaseInputModule>> kept;
    for (int i = 0; i < m_SystemInputModules->Count(); ++i)
    {
        // Component order is kept, and it matters: Update takes the first module in the list that
        // fits.
        vx::Ref<BaseInputModule> module = (*m_SystemInputModules)[i];
        if (module && module->IsActive())
            kept.push_back(std::move(module));
    }
    // The kept modules are still referenced by the local vector while the list is emptied and
    // refilled.
    m_SystemInputModules->Clear();
    for (vx::Ref<BaseInputModule>& module : kept)
        m_SystemInputModules->Add(std::move(module));
}

void EventSystem::SetSelectedGameObject(vx::Ref<GameObject> selected, vx::Ref<BaseEventData> pointer)
{
    // Tested before anything else, so a handler's nested request is refused even when it names the
    // object already selected.
    if (m_SelectionGuard)
    {
        Debug::LogError(vx::String(vx::String("Attempting to select ") +
                                   vx::FormatValue(vx::Variant(vx::Ref<vx::ScriptObject>(selected))) +
                                   vx::String("while already selecting an object."))
                            .Object());
        return;
    }
    m_SelectionGuard = true;
    // Selecting the current object again sends no events, and neither does clearing an empty
    // selection.
    if (!(selected == m_CurrentSelected))
    {
        // A handler that raises is logged by the dispatch; the guard still
        // clears, so one failing handler cannot lock the selection for good.
        ExecuteEvents::Execute(m_CurrentSelected, pointer, ExecuteEvents::deselectHandler());
        // Changed between the two events: a deselect handler that asks for the selection still
        // sees the old object, a select handler sees the new one.
        m_CurrentSelected = selected;
        ExecuteEvents::Execute(m_CurrentSelected, pointer, ExecuteEvents::selectHandler());
    }
    m_SelectionGuard = false;
}

void EventSystem::SetSelectedGameObject(vx::Ref<GameObject> selected)
{
    SetSelectedGameObject(std::move(selected), get_baseEventDataCache());
}

void EventSystem::RaycastAll(const vx::Ref<PointerEventData>& eventData, std::vector<RaycastResult>& raycastResults)
{
    raycastResults.clear();
    // Walked as a copy: a raycaster disabled during another one's cast
    // leaves the registry meanwhile. The copy's storage is kept for the next
    // call (a nested call, should a cast start one, makes its own).
    std::vector<vx::Ref<BaseRaycaster>> raycasters;
    raycasters.swap(m_RaycasterScratch);
    raycasters.assign(RaycasterManager::GetRaycasters().begin(), RaycasterManager::GetRaycasters().end());
    for (const vx::Ref<BaseRaycaster>& raycaster : raycasters)
    {
        // Tested when its turn comes, not when the copy was made, so a raycaster disabled by an
        // earlier cast is skipped.
        if (!raycaster || !raycaster->IsActive())
            continue;
        // Raycasters add to the one shared list, so they must append and leave the hits of others
        // in place.
        raycaster->Raycast(eventData, raycastResults);
    }
    // Releases the references, so the scratch list keeps no raycaster alive between calls, while
    // the capacity survives for reuse.
    raycasters.clear();
    m_RaycasterScratch.swap(raycasters);
    // std::sort does not keep equal elements in order; the comparer's last key, the index, is
    // there to settle such ties.
    std::sort(raycastResults.begin(), raycastResults.end(),
              [](const RaycastResult& a, const RaycastResult& b) { return RaycastComparer(a, b) < 0; });
}

bool EventSystem::IsPointerOverGameObject(int32_t pointerId)
{
    if (!m_CurrentInputModule)
        return false;
    return m_CurrentInputModule->IsPointerOverGameObject(pointerId);
}

// Negative puts lhs first. Hits of different raycasters are ranked by camera depth, then sort
// order, then render order; hits of the same raycaster, or of raycasters that tie on those, go on
// to layer, order, depth, distance and index.
int32_t EventSystem::RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs)
{
    if (!(lhs.module == rhs.module))
    {
        vx::Ref<Component> lhsCamera = lhs.module ? lhs.module->get_eventCamera() : nullptr;
        vx::Ref<Component> rhsCamera = rhs.module ? rhs.module->get_eventCamera() : nullptr;
        // When either side has no camera the depth step is skipped and the priorities decide.
        if (lhsCamera && rhsCamera)
        {
            // The camera drawn last first. Compared as script floats: a
            // depth that is not a number would otherwise put each of a pair
            // before the other, which no sort can take.
            const int32_t byDepth = CompareScriptFloats(EventCameraDepth(rhsCamera), EventCameraDepth(lhsCamera));
            // The arguments above are swapped to get descending order: with lhs depth 1 and rhs
            // depth 0 the call compares 0 with 1 and returns -1, so lhs comes first. A depth that
            // is not a number goes last.
            if (byDepth != 0)
                return byDepth;
        }
        // A missing or destroyed raycaster counts as priority 0, here and for the render order
        // below.
        const int32_t lhsSort = lhs.module ? lhs.module->get_sortOrderPriority() : 0;
        const int32_t rhsSort = rhs.module ? rhs.module->get_sortOrderPriority() : 0;
        if (lhsSort != rhsSort)
            return CompareDescending(lhsSort, rhsSort);
        const int32_t lhsRender = lhs.module ? lhs.module->get_renderOrderPriority() : 0;
        const int32_t rhsRender = rhs.module ? rhs.module->get_renderOrderPriority() : 0;
        if (lhsRender != rhsRender)
            return CompareDescending(lhsRender, rhsRender);
    }
    if (lhs.sortingLayer != rhs.sortingLayer)
        return CompareDescending(lhs.sortingLayer, rhs.sortingLayer);
    if (lhs.sortingOrder != rhs.sortingOrder)
        return CompareDescending(lhs.sortingOrder, rhs.sortingOrder);
    if (lhs.depth != rhs.depth)
        return CompareDescending(lhs.depth, rhs.depth);
    // Ascending, unlike the keys above: the nearer hit wins, so 2 comes before 5.
    if (lhs.distance != rhs.distance)
        return CompareScriptFloats(lhs.distance, rhs.distance);
    // With all else equal, the hit with the lower index, the one its raycaster added earlier,
    // stays in front.
    return CompareScriptFloats(lhs.index, rhs.index);
}

vx::String EventSystem::ToString()
{
    vx::String text = vx::String("<b>Selected:</b>") +
                      vx::FormatValue(vx::Variant(vx::Ref<vx::ScriptObject>(m_CurrentSelected))) + vx::String("\n");
    text += vx::String("\n\n");
    text += m_CurrentInputModule ? m_CurrentInputModule->ToString() : vx::String("No module");
    return text;
}

void EventSystem::OnEnable()
{
    UIBehaviour::OnEnable();
    // The first system enabled keeps the role; one enabled later leaves it in place, and its
    // Update returns at once for as long as that lasts.
    if (!s_Current)
        s_Current = vx::Ref<EventSystem>(this);
}

void EventSystem::OnDisable()
{
    if (m_CurrentInputModule)
    {
        // Deactivated while it is still the current module, so code run from the hook can still
        // find it through this system.
        m_CurrentInputModule->DeactivateModule();
        m_CurrentInputModule = nullptr;
    }
    // Another system may hold the role, and disabling this one must not take it away. When this
    // one did hold it, the role is left empty here, not passed on.
    if (s_Current.Get() == this)
        s_Current = nullptr;
    UIBehaviour::OnDisable();
}

void EventSystem::TickModules()
{
    // Modules that are not current are ticked as well, so they can follow input and later answer
    // whether they should take over. The count is read again on each step because a tick may
    // change the list.
    for (int i = 0; i < m_SystemInputModules->Count(); ++i)
    {
        vx::Ref<BaseInputModule> module = (*m_SystemInputModules)[i];
        if (module)
            module->UpdateModule();
    }
}

void EventSystem::Update()
{
    if (s_Current.Get() != this)
        return;
    // Handlers may destroy this system's game object during the step.
    const vx::Ref<EventSystem> self(this);
    TickModules();
    // A module activated in this step does not process until the next one; this flag holds it
    // back.
    bool changedModule = false;
    // A module's hooks may refresh the list (by enabling or disabling a
    // module): the walks read it by index and stop at its current end.
    for (int i = 0; i < m_SystemInputModules->Count(); ++i)
    {
        vx::Ref<BaseInputModule> module = (*m_SystemInputModules)[i];
        // The first supported module that wants to be active wins, so list order is the priority.
        if (module.IsNull() || !module->IsModuleSupported() || !module->ShouldActivateModule())
            continue;
        if (!(m_CurrentInputModule == module))
        {
            ChangeEventModule(module);
            changedModule = true;
        }
        // Also leaves when the winner is already current; otherwise a later module that wants
        // activation would take over.
        break;
    }
    // Fallback for when no module asked to be active and none is current: the first supported one
    // is taken without asking. An existing current module is kept even if it no longer asks.
    if (!m_CurrentInputModule)
    {
        for (int i = 0; i < m_SystemInputModules->Count(); ++i)
        {
            vx::Ref<BaseInputModule> module = (*m_SystemInputModules)[i];
            if (module.IsNull() || !module->IsModuleSupported())
                continue;
            ChangeEventModule(module);
            changedModule = true;
            break;
        }
    }
    // Process may disable this system (which clears the current module).
    if (!changedModule && m_CurrentInputModule)
        vx::Ref<BaseInputModule>(m_CurrentInputModule)->Process();
}

// The old module is shut down before the new one starts, so the two are not active together. The
// field changes last: during both hooks get_currentInputModule still reports the old module.
void EventSystem::ChangeEventModule(vx::Ref<BaseInputModule> module)
{
    if (m_CurrentInputModule == module)
        return;
    if (m_CurrentInputModule)
        vx::Ref<BaseInputModule>(m_CurrentInputModule)->DeactivateModule();
    if (module)
        module->ActivateModule();
    m_CurrentInputModule = std::move(module);
}

void RaycasterManager::AddRaycaster(const vx::Ref<BaseRaycaster>& baseRaycaster)
{
    std::vector<vx::Ref<BaseRaycaster>>& raycasters = GetRaycasters();
    // Adding twice has no effect, so a raycaster is not cast twice in one pass and a single
    // removal is enough.
    for (const vx::Ref<BaseRaycaster>& r : raycasters)
        if (r.Get() == baseRaycaster.Get())
            return;
    raycasters.push_back(baseRaycaster);
}

void RaycasterManager::RemoveRaycasters(const vx::Ref<BaseRaycaster>& baseRaycaster)
{
    std::vector<vx::Ref<BaseRaycaster>>& raycasters = GetRaycasters();
    for (size_t i = 0; i < raycasters.size(); ++i)
    {
        // Matched by address, as in AddRaycaster. One that is not registered is silently ignored.
        if (raycasters[i].Get() == baseRaycaster.Get())
        {
            // Erasing keeps the others in registration order, which is the order RaycastAll casts
            // in. It also invalidates iterators into the list, so walk a copy when calling code
            // that may unregister.
            raycasters.erase(raycasters.begin() + std::ptrdiff_t(i));
            return;
        }
    }
}

std::vector<vx::Ref<BaseRaycaster>>& RaycasterManager::GetRaycasters()
{
    // Built on the first call, so registration works however early it happens. Callers get the
    // live list itself, not a copy.
    static std::vector<vx::Ref<BaseRaycaster>> raycasters;
    return raycasters;
}

VX_REGISTER_CLASS(EventSystem, "VexelEngine.EventSystems", kUIAssembly)
{
    VX_ATTRIBUTE(AddComponentMenu, vx::String("Event/Event System"));
    VX_FIELD(m_SystemInputModules, vx::kFieldPrivate);
    VX_FIELD(m_CurrentInputModule, vx::kFieldPrivate);
    VX_FIELD(m_FirstSelected, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    // Lets scene data saved under the older field name still load into this field. Attribute lines
    // apply to the field registered above them, so keep them together.
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("m_Selected"));
    VX_FIELD(m_sendNavigationEvents, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_DragThreshold, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_CurrentSelected, vx::kFieldPrivate);
    VX_FIELD(m_SelectionGuard, vx::kFieldPrivate);
    VX_FIELD(m_DummyData, vx::kFieldPrivate);
    VX_METHOD(get_sendNavigationEvents);
    VX_METHOD(set_sendNavigationEvents);
    VX_METHOD(get_pixelDragThreshold);
    VX_METHOD(set_pixelDragThreshold);
    VX_METHOD(get_firstSelectedGameObject);
    VX_METHOD(set_firstSelectedGameObject);
    VX_METHOD(get_currentInputModule);
    VX_METHOD(get_currentSelectedGameObject);
    VX_METHOD(get_lastSelectedGameObject);
    // Applies to the getter registered just above it.
    VX_METHOD_ATTRIBUTE(vx::ObsoleteAttribute, vx::String("lastSelectedGameObject is no longer supported"));
    VX_METHOD(get_alreadySelecting);
    VX_METHOD(get_baseEventDataCache);
    VX_METHOD(UpdateModules);
    // The member pointer type picks the overload; the bare name would be ambiguous.
    VX_OVERLOAD(SetSelectedGameObject, void (EventSystem::*)(vx::Ref<GameObject>, vx::Ref<BaseEventData>));
    VX_OVERLOAD(SetSelectedGameObject, void (EventSystem::*)(vx::Ref<GameObject>));
    VX_OVERLOAD(IsPointerOverGameObject, bool (EventSystem::*)(int32_t));
    VX_METHOD(ToString);
    VX_METHOD(OnEnable);
    VX_METHOD(OnDisable);
    VX_METHOD(Update);
}

// Registers the class name with no members, so scripts are given none of the list functions here.
VX_REGISTER_CLASS(RaycasterManager, "VexelEngine.EventSystems", kUIAssembly) {}
}
