// Script contents converted into native ones.
#include "Runtime/IMGUI/GUIContent.h"

#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Utilities/LogAssert.h"

void MonoGUIContentToNative(const ScriptGUIContentFields* content, GUIContent& out)
{
    if (content == nullptr)
    {
        DebugStringToFile("GUIContent is null. Use GUIContent.none.", 0, "", 0, 512);
        out.m_Text = UTF16String();
        out.m_Tooltip = UTF16String();
        out.m_Image = PPtr<Texture>();
        return;
    }
    out.m_Text.BorrowString(content->m_Text);
    // Read soon (the text cache compares the units): asked for now.
    __builtin_prefetch(out.m_Text.text);
    out.m_Tooltip.BorrowString(content->m_Tooltip);
    const vx::ReferenceData* image = vx::ReferenceDataOf(content->m_Image);
    const int id = image != nullptr ? image->instanceID : 0;
    // A texture that no longer exists (or an object of another class) shows
    // no image.
    Texture* texture = PPtr<Texture>(id);
    out.m_Image = PPtr<Texture>(texture);
}

// Constant-initialised: a reader installed by another file's static
// initialiser is never overwritten by this one's.
ScriptGUIContentReader IMGUI::gScriptGUIContentReader = nullptr;

namespace
{
// Filled for every control of every event: a plain object, not a
// function's own static with a guard to test on every call.
GUIContent sTempContent;
GUIContent& TempContent() { return sTempContent; }
}

void SetScriptGUIContentReader(ScriptGUIContentReader reader) { IMGUI::gScriptGUIContentReader = reader; }

GUIContent& MonoGUIContentToTempNative(const ScriptGUIContentFields* content)
{
    MonoGUIContentToNative(content, TempContent());
    return TempContent();
}

GUIContent& MonoGUIContentToTempNative(const ScriptingObjectPtr& content)
{
    ScriptGUIContentFields fields;
    const ScriptGUIContentReader reader = GetScriptGUIContentReader();
    const bool read = content && reader != nullptr && reader(content, fields);
    return MonoGUIContentToTempNative(read ? &fields : nullptr);
}

GUIContent& MonoGUIContentToTempNativeIfUsed(const ScriptGUIContentFields* content, bool used)
{
    if (used || content == nullptr)
        return MonoGUIContentToTempNative(content);
    static GUIContent sUnused;
    return sUnused;
}

GUIContent& MonoGUIContentToTempNativeIfUsed(const ScriptingObjectPtr& content, bool used)
{
    ScriptGUIContentFields fields;
    const ScriptGUIContentReader reader = GetScriptGUIContentReader();
    const bool read = content && reader != nullptr && reader(content, fields);
    return MonoGUIContentToTempNativeIfUsed(read ? &fields : nullptr, used);
}
