// Core-library exception classes that the game's helpers raise and the
// script runtime does not define yet (they belong with its other
// core-library exceptions).
#pragma once

#include "Platform/ScriptRuntime/ScriptException.h"

namespace vx
{
class ArgumentOutOfRangeException : public ArgumentException
{
    VX_SCRIPT_EXCEPTION(ArgumentOutOfRangeException, ArgumentException)
};

class OverflowException : public Exception
{
    VX_SCRIPT_EXCEPTION(OverflowException, Exception)
};
}
