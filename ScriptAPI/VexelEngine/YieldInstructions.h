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
// The base of everything a coroutine yields on purpose; the engine reads
// the derived classes only.
class YieldInstruction : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(YieldInstruction, vx::ScriptObject)
};

class WaitForSeconds : public YieldInstruction
{
    VX_SCRIPT_CLASS(WaitForSeconds, YieldInstruction)
    WaitForSeconds() = default;
    explicit WaitForSeconds(float seconds) : m_Seconds(seconds) {}
    float m_Seconds = 0.0f;
};

class WaitForFixedUpdate : public YieldInstruction
{
    VX_SCRIPT_CLASS(WaitForFixedUpdate, YieldInstruction)
};

class WaitForEndOfFrame : public YieldInstruction
{
    VX_SCRIPT_CLASS(WaitForEndOfFrame, YieldInstruction)
};

// Made by the engine for a started coroutine; finalizing it lets the
// native record go.
class Coroutine : public YieldInstruction
{
    VX_SCRIPT_CLASS(Coroutine, YieldInstruction)
    Coroutine() = default;
    // The finalizer: ReleaseCoroutine, whatever it raises.
    ~Coroutine() override;
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;

    // Hands the record back to the engine (nothing without one); the
    // handle no longer points at it afterwards.
    void ReleaseCoroutine();

    ::Coroutine* m_Ptr = nullptr;
};

// The script side of an asynchronous load. It owns one reference of the
// operation: whoever sets m_Ptr hands that reference over, and finalizing
// the object releases it.
class AsyncOperation : public YieldInstruction
{
    VX_SCRIPT_CLASS(AsyncOperation, YieldInstruction)
    AsyncOperation() = default;
    explicit AsyncOperation(::AsyncOperation* operation) : m_Ptr(operation) {}
    // The finalizer: InternalDestroy, whatever it raises.
    ~AsyncOperation() override;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    // Releases the reference this object owns; the null-reference
    // exception "GetRef" without an operation.
    void InternalDestroy();

    ::AsyncOperation* m_Ptr = nullptr;
};
}
