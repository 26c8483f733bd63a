// VexelEngine.Gradient: the script object of a native colour gradient. Its
// first field holds the native gradient, which its constructor makes and
// its finalizer frees; script fields of this class are stored in the
// gradient's own serialized form.
#pragma once

#include "Platform/ScriptRuntime/ScriptRegistration.h"

class GradientNEW;

namespace VexelEngine
{
class Gradient : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Gradient, vx::ScriptObject)
    Gradient() = default;
    // The finalizer: Cleanup, whatever it raises.
    ~Gradient() override;
    Gradient(const Gradient&) = delete;
    Gradient& operator=(const Gradient&) = delete;

    // The script constructor: a new native gradient with its defaults.
    void Construct();
    void Init();
    void Cleanup();

    ::GradientNEW* m_Ptr = nullptr;
};
}
