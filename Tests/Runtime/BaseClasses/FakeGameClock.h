// The time manager's stand-in for delayed calls: a clock moved by hand,
// under a class id the engine leaves free. It is a time manager (whatever
// reads the time manager's slot reads one), whose current time and frame
// count are the hand-moved ones.
#pragma once

#include "Runtime/Input/TimeManager.h"

class FakeGameClock : public TimeManager
{
    VX_DECLARE_OBJECT(FakeGameClock, TimeManager, 228, false)
public:
    FakeGameClock(MemLabelId label, ObjectCreationMode mode) : TimeManager(label, mode) {}
    double GetCurTime() const override { return time; }
    int GetFrameCount() const override { return frame; }
    double time = 0.0;
    int frame = 0;
};
