// VexelString: text formatting for scripts, the script runtime's composite
// formatting ("{0}", "{1:F2}", ...) behind the value types' text forms.
#pragma once

#include <array>
#include <span>
#include <type_traits>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/StringFormat.h"

namespace VexelEngine
{
class VexelString : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(VexelString, vx::ScriptObject)
    typedef vx::Ref<vx::Array<vx::Ref<vx::ScriptObject>>> ObjectArray;

    // A null fmt or args raises ArgumentNullException; a bad item or index
    // raises FormatException.
    static vx::String Format(const vx::String& fmt, const ObjectArray& args);

    // The same for native callers, with each argument as a script boxes it:
    // numbers, booleans, strings and objects as themselves; a value type
    // with no number formatting of its own shows its ToString() whatever
    // the item's format string says.
    template <class... Args>
    static vx::String Format(const vx::String& fmt, const Args&... args)
    {
        const std::array<vx::Variant, sizeof...(Args)> values{Box(args)...};
        return FormatValues(fmt, values);
    }

private:
    // Both forms end here, out of line, so that every user of the native
    // form links this class's registration too.
    static vx::String FormatValues(const vx::String& fmt, std::span<const vx::Variant> values);

    template <class T>
    static vx::Variant Box(const T& value)
    {
        if constexpr (std::is_constructible_v<vx::Variant, const T&>)
            return vx::Variant(value);
        else
            return vx::Variant(value.ToString());
    }
};
}
