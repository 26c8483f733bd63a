// The out-of-line parts of the invoke thunks: argument conversion and the
// errors for arguments that do not fit.
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace vx
{
// The header's argument readers end here when a tag, null pointer or object class does not fit;
// index counts from zero, so the first is "Argument 0".
void ThrowArgumentMismatch(const MethodInfo& method, int index)
{
    throw ArgumentException(String("Argument " + std::to_string(index) + " of " + FormatStackFrame(method) +
                                   " cannot be converted to its parameter type."));
}

// MethodThunkFor calls this before reading any argument, and only when too few are given.
void ThrowParameterCountMismatch(const MethodInfo& method, int given)
{
    throw ArgumentException(String(FormatStackFrame(method) + " takes " + std::to_string(method.ParameterCount()) +
                                   " arguments, " + std::to_string(given) + " given."));
}

// The cell pointer must not be null: the caller tests it, this does not.
Ref<ScriptObject> BoxCell(const MethodInfo& method, const InvokeArguments& args, int i)
{
    const void* cell = args.pointers[i];
    switch (args.tags[i])
    {
        // A boolean cell is a whole int32_t, where any nonzero value is true.
        case kArgumentBoolean: return New<Boxed<bool>>(*static_cast<const int32_t*>(cell) != 0);
        case kArgumentInt: return New<Boxed<int32_t>>(*static_cast<const int32_t*>(cell));
        case kArgumentFloat: return New<Boxed<float>>(*static_cast<const float*>(cell));
        default: ThrowArgumentMismatch(method, i);
    }
}

int32_t TruncateToInt32(double value)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    // In range here, so the cast just drops the fraction: -2.9 gives -2.
    return int32_t(value);
}
}
