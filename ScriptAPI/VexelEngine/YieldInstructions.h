// The script objects a coroutine may yield to say when it wants its next
// step: after some seconds of game time, after the next fixed step, at the
// end of the frame; and the script handles of a running coroutine and of an
// asynchronous operation, each pointing at its native record.
#pragma once

#include "Platform/ScriptRuntime/ScriptRegistration.h"

class AsyncOperation;
class Coroutine;

namespace VexelEngine
{
class WaitForSeconds : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(WaitForSeconds, vx::ScriptObject)
    WaitForSeconds() = default;
    explicit WaitForSeconds(float seconds) : m_Seconds(seconds) {}
    float m_Seconds = 0.0f;
};

class WaitForFixedUpdate : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(WaitForFixedUpdate, vx::ScriptObject)
};

class WaitForEndOfFrame : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(WaitForEndOfFrame, vx::ScriptObject)
};

// Made by the engine for a started coroutine; finalizing it lets the
// native record go.
class Coroutine : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Coroutine, vx::ScriptObject)
    Coroutine() = default;
    ~Coroutine() override;
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;
    ::Coroutine* m_Ptr = nullptr;
};

// The script side of an asynchronous load; it holds no reference of its
// own to the operation.
class AsyncOperation : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(AsyncOperation, vx::ScriptObject)
    AsyncOperation() = default;
    explicit AsyncOperation(::AsyncOperation* operation) : m_Ptr(operation) {}
    ::AsyncOperation* m_Ptr = nullptr;
};

// Set by the engine: what finalizing a script Coroutine does to its record.
extern void (*gReleaseCoroutine)(::Coroutine* coroutine);
}
