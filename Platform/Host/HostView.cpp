// Host views and their touch events (see HostView.h).
#include "Platform/Host/HostView.h"

#include <algorithm>

#include "Platform/Host/TouchInput.h"

// Turns pointer input into touch events for a view and measures touches in other views. Press adds
// an entry to the list of live touches; Move, Release and Cancel look theirs up by pointer and do
// nothing without one. They all end in Deliver, which updates the entry, copies the touches into
// the two event lists and calls the view's handler.
Vector2f LocationInView(const PlatformTouch& touch, const HostView* view, bool previous)
{
    Vector2f point = previous ? touch.previousLocation : touch.location;
    if (touch.view != nullptr)
    {
        point.x += touch.view->X();
        point.y += touch.view->Y();
    }
    if (view != nullptr)
    {
        point.x -= view->X();
        point.y -= view->Y();
    }
    return point;
}

void HostView::SetFrame(float x, float y, float width, float height)
{
    m_X = x;
    m_Y = y;
    m_Width = width;
    m_Height = height;
}

void HostView::DeliverTouches(int phase, const std::vector<PlatformTouch>& changed,
                              const std::vector<PlatformTouch>& all) const
{
    if (m_Handler)
        m_Handler(phase, changed, all);
}

// The result points into m_Live and holds only until an entry is added or removed.
TouchEventSource::Live* TouchEventSource::Find(int pointer)
{
    for (Live& live : m_Live)
        if (live.pointer == pointer)
            return &live;
    return nullptr;
}

void TouchEventSource::Deliver(int phase, Live& live, Vector2f location, double time, bool remove)
{
    // Press has already stored the location, so a began event reports the same point as previous
    // and current.
    live.touch.previousLocation = live.touch.location;
    live.touch.location = location;
    live.touch.phase = phase;
    live.touch.timestamp = time;
    const std::vector<PlatformTouch> changed{live.touch};
    std::vector<PlatformTouch> all;
    all.reserve(m_Live.size());
    for (const Live& each : m_Live)
        all.push_back(each.pointer == live.pointer ? live.touch : each.touch);
    // The entry goes before the handler runs, so LiveTouchCount no longer counts an ended touch
    // there, while both copied lists still hold it. The pointer is copied first because remove_if
    // overwrites the elements live refers to.
    if (remove)
    {
        const int pointer = live.pointer;
        m_Live.erase(std::remove_if(m_Live.begin(), m_Live.end(), [pointer](const Live& l) { return l.pointer == pointer; }),
                     m_Live.end());
    }
    m_View.DeliverTouches(phase, changed, all);
}

void TouchEventSource::Press(int pointer, Vector2f location, double time, int tapCount)
{
    if (Find(pointer) != nullptr)
        return;
    if (!m_View.IsMultipleTouchEnabled() && !m_Live.empty())
        return;
    Live live;
    live.pointer = pointer;
    live.touch.identity = m_NextIdentity++;
    live.touch.view = &m_View;
    live.touch.location = location;
    live.touch.tapCount = tapCount;
    m_Live.push_back(live);
    Deliver(kTouchBegan, m_Live.back(), location, time, false);
}

void TouchEventSource::Move(int pointer, Vector2f location, double time)
{
    if (Live* live = Find(pointer))
        Deliver(kTouchMoved, *live, location, time, false);
}

void TouchEventSource::Release(int pointer, Vector2f location, double time)
{
    if (Live* live = Find(pointer))
        Deliver(kTouchEnded, *live, location, time, true);
}

void TouchEventSource::Cancel(int pointer, double time)
{
    if (Live* live = Find(pointer))
        Deliver(kTouchCanceled, *live, live->touch.location, time, true);
}

void TouchEventSource::CancelAll(double time)
{
    // Cancel erases the entry at the front, so the list shrinks until the loop ends.
    while (!m_Live.empty())
        Cancel(m_Live.front().pointer, time);
}
