// The GUI manager: the list of behaviours with an OnGUI method and the
// dispatch of every GUI event to them. Each event is preceded by a layout
// pass over all GUI scripts; input events go front to back by GUI depth
// until a control uses them, the repaint goes back to front; windows sit
// among the scripts by depth, a modal window gets input first and is drawn
// last. It carries keyboard focus between events, cycles it on Tab, and
// tells the player loop whether the GUI used the finger.
#pragma once

#include <vector>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Misc/InputEvent.h"

class GUIManager
{
public:
    // One OnGUI client: DoGUI runs its OnGUI for the current event (layout
    // type, skin mode) and says whether the event was used.
    struct GUIObjectWrapper
    {
        void* object = nullptr;
        bool (*doGUI)(void* object, int layoutType, int skinMode) = nullptr;
        ObjectGUIState& (*getObjectGUIState)(void* object) = nullptr;
    };
    struct SortedScript
    {
        int depth;
        GUIObjectWrapper wrapper;
    };

    // Appends a client; RemoveGUIScript unlinks it (also in the middle of a
    // pass: a client removed during a walk is skipped).
    void AddGUIScript(const GUIObjectWrapper& wrapper);
    void RemoveGUIScript(void* object);
    int GetGUIScriptCount() const { return int(m_GUIScripts.size()); }

    void SendQueuedEvents();
    void Repaint();
    void DoGUIEvent(InputEvent& event, bool frontToBack);
    bool GetMouseUsed() const { return m_MouseUsed; }

    // While a user-authorization request is pending the source fills the
    // dialog's client and returns true; only the dialog then runs.
    typedef bool (*AuthorizationDialogSource)(GUIObjectWrapper& dialog);
    static void SetAuthorizationDialogSource(AuthorizationDialogSource source);

private:
    bool IsRegistered(void* object) const;

    std::vector<GUIObjectWrapper> m_GUIScripts;
    bool m_MouseUsed = false;
    std::vector<SortedScript> m_SortedScripts;
    InputEvent m_LastInputEvent;
    GUIKeyboardState m_KeyboardState;
};

// Layout type of every call: the script uses the automatic layout.
constexpr int kGUILayoutTypeAutomatic = 1;

GUIManager& GetGUIManager();
GUIManager* GetGUIManagerPtr();
// Makes the manager and the GUI state and installs the player loop's GUI
// steps.
void InitGUIManager();
void CleanupGUIManager();
