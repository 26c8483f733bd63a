// The touch table, the acceleration queue and the mouse simulation (see
// TouchInput.h).
#include "Platform/Host/TouchInput.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "Platform/Host/GameControllers.h"
#include "Platform/Host/HostView.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Key states are simulated for three buttons, but GUI events only for the first two, so the arrays
// of remembered and passed button states differ in length.
constexpr int kSimulatedMouseButtons = 3;

struct TouchSlot
{
    Touch touch;
    uintptr_t reference = 0;  // the platform touch followed; 0: free
    // The input frame of the last stamp. A new slot has 0 and the counter starts at 1, so its
    // first event is handled as the first of its frame.
    unsigned frame = 0;
    float lastTimestamp = 0.0f;
    // An end held back because it came in the frame the touch began. 0 means none: it equals
    // kTouchBegan, which IsEnd never takes for an end.
    int32_t pendingPhase = 0;
};

TouchSlot gTouches[kMaxTouchCount];
// One past the highest slot in use. Free slots may lie below it, so loops up to it must still
// check the reference.
int gTouchesActiveBound = 0;
TouchSlot gStaticTouches[kMaxTouchCount];
int gStaticTouchesActiveBound = 0;
// Stamps are compared with this counter. It moves on inside InputProcess, after the copy, so the
// snapshot's current stamps are one behind it.
unsigned gEventFrame = 0;

// Views are compared by address and never dereferenced through these sets. An entry left after its
// view is gone would apply to a later view at the same address.
std::set<const HostView*> gIgnoredViews;
std::set<const HostView*> gGameViewMeasuredViews;

// The accelerometer queue, fed from the motion thread.
std::recursive_mutex sAccelerationMutex;
std::vector<Acceleration> gAccelerations;
Vector3f gLastAcceleration(0, 0, 0);
// Negative until the first sample. ResetAccelerations leaves it alone, so the first sample of a
// new frame still measures its time from the last one before it.
double gLastAccelerationTimestamp = -1.0;
unsigned gLastAccelerationEventFrame = 0;


bool IsEnd(int32_t phase) { return phase == kTouchEnded || phase == kTouchCanceled; }

// A touch that ended in this frame keeps its slot until the snapshot has shown it, yet counts as
// not live. If its identity comes back in the same frame, the new touch gets a slot of its own.
bool IsLive(const TouchSlot& slot, unsigned frame)
{
    if (slot.frame >= frame)
        return !IsEnd(slot.touch.phase) && !IsEnd(slot.pendingPhase);
    return !IsEnd(slot.pendingPhase);
}

// Searches the used range for the touch, then the whole table for a free slot, and raises the
// bound when needed. With slots 0 and 2 taken, a new touch gets slot 1 and the bound stays 3. Null
// means that all slots are taken.
TouchSlot* FindOrTakeSlot(uintptr_t reference, unsigned frame)
{
    for (int i = 0; i < gTouchesActiveBound; ++i)
        if (gTouches[i].reference == reference && IsLive(gTouches[i], frame))
            return &gTouches[i];
    for (int i = 0; i < kMaxTouchCount; ++i)
    {
        if (gTouches[i].reference != 0)
            continue;
        gTouches[i].reference = reference;
        gTouchesActiveBound = std::max(gTouchesActiveBound, i + 1);
        return &gTouches[i];
    }
    return nullptr;
}

HostView& GameView()
{
    static HostView view;
    return view;
}

// An ended touch keeps its reference until a later event frees the slot, so the reference alone is
// not enough. A slot stamped 7 counts while the counter is 8 and drops out at 9, which shows an
// end for exactly one frame.
bool IsStampedInUse(const TouchSlot& slot) { return slot.reference != 0 && slot.frame + 1 == gEventFrame; }
}

namespace iphone
{
void OnProcessTouchEvents(const std::vector<PlatformTouch>& touches, const std::vector<PlatformTouch>& allTouches)
{
    const unsigned frame = gEventFrame;
    // Frees ended slots only once their frame has passed. Freed earlier, a slot could be taken
    // again before the snapshot had shown the end.
    for (int i = 0; i < gTouchesActiveBound; ++i)
    {
        TouchSlot& slot = gTouches[i];
        if (slot.frame < frame && (slot.reference == 0 || IsEnd(slot.touch.phase)))
            slot.reference = 0;
    }
    while (gTouchesActiveBound > 0 && gTouches[gTouchesActiveBound - 1].reference == 0)
        --gTouchesActiveBound;

    for (const PlatformTouch& t : touches)
    {
        if (gIgnoredViews.count(t.view) != 0)
            continue;
        // With a full table the touch is dropped. Its later events try again and may get a slot
        // once one is free.
        TouchSlot* slot = FindOrTakeSlot(t.identity, frame);
        if (slot == nullptr)
            continue;
        Touch& touch = slot->touch;
        const int32_t phase = t.phase;
        if (phase == kTouchBegan)
        {
            slot->lastTimestamp = float(t.timestamp);
            touch.positionDelta = Vector2f(0, 0);
            touch.timeDelta = 0.0f;
            touch.tapCount = 0;
            touch.phase = kTouchBegan;
            slot->pendingPhase = 0;
        }
        else if (slot->frame < frame)
        {
            // First event of this frame for a touch already followed: the sums restart here, and
            // further events in the same frame add to them.
            touch.positionDelta = Vector2f(0, 0);
            touch.timeDelta = 0.0f;
            touch.tapCount = 0;
            touch.phase = phase;
            slot->pendingPhase = 0;
        }
        else if (IsEnd(phase))
        {
            // A tap that begins and ends within frame 5 must still show its beginning. The
            // snapshot of frame 5 has Began, and InputProcess applies the held end in frame 6.
            if (touch.phase == kTouchBegan)
                slot->pendingPhase = phase;
            else
                touch.phase = phase;
        }
        else if (phase == kTouchMoved && touch.phase == kTouchStationary)
            touch.phase = kTouchMoved;

        const HostView* measuring = gGameViewMeasuredViews.count(t.view) != 0 ? VexelGetGLView() : t.view;
        const Vector2f raw = LocationInView(t, measuring, false);
        const Vector2f previous = LocationInView(t, measuring, true);
        touch.rawPosition = raw;
        touch.position = AdaptTouchPosition(raw, measuring);
        // Both points are converted with the same view, so the difference is in screen pixels. Two
        // events that move 4 and then 6 pixels in one frame leave a delta of 10.
        const Vector2f previousAdapted = AdaptTouchPosition(previous, measuring);
        touch.positionDelta.x += touch.position.x - previousAdapted.x;
        touch.positionDelta.y += touch.position.y - previousAdapted.y;
        touch.tapCount = t.tapCount;
        // A timestamp earlier than the stored one adds nothing, so the time never runs backwards.
        touch.timeDelta += float(std::max(0.0, t.timestamp - double(slot->lastTimestamp)));
        // The stamp must follow the phase branches above, which use the old one to recognise the
        // first event of a frame.
        slot->frame = frame;
        slot->lastTimestamp = std::max(0.0f, float(t.timestamp));
        touch.timeDelta = std::max(0.0f, touch.timeDelta);
    }

    for (int i = 0; i < gTouchesActiveBound; ++i)
    {
        TouchSlot& slot = gTouches[i];
        // Touches that ended, or whose end is pending, are expected to be missing from the event
        // and are not stale.
        if (slot.reference == 0 || IsEnd(slot.touch.phase) || IsEnd(slot.pendingPhase))
            continue;
        const bool present = std::any_of(allTouches.begin(), allTouches.end(),
                                         [&slot](const PlatformTouch& t) { return t.identity == slot.reference; });
        if (!present)
        {
            slot.touch.phase = kTouchCanceled;
            ErrorString("Stale touch detected!");
        }
    }
}

// The only place that assigns finger ids, for all slots and not just those below the bound, so it
// must run before the first touch. The snapshot's contents stay, hidden by its bound of 0.
void ResetTouches()
{
    gTouchesActiveBound = 0;
    gStaticTouchesActiveBound = 0;
    for (int i = 0; i < kMaxTouchCount; ++i)
    {
        gTouches[i] = TouchSlot();
        gTouches[i].touch.fingerId = i;
        gTouches[i].touch.phase = kTouchCanceled;
    }
}

void ResetAccelerations()
{
    // OnDidAccelerate calls this with the lock already held, which is why the mutex is recursive.
    std::lock_guard<std::recursive_mutex> lock(sAccelerationMutex);
    gAccelerations.clear();
    gLastAcceleration = Vector3f(0, 0, 0);
}

void ShutdownDeviceOrientation() {}

void SetTouchPolicy(const HostView* view, int policy)
{
    // Removing the old policy first keeps a view in at most one of the two sets.
    DropTouchPolicy(view);
    if (policy == 0)
        gIgnoredViews.insert(view);
    else if (policy == 1)
        gGameViewMeasuredViews.insert(view);
}

void DropTouchPolicy(const HostView* view)
{
    gIgnoredViews.erase(view);
    gGameViewMeasuredViews.erase(view);
}

void OnDidAccelerate(const Vector3f& acceleration, double timestamp)
{
    std::lock_guard<std::recursive_mutex> lock(sAccelerationMutex);
    const unsigned frame = gEventFrame;
    // The first sample of a new input frame empties the queue; InputProcess does not. The last
    // sample, zeroed along with it, is set again below under the same lock.
    if (frame != gLastAccelerationEventFrame)
        ResetAccelerations();
    Acceleration sample;
    sample.acc = acceleration;
    // Samples at 10.00 and 10.02 seconds give 0.02; the very first gives 0.
    sample.deltaTime = gLastAccelerationTimestamp > 0 ? float(timestamp - gLastAccelerationTimestamp) : 0.0f;
    gAccelerations.push_back(sample);
    gLastAcceleration = acceleration;
    gLastAccelerationTimestamp = timestamp;
    gLastAccelerationEventFrame = frame;
}

unsigned GetEventFrame() { return gEventFrame; }

std::vector<Acceleration> GetAccelerations()
{
    std::lock_guard<std::recursive_mutex> lock(sAccelerationMutex);
    // Returns a copy made under the lock, so the caller can walk it while the motion thread adds
    // samples.
    return gAccelerations;
}

Vector3f GetLastAcceleration()
{
    std::lock_guard<std::recursive_mutex> lock(sAccelerationMutex);
    return gLastAcceleration;
}
}  // namespace iphone

void InputProcess()
{
    const unsigned frame = gEventFrame;
    const int bound = gTouchesActiveBound;
    // Held ends must be applied before the stationary pass. In the other order that pass would
    // stamp the slot with this frame, the test here would fail every time, and the touch would
    // never end.
    for (int i = 0; i < bound; ++i)
    {
        TouchSlot& slot = gTouches[i];
        if (slot.frame < frame && slot.reference != 0 && !IsEnd(slot.touch.phase) && IsEnd(slot.pendingPhase))
        {
            slot.touch.phase = slot.pendingPhase;
            slot.pendingPhase = 0;
            slot.touch.positionDelta = Vector2f(0, 0);
            slot.frame = frame;
        }
    }
    for (int i = 0; i < bound; ++i)
    {
        TouchSlot& slot = gTouches[i];
        if (slot.frame < frame && slot.reference != 0 && !IsEnd(slot.touch.phase))
        {
            slot.touch.phase = kTouchStationary;
            slot.touch.positionDelta = Vector2f(0, 0);
            slot.frame = frame;
        }
    }
    gStaticTouchesActiveBound = bound;
    std::copy(gTouches, gTouches + bound, gStaticTouches);
    // Must come after the copy and before the mouse simulation, because GetTouchCount and GetTouch
    // look for stamps one behind the counter.
    gEventFrame = frame + 1;

    SimulateMouseInput();
    VexelUpdateJoystickData();
}

void InputInit()
{
    gEventFrame = 1;
    iphone::ResetTouches();
    iphone::ResetAccelerations();
    ResetMouseSimulation();
}

void InputShutdown()
{
    iphone::ResetTouches();
    iphone::ResetAccelerations();
    iphone::ShutdownDeviceOrientation();
}

// Includes touches that ended in this frame. When one of two fingers lifts, this still gives 2 for
// that frame while GetActiveTouchCount gives 1.
int GetTouchCount()
{
    int count = 0;
    for (int i = 0; i < gStaticTouchesActiveBound; ++i)
        count += IsStampedInUse(gStaticTouches[i]) ? 1 : 0;
    return count;
}

// The index counts the touches GetTouchCount reports, not slots: with slots 0 and 3 in use, index
// 1 gives finger id 3. When it is out of range, touch is left unchanged.
bool GetTouch(unsigned index, Touch& touch)
{
    for (int i = 0; i < gStaticTouchesActiveBound; ++i)
    {
        if (!IsStampedInUse(gStaticTouches[i]))
            continue;
        if (index-- == 0)
        {
            touch = gStaticTouches[i].touch;
            return true;
        }
    }
    return false;
}

int GetActiveTouchCount()
{
    int count = 0;
    for (int i = 0; i < gStaticTouchesActiveBound; ++i)
        count += gStaticTouches[i].reference != 0 && !IsEnd(gStaticTouches[i].touch.phase) ? 1 : 0;
    return count;
}

void SetMultiTouchEnabled(bool enabled) { VexelGetGLView()->SetMultipleTouchEnabled(enabled); }
bool IsMultiTouchEnabled() { return VexelGetGLView()->IsMultipleTouchEnabled(); }

void ResetInput() {}
void ResetInputAfterPause() {}

// On a view of 400 by 800 points and a screen of 800 by 1600 pixels, (100, 200) becomes (200,
// 1200). A missing view or screen manager counts as size 0 and gives the origin.
Vector2f AdaptTouchPosition(Vector2f point, const HostView* view)
{
    const float w = view != nullptr ? view->Width() : 0.0f;
    const float h = view != nullptr ? view->Height() : 0.0f;
    ScreenManager* screen = GetScreenManagerPtr();
    const float screenWidth = screen != nullptr ? float(screen->GetWidth()) : 0.0f;
    const float screenHeight = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
    // A view without a size yet (before its first layout) would give
    // infinities; it gives the origin instead.
    return Vector2f(w > 0.0f ? screenWidth * point.x / w : 0.0f, h > 0.0f ? screenHeight * (1.0f - point.y / h) : 0.0f);
}

namespace
{
// What the simulation keeps between frames; all zero at start.
struct MouseSimulationState
{
    int lastActiveCount = 0;
    // Button states already told to the GUI; events are queued only where the new state differs.
    bool lastPressed[2] = {false, false};
    Vector2f lastPosition{0.0f, 0.0f};
};
MouseSimulationState gMouseSimulation;

// The release's second event lies outside every control rectangle.
constexpr float kFarAway = 3.4028235e38f;
}

void CaptureEventMousePosition(InputEvent& out)
{
    out.Init();
    const InputManager* input = static_cast<InputManager*>(GetManagerPtrFromContext(ManagerContext::kInputManager));
    ScreenManager* screen = GetScreenManagerPtr();
    const float screenHeight = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
    if (input != nullptr)
    {
        // GUI events measure y from the top: with a screen height of 1600, a mouse y of 1200
        // becomes 400.
        out.mousePosition = Vector2f(input->GetMousePosition().x, screenHeight - input->GetMousePosition().y);
        out.delta = Vector2f(input->GetMouseDelta().x, input->GetMouseDelta().y);
    }
    out.pressure = 1.0f;
    out.clickCount = 1;
    const int active = GetActiveTouchCount();
    Touch touch;
    for (int i = 0; i < active; ++i)
        if (GetTouch(unsigned(i), touch) && touch.tapCount > out.clickCount)
            out.clickCount = touch.tapCount;
}

void GenerateAndSendInputDownUpEvent(InputEvent::MouseButton button, bool down)
{
    InputEvent event;
    CaptureEventMousePosition(event);
    event.button = button;
    event.type = down ? InputEvent::kMouseDown : InputEvent::kMouseUp;
    GetGUIEventManager().QueueEvent(event);
    if (down)
        return;
    // Only type and position are set; the other fields keep the defaults of InputEvent. It is
    // queued after the real release, so the control under the pointer gets that one first.
    InputEvent away;
    away.type = InputEvent::kMouseUp;
    away.mousePosition = Vector2f(kFarAway, kFarAway);
    GetGUIEventManager().QueueEvent(away);
}

void SimulateInputEvents(const bool pressed[2])
{
    const InputManager* input = static_cast<InputManager*>(GetManagerPtrFromContext(ManagerContext::kInputManager));
    if (input != nullptr)
    {
        const Vector4f& d = input->GetMouseDelta();
        const float squared = d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w;
        // The squared length is compared, so the pointer must have moved more than 0.001 pixels.
        if (double(squared) > 1e-6)
        {
            InputEvent event;
            CaptureEventMousePosition(event);
            event.type = InputEvent::kMouseMove;
            event.button = 0;
            // A drag needs the button down in the previous frame too. In the frame of the press
            // the movement goes out as a plain move, ahead of the down event. Button 1 wins when
            // both are held.
            if (pressed[0] && gMouseSimulation.lastPressed[0])
                event.type = InputEvent::kMouseDrag;
            if (pressed[1] && gMouseSimulation.lastPressed[1])
            {
                event.type = InputEvent::kMouseDrag;
                event.button = 1;
            }
            GetGUIEventManager().QueueEvent(event);
        }
    }
    for (int button = 0; button < 2; ++button)
    {
        if (pressed[button] == gMouseSimulation.lastPressed[button])
            continue;
        GenerateAndSendInputDownUpEvent(button, pressed[button]);
        gMouseSimulation.lastPressed[button] = pressed[button];
    }
}

void SimulateMouseInput()
{
    InputManager* input = static_cast<InputManager*>(GetManagerPtrFromContext(ManagerContext::kInputManager));
    bool pressed[kSimulatedMouseButtons] = {false, false, false};
    for (int button = 0; button < kSimulatedMouseButtons; ++button)
    {
        const int active = GetActiveTouchCount();
        // Filled in even when touches do not drive the mouse, so the GUI events are still sent;
        // only the key states depend on that setting.
        pressed[button] = button < active;
        if (input == nullptr || !input->GetTouchesDriveMouse())
            continue;
        // Going from two active touches to one sets button 0 again and releases button 1. Buttons
        // that no touch holds or has just released are not written.
        if (button < active)
            input->SetKeyState(kMouseButton0Key + button, true);
        else if (button < gMouseSimulation.lastActiveCount)
            input->SetKeyState(kMouseButton0Key + button, false);
    }
    gMouseSimulation.lastActiveCount = GetActiveTouchCount();

    // Touches that ended in this frame still count towards the mean, so a release happens where
    // the finger lifted. Touches at (100, 200) and (300, 400) put the mouse at (200, 300); without
    // touches it stays where it was.
    const int count = GetTouchCount();
    Vector2f sum(0, 0);
    Touch touch;
    for (int i = 0; i < count; ++i)
    {
        if (!GetTouch(unsigned(i), touch))
            continue;
        sum.x += touch.position.x;
        sum.y += touch.position.y;
    }
    if (count > 0 && input != nullptr)
    {
        const float scale = 1.0f / float(count);
        const Vector2f position(sum.x * scale, sum.y * scale);
        input->SetMousePosition(position);
        input->SetMouseDelta(Vector4f(position.x - gMouseSimulation.lastPosition.x,
                                      position.y - gMouseSimulation.lastPosition.y, 0.0f, 0.0f));
        gMouseSimulation.lastPosition = position;
    }
    // Runs last because the events read the position and delta just stored in the input manager.
    SimulateInputEvents(pressed);
}

void ResetMouseSimulation() { gMouseSimulation = MouseSimulationState(); }

HostView* VexelGetGLView() { return &GameView(); }
