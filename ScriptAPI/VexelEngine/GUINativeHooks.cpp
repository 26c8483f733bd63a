// The native GUI's calls back into the script GUI classes, installed when
// the program starts.
#include "ScriptAPI/VexelEngine/GUINativeHooks.h"

#include "Runtime/IMGUI/GUIBindings.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "ScriptAPI/VexelEngine/Event.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/GUIContent.h"
#include "ScriptAPI/VexelEngine/GUISkin.h"
#include "ScriptAPI/VexelEngine/GUIStyle.h"

namespace VexelEngine
{
namespace
{
void ReadFields(const GUIContent& content, ScriptGUIContentFields& fields)
{
    fields.m_Text = content.m_Text.Object().Get();
    fields.m_Tooltip = content.tooltip().Object().Get();
    fields.m_Image = content.image().Get();
}
}

bool ReadScriptGUIContent(const ScriptingObjectPtr& object, ScriptGUIContentFields& fields)
{
    // Read for every control of every event: the caller holds the object, so
    // no handle of its own is taken, and the strings are taken as they are.
    const GUIContent* content = vx::CastSelf<GUIContent>(object.Get());
    if (content == nullptr)
        return false;
    ReadFields(*content, fields);
    return true;
}

bool ReadHeldGUIContent(const GUIContent* content, const ScriptGUIContentFields*& read, ScriptGUIContentFields& fields)
{
    if (GetScriptGUIContentReader() != &ReadScriptGUIContent)
        return false;
    read = nullptr;
    if (content != nullptr)
    {
        ReadFields(*content, fields);
        read = &fields;
    }
    return true;
}

bool ReadTextTempFields(const vx::String& text, const ScriptGUIContentFields*& read, ScriptGUIContentFields& fields)
{
    if (GetScriptGUIContentReader() != &ReadScriptGUIContent)
        return false;
    ReadFields(*GUIContent::s_Text(), fields);
    fields.m_Text = text.Object().Get();
    read = &fields;
    return true;
}

void CallScriptWindowDelegate(const ScriptingObjectPtr& function, int id, const ScriptingObjectPtr& skin, int forceRect,
                              float width, float height, const ScriptingObjectPtr& style)
{
    const vx::Ref<GUI::WindowFunction> call = vx::RefCast<GUI::WindowFunction>(function);
    if (ScriptingExceptionPtr exception = CatchScriptException([&] {
            if (!call)
                throw vx::NullReferenceException(vx::String("The window function is null."));
            GUI::CallWindowDelegate(call, id, vx::RefCast<GUISkin>(skin), forceRect, width, height,
                                    vx::RefCast<GUIStyle>(style));
        }))
        Scripting::LogException(exception, 0, std::string());
}

void InstallGUINativeHooks()
{
    GetGUIScriptCallbacks().MakeMasterEventCurrent = &Event::Internal_MakeMasterEventCurrent;
    SetScriptGUIContentReader(&ReadScriptGUIContent);
    IMGUI::SetCallWindowDelegate(&CallScriptWindowDelegate);
    IMGUI::SetWindowStyleResolver(&GetNativeStyleOfScriptStyle);
}
}

namespace
{
// A program that links the script GUI classes gets the hooks with them: the
// native GUI's hook variables are constant-initialised, so setting them from
// here comes after them whatever the order of the static initialisers; a
// program without the script GUI classes keeps the hooks empty.
const struct InstallAtStart
{
    InstallAtStart() { VexelEngine::InstallGUINativeHooks(); }
} sInstallAtStart;
}
