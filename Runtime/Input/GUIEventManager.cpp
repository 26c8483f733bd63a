// The GUI event queue and its start-up registration.
#include "Runtime/Input/GUIEventManager.h"

#include "Runtime/Utilities/InitializeAndCleanup.h"

namespace
{
// One heap-allocated queue sits behind a file-level pointer, created by the registered start-up
// call or by the first GetGUIEventManager, whichever comes first, and freed by the clean-up call.
GUIEventManager* gGUIEventManager = nullptr;
RegisterRuntimeInitializeAndCleanup sRegisterGUIEventManager(InitGUIEventManager, CleanupGUIEventManager, 0);
}

void GUIEventManager::QueueEvent(const InputEvent& event)
{
    if (event.type == InputEvent::kIgnore)
        return;
    m_Events.push_back(event);
}

bool GUIEventManager::PopEvent(InputEvent& out)
{
    if (m_Events.empty())
        return false;
    out = m_Events.front();
    m_Events.pop_front();
    return true;
}

void GUIEventManager::RemoveEventAtIndex(int index)
{
    // An index outside the queue is ignored; with three events queued, 3 is already past the end.
    if (index < 0 || index >= GetEventCount())
        return;
    m_Events.erase(m_Events.begin() + index);
}

GUIEventManager& GetGUIEventManager()
{
    if (gGUIEventManager == nullptr)
        InitGUIEventManager();
    return *gGUIEventManager;
}

// Null until the queue is created and again after clean-up; unlike GetGUIEventManager it does not
// create one.
GUIEventManager* GetGUIEventManagerPtr() { return gGUIEventManager; }

void InitGUIEventManager()
{
    if (gGUIEventManager == nullptr)
        gGUIEventManager = new GUIEventManager();
}

void CleanupGUIEventManager()
{
    delete gGUIEventManager;
    gGUIEventManager = nullptr;
}
