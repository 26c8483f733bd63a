// The touch table and the mouse simulation driven by it.
#include "Platform/Host/TouchInput.h"

#include "Runtime/Input/InputManager.h"

namespace
{
constexpr int kSimulatedMouseButtons = 3;

struct TouchSlot
{
    Touch touch;
    bool inUse = false;
    unsigned frame = 0;
};

struct TouchTable
{
    TouchSlot slots[kMaxTouchCount];
    unsigned frame = 0;
    bool multiTouchEnabled = true;
};

TouchTable gTouches;

bool IsStamped(const TouchSlot& slot) { return slot.inUse && slot.frame == gTouches.frame; }

TouchSlot* FindSlot(int32_t fingerId)
{
    for (TouchSlot& slot : gTouches.slots)
        if (slot.inUse && slot.touch.fingerId == fingerId)
            return &slot;
    return nullptr;
}

TouchSlot* FreeSlot()
{
    for (TouchSlot& slot : gTouches.slots)
        if (!slot.inUse)
            return &slot;
    return nullptr;
}

bool IsDown(const Touch& touch) { return touch.phase != kTouchEnded && touch.phase != kTouchCanceled; }
}

int GetTouchCount()
{
    int count = 0;
    for (const TouchSlot& slot : gTouches.slots)
        count += IsStamped(slot) ? 1 : 0;
    return count;
}

bool GetTouch(int index, Touch& touch)
{
    if (index < 0)
        return false;
    for (const TouchSlot& slot : gTouches.slots)
    {
        if (!IsStamped(slot))
            continue;
        if (index-- == 0)
        {
            touch = slot.touch;
            return true;
        }
    }
    return false;
}

void SetMultiTouchEnabled(bool enabled) { gTouches.multiTouchEnabled = enabled; }
bool IsMultiTouchEnabled() { return gTouches.multiTouchEnabled; }

void ResetInput() {}

void ProcessTouchFrame(const Touch* touches, int count)
{
    const unsigned previous = gTouches.frame++;
    // A single-touch view keeps following the finger it already has; a new
    // finger is taken only when none was down.
    bool accepting = true;
    if (!gTouches.multiTouchEnabled)
        for (const TouchSlot& slot : gTouches.slots)
            if (slot.inUse && slot.frame == previous && IsDown(slot.touch))
                accepting = false;
    int accepted = 0;
    for (int i = 0; i < count; ++i)
    {
        TouchSlot* slot = FindSlot(touches[i].fingerId);
        if (slot == nullptr)
        {
            if (!gTouches.multiTouchEnabled && (!accepting || accepted > 0))
                continue;
            slot = FreeSlot();
            if (slot == nullptr)
                continue;
        }
        slot->touch = touches[i];
        slot->inUse = true;
        slot->frame = gTouches.frame;
        ++accepted;
    }
    for (TouchSlot& slot : gTouches.slots)
        if (slot.inUse && slot.frame != gTouches.frame)
            slot.inUse = false;
}

void ClearTouches()
{
    for (TouchSlot& slot : gTouches.slots)
        slot = TouchSlot();
    ++gTouches.frame;
}

void ApplyTouchesToMouse(InputManager& input)
{
    if (!input.GetTouchesDriveMouse())
        return;
    int down = 0;
    int frameTouches = 0;
    Vector2f sum(0.0f, 0.0f);
    for (const TouchSlot& slot : gTouches.slots)
    {
        if (!IsStamped(slot))
            continue;
        ++frameTouches;
        sum.x += slot.touch.position.x;
        sum.y += slot.touch.position.y;
        down += IsDown(slot.touch) ? 1 : 0;
    }
    for (int button = 0; button < kSimulatedMouseButtons; ++button)
        input.SetKeyState(kMouseButton0Key + button, down > button);
    if (frameTouches == 0)
        return;
    const Vector2f previous = input.GetMousePosition();
    const Vector2f mean(sum.x / float(frameTouches), sum.y / float(frameTouches));
    input.SetMousePosition(mean);
    Vector4f delta = input.GetMouseDelta();
    delta.x = mean.x - previous.x;
    delta.y = mean.y - previous.y;
    input.SetMouseDelta(delta);
}
