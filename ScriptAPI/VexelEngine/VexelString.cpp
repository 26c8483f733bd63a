// VexelString: the script-facing entry to composite formatting.
#include "ScriptAPI/VexelEngine/VexelString.h"

#include <vector>

#include "Platform/ScriptRuntime/Delegate.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace VexelEngine
{
vx::String VexelString::Format(const vx::String& fmt, const ObjectArray& args)
{
    if (fmt.IsNull() || args.IsNull())
        throw vx::ArgumentNullException(vx::String(fmt.IsNull() ? "format" : "args"));
    std::vector<vx::Variant> values;
    values.reserve(size_t(args->Length()));
    for (const vx::Ref<vx::ScriptObject>& arg : *args)
        values.emplace_back(arg);
    return FormatValues(fmt, values);
}

vx::String VexelString::FormatValues(const vx::String& fmt, std::span<const vx::Variant> values)
{
    return vx::FormatComposite(fmt, values);
}

VX_REGISTER_CLASS(VexelString, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_OVERLOAD(Format, vx::String (*)(const vx::String&, const VexelString::ObjectArray&));
}
}
