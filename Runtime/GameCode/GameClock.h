// The two values of the time manager that the delayed calls read: the
// current time and the frame count. The time manager in manager-context
// slot 7 implements this interface; the delayed calls find it there.
#pragma once

class IGameClock
{
public:
    // Seconds on the clock of the active time set: the fixed-step time while
    // a fixed step runs, the frame time otherwise.
    virtual double GetCurTime() const = 0;
    // 0 after a reset, one more at the start of every frame.
    virtual int GetFrameCount() const = 0;

protected:
    ~IGameClock() = default;
};

// The clock of the manager in the time manager's slot; null while the slot
// is empty or its manager keeps no clock.
const IGameClock* GetGameClock();
