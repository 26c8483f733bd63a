// GUIUtility over the native GUI state, and the state-object cache.
#include "ScriptAPI/VexelEngine/GUIUtility.h"

#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "ScriptAPI/VexelEngine/Event.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/GUIClip.h"
#include "ScriptAPI/VexelEngine/GUIContent.h"
#include "ScriptAPI/VexelEngine/GUILayoutUtility.h"

namespace VexelEngine
{
// Frames each OnGUI pass and forwards control ids, focus and clipboard requests to the native GUI
// state through VX_ICALL. BeginGUI stores the skin mode and instance id in two statics that later
// calls read: GetDefaultSkin passes on the mode, EndGUI selects the id again. A pass ends through
// EndGUI, or through EndGUIFromException when an exit exception cut it short, and both reach
// Internal_ExitGUI. The state-object cache lives apart from this, keyed by control id.
int32_t GUIUtility::s_SkinMode = 0;
int32_t GUIUtility::s_OriginalID = 0;

std::map<int32_t, vx::Ref<vx::ScriptObject>>& GUIStateObjects::Cache()
{
    // Built on first use, so callers do not depend on static initialisation order. GetStateObject
    // holds a reference to a slot while it constructs a new object; std::map keeps that reference
    // valid even if the constructor adds other ids.
    static std::map<int32_t, vx::Ref<vx::ScriptObject>> cache;
    return cache;
}

int32_t ControlNameHint(const char16_t* name)
{
    // Unsigned arithmetic makes the wrap well defined. "ab" gives 97 * 31 + 98 = 3105 and an empty
    // name gives 0; the name must be non-null and zero-terminated.
    uint32_t hash = 0;
    for (; *name != 0; ++name)
        hash = hash * 31u + uint32_t(*name);
    return int32_t(hash);
}

void GUIUtility::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout)
{
    s_SkinMode = skinMode;
    s_OriginalID = instanceID;
    GUI::set_skin(nullptr);
    // With layout off, no id list is selected and no layout group is begun for this instance.
    if (useGUILayout != 0)
    {
        GUILayoutUtility::SelectIDList(instanceID, false);
        GUILayoutUtility::Begin(instanceID);
    }
    GUI::set_changed(false);
}

void GUIUtility::EndGUI(int32_t layoutType)
{
    // Internal_ExitGUI has to run whether or not layout throws. The normal call stands after the
    // try block, so an exception of its own cannot lead to a second call.
    try
    {
        // Layout is calculated in the Layout event alone; a layoutType other than 1 or 2
        // calculates nothing.
        if (Event::CurrentType() == EventType_Layout)
        {
            if (layoutType == 1)
                GUILayoutUtility::Layout();
            else if (layoutType == 2)
                GUILayoutUtility::LayoutFromEditorWindow();
        }
        GUILayoutUtility::SelectIDList(s_OriginalID, false);
        GUIContent::ClearStaticCache();
    }
    catch (...)
    {
        Internal_ExitGUI();
        throw;
    }
    Internal_ExitGUI();
}

bool GUIUtility::EndGUIFromException(const vx::Ref<vx::Exception>& exception)
{
    if (exception.IsNull())
        return false;
    // Looks at the exception and one level of inner exception: an ExitGUIException wrapped once
    // counts, one wrapped twice does not. On false the native pass has not been closed here.
    const bool exit = dynamic_cast<const ExitGUIException*>(exception.Get()) != nullptr ||
                      (!exception->GetInnerException().IsNull() &&
                       dynamic_cast<const ExitGUIException*>(exception->GetInnerException().Get()) != nullptr);
    if (!exit)
        return false;
    Internal_ExitGUI();
    return true;
}

int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus)
{
    return VX_ICALL("VexelEngine.GUIUtility::GetControlID(System.Int32,VexelEngine.FocusType)",
                    int32_t (*)(int32_t, int32_t))(hint, focus);
}

int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus, Rect position)
{
    // The native side takes the rectangle by reference and gets this call's own copy, so the
    // caller's rectangle cannot change.
    return VX_ICALL("VexelEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2(System.Int32,VexelEngine."
                    "FocusType,VexelEngine.Rect&)",
                    int32_t (*)(int32_t, int32_t, Rect&))(hint, focus, position);
}

int32_t GUIUtility::hotControl()
{
    return VX_ICALL("VexelEngine.GUIUtility::Internal_GetHotControl()", int32_t (*)())();
}

void GUIUtility::set_hotControl(int32_t value)
{
    VX_ICALL("VexelEngine.GUIUtility::Internal_SetHotControl(System.Int32)", void (*)(int32_t))(value);
}

int32_t GUIUtility::keyboardControl()
{
    return VX_ICALL("VexelEngine.GUIUtility::get_keyboardControl()", int32_t (*)())();
}

void GUIUtility::set_keyboardControl(int32_t value)
{
    VX_ICALL("VexelEngine.GUIUtility::set_keyboardControl(System.Int32)", void (*)(int32_t))(value);
}

void GUIUtility::set_mouseUsed(bool value)
{
    VX_ICALL("VexelEngine.GUIUtility::set_mouseUsed(System.Boolean)", void (*)(bool))(value);
}

vx::Ref<GUISkin> GUIUtility::GetDefaultSkin()
{
    return vx::RefCast<GUISkin>(
        VX_ICALL("VexelEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)", ScriptingObjectPtr (*)(int32_t))(
            s_SkinMode));
}

void GUIUtility::RotateAroundPivot(float angle, Vector2 pivotPoint)
{
    // The matrix is set to identity so that Unclip runs without the current GUI transform. The
    // rotation then moves the pivot to the origin, turns, and moves back: with p = (100, 50) and
    // 90 degrees, (110, 50) goes to (100, 60) while the pivot stays put. Multiplying by the kept
    // matrix adds the turn to earlier transforms instead of replacing them.
    const Matrix4x4 kept = GUI::matrix();
    GUI::set_matrix(Matrix4x4::identity());
    const Vector2 p = GUIClip::Unclip(pivotPoint);
    const Matrix4x4 r = Matrix4x4::TRS(Vector3(p.x, p.y, 0.0f), Quaternion::Euler(0.0f, 0.0f, angle),
                                       Vector3(1.0f, 1.0f, 1.0f)) *
                        Matrix4x4::TRS(Vector3(-p.x, -p.y, 0.0f), Quaternion::identity(), Vector3(1.0f, 1.0f, 1.0f));
    GUI::set_matrix(r * kept);
}

int32_t GUIUtility::Internal_GetGUIDepth()
{
    return VX_ICALL("VexelEngine.GUIUtility::Internal_GetGUIDepth()", int32_t (*)())();
}

void GUIUtility::Internal_ExitGUI() { VX_ICALL("VexelEngine.GUIUtility::Internal_ExitGUI()", void (*)())(); }

void GUIUtility::CheckOnGUI()
{
    if (Internal_GetGUIDepth() <= 0)
        throw vx::ArgumentException(vx::String("You can only call GUI functions from inside OnGUI."));
}

vx::String GUIUtility::systemCopyBuffer()
{
    return vx::String(VX_ICALL("VexelEngine.GUIUtility::get_systemCopyBuffer()", ScriptingStringPtr (*)())());
}

void GUIUtility::set_systemCopyBuffer(const vx::String& value)
{
    VX_ICALL("VexelEngine.GUIUtility::set_systemCopyBuffer(System.String)", void (*)(ScriptingStringPtr))(
        value.Object());
}

VX_REGISTER_CLASS(ExitGUIException, "VexelEngine", vx::kEngineAssemblyName) {}

VX_REGISTER_CLASS(GUIUtility, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(s_SkinMode, vx::kFieldPrivate);
    VX_FIELD(s_OriginalID, vx::kFieldPrivate);
    VX_METHOD(BeginGUI);
    VX_METHOD(EndGUI);
    VX_METHOD(EndGUIFromException);
    // The C++ getter has no prefix, so the script-side property accessor name is given explicitly.
    VX_METHOD_NAMED(hotControl, "get_hotControl");
    VX_METHOD(set_hotControl);
    VX_METHOD_NAMED(keyboardControl, "get_keyboardControl");
    VX_METHOD(set_keyboardControl);
    VX_METHOD(CheckOnGUI);
}
}
