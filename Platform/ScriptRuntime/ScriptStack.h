// The core library's non-generic stack "System.Collections.Stack": object
// references, last in, first out. The elements live in the registered
// fields _array (an object array, doubled when full) and _size, so that a
// heap walk follows what a stack holds without knowing about stacks.
#pragma once

#include "Platform/ScriptRuntime/ScriptArray.h"

namespace vx
{
class Stack : public ScriptObject
{
    VX_SCRIPT_CLASS(Stack, ScriptObject)
    typedef Array<Ref<ScriptObject>> ObjectArray;
    static constexpr int32_t kDefaultCapacity = 10;

    Stack();

    int32_t Count() const { return _size; }
    // How many elements fit before the array grows.
    int32_t Capacity() const { return _array->Length(); }

    void Push(Ref<ScriptObject> object);
    // Pop and Peek throw InvalidOperationException "Stack empty." on an
    // empty stack and leave it as it was.
    Ref<ScriptObject> Pop();
    Ref<ScriptObject> Peek() const;
    // Peek for a caller that only looks at the top while the stack holds
    // it: no reference is taken, so none is counted up and down.
    ScriptObject* PeekObject() const;
    void Clear();

private:
    void ThrowIfEmpty() const;

    Ref<ObjectArray> _array;
    int32_t _size = 0;
};
}
