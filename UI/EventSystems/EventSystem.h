// EventSystem: the component that drives the UI library's input each frame
// (module choice, selection, raycasts over every registered raycaster), and
// RaycasterManager, the registry of enabled raycasters it asks. Main thread
// only.
#pragma once

#include <vector>

#include "UI/EventSystems/EventData.h"

namespace VexelEngine::EventSystems
{
class EventSystem : public UIBehaviour
{
    VX_SCRIPT_CLASS(EventSystem, UIBehaviour)

    static vx::Ref<EventSystem> get_current() { return s_Current; }
    static void set_current(vx::Ref<EventSystem> value) { s_Current = std::move(value); }

    bool get_sendNavigationEvents() const { return m_sendNavigationEvents; }
    void set_sendNavigationEvents(bool value) { m_sendNavigationEvents = value; }
    int32_t get_pixelDragThreshold() const { return m_DragThreshold; }
    void set_pixelDragThreshold(int32_t value) { m_DragThreshold = value; }
    vx::Ref<GameObject> get_firstSelectedGameObject() const { return m_FirstSelected; }
    void set_firstSelectedGameObject(vx::Ref<GameObject> value) { m_FirstSelected = std::move(value); }
    vx::Ref<BaseInputModule> get_currentInputModule() const { return m_CurrentInputModule; }
    vx::Ref<GameObject> get_currentSelectedGameObject() const { return m_CurrentSelected; }
    // No longer supported: always null.
    vx::Ref<GameObject> get_lastSelectedGameObject() const { return nullptr; }
    bool get_alreadySelecting() const { return m_SelectionGuard; }
    vx::Ref<BaseEventData> get_baseEventDataCache();

    // Re-collects the input modules of this game object, keeping the active.
    void UpdateModules();
    // Deselect to the old selection, then select to the new, with pointer;
    // a change asked for from inside one is refused with a logged error.
    void SetSelectedGameObject(vx::Ref<GameObject> selected, vx::Ref<BaseEventData> pointer);
    void SetSelectedGameObject(vx::Ref<GameObject> selected);
    // Fills the list with the hits of every active registered raycaster,
    // sorted front first.
    void RaycastAll(const vx::Ref<PointerEventData>& eventData, std::vector<RaycastResult>& raycastResults);
    bool IsPointerOverGameObject() { return IsPointerOverGameObject(-1); }
    bool IsPointerOverGameObject(int32_t pointerId);
    // Negative puts lhs first.
    static int32_t RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs);
    vx::String ToString();

    void OnEnable() override;
    void OnDisable() override;
    virtual void Update();

private:
    friend struct VxClassMembers_EventSystem;
    void TickModules();
    void ChangeEventModule(vx::Ref<BaseInputModule> module);

    vx::Ref<vx::List<vx::Ref<BaseInputModule>>> m_SystemInputModules = vx::New<vx::List<vx::Ref<BaseInputModule>>>();
    vx::Ref<BaseInputModule> m_CurrentInputModule;
    vx::Ref<GameObject> m_FirstSelected;
    bool m_sendNavigationEvents = true;
    int32_t m_DragThreshold = 5;
    vx::Ref<GameObject> m_CurrentSelected;
    bool m_SelectionGuard = false;
    vx::Ref<BaseEventData> m_DummyData;
    std::vector<vx::Ref<BaseRaycaster>> m_RaycasterScratch;

    static inline vx::Ref<EventSystem> s_Current;
};

class RaycasterManager : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(RaycasterManager, vx::ScriptObject)

    static void AddRaycaster(const vx::Ref<BaseRaycaster>& baseRaycaster);
    static void RemoveRaycasters(const vx::Ref<BaseRaycaster>& baseRaycaster);
    // The registry itself, in registration order.
    static std::vector<vx::Ref<BaseRaycaster>>& GetRaycasters();
};
}
