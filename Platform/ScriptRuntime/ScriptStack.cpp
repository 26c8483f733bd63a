// The core library's non-generic stack.
#include "Platform/ScriptRuntime/ScriptStack.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace vx
{
Stack::Stack() : _array(New<ObjectArray>(kDefaultCapacity)) {}

void Stack::Push(Ref<ScriptObject> object)
{
    if (_size == _array->Length())
    {
        Ref<ObjectArray> grown = New<ObjectArray>(_size * 2);
        for (int32_t i = 0; i < _size; ++i)
            (*grown)[i] = std::move((*_array)[i]);
        _array = std::move(grown);
    }
    // The slot takes the object and object what the slot held (nothing,
    // past the top), which it lets go of as an assignment would.
    (*_array)[_size++].Swap(object);
}

Ref<ScriptObject> Stack::Pop()
{
    ThrowIfEmpty();
    // Moving out empties the slot: a popped object must not stay alive, or
    // reachable by a heap walk, through the stack.
    return std::move((*_array)[--_size]);
}

Ref<ScriptObject> Stack::Peek() const
{
    ThrowIfEmpty();
    return (*_array)[_size - 1];
}

ScriptObject* Stack::PeekObject() const
{
    ThrowIfEmpty();
    return (*_array)[_size - 1].Get();
}

void Stack::Clear()
{
    for (int32_t i = 0; i < _size; ++i)
        (*_array)[i] = nullptr;
    _size = 0;
}

void Stack::ThrowIfEmpty() const
{
    if (_size == 0)
        throw InvalidOperationException(String("Stack empty."));
}

VX_REGISTER_CLASS(Stack, "System.Collections", kCoreLibraryName)
{
    VX_METHOD_NAMED(Count, "get_Count");
    VX_METHOD(Push);
    VX_METHOD(Pop);
    VX_METHOD(Peek);
    VX_METHOD(Clear);
    VX_FIELD(_array, kFieldPrivate);
    VX_FIELD(_size, kFieldPrivate);
}
}
