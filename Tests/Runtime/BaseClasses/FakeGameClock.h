// The time manager's stand-in for delayed calls: a clock moved by hand,
// under a class id the engine leaves free.
#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/GameCode/GameClock.h"

class FakeGameClock : public GlobalGameManager, public IGameClock
{
    VX_DECLARE_OBJECT(FakeGameClock, GlobalGameManager, 228, false)
public:
    FakeGameClock(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    double GetCurTime() const override { return time; }
    int GetFrameCount() const override { return frame; }
    double time = 0.0;
    int frame = 0;
};
