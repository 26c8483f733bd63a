// ObjectPool: released script objects kept on a stack for reuse, with
// optional hooks run on each object handed out and on each one given back.
// Pooled objects are never trimmed. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace VexelEngine::UI
{
// Logs the double release the pool caught (out of line: only it needs the
// log).
void LogObjectPoolDoubleRelease();

template <class T>
class ObjectPool
{
public:
    using Action = void (*)(T& element);

    explicit ObjectPool(Action actionOnGet = nullptr, Action actionOnRelease = nullptr)
        : m_ActionOnGet(actionOnGet), m_ActionOnRelease(actionOnRelease)
    {
    }

    int32_t countAll() const { return m_CountAll; }
    int32_t countInactive() const { return static_cast<int32_t>(m_Stack.size()); }
    int32_t countActive() const { return countAll() - countInactive(); }

    vx::Ref<T> Get()
    {
        vx::Ref<T> element;
        if (m_Stack.empty())
        {
            element = vx::New<T>();
            ++m_CountAll;
        }
        else
        {
            element = std::move(m_Stack.back());
            m_Stack.pop_back();
        }
        if (m_ActionOnGet)
            m_ActionOnGet(*element);
        return element;
    }

    // A release of the object on top of the stack is reported and then
    // ignored: storing it twice would hand it out to two users.
    void Release(const vx::Ref<T>& element)
    {
        if (!m_Stack.empty() && m_Stack.back().Get() == element.Get())
        {
            LogObjectPoolDoubleRelease();
            return;
        }
        if (m_ActionOnRelease)
            m_ActionOnRelease(*element);
        m_Stack.push_back(element);
    }

private:
    std::vector<vx::Ref<T>> m_Stack;
    Action m_ActionOnGet;
    Action m_ActionOnRelease;
    int32_t m_CountAll = 0;
};
}
