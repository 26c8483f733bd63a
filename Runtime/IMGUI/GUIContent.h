// The native form of a GUI content (text, tooltip, image) that the style
// measures and draws. Script contents are converted at the moment of use
// into one shared native content, whose strings borrow the script strings
// for the length of one internal call.
#pragma once

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Fonts/UTF16String.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Texture;

struct GUIContent
{
    UTF16String m_Text;
    UTF16String m_Tooltip;
    PPtr<Texture> m_Image;

    GUIContent() = default;
    GUIContent(const GUIContent& other) = default;
    GUIContent& operator=(const GUIContent& other) = default;
};

// The fields of a script content that the conversion reads, borrowed: the
// content holds them, and the caller holds the content for the native call
// (read for every control of every event, where taking and dropping three
// counts cost more than the reading).
struct ScriptGUIContentFields
{
    const vx::StringObject* m_Text = nullptr;
    const vx::StringObject* m_Tooltip = nullptr;
    vx::ScriptObject* m_Image = nullptr;  // the texture's script object, or null
};

// Reads the fields of a script content object; the script side installs
// it. False when the object is not a content.
typedef bool (*ScriptGUIContentReader)(const ScriptingObjectPtr& content, ScriptGUIContentFields& fields);
void SetScriptGUIContentReader(ScriptGUIContentReader reader);
namespace IMGUI
{
// The installed reader, set through SetScriptGUIContentReader.
extern ScriptGUIContentReader gScriptGUIContentReader;
}
// The installed reader (null when none is). In line: asked by every
// label, button and size request of every event.
inline ScriptGUIContentReader GetScriptGUIContentReader() { return IMGUI::gScriptGUIContentReader; }
// The script object's fields through the reader, into the shared content;
// a null object (or one the reader refuses) counts as a null content.
GUIContent& MonoGUIContentToTempNative(const ScriptingObjectPtr& content);
// For a control that reads its content only in some events: the content
// converted as above when used is set; otherwise only checked (a null
// content logs as above) and an empty content given, sparing the strings
// and the image look-up of every other event.
GUIContent& MonoGUIContentToTempNativeIfUsed(const ScriptingObjectPtr& content, bool used);
// The same for fields already read (null: a null content).
GUIContent& MonoGUIContentToTempNativeIfUsed(const ScriptGUIContentFields* content, bool used);

// A null content logs "GUIContent is null. Use GUIContent.none." and
// gives an empty content.
void MonoGUIContentToNative(const ScriptGUIContentFields* content, GUIContent& out);
GUIContent& MonoGUIContentToTempNative(const ScriptGUIContentFields* content);
