// Delegates of the script-facing API: an ordered list of targets that a
// call runs in turn. Combining appends the second list to the first;
// removing takes out the last run of the removed delegate's targets (a
// target is the same when it came from the same delegate object), and an
// empty result is null.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace VexelEngine
{
template <class Derived, class... Args>
class ScriptDelegate : public vx::ScriptObject
{
public:
    using Function = std::function<void(Args...)>;

    ScriptDelegate() = default;
    explicit ScriptDelegate(Function target) { m_Targets.push_back(std::make_shared<const Function>(std::move(target))); }

    static vx::Ref<Derived> Combine(const vx::Ref<Derived>& a, const vx::Ref<Derived>& b)
    {
        if (!a)
            return b;
        if (!b)
            return a;
        vx::Ref<Derived> combined = vx::New<Derived>();
        combined->m_Targets = a->m_Targets;
        combined->m_Targets.insert(combined->m_Targets.end(), b->m_Targets.begin(), b->m_Targets.end());
        return combined;
    }

    static vx::Ref<Derived> Remove(const vx::Ref<Derived>& source, const vx::Ref<Derived>& value)
    {
        if (!source || !value)
            return source;
        const auto& whole = source->m_Targets;
        const auto& part = value->m_Targets;
        for (size_t start = whole.size() >= part.size() ? whole.size() - part.size() + 1 : 0; start-- > 0;)
        {
            if (!std::equal(part.begin(), part.end(), whole.begin() + start))
                continue;
            if (whole.size() == part.size())
                return vx::Ref<Derived>();
            vx::Ref<Derived> rest = vx::New<Derived>();
            rest->m_Targets.assign(whole.begin(), whole.begin() + start);
            rest->m_Targets.insert(rest->m_Targets.end(), whole.begin() + start + part.size(), whole.end());
            return rest;
        }
        return source;
    }

    // Runs every target in order; a target that changes the list does not
    // change this call.
    void Invoke(Args... args) const
    {
        const std::vector<std::shared_ptr<const Function>> targets = m_Targets;
        for (const std::shared_ptr<const Function>& target : targets)
            (*target)(args...);
    }

private:
    std::vector<std::shared_ptr<const Function>> m_Targets;
};
}
