// The touch table of the host: the touches of the latest processed input
// frame, kept in slots, and the simulated mouse they drive. The window or
// headless host (and tests) hand over each input frame's touches with
// ProcessTouchFrame; scripts read them through GetTouchCount and GetTouch.
// Main thread only.
#pragma once

#include <cstdint>

#include "Runtime/Math/Vector2.h"

class InputManager;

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
    Vector2f position{0.0f, 0.0f};
    Vector2f rawPosition{0.0f, 0.0f};
    Vector2f positionDelta{0.0f, 0.0f};
    float timeDelta = 0.0f;
    int32_t tapCount = 0;
    int32_t phase = kTouchBegan;
};
static_assert(sizeof(Touch) == 10 * 4, "a touch is ten 32-bit words");

constexpr int kMaxTouchCount = 128;
// Key code of mouse button 0; buttons 1 and 2 follow it.
constexpr int kMouseButton0Key = 323;

// The number of in-use slots stamped with the latest processed input frame.
int GetTouchCount();
// Copies the index-th touch of the latest frame (slots in table order) and
// returns true; false, leaving the record alone, when there is none.
bool GetTouch(int index, Touch& touch);

// Whether the game view accepts several simultaneous touches (default true).
// With false, only the finger that touched first while none was down counts.
void SetMultiTouchEnabled(bool enabled);
bool IsMultiTouchEnabled();

// Nothing to reset on this host: axes and key states stay as they are.
void ResetInput();

// Takes one input frame's touches. A finger keeps its slot from frame to
// frame; a new finger takes the lowest free slot; a finger not listed frees
// its slot. Touches beyond the table's size are dropped.
void ProcessTouchFrame(const Touch* touches, int count);
// Forgets every touch (host start and shut-down).
void ClearTouches();

// The mouse simulation: mouse buttons 0, 1 and 2 (key codes 323 to 325) are
// held while at least one, two and three touches of the latest frame are
// still down (not ended or cancelled); the mouse position is the mean of the
// frame's touch positions and the mouse delta its change. Does nothing when
// the input manager's touches-drive-mouse option is off.
void ApplyTouchesToMouse(InputManager& input);
