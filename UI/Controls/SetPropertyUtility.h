// SetPropertyUtility: a property stores a new value only when it differs
// from the stored one and reacts only then, so assigning the value it
// already has is free of side effects.
#pragma once

#include <cmath>
#include <functional>
#include <type_traits>
#include <utility>

#include "ScriptAPI/VexelEngine/Color.h"

namespace VexelEngine::UI
{
struct SetPropertyUtility
{
    // Plain float equality per channel: a NaN channel is always a change.
    static bool SetColor(Color& currentValue, Color newValue)
    {
        if (currentValue.r == newValue.r && currentValue.g == newValue.g && currentValue.b == newValue.b &&
            currentValue.a == newValue.a)
            return false;
        currentValue = newValue;
        return true;
    }

    // The value's own equality; for floats two NaNs are equal.
    template <class T>
    static bool SetStruct(T& currentValue, T newValue)
    {
        if (ValueEquals(currentValue, newValue))
            return false;
        currentValue = newValue;
        return true;
    }

    // Both null (a plain test: a destroyed engine object is not null here)
    // or the current value's equality with the new one: no change.
    template <class R>
    static bool SetClass(R& currentValue, R newValue)
    {
        if ((currentValue.IsNull() && newValue.IsNull()) || (!currentValue.IsNull() && currentValue == newValue))
            return false;
        currentValue = newValue;
        return true;
    }

    // A callback has no equality of its own: only none for none is no
    // change.
    template <class Signature>
    static bool SetClass(std::function<Signature>& currentValue, std::function<Signature> newValue)
    {
        if (!currentValue && !newValue)
            return false;
        currentValue = std::move(newValue);
        return true;
    }

private:
    template <class T>
    static bool ValueEquals(const T& x, const T& y)
    {
        if constexpr (std::is_floating_point_v<T>)
            return x == y || (std::isnan(x) && std::isnan(y));
        else
            return x == y;
    }
};
}
