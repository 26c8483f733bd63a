// GUIUtility: the frame of every OnGUI call (BeginGUI, EndGUI,
// EndGUIFromException), control ids, the hot and keyboard controls, the
// per-control state objects and the copy buffer. Almost every member
// forwards to the native GUI state.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Rect.h"

namespace VexelEngine
{
class GUISkin;

enum FocusType : int32_t
{
    FocusType_Native = 0,
    FocusType_Keyboard = 1,
    FocusType_Passive = 2,
};

// Ends an OnGUI call quietly (also when it is another exception's inner one).
class ExitGUIException : public vx::Exception
{
    VX_SCRIPT_CLASS(ExitGUIException, vx::Exception)
    ExitGUIException() = default;
    vx::Ref<vx::Exception> Clone() const override { return vx::New<ExitGUIException>(*this); }
    [[noreturn]] void Throw() const override { throw *this; }
};

// The per-control state objects, kept by control id for the whole run.
class GUIStateObjects
{
public:
    // The object kept for the id when it is exactly a T; otherwise a new T
    // that replaces whatever was kept there.
    template <class T>
    static vx::Ref<T> GetStateObject(int32_t controlID)
    {
        vx::Ref<vx::ScriptObject>& slot = Cache()[controlID];
        const vx::ScriptObject* kept = slot.Get();
        if (kept != nullptr && typeid(*kept) == typeid(T))
            return vx::Ref<T>(static_cast<T*>(slot.Get()));
        vx::Ref<T> made = vx::New<T>();
        slot = made;
        return made;
    }
    static std::map<int32_t, vx::Ref<vx::ScriptObject>>& Cache();
};

class GUIUtility : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(GUIUtility, vx::ScriptObject)

    static int32_t s_SkinMode;
    static int32_t s_OriginalID;

    static void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout);
    static void EndGUI(int32_t layoutType);
    static bool EndGUIFromException(const vx::Ref<vx::Exception>& exception);

    static int32_t GetControlID(int32_t hint, FocusType focus);
    static int32_t GetControlID(int32_t hint, FocusType focus, Rect position);
    static int32_t GetControlID(FocusType focus, Rect position) { return GetControlID(0, focus, position); }
    static int32_t hotControl();
    static void set_hotControl(int32_t value);
    static int32_t keyboardControl();
    static void set_keyboardControl(int32_t value);
    static void set_mouseUsed(bool value);
    // Raises "You can only call GUI functions from inside OnGUI." outside OnGUI.
    static void CheckOnGUI();
    // The built-in skin (the skin mode does not change it).
    static vx::Ref<GUISkin> GetDefaultSkin();
    static int32_t Internal_GetGUIDepth();
    static void Internal_ExitGUI();
    static vx::String systemCopyBuffer();
    static void set_systemCopyBuffer(const vx::String& value);
    static void RotateAroundPivot(float angle, Vector2 pivotPoint);
};

// The script runtime's string hash of a control name: h = h * 31 + unit,
// wrapping in 32 bits.
int32_t ControlNameHint(const char16_t* name);
}
