// The queue of GUI input events: the touch-to-mouse simulation appends the
// frame's events, the GUI manager hands them to the OnGUI scripts and
// removes the used ones, scripts may pop them, and the player loop empties
// the queue at the end of every frame. One queue lives from engine start to
// shutdown.
#pragma once

#include <cstddef>
#include <deque>

#include "Runtime/Misc/InputEvent.h"

class GUIEventManager
{
public:
    // Appends a copy; an event of type kIgnore is dropped.
    void QueueEvent(const InputEvent& event);
    // False on an empty queue (out untouched); else moves the oldest out.
    bool PopEvent(InputEvent& out);
    void ClearEvents() { m_Events.clear(); }
    int GetEventCount() const { return int(m_Events.size()); }
    // 0 is the oldest; the index must be below the count.
    InputEvent& GetEventAtIndex(int index) { return m_Events[size_t(index)]; }
    void RemoveEventAtIndex(int index);

private:
    std::deque<InputEvent> m_Events;
};

GUIEventManager& GetGUIEventManager();
GUIEventManager* GetGUIEventManagerPtr();
void InitGUIEventManager();
void CleanupGUIEventManager();
