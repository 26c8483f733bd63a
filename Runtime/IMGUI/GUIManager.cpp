// The GUI manager and the dispatch of GUI events.
#include "Runtime/IMGUI/GUIManager.h"

#include <algorithm>

#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIDrawBatch.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUITextGenerator.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
// Turns queued input and the frame's repaint into OnGUI calls. The player loop enters through four
// hooks that InitGUIManager installs; the input and repaint hooks both end in DoGUIEvent. That
// function loads keyboard focus and windows into the shared GUIState, runs a layout pass that also
// yields the clients' depths, then walks the sorted clients again with the real event type. Focus,
// windows and the mouse flag are saved back at the end, and the event's final type tells the queue
// loop whether to drop it.
GUIManager* gGUIManager = nullptr;
GUIManager::AuthorizationDialogSource sAuthorizationDialogSource = nullptr;

bool IsTab(const InputEvent& event)
{
    // Setting bit 0x10 folds two characters into one test: 0x09 | 0x10 and 0x19 | 0x10 both give
    // 0x19. The direction of the focus move comes from the shift modifier, not from which of the
    // two arrived.
    return event.type == InputEvent::kKeyDown && (event.character | 0x10) == 0x19;
}

void SendQueuedGUIEvents() { GetGUIManager().SendQueuedEvents(); }
bool GUIUsedMouseThisFrame() { return gGUIManager != nullptr && gGUIManager->GetMouseUsed(); }
void RepaintGUI() { GetGUIManager().Repaint(); }
void ClearGUIEvents() { GetGUIEventManager().ClearEvents(); }
}

void GUIManager::SetAuthorizationDialogSource(AuthorizationDialogSource source)
{
    sAuthorizationDialogSource = source;
}

// The order of registration matters: clients of equal depth keep it through the sort. The same
// object added twice would run twice per pass, and one RemoveGUIScript takes out both entries.
void GUIManager::AddGUIScript(const GUIObjectWrapper& wrapper) { m_GUIScripts.push_back(wrapper); }

void GUIManager::RemoveGUIScript(void* object)
{
    // Only the registration list shrinks here. A walk in progress goes on over its own copies,
    // which still hold the entry, so DoGUIEvent asks IsRegistered before it calls through one.
    m_GUIScripts.erase(std::remove_if(m_GUIScripts.begin(), m_GUIScripts.end(),
                                      [object](const GUIObjectWrapper& w) { return w.object == object; }),
                       m_GUIScripts.end());
}

bool GUIManager::IsRegistered(void* object) const
{
    for (const GUIObjectWrapper& wrapper : m_GUIScripts)
        if (wrapper.object == object)
            return true;
    return false;
}

void GUIManager::SendQueuedEvents()
{
    GUIEventManager& queue = GetGUIEventManager();
    // The newest event is kept, even a mouse move that the loop below skips, because Repaint takes
    // its mouse position and modifiers from it.
    if (queue.GetEventCount() > 0)
        m_LastInputEvent = queue.GetEventAtIndex(queue.GetEventCount() - 1);
    std::vector<int> used;
    for (int i = 0; i < queue.GetEventCount(); ++i)
    {
        InputEvent copy = queue.GetEventAtIndex(i);
        if (copy.type == InputEvent::kMouseMove)
            continue;
        DoGUIEvent(copy, true);
        if (copy.type == InputEvent::kUsed)
            used.push_back(i);
    }
    // Back to front, so that a removal does not shift the indices still to come: with used = {1,
    // 3}, entry 3 goes first and 1 still names the same event.
    for (auto index = used.rbegin(); index != used.rend(); ++index)
        queue.RemoveEventAtIndex(*index);
}

void GUIManager::Repaint()
{
    if (InputManager* input = static_cast<InputManager*>(GetManagerPtrFromContext(ManagerContext::kInputManager)))
        input->SetTextFieldInput(false);
    // A repaint has no input event of its own: it borrows the last one's fields and changes the
    // type.
    InputEvent copy = m_LastInputEvent;
    copy.type = InputEvent::kRepaint;
    DoGUIEvent(copy, false);
}

void GUIManager::DoGUIEvent(InputEvent& incoming, bool frontToBack)
{
    GUIState& state = GetGUIState();
    state.SetEvent(incoming);
    InputEvent& event = state.GetCurrentEvent();
    // Moves the windows and control names out of m_KeyboardState, so each way out of this function
    // has to pass SaveFromGUIState or they would not be there for the next event.
    m_KeyboardState.LoadIntoGUIState(state);
    state.BeginFrame();

    GUIObjectWrapper dialog;
    const bool hasDialog = sAuthorizationDialogSource != nullptr && sAuthorizationDialogSource(dialog);
    // With nobody to call, the event keeps its type, so SendQueuedEvents leaves it in the queue.
    if (m_GUIScripts.empty() && !hasDialog)
    {
        m_MouseUsed = false;
        m_KeyboardState.SaveFromGUIState(state);
        return;
    }
    if (ScreenManager* screen = GetScreenManagerPtr())
        if (screen->GetLockCursor())
            event.mousePosition = Vector2f(-10000, -10000);

    // Both the type and the Tab test are taken now, since the layout pass overwrites event.type
    // and IsTab needs the key-down type.
    const int incomingType = event.type;
    int tabDirection = 0;
    if (IsTab(event))
        tabDirection = (event.modifiers & InputEvent::kShift) != 0 ? -1 : 1;

    // A detached copy: clients removed during the walk are skipped (checked
    // before each call), clients added during it are not visited.
    std::vector<GUIObjectWrapper> wrappers;
    if (hasDialog)
        wrappers.push_back(dialog);
    else
        wrappers = m_GUIScripts;
    // The dialog's client is not in m_GUIScripts, so a registration check would wrongly skip it.
    auto stillThere = [&](const GUIObjectWrapper& w) { return hasDialog || IsRegistered(w.object); };

    const bool hasModal = state.GetWindowState() != nullptr && state.GetWindowState()->m_ModalWindow != nullptr;
    m_SortedScripts.clear();

    if (!wrappers.empty())
    {
        event.type = InputEvent::kLayout;
        IMGUI::BeginWindows(state, true, !hasModal);
        for (const GUIObjectWrapper& wrapper : wrappers)
        {
            if (!stillThere(wrapper))
                continue;
            wrapper.doGUI(wrapper.object, kGUILayoutTypeAutomatic, 0);
            // The depth is read straight after the call, before the next client's OnGUI can
            // overwrite the shared field.
            m_SortedScripts.push_back(SortedScript{state.m_OnGUIState.m_Depth, wrapper});
        }
        state.GetClipState().BeginOnGUI(state.GetCurrentEvent());
        IMGUI::EndWindows(state, !hasModal);
        state.GetClipState().EndOnGUI(state.GetCurrentEvent());
        // Mostly in order already (one client, or clients of one depth): the
        // sort's buffer would be made and freed every event for nothing.
        const auto byDepth = [](const SortedScript& a, const SortedScript& b) { return a.depth < b.depth; };
        if (!std::is_sorted(m_SortedScripts.begin(), m_SortedScripts.end(), byDepth))
            std::stable_sort(m_SortedScripts.begin(), m_SortedScripts.end(), byDepth);
        // Also wipes out a Used mark left by the layout pass, so the real pass starts with the
        // event unspent.
        state.GetCurrentEvent().type = incomingType;
    }

    // A modal window first declared by this event's layout pass has not
    // been laid out: it takes part from the next event on.
    if (frontToBack)
    {
        state.m_MouseUsed = m_MouseUsed ? 1 : 0;
        bool used = false;
        bool windowsDone = false;
        const size_t count = m_SortedScripts.size();
        for (size_t i = 0; i < count && !used; ++i)
        {
            const SortedScript& script = m_SortedScripts[i];
            if (!stillThere(script.wrapper))
                continue;
            // Windows sit in front of the first client of depth 1 or more: with depths 0, 1, 2 the
            // second client carries them. If all depths are below 1 the last client does, and with
            // a modal window the first one called does.
            const bool carries = !windowsDone && (hasModal || i + 1 == count || script.depth >= 1);
            if (carries)
            {
                windowsDone = true;
                IMGUI::BeginWindows(state, true, !hasModal);
                used = script.wrapper.doGUI(script.wrapper.object, kGUILayoutTypeAutomatic, 0);
                IMGUI::EndWindows(state, !hasModal);
            }
            else
                used = script.wrapper.doGUI(script.wrapper.object, kGUILayoutTypeAutomatic, 0);
        }
        // A press that no client used takes keyboard focus away from whichever control had it.
        if (incomingType == InputEvent::kMouseDown && !used)
            state.SetKeyboardControl(0);
        // The flag adds up over presses and releases until a repaint clears it: a used press
        // followed by an unused release still leaves it set.
        if (incomingType == InputEvent::kMouseDown || incomingType == InputEvent::kMouseUp)
            state.m_MouseUsed = (m_MouseUsed || used) ? 1 : 0;
    }
    else
    {
        state.m_MouseUsed = 0;
        m_MouseUsed = false;
        IMGUI::BeginWindows(state, true, !hasModal);
        bool windowsDrawn = false;
        const size_t count = m_SortedScripts.size();
        // The index is unsigned, so it is tested before the decrement; count 0 skips the loop.
        for (size_t k = count; k-- > 0;)
        {
            const SortedScript& script = m_SortedScripts[k];
            if (stillThere(script.wrapper))
                script.wrapper.doGUI(script.wrapper.object, kGUILayoutTypeAutomatic, 0);
            const bool last = k == 0;
            // Same place among the clients as for input: with depths 0, 1, 2 the windows are drawn
            // after the client of depth 1 and below that of depth 0. The test stands outside the
            // registration check, so a removed client does not take the windows with it.
            if (!windowsDrawn && (last || m_SortedScripts[k - 1].depth < 1))
            {
                windowsDrawn = true;
                state.GetClipState().BeginOnGUI(state.GetCurrentEvent());
                IMGUI::EndWindows(state, !hasModal);
                state.GetClipState().EndOnGUI(state.GetCurrentEvent());
            }
        }
        if (hasModal)
        {
            state.GetClipState().BeginOnGUI(state.GetCurrentEvent());
            IMGUI::RepaintModalWindow(state);
            state.GetClipState().EndOnGUI(state.GetCurrentEvent());
        }
    }

    // Focus moves only if no control used the Tab itself, as a text field might. The lists hold
    // what GetNext recorded during the key-down pass just finished.
    if (tabDirection != 0 && state.GetCurrentEvent().type != InputEvent::kUsed && !m_SortedScripts.empty())
    {
        std::vector<IDList*> lists;
        // A focused window keeps the cycle to its own controls; otherwise it runs through the
        // clients from front to back.
        if (IMGUI::GUIWindow* focused = IMGUI::GetFocusedWindow(state))
            lists.push_back(&focused->m_ObjectGUIState);
        else
            for (const SortedScript& script : m_SortedScripts)
                if (stillThere(script.wrapper))
                    lists.push_back(&script.wrapper.getObjectGUIState(script.wrapper.object));
        state.CycleKeyboardFocus(lists, tabDirection == 1);
    }

    // Nothing drawn in this event is held past it.
    GUIDrawBatch::Flush();
    // Saved after the focus cycling, so the new holder is kept. EndFrame has to follow, because
    // m_KeyboardState has no windows until they are moved back.
    m_KeyboardState.SaveFromGUIState(state);
    m_KeyboardState.EndFrame();
    m_MouseUsed = state.m_MouseUsed != 0;
    incoming.type = state.GetCurrentEvent().type;
}

GUIManager& GetGUIManager()
{
    // Creates the manager on demand, whereas GetGUIManagerPtr may return null.
    if (gGUIManager == nullptr)
        InitGUIManager();
    return *gGUIManager;
}

GUIManager* GetGUIManagerPtr() { return gGUIManager; }

void InitGUIManager()
{
    if (gGUIManager != nullptr)
        return;
    gGUIManager = new GUIManager();
    InitGUIState();
    // A text source installed earlier is left in place.
    if (GetGUITextGeneratorSource() == nullptr)
        UseTextMeshCacheForGUIText();
    PlayerLoopServices& services = GetPlayerLoopServices();
    services.SendQueuedGUIEvents = SendQueuedGUIEvents;
    services.GUIUsedMouseThisFrame = GUIUsedMouseThisFrame;
    services.RepaintGUI = RepaintGUI;
    services.ClearGUIEvents = ClearGUIEvents;
}

void CleanupGUIManager()
{
    PlayerLoopServices& services = GetPlayerLoopServices();
    // Hooks are cleared only while they are still this file's own. They go before the manager
    // does: a later call through SendQueuedGUIEvents or RepaintGUI would make a new one through
    // GetGUIManager.
    if (services.SendQueuedGUIEvents == SendQueuedGUIEvents)
    {
        services.SendQueuedGUIEvents = nullptr;
        services.GUIUsedMouseThisFrame = nullptr;
        services.RepaintGUI = nullptr;
        services.ClearGUIEvents = nullptr;
    }
    CleanupGUIState();
    ForgetGUIResources();
    delete gGUIManager;
    gGUIManager = nullptr;
}
