// The roads from the native immediate-mode GUI back into the script side:
// making the script master event current, reading a script content's
// fields, running a window's contents and finding a window style's native
// style. Installed at program start in
// every program that links this file (the player takes the script API whole).
#pragma once

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace VexelEngine
{
// Fills the GUI state's script callbacks, the content reader, the window
// delegate and the window style resolver with the script GUI classes'
// members.
void InstallGUINativeHooks();

// The content reader: false when the object is not a GUIContent.
bool ReadScriptGUIContent(const ScriptingObjectPtr& content, ScriptGUIContentFields& fields);

class GUIContent;
// For a caller that holds a content and calls a native body given its
// fields: the fields as the installed reader would give them (null for a
// null content), or false when another reader is installed (a test's),
// which only the object itself may be given to.
bool ReadHeldGUIContent(const GUIContent* content, const ScriptGUIContentFields*& read, ScriptGUIContentFields& fields);
// The fields the text temporary would hold once given the text (its image
// and tooltip as they are), for a caller that gives the engine's body a
// bare string without refilling the temporary (a refill moved the string
// into the temporary and its last string aside, in every control of every
// event); false as above.
bool ReadTextTempFields(const vx::String& text, const ScriptGUIContentFields*& read, ScriptGUIContentFields& fields);
// Whether a call's registered native is the engine's own body (rather
// than, say, a test's stand-in, which must still be called): a caller that
// knows what the body does may then do it in place of the call.
template <class Native, class Body>
bool IsOwnBody(Native native, Body own)
{
    return reinterpret_cast<const void*>(native) == reinterpret_cast<const void*>(own);
}
// For a script-side call whose registered native may be the engine's own
// body: true, with the held content's fields read, when it is and the
// engine's reader reads contents (the body is then given the fields);
// false for any other native (a test's stand-in), given the object.
template <class Native, class Body>
bool ReadForOwnBody(Native native, Body own, const GUIContent* content, const ScriptGUIContentFields*& read,
                    ScriptGUIContentFields& fields)
{
    return IsOwnBody(native, own) && ReadHeldGUIContent(content, read, fields);
}
// The window delegate: GUI.CallWindowDelegate with the script objects cast
// to their classes; a script exception is logged and goes no further.
void CallScriptWindowDelegate(const ScriptingObjectPtr& function, int id, const ScriptingObjectPtr& skin, int forceRect,
                              float width, float height, const ScriptingObjectPtr& style);
}
