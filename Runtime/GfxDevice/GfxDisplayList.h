// GfxDisplayList: a block of device calls captured once and replayed on
// request, shared by reference count between the recording thread and the
// thread that replays it.
#pragma once

#include "Runtime/GfxDevice/ThreadSharedObject.h"

class GfxDisplayList : public ThreadSharedObject
{
public:
    virtual void Call() = 0;

protected:
    ~GfxDisplayList() override = default;
};
