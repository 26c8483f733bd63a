// The engine's registration list, generated from InternalCalls.def: the
// bodies that are not built yet, the Register_ functions, the list in row
// order, and the module pass.
#include "Runtime/Engine/InternalCallRegistry.h"

#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/LayerMaskBindings.h"
#include "ScriptAPI/VexelEngine/MathBindings.h"
#include "ScriptAPI/VexelEngine/VexelEngineComponent.h"
#include "ScriptAPI/VexelEngine/VexelEngineGameObject.h"
#include "ScriptAPI/VexelEngine/VexelEngineObject.h"
#include "ScriptAPI/VexelEngine/VexelEngineTransform.h"
#include "ScriptAPI/VexelEngine/TimeInputBindings.h"
#include "ScriptAPI/VexelEngine/DebugBindings.h"
#include "ScriptAPI/VexelEngine/PrefsBindings.h"
#include "ScriptAPI/VexelEngine/ResourcesBindings.h"
#include "ScriptAPI/VexelEngine/ApplicationBindings.h"
#include "ScriptAPI/VexelEngine/BehaviourBindings.h"
#include "ScriptAPI/VexelEngine/QualitySettingsBindings.h"
#include "ScriptAPI/VexelEngine/ScriptableObjectBindings.h"
#include "ScriptAPI/VexelEngine/AssetRequestsBindings.h"
#include "ScriptAPI/VexelEngine/GradientBindings.h"
#include "ScriptAPI/VexelEngine/ScreenBindings.h"
#include "ScriptAPI/VexelEngine/FontBindings.h"
#include "ScriptAPI/VexelEngine/WWWBindings.h"
#include "ScriptAPI/VexelEngine/GameCenterBindings.h"
#include "Runtime/Animation/AnimationBindings.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "ScriptAPI/VexelEngine/AudioBindings.h"
#include "Runtime/Camera/GUILayerBindings.h"
#include "Runtime/Camera/GUITextureBindings.h"
#include "Runtime/IMGUI/EventBindings.h"
#include "Runtime/IMGUI/GUIBindings.h"
#include "Runtime/Camera/CameraBindings.h"
#include "Runtime/Filters/RendererBindings.h"
#include "Runtime/Graphics/TextureBindings.h"
#include "Runtime/Shaders/MaterialBindings.h"
#include "Runtime/Terrain/TerrainBindings.h"
#include "ScriptAPI/VexelEngine/PhysicsBindings.h"
#include "ScriptAPI/VexelEngine/Physics2DBindings.h"
#include "Runtime/UI/CanvasBindings.h"
#include "Runtime/UI/CanvasGroupBindings.h"
#include "Runtime/UI/RectTransformBindings.h"

// A body whose subsystem does not exist yet ends the script call with an
// exception naming the function, instead of doing nothing silently.
#define VX_ICALL_BODY_Bound(name, body)
// The raise does not return, so the stub needs no return value and takes no parameters, whatever
// arguments the script passes. Bound rows expand to nothing here, because the bindings headers
// above already declare their functions.
#define VX_ICALL_BODY_Pending(name, body) \
    [[noreturn]] void body() { Scripting::RaiseMonoException("not implemented: %s", name); }
// The state word is pasted into the macro name, so it selects the expansion: Pending defines a
// stub, Bound defines nothing. A row with any other state does not compile until a matching body
// macro exists.
#define VX_ICALL_ROW(id, name, body, state) VX_ICALL_BODY_##state(name, body)
#include "Runtime/Scripting/InternalCalls.def"
#undef VX_ICALL_ROW

// The cast drops the function's signature, so the compiler cannot check a native parameter list
// against what the script declares under that name. Taking the address this way also needs a name
// that is not overloaded.
#define VX_ICALL_ROW(id, name, body, state) \
    void Register_##id() { mono_add_internal_call(name, reinterpret_cast<const void*>(&body)); }
#include "Runtime/Scripting/InternalCalls.def"
#undef VX_ICALL_ROW

// Expands the list once more, this time into plain calls. Pending rows are registered like the
// others, so a script that calls one reaches the stub's exception.
void RegisterAllStrippedInternalCalls()
{
#define VX_ICALL_ROW(id, name, body, state) Register_##id();
#include "Runtime/Scripting/InternalCalls.def"
#undef VX_ICALL_ROW
}

namespace
{
// These names end in the state words of the list, so pasting the state onto the prefix fills the
// implemented field. A new state needs a constant here as well as a body macro above.
constexpr bool kImplemented_Bound = true;
constexpr bool kImplemented_Pending = false;

// Built from the same rows as the Register_ functions, so the names and addresses match what is
// registered. A Pending row whose body is Foo becomes its name, "Foo", the stub's address and
// false.
const EngineInternalCall kEngineInternalCalls[] = {
#define VX_ICALL_ROW(id, name, body, state) \
    {name, #body, reinterpret_cast<const void*>(&body), kImplemented_##state},
#include "Runtime/Scripting/InternalCalls.def"
#undef VX_ICALL_ROW
};
}

#undef VX_ICALL_BODY_Bound
#undef VX_ICALL_BODY_Pending

// Hands out the static table itself: the caller must not free it, and the pointer stays valid
// while the program runs. There is no end marker, so readers must stop at count.
const EngineInternalCall* GetEngineInternalCalls(size_t& count)
{
    count = sizeof(kEngineInternalCalls) / sizeof(kEngineInternalCalls[0]);
    return kEngineInternalCalls;
}

// The module entry points live in the modules' own libraries; a program
// that links none of them leaves these null and the pass registers nothing.
void RegisterModule_Navigation() __attribute__((weak));
void RegisterModule_Animation() __attribute__((weak));
void RegisterModule_Physics() __attribute__((weak));
void RegisterModule_Terrain() __attribute__((weak));
void RegisterModule_Physics2D() __attribute__((weak));
void RegisterModule_Audio() __attribute__((weak));
void RegisterModule_UI() __attribute__((weak));

void RegisterStaticallyLinkedModules()
{
    // The address of a weak function that nothing defines is null, which is how a module left out
    // of the link shows up here. Without the weak attribute, the program would not link unless
    // every module were present.
    void (*const modules[])() = {RegisterModule_Navigation, RegisterModule_Animation, RegisterModule_Physics,
                                 RegisterModule_Terrain,    RegisterModule_Physics2D, RegisterModule_Audio,
                                 RegisterModule_UI};
    for (void (*registerModule)() : modules)
        if (registerModule != nullptr)
            registerModule();
}

void RegisterAllAvailableModuleICalls()
{
    // Linked modules are run only while the table is empty, so a table that was filled earlier is
    // used as it stands.
    if (GetRegisteredModuleCount() == 0)
        RegisterStaticallyLinkedModules();
    // The count is read again after the step above, so modules that were added by it are visited
    // in this same pass.
    for (int i = 0; i < GetRegisteredModuleCount(); ++i)
        if (GetRegisteredModule(i).registerIcallsCallback != nullptr)
            GetRegisteredModule(i).registerIcallsCallback();
}

// The engine's own rows go in first, then whatever the modules add.
void RegisterAllInternalCalls()
{
    RegisterAllStrippedInternalCalls();
    RegisterAllAvailableModuleICalls();
}
