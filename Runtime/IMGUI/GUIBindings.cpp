// Bodies of the native functions of the script-facing GUI classes.
#include "Runtime/IMGUI/GUIBindings.h"

#include "Runtime/Fonts/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIButton.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/CopyPaste.h"

namespace
{
// The record behind a wrapper, or the script's null-reference exception
// "GetRef".
template <class T>
T& GetRef(const ScriptingObjectWithIntPtrField<T>& self)
{
    T* pointer = self.GetPtr();
    // The raise must not return, since the line after it dereferences the pointer. Setters and
    // getters that go through here therefore never touch a field of a missing record.
    if (pointer == nullptr)
        Scripting::RaiseNullException("GetRef");
    return *pointer;
}

// The address must be that of a live GUIStyle. It arrives from script as a plain integer and the
// cast checks nothing, so a zero is not turned into a script exception as it is in GetRef.
GUIStyle& StyleAt(intptr_t address) { return *reinterpret_cast<GUIStyle*>(address); }

InputEvent& CurrentEvent() { return GetGUIState().GetCurrentEvent(); }

// The engine object of a script wrapper when it is (or derives from) T.
// The resolver trusts a pointer the wrapper caches, whatever its class: a
// wrapper of another class would set a texture or a font that is not one.
template <class T>
T* Resolve(const ScriptingObjectPtr& object)
{
    // Looking the object up as a plain Object lets the class test run on what was really found,
    // before the cast to T. A mismatch gives null and raises nothing, so callers must accept null.
    Object* found = ReadOnlyScriptingObjectOfType<Object>(object).GetPtr();
    return IsDerivedFromClass<T>(found) ? static_cast<T*>(found) : nullptr;
}
}

// Hands out the pointer as it stands, which may be null. Nothing is raised as in GetRef, so the
// caller has to test the result.
GUIStyle* GetNativeStyleOfScriptStyle(const ScriptingObjectPtr& style) { return ICallGUIStyle(style).GetPtr(); }

// ---------------------------------------------------------------- GUI

void GUI_CUSTOM_INTERNAL_get_color(ColorRGBAf& value) { value = GetGUIState().m_OnGUIState.m_Color; }
void GUI_CUSTOM_INTERNAL_set_color(const ColorRGBAf& value) { GetGUIState().m_OnGUIState.m_Color = value; }
void GUI_CUSTOM_INTERNAL_set_backgroundColor(const ColorRGBAf& value)
{
    GetGUIState().m_OnGUIState.m_BackgroundColor = value;
}
void GUI_CUSTOM_INTERNAL_set_contentColor(const ColorRGBAf& value)
{
    GetGUIState().m_OnGUIState.m_ContentColor = value;
}
// Script booleans arrive as a byte. Here and in the other functions that take one, any nonzero
// value counts as true, so 2 means the same as 1.
void GUI_Set_Custom_PropChanged(uint8_t value) { GetGUIState().m_OnGUIState.m_Changed = value != 0; }

void GUI_CUSTOM_INTERNAL_CALL_DoLabel(const Rectf& position, ScriptingObjectPtr content, intptr_t style)
{
    GUIState& state = GetGUIState();
    // A label reads its content only to draw it.
    const bool drawn = state.GetCurrentEvent().type == InputEvent::kRepaint;
    // GUILabel runs for every event type; only the conversion of the content depends on drawn.
    // Returning early outside a repaint would also skip whatever the label does for other events.
    IMGUI::GUILabel(state, position, MonoGUIContentToTempNativeIfUsed(content, drawn), StyleAt(style));
}

void GUI_DoLabelOfFields(const Rectf& position, const ScriptGUIContentFields* content, intptr_t style)
{
    GUIState& state = GetGUIState();
    // The event's own type is enough for a label, which takes no control ID. The buttons below ask
    // for the type as their control sees it. Apart from taking the content as a struct of fields,
    // this must stay in step with the label above.
    const bool drawn = state.GetCurrentEvent().type == InputEvent::kRepaint;
    IMGUI::GUILabel(state, position, MonoGUIContentToTempNativeIfUsed(content, drawn), StyleAt(style));
}

ScriptingObjectPtr GUI_Get_Custom_PropBlendMaterial() { return Scripting::ScriptingWrapperFor(GetGUIBlendMaterial()); }
ScriptingObjectPtr GUI_Get_Custom_PropBlitMaterial() { return Scripting::ScriptingWrapperFor(GetGUIBlitMaterial()); }

bool GUI_CUSTOM_INTERNAL_CALL_DoButton(const Rectf& position, ScriptingObjectPtr content, intptr_t style)
{
    GUIState& state = GetGUIState();
    // A button reads its content only to draw it.
    const int id = state.GetControlID(IMGUI::kButtonHint, kNativeFocus, position);
    // The ID is requested once, before this test, and then handed to GUIButton, so the test and
    // the button speak of the same control. If the event resolves to something other than a
    // repaint for this ID, drawn is false even when the event itself is a repaint.
    const bool drawn = IMGUI::GetEventTypeForControl(state, state.GetCurrentEvent(), id) == InputEvent::kRepaint;
    return IMGUI::GUIButton(state, position, MonoGUIContentToTempNativeIfUsed(content, drawn), StyleAt(style), id);
}

bool GUI_DoButtonOfFields(const Rectf& position, const ScriptGUIContentFields* content, intptr_t style)
{
    GUIState& state = GetGUIState();
    // Uses the same hint, focus type and rectangle as the version that takes a script object, so a
    // button requests its ID in the same way through either entry. A change to one belongs in
    // both.
    const int id = state.GetControlID(IMGUI::kButtonHint, kNativeFocus, position);
    const bool drawn = IMGUI::GetEventTypeForControl(state, state.GetCurrentEvent(), id) == InputEvent::kRepaint;
    return IMGUI::GUIButton(state, position, MonoGUIContentToTempNativeIfUsed(content, drawn), StyleAt(style), id);
}

bool GUI_Get_Custom_PropUsePageScrollbars() { return true; }
void GUI_CUSTOM_InternalRepaintEditorWindow() {}

Rectf GUI_CUSTOM_INTERNAL_CALL_DoWindow(int32_t id, const Rectf& clientRect, ScriptingObjectPtr function,
                                        ScriptingObjectPtr title, ScriptingObjectPtr style, ScriptingObjectPtr skin,
                                        uint8_t forceRectOnLayout)
{
    GUIState& state = GetGUIState();
    // The title is converted whatever the event is, without the drawn test of labels and buttons.
    // Style and skin are passed on as script objects, not as the native addresses that those
    // controls take.
    return IMGUI::DoWindow(state, id, clientRect, function, MonoGUIContentToTempNative(title), style, skin,
                           forceRectOnLayout != 0, false);
}

// ---------------------------------------------------------------- GUILayoutUtility

Rectf GUILayoutUtility_CUSTOM_Internal_GetWindowRect(int32_t windowID)
{
    return IMGUI::GetWindowRect(GetGUIState(), windowID);
}

void GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow(int32_t windowID, const Rectf& rect)
{
    IMGUI::MoveWindowFromLayout(GetGUIState(), windowID, rect);
}

// ---------------------------------------------------------------- GUIUtility

int32_t GUIUtility_CUSTOM_GetControlID(int32_t hint, int32_t focusType)
{
    // No rectangle is given here; the function below uses the overload that also takes the
    // control's rectangle.
    return GetGUIState().GetControlID(hint, focusType);
}

int32_t GUIUtility_CUSTOM_INTERNAL_CALL_Internal_GetNextControlID2(int32_t hint, int32_t focusType,
                                                                   const Rectf& rect)
{
    return GetGUIState().GetControlID(hint, focusType, rect);
}

int32_t GUIUtility_CUSTOM_Internal_GetHotControl() { return GetGUIState().GetHotControl(); }
void GUIUtility_CUSTOM_Internal_SetHotControl(int32_t value) { GetGUIState().SetHotControl(value); }
int32_t GUIUtility_Get_Custom_PropKeyboardControl() { return GetGUIState().GetKeyboardControl(); }
void GUIUtility_Set_Custom_PropKeyboardControl(int32_t value) { GetGUIState().SetKeyboardControl(value); }

ScriptingStringPtr GUIUtility_Get_Custom_PropSystemCopyBuffer()
{
    // The local copy keeps the characters alive until the script string has been built from them.
    // The length comes from the string itself, so no search for a terminator is needed.
    const std::string text = GetCopyBuffer();
    return scripting_string_new(text.c_str(), unsigned(text.size()));
}

void GUIUtility_Set_Custom_PropSystemCopyBuffer(ICallString value) { SetCopyBuffer(value.AsUTF8()); }

ScriptingObjectPtr GUIUtility_CUSTOM_Internal_GetDefaultSkin(int32_t skinMode)
{
    Object* skin = GetDefaultSkin(skinMode);
    // Without a skin the script gets a null reference and no exception. The test has to come
    // first, as the call below dereferences the pointer.
    if (skin == nullptr)
        return ScriptingObjectPtr();
    // The skin is a script behaviour: its script instance is the skin.
    return Scripting::GetScriptComponentInstance(*skin);
}

void GUIUtility_CUSTOM_Internal_ExitGUI() {}
int32_t GUIUtility_CUSTOM_Internal_GetGUIDepth() { return GetGUIState().m_OnGUIDepth; }
// The flag is stored as exactly 1 or 0: a byte of 255 from script becomes 1.
void GUIUtility_Set_Custom_PropMouseUsed(uint8_t value) { GetGUIState().m_MouseUsed = value != 0 ? 1 : 0; }

// ---------------------------------------------------------------- GUIClip

void GUIClip_CUSTOM_INTERNAL_CALL_Push(const Rectf& screenRect, const Vector2f& scrollOffset,
                                       const Vector2f& renderOffset, uint8_t resetOffset)
{
    // Push, Pop and SetMatrix change the clip state and hand it the current event as well. Unclip
    // and GetMatrix only ask it for a value and need no event.
    GetGUIState().GetClipState().Push(CurrentEvent(), screenRect, scrollOffset, renderOffset, resetOffset != 0);
}

void GUIClip_CUSTOM_Pop() { GetGUIState().GetClipState().Pop(CurrentEvent()); }

void GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Vector2(Vector2f& point)
{
    // The argument is both input and output: the caller's point is replaced by the result, so a
    // caller that still needs the old value must keep a copy.
    point = GetGUIState().GetClipState().Unclip(point);
}

Matrix4x4f GUIClip_CUSTOM_GetMatrix() { return GetGUIState().GetClipState().GetMatrix(); }

void GUIClip_CUSTOM_INTERNAL_CALL_SetMatrix(const Matrix4x4f& matrix)
{
    GetGUIState().GetClipState().SetMatrix(CurrentEvent(), matrix);
}

// ---------------------------------------------------------------- GUIStyleState

void GUIStyleState_CUSTOM_Init(ICallGUIStyleState self) { self.SetPtr(new GUIStyleState()); }

// Meant for records made by Init. An address from GUIStyle_CUSTOM_GetStyleStatePtr belongs to its
// style and must not be deleted through here. Deleting null does nothing, so an object without a
// record can be cleaned up.
void GUIStyleState_CUSTOM_Cleanup(ICallGUIStyleState self) { delete self.GetPtr(); }

void GUIStyleState_CUSTOM_SetBackgroundInternal(ICallGUIStyleState self, ScriptingObjectPtr texture)
{
    // An object that is not a Texture2D resolves to null, which leaves the state without a
    // background and raises no script error.
    GetRef(self).m_Background = PPtr<Texture2D>(Resolve<Texture2D>(texture));
}

ScriptingObjectPtr GUIStyleState_CUSTOM_GetBackgroundInternal(ICallGUIStyleState self)
{
    // The cast turns the stored reference into an object pointer, which is what the wrapper lookup
    // takes.
    return Scripting::ScriptingWrapperFor(static_cast<Texture2D*>(GetRef(self).m_Background));
}

void GUIStyleState_CUSTOM_INTERNAL_set_textColor(ICallGUIStyleState self, const ColorRGBAf& value)
{
    GetRef(self).m_TextColor = value;
}

// ---------------------------------------------------------------- RectOffset

void RectOffset_CUSTOM_Init(ICallRectOffset self) { self.SetPtr(new RectOffset()); }
// As with style states, this is for records made by Init. One reached through
// GUIStyle_CUSTOM_GetRectOffsetPtr is owned by its style and goes away with it.
void RectOffset_CUSTOM_Cleanup(ICallRectOffset self) { delete self.GetPtr(); }
int32_t RectOffset_Get_Custom_PropLeft(ICallRectOffset self) { return GetRef(self).m_Left; }
// When the record is one whose address came from a style, this write changes that style directly,
// with no further assignment.
void RectOffset_Set_Custom_PropLeft(ICallRectOffset self, int32_t value) { GetRef(self).m_Left = value; }
int32_t RectOffset_Get_Custom_PropRight(ICallRectOffset self) { return GetRef(self).m_Right; }
void RectOffset_Set_Custom_PropRight(ICallRectOffset self, int32_t value) { GetRef(self).m_Right = value; }
int32_t RectOffset_Get_Custom_PropTop(ICallRectOffset self) { return GetRef(self).m_Top; }
void RectOffset_Set_Custom_PropTop(ICallRectOffset self, int32_t value) { GetRef(self).m_Top = value; }
int32_t RectOffset_Get_Custom_PropBottom(ICallRectOffset self) { return GetRef(self).m_Bottom; }
void RectOffset_Set_Custom_PropBottom(ICallRectOffset self, int32_t value) { GetRef(self).m_Bottom = value; }

int32_t RectOffset_Get_Custom_PropHorizontal(ICallRectOffset self)
{
    const RectOffset& offset = GetRef(self);
    // The sum is formed at each read and not stored, so a new left or right value shows at once.
    // Left 4 and right 6 give 10; a negative side counts too, so -2 and 6 give 4.
    return offset.m_Left + offset.m_Right;
}

int32_t RectOffset_Get_Custom_PropVertical(ICallRectOffset self)
{
    const RectOffset& offset = GetRef(self);
    // Top 3 and bottom 5 give 8, by the same rule as the horizontal sum.
    return offset.m_Top + offset.m_Bottom;
}

Rectf RectOffset_CUSTOM_INTERNAL_CALL_Remove(ICallRectOffset self, const Rectf& rect)
{
    // The rectangle passed in is const; the result comes back as a separate value.
    return GetRef(self).Remove(rect);
}

// ---------------------------------------------------------------- GUIStyle

void GUIStyle_CUSTOM_Init(ICallGUIStyle self) { self.SetPtr(new GUIStyle()); }
// Deleting the style also ends the state and offset records whose addresses the two pointer
// getters below hand out. Nothing may use such an address afterwards.
void GUIStyle_CUSTOM_Cleanup(ICallGUIStyle self) { delete self.GetPtr(); }

ScriptingStringPtr GUIStyle_Get_Custom_PropName(ICallGUIStyle self)
{
    const std::string& name = GetRef(self).m_Name;
    // A reference to the name is enough, because the style outlives this call and the script
    // string is built from the characters before it returns.
    return scripting_string_new(name.c_str(), unsigned(name.size()));
}

void GUIStyle_Set_Custom_PropName(ICallGUIStyle self, ICallString value)
{
    GetRef(self).m_Name = value.AsUTF8();
}

// The script side passes indices 0 to 7 and 0 to 3; any other index gives
// no record (0) instead of an address outside the style.
intptr_t GUIStyle_CUSTOM_GetStyleStatePtr(ICallGUIStyle self, int32_t index)
{
    GUIStyle& style = GetRef(self);
    // The result is the address of the style's own record, not a copy, so writes through it change
    // this style. The range test runs before GetStyleState is called: index 7 still gets an
    // address, while 8 and -1 get 0.
    return index >= 0 && index < 8 ? reinterpret_cast<intptr_t>(&style.GetStyleState(index)) : 0;
}

intptr_t GUIStyle_CUSTOM_GetRectOffsetPtr(ICallGUIStyle self, int32_t index)
{
    GUIStyle& style = GetRef(self);
    // Works like the state getter with four records: index 3 is the last one, and 4 gives 0.
    return index >= 0 && index < 4 ? reinterpret_cast<intptr_t>(&style.GetRectOffset(index)) : 0;
}

void GUIStyle_CUSTOM_AssignRectOffset(ICallGUIStyle self, int32_t index, intptr_t source)
{
    GUIStyle& style = GetRef(self);
    // A bad index or a zero source is ignored without an error. The style was fetched before this
    // test, so a script object without a style raises even when the other arguments are bad.
    if (index < 0 || index >= 4 || source == 0)
        return;
    // Assigns into the record the style already has, so its address stays the same and holders of
    // it see the new values. The source stays with its owner.
    style.GetRectOffset(index) = *reinterpret_cast<const RectOffset*>(source);
}

int32_t GUIStyle_Get_Custom_PropImagePosition(ICallGUIStyle self) { return GetRef(self).m_ImagePosition; }
void GUIStyle_Set_Custom_PropAlignment(ICallGUIStyle self, int32_t value) { GetRef(self).m_Alignment = value; }
bool GUIStyle_Get_Custom_PropWordWrap(ICallGUIStyle self) { return GetRef(self).m_WordWrap; }
void GUIStyle_Set_Custom_PropWordWrap(ICallGUIStyle self, uint8_t value) { GetRef(self).m_WordWrap = value != 0; }

void GUIStyle_CUSTOM_INTERNAL_set_contentOffset(ICallGUIStyle self, const Vector2f& value)
{
    GetRef(self).m_ContentOffset = value;
}

float GUIStyle_Get_Custom_PropFixedWidth(ICallGUIStyle self) { return GetRef(self).m_FixedWidth; }
float GUIStyle_Get_Custom_PropFixedHeight(ICallGUIStyle self) { return GetRef(self).m_FixedHeight; }
void GUIStyle_Set_Custom_PropFixedHeight(ICallGUIStyle self, float value) { GetRef(self).m_FixedHeight = value; }
bool GUIStyle_Get_Custom_PropStretchWidth(ICallGUIStyle self) { return GetRef(self).m_StretchWidth; }

void GUIStyle_Set_Custom_PropStretchWidth(ICallGUIStyle self, uint8_t value)
{
    GetRef(self).m_StretchWidth = value != 0;
}

bool GUIStyle_Get_Custom_PropStretchHeight(ICallGUIStyle self) { return GetRef(self).m_StretchHeight; }

void GUIStyle_Set_Custom_PropStretchHeight(ICallGUIStyle self, uint8_t value)
{
    GetRef(self).m_StretchHeight = value != 0;
}

// The calls that measure or draw take the style as an address and go through StyleAt, so its
// precondition applies to them instead of the exception from GetRef.
float GUIStyle_CUSTOM_Internal_GetLineHeight(intptr_t target) { return StyleAt(target).GetLineHeight(); }

ScriptingObjectPtr GUIStyle_CUSTOM_GetFontInternal(ICallGUIStyle self)
{
    return Scripting::ScriptingWrapperFor(static_cast<Font*>(GetRef(self).m_Font));
}

void GUIStyle_Set_Custom_PropFontSize(ICallGUIStyle self, int32_t value) { GetRef(self).m_FontSize = value; }
void GUIStyle_Set_Custom_PropFontStyle(ICallGUIStyle self, int32_t value) { GetRef(self).m_FontStyle = value; }

void GUIStyle_CUSTOM_Internal_Draw(ScriptingObjectPtr content, const Internal_DrawArguments& arguments)
{
    GUIState& state = GetGUIState();
    // The caller decides the look: hover, active, on and keyboard focus arrive as bytes in the
    // argument struct, next to the style's address and the position.
    StyleAt(arguments.target)
        .Draw(state, arguments.position, MonoGUIContentToTempNative(content), arguments.isHover != 0,
              arguments.isActive != 0, arguments.on != 0, arguments.hasKeyboardFocus != 0);
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_Draw2(intptr_t style, const Rectf& position, ScriptingObjectPtr content,
                                                  int32_t controlID, uint8_t on)
{
    GUIState& state = GetGUIState();
    // This overload of Draw gets a control ID in place of the hover, active and focus flags. Only
    // the on flag still comes from the caller.
    StyleAt(style).Draw(state, position, MonoGUIContentToTempNative(content), controlID, on != 0);
}

// An object that is not a font resolves to null, and SetDefaultFont is then called with null.
void GUIStyle_CUSTOM_SetDefaultFont(ScriptingObjectPtr font) { GUIStyle::SetDefaultFont(Resolve<Font>(font)); }

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition(intptr_t target, const Rectf& position,
                                                                   ScriptingObjectPtr content, int32_t cursorIndex,
                                                                   Vector2f& result)
{
    // cursorIndex is passed on as it came, with no adjustment to the length of the text.
    result = StyleAt(target).GetCursorPixelPosition(position, MonoGUIContentToTempNative(content), cursorIndex);
}

void GUIStyle_CUSTOM_Internal_CalcSize(intptr_t target, ScriptingObjectPtr content, Vector2f& result)
{
    // Measuring depends on the real content in any event, so the conversion takes no drawn flag.
    // Limiting it to repaints, as the label does, would measure content that had not been
    // converted.
    result = StyleAt(target).CalcSize(MonoGUIContentToTempNative(content));
}

void GUIStyle_CalcSizeOfFields(intptr_t target, const ScriptGUIContentFields* content, Vector2f& result)
{
    // The counterpart for content given as a struct of fields. It has to agree with the version
    // above, as both measure with the same CalcSize.
    result = StyleAt(target).CalcSize(MonoGUIContentToTempNative(content));
}

float GUIStyle_CUSTOM_Internal_CalcHeight(intptr_t target, ScriptingObjectPtr content, float width)
{
    // Here the width is an input and the height is worked out for it, whereas CalcSize is given no
    // width.
    return StyleAt(target).CalcHeight(MonoGUIContentToTempNative(content), width);
}

void GUIStyle_CUSTOM_Internal_CalcMinMaxWidth(intptr_t target, ScriptingObjectPtr content, float& minWidth,
                                              float& maxWidth)
{
    // Both results are written through the addresses of the caller's variables. As these are
    // references, neither pointer handed on is null.
    StyleAt(target).CalcMinMaxWidth(MonoGUIContentToTempNative(content), &minWidth, &maxWidth);
}
