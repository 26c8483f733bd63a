// The native bodies behind the script-facing GUI classes (GUI,
// GUILayoutUtility, GUIUtility, GUIClip, GUIStyleState, RectOffset and
// GUIStyle): thin calls into the GUI state, the clip state, native styles
// and windows. The internal-call registry enters each under
// "VexelEngine.<Class>::<member>".
#pragma once

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

// Declares flat entry points that a script runtime can call without knowing any native class.
// Structs come in by const reference, results go out by value or through a plain reference, and
// script booleans arrive as uint8_t. A native object is named in one of two ways: by a wrapper
// around the script object that holds its pointer (the self parameters), or by its bare address as
// an intptr_t. Forward declarations are enough here, because no native type is used by value.
class Font;
class GUIStyle;
class Texture2D;
struct GUIStyleState;
struct RectOffset;
struct ScriptGUIContentFields;

using ICallGUIStyle = ScriptingObjectWithIntPtrField<GUIStyle>;
using ICallGUIStyleState = ScriptingObjectWithIntPtrField<GUIStyleState>;
using ICallRectOffset = ScriptingObjectWithIntPtrField<RectOffset>;

// The record GUIStyle.Internal_Draw passes by reference.
struct Internal_DrawArguments
{
    // The record is shared by address, so field order and widths are a layout that both sides must
    // agree on. With 8-byte pointers and a four-float rectangle, target is at 0, position at 8,
    // isHover at 24 and hasKeyboardFocus at 36, with no padding.
    intptr_t target;
    Rectf position;
    // The flags are four-byte integers; narrowing one to bool would move the fields after it.
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
};

// The native style of a GUIStyle script object, or null.
GUIStyle* GetNativeStyleOfScriptStyle(const ScriptingObjectPtr& style);

// GUI
void GUI_CUSTOM_INTERNAL_get_color(ColorRGBAf& value);
void GUI_CUSTOM_INTERNAL_set_color(const ColorRGBAf& value);
void GUI_CUSTOM_INTERNAL_set_backgroundColor(const ColorRGBAf& value);
void GUI_CUSTOM_INTERNAL_set_contentColor(const ColorRGBAf& value);
void GUI_Set_Custom_PropChanged(uint8_t value);
// The style is already a native address, but content is still a script object whose fields must be
// read first; GUI_DoLabelOfFields takes them already read.
void GUI_CUSTOM_INTERNAL_CALL_DoLabel(const Rectf& position, ScriptingObjectPtr content, intptr_t style);
ScriptingObjectPtr GUI_Get_Custom_PropBlendMaterial();
ScriptingObjectPtr GUI_Get_Custom_PropBlitMaterial();
bool GUI_CUSTOM_INTERNAL_CALL_DoButton(const Rectf& position, ScriptingObjectPtr content, intptr_t style);
// The label's and the button's bodies given the content's fields as the
// installed reader read them (null: a null content), for the script side,
// which reads them from the object it holds without a handle of the call's.
void GUI_DoLabelOfFields(const Rectf& position, const ScriptGUIContentFields* content, intptr_t style);
// MonoGUIContentToNative, which turns such fields into a native content, logs a null one and
// leaves text, tooltip and image empty.
bool GUI_DoButtonOfFields(const Rectf& position, const ScriptGUIContentFields* content, intptr_t style);
bool GUI_Get_Custom_PropUsePageScrollbars();
void GUI_CUSTOM_InternalRepaintEditorWindow();
// clientRect is const and the window's rectangle comes back by value, so a caller that wants to
// keep a changed rectangle must store the result.
Rectf GUI_CUSTOM_INTERNAL_CALL_DoWindow(int32_t id, const Rectf& clientRect, ScriptingObjectPtr function,
                                        ScriptingObjectPtr title, ScriptingObjectPtr style, ScriptingObjectPtr skin,
                                        uint8_t forceRectOnLayout);
// GUILayoutUtility
Rectf GUILayoutUtility_CUSTOM_Internal_GetWindowRect(int32_t windowID);
void GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow(int32_t windowID, const Rectf& rect);
// GUIUtility
int32_t GUIUtility_CUSTOM_GetControlID(int32_t hint, int32_t focusType);
// Takes the control's rectangle besides the hint and focus type, the same three values GUIButton
// hands to GUIState::GetControlID.
int32_t GUIUtility_CUSTOM_INTERNAL_CALL_Internal_GetNextControlID2(int32_t hint, int32_t focusType,
                                                                   const Rectf& rect);
int32_t GUIUtility_CUSTOM_Internal_GetHotControl();
// GUIButton sets the hot control to its own id on a press and to 0 on release, so 0 must not be
// used as a real control's id.
void GUIUtility_CUSTOM_Internal_SetHotControl(int32_t value);
int32_t GUIUtility_Get_Custom_PropKeyboardControl();
// GUIButton answers a key only while the keyboard control equals its id.
void GUIUtility_Set_Custom_PropKeyboardControl(int32_t value);
ScriptingStringPtr GUIUtility_Get_Custom_PropSystemCopyBuffer();
void GUIUtility_Set_Custom_PropSystemCopyBuffer(ICallString value);
ScriptingObjectPtr GUIUtility_CUSTOM_Internal_GetDefaultSkin(int32_t skinMode);
void GUIUtility_CUSTOM_Internal_ExitGUI();
int32_t GUIUtility_CUSTOM_Internal_GetGUIDepth();
void GUIUtility_Set_Custom_PropMouseUsed(uint8_t value);
// GUIClip
void GUIClip_CUSTOM_INTERNAL_CALL_Push(const Rectf& screenRect, const Vector2f& scrollOffset,
                                       const Vector2f& renderOffset, uint8_t resetOffset);
// Needs a matching Push before it: GUIClipState::Pop logs an error and refuses to remove the last
// entry of the stack.
void GUIClip_CUSTOM_Pop();
// The point is both input and output: the caller's value is overwritten.
void GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Vector2(Vector2f& point);
Matrix4x4f GUIClip_CUSTOM_GetMatrix();
// GUIClipState::SetMatrix refuses a matrix it cannot invert and keeps the old one, so GetMatrix
// need not return what was last passed here.
void GUIClip_CUSTOM_INTERNAL_CALL_SetMatrix(const Matrix4x4f& matrix);
// GUIStyleState
void GUIStyleState_CUSTOM_Init(ICallGUIStyleState self);
// Init returns nothing, so the wrapper passed as self is its one route for handing a pointer back
// to the script object.
void GUIStyleState_CUSTOM_Cleanup(ICallGUIStyleState self);
void GUIStyleState_CUSTOM_SetBackgroundInternal(ICallGUIStyleState self, ScriptingObjectPtr texture);
ScriptingObjectPtr GUIStyleState_CUSTOM_GetBackgroundInternal(ICallGUIStyleState self);
void GUIStyleState_CUSTOM_INTERNAL_set_textColor(ICallGUIStyleState self, const ColorRGBAf& value);
// RectOffset
void RectOffset_CUSTOM_Init(ICallRectOffset self);
void RectOffset_CUSTOM_Cleanup(ICallRectOffset self);
int32_t RectOffset_Get_Custom_PropLeft(ICallRectOffset self);
void RectOffset_Set_Custom_PropLeft(ICallRectOffset self, int32_t value);
int32_t RectOffset_Get_Custom_PropRight(ICallRectOffset self);
void RectOffset_Set_Custom_PropRight(ICallRectOffset self, int32_t value);
int32_t RectOffset_Get_Custom_PropTop(ICallRectOffset self);
void RectOffset_Set_Custom_PropTop(ICallRectOffset self, int32_t value);
int32_t RectOffset_Get_Custom_PropBottom(ICallRectOffset self);
void RectOffset_Set_Custom_PropBottom(ICallRectOffset self, int32_t value);
int32_t RectOffset_Get_Custom_PropHorizontal(ICallRectOffset self);
int32_t RectOffset_Get_Custom_PropVertical(ICallRectOffset self);
// The input rectangle is const; the result is a new one.
Rectf RectOffset_CUSTOM_INTERNAL_CALL_Remove(ICallRectOffset self, const Rectf& rect);
// GUIStyle
void GUIStyle_CUSTOM_Init(ICallGUIStyle self);
void GUIStyle_CUSTOM_Cleanup(ICallGUIStyle self);
ScriptingStringPtr GUIStyle_Get_Custom_PropName(ICallGUIStyle self);
void GUIStyle_Set_Custom_PropName(ICallGUIStyle self, ICallString value);
intptr_t GUIStyle_CUSTOM_GetStyleStatePtr(ICallGUIStyle self, int32_t index);
intptr_t GUIStyle_CUSTOM_GetRectOffsetPtr(ICallGUIStyle self, int32_t index);
// The compiler cannot check that source is the address of a RectOffset, since any integer fits;
// the same holds for the other intptr_t parameters.
void GUIStyle_CUSTOM_AssignRectOffset(ICallGUIStyle self, int32_t index, intptr_t source);
int32_t GUIStyle_Get_Custom_PropImagePosition(ICallGUIStyle self);
void GUIStyle_Set_Custom_PropAlignment(ICallGUIStyle self, int32_t value);
bool GUIStyle_Get_Custom_PropWordWrap(ICallGUIStyle self);
void GUIStyle_Set_Custom_PropWordWrap(ICallGUIStyle self, uint8_t value);
void GUIStyle_CUSTOM_INTERNAL_set_contentOffset(ICallGUIStyle self, const Vector2f& value);
float GUIStyle_Get_Custom_PropFixedWidth(ICallGUIStyle self);
float GUIStyle_Get_Custom_PropFixedHeight(ICallGUIStyle self);
void GUIStyle_Set_Custom_PropFixedHeight(ICallGUIStyle self, float value);
bool GUIStyle_Get_Custom_PropStretchWidth(ICallGUIStyle self);
void GUIStyle_Set_Custom_PropStretchWidth(ICallGUIStyle self, uint8_t value);
bool GUIStyle_Get_Custom_PropStretchHeight(ICallGUIStyle self);
void GUIStyle_Set_Custom_PropStretchHeight(ICallGUIStyle self, uint8_t value);
float GUIStyle_CUSTOM_Internal_GetLineHeight(intptr_t target);
ScriptingObjectPtr GUIStyle_CUSTOM_GetFontInternal(ICallGUIStyle self);
void GUIStyle_Set_Custom_PropFontSize(ICallGUIStyle self, int32_t value);
void GUIStyle_Set_Custom_PropFontStyle(ICallGUIStyle self, int32_t value);
// The content stays a separate argument because it is a script object reference, while the record
// holds plain data only.
void GUIStyle_CUSTOM_Internal_Draw(ScriptingObjectPtr content, const Internal_DrawArguments& arguments);
// Takes a control id, like the style.Draw call in GUIButton, where the record version spells out
// hover, active and focus, like the one in GUILabel.
void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_Draw2(intptr_t style, const Rectf& position, ScriptingObjectPtr content,
                                                  int32_t controlID, uint8_t on);
void GUIStyle_CUSTOM_SetDefaultFont(ScriptingObjectPtr font);
void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition(intptr_t target, const Rectf& position,
                                                                   ScriptingObjectPtr content, int32_t cursorIndex,
                                                                   Vector2f& result);
void GUIStyle_CUSTOM_Internal_CalcSize(intptr_t target, ScriptingObjectPtr content, Vector2f& result);
// CalcSize's body given the content's fields (null: a null content).
void GUIStyle_CalcSizeOfFields(intptr_t target, const ScriptGUIContentFields* content, Vector2f& result);
float GUIStyle_CUSTOM_Internal_CalcHeight(intptr_t target, ScriptingObjectPtr content, float width);
// Both widths leave through references, as one return value could not carry the pair.
void GUIStyle_CUSTOM_Internal_CalcMinMaxWidth(intptr_t target, ScriptingObjectPtr content, float& minWidth,
                                              float& maxWidth);

