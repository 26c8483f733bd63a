// The host's views and the touches they receive, in the roles the game
// view's platform gives them: a view is a rectangle of the window (in
// points, origin top left) that receives touches, may or may not accept
// several at once, and hands each change to its touch handler in an event
// that also lists every touch alive on the window.
//
// The window or headless host turns its pointer input into touches with a
// TouchEventSource: every pointer (the mouse, a finger, a scripted touch)
// becomes one touch for the span of one press.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Math/Vector2.h"

class HostView;

// One touch as the platform reports it. The identity stays the same for
// the whole life of the touch and is never reused while it lives.
struct PlatformTouch
{
    uintptr_t identity = 0;
    const HostView* view = nullptr;
    int32_t phase = 0;              // TouchPhase numbering
    Vector2f location{0, 0};        // in the touch's view, points, origin top left
    Vector2f previousLocation{0, 0};
    double timestamp = 0.0;         // seconds
    int32_t tapCount = 0;
};

// The touch's location measured in another view of the same window.
Vector2f LocationInView(const PlatformTouch& touch, const HostView* view, bool previous = false);

class HostView
{
public:
    // The four touch callbacks of a view: the touches that changed in the
    // event, and all touches of the event.
    typedef std::function<void(int phase, const std::vector<PlatformTouch>& changed,
                               const std::vector<PlatformTouch>& all)>
        TouchHandler;

    HostView(float x = 0, float y = 0, float width = 0, float height = 0) : m_X(x), m_Y(y), m_Width(width), m_Height(height) {}

    float X() const { return m_X; }
    float Y() const { return m_Y; }
    float Width() const { return m_Width; }
    float Height() const { return m_Height; }
    void SetFrame(float x, float y, float width, float height);

    bool IsMultipleTouchEnabled() const { return m_MultipleTouch; }
    void SetMultipleTouchEnabled(bool enabled) { m_MultipleTouch = enabled; }

    // The engine orientation the view's content is drawn for (0 until the
    // first rotation).
    int ContentOrientation() const { return m_ContentOrientation; }
    void SetContentOrientation(int orientation) { m_ContentOrientation = orientation; }

    void SetTouchHandler(TouchHandler handler) { m_Handler = std::move(handler); }

    // A view over the window that has the keyboard's focus: the host's keys
    // (HostInput::Key's names) and typed text go to it instead of the tilt
    // and the on-screen keyboard. Empty: the view takes no keys.
    typedef std::function<void(const std::string& name, bool down)> KeyHandler;
    typedef std::function<void(const std::string& utf8)> TextHandler;
    void SetKeyHandlers(KeyHandler keys, TextHandler text)
    {
        m_KeyHandler = std::move(keys);
        m_TextHandler = std::move(text);
    }
    const KeyHandler& KeyHandlerOf() const { return m_KeyHandler; }
    const TextHandler& TextHandlerOf() const { return m_TextHandler; }
    void DeliverTouches(int phase, const std::vector<PlatformTouch>& changed, const std::vector<PlatformTouch>& all) const;

private:
    float m_X, m_Y, m_Width, m_Height;
    bool m_MultipleTouch = true;
    int m_ContentOrientation = 0;
    TouchHandler m_Handler;
    KeyHandler m_KeyHandler;
    TextHandler m_TextHandler;
};

// Turns pointer input on one view into touch events: a press begins a
// touch, motion moves it, a release ends it, a loss of the pointer
// cancels it; each call delivers one event to the view. While the view
// does not accept several touches, a press while another touch is alive
// is ignored for its whole life, as the platform does.
class TouchEventSource
{
public:
    explicit TouchEventSource(HostView& view) : m_View(view) {}

    // pointer names the finger or button for the span of one press.
    void Press(int pointer, Vector2f location, double time, int tapCount = 1);
    void Move(int pointer, Vector2f location, double time);
    void Release(int pointer, Vector2f location, double time);
    void Cancel(int pointer, double time);
    // Cancels every live touch (focus lost, window closed).
    void CancelAll(double time);

    int LiveTouchCount() const { return int(m_Live.size()); }

private:
    struct Live
    {
        int pointer;
        PlatformTouch touch;
    };
    Live* Find(int pointer);
    void Deliver(int phase, Live& live, Vector2f location, double time, bool remove);

    HostView& m_View;
    std::vector<Live> m_Live;
    uintptr_t m_NextIdentity = 1;
};
