// The engine's touch table and the queue of accelerometer samples.
//
// The game view hands every touch event to iphone::OnProcessTouchEvents,
// any number of times between two frames; the table keeps one slot per
// live touch (128 slots, a new touch takes the lowest free one, whose index
// is its finger id). Once per frame InputProcess closes the input frame:
// touches without an event become stationary, ends that arrived in the
// frame their touch began are applied, and the table is copied into the
// snapshot that everything reading touches during the frame sees
// (GetTouchCount, GetTouch, GetActiveTouchCount, the mouse simulation).
//
// Everything runs on the main thread, except OnDidAccelerate, which the
// motion sensors call from their own thread (the queue has its own lock).
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Math/Vector3.h"

class HostView;
class InputManager;
struct PlatformTouch;

enum TouchPhase : int32_t
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCanceled = 4,
};

// Ten 32-bit words, in the order in which scripts receive them.
struct Touch
{
    int32_t fingerId = 0;
    Vector2f position{0.0f, 0.0f};       // screen pixels, origin bottom left
    Vector2f rawPosition{0.0f, 0.0f};    // view points, origin top left
    Vector2f positionDelta{0.0f, 0.0f};  // screen pixels moved in this input frame
    float timeDelta = 0.0f;
    int32_t tapCount = 0;
    int32_t phase = kTouchBegan;
};
static_assert(sizeof(Touch) == 10 * 4, "a touch is ten 32-bit words");

constexpr int kMaxTouchCount = 128;
// Key code of mouse button 0; buttons 1 and 2 follow it.
constexpr int kMouseButton0Key = 323;

struct Acceleration
{
    Vector3f acc{0, 0, 0};
    float deltaTime = 0.0f;
};

namespace iphone
{
// Updates the live table with the touches of one event; allTouches are all
// touches of the event (a live slot whose touch is not among them is
// cancelled as stale).
void OnProcessTouchEvents(const std::vector<PlatformTouch>& touches, const std::vector<PlatformTouch>& allTouches);
// Both bounds 0; every slot free, finger id = its index, phase Canceled.
void ResetTouches();
// Empties the acceleration queue and zeroes the last sample.
void ResetAccelerations();
void ShutdownDeviceOrientation();
// Policy 0: the view's touches are ignored; 1: they are measured in the
// game view; any other value: neither.
void SetTouchPolicy(const HostView* view, int policy);
void DropTouchPolicy(const HostView* view);
// Queues one accelerometer sample; any thread.
void OnDidAccelerate(const Vector3f& acceleration, double timestamp);

// The input frame counter: 1 after InputInit, one more after each
// InputProcess.
unsigned GetEventFrame();
// The queued samples of the current input frame and the last sample.
std::vector<Acceleration> GetAccelerations();
Vector3f GetLastAcceleration();
}

// Closes the input frame (see the head of this file), then runs the mouse
// simulation and the game controllers' update.
void InputProcess();
// Input frame 1, touches and accelerations reset.
void InputInit();
void InputShutdown();

// Touches of the snapshot stamped with the current frame, in slot order.
int GetTouchCount();
bool GetTouch(unsigned index, Touch& touch);
// Snapshot touches that are in use and not ended or cancelled.
int GetActiveTouchCount();

// Passes the flag to the game view: without it the view accepts only one
// touch at a time.
void SetMultiTouchEnabled(bool enabled);
bool IsMultiTouchEnabled();

// No effect on this platform (called on pause and resume).
void ResetInput();
void ResetInputAfterPause();

// A point of a view in screen pixels with the origin at the bottom left:
// x' = W * x / w, y' = H * (1 - y / h) with the view's size w, h and the
// screen manager's size W, H.
Vector2f AdaptTouchPosition(Vector2f point, const HostView* view);

// The mouse simulated from the snapshot's touches: buttons 0, 1, 2 (key
// codes 323 to 325) follow the first three active touches by count (key
// states only while the input manager lets touches drive the mouse); the
// position is the mean position of the frame's touches, the delta its
// change since the last frame that had touches. Then the frame's GUI events
// are queued: one move or drag when the position moved, then the down and
// up events of buttons 0 and 1; every release queues a second up event far
// away from every control.
void SimulateMouseInput();
void SimulateInputEvents(const bool pressed[2]);
void GenerateAndSendInputDownUpEvent(InputEvent::MouseButton button, bool down);
// Type kIgnore, the input manager's mouse position with y measured from
// the top, its delta, pressure 1 and the largest tap count of the active
// touches (at least 1) as click count.
void CaptureEventMousePosition(InputEvent& out);
// The simulation's remembered values back to zero (a new input start).
void ResetMouseSimulation();

// The game view, whose multi-touch setting the engine changes and in
// which policy-1 touches are measured; the shell gives it its frame.
HostView* VexelGetGLView();
