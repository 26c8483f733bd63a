// GUIStyle, GUIStyleState and RectOffset: script handles of native style
// records. A style owns its native record (made by Init, freed when the
// handle goes); state and offset handles either borrow a record inside a
// style or own a standalone one. Every value lives natively and is reached
// through the registered native functions.
//
// A style caches its state and offset handles, and a borrowing handle
// must not outlive the record it points into. Under reference counting a
// handle that held its style would make a cycle that is never freed, so
// the handle points back without a reference, and a style that goes away
// while a handle of it is still held elsewhere first gives that handle a
// standalone record of its own (nothing can reach the style any more, so
// nothing can tell the copy from the original).
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "ScriptAPI/VexelEngine/Color.h"
#include "ScriptAPI/VexelEngine/GUIContent.h"
#include "ScriptAPI/VexelEngine/GUILayoutMemory.h"
#include "ScriptAPI/VexelEngine/Rect.h"

class Font;

namespace VexelEngine
{
enum ImagePosition : int32_t
{
    ImagePosition_ImageLeft = 0,
    ImagePosition_ImageAbove = 1,
    ImagePosition_ImageOnly = 2,
    ImagePosition_TextOnly = 3,
};

enum TextAnchor : int32_t
{
    TextAnchor_UpperLeft = 0,
    TextAnchor_UpperCenter = 1,
    TextAnchor_UpperRight = 2,
    TextAnchor_MiddleLeft = 3,
    TextAnchor_MiddleCenter = 4,
    TextAnchor_MiddleRight = 5,
    TextAnchor_LowerLeft = 6,
    TextAnchor_LowerCenter = 7,
    TextAnchor_LowerRight = 8,
};
VX_SCRIPT_ENUM(TextAnchor)

enum FontStyle : int32_t
{
    FontStyle_Normal = 0,
    FontStyle_Bold = 1,
    FontStyle_Italic = 2,
    FontStyle_BoldAndItalic = 3,
};
VX_SCRIPT_ENUM(FontStyle)

// The argument record of the flag form of drawing; shared in layout with
// the native body.
struct Internal_DrawArguments
{
    intptr_t target = 0;
    Rect position;
    int32_t isHover = 0;
    int32_t isActive = 0;
    int32_t on = 0;
    int32_t hasKeyboardFocus = 0;
};

class GUIStyle;

class RectOffset : public vx::NativeOwnedObject
{
    VX_SCRIPT_CLASS(RectOffset, vx::NativeOwnedObject)
    // Every layout group has one for its margin.
    VX_GUI_LAYOUT_MEMORY

    // A standalone record of four zeros.
    RectOffset();
    RectOffset(int32_t left, int32_t right, int32_t top, int32_t bottom);
    // Borrows the record at source inside sourceStyle.
    RectOffset(GUIStyle* sourceStyle, void* source);
    ~RectOffset() override;

    // In line for what this handle knows: every layout group reads its
    // style's margin and sets its own on every reuse.
    int32_t left() { return m_ValuesKnown ? m_Values[0] : ReadValue(0); }
    void set_left(int32_t value) { SetValue(0, value); }
    int32_t right() { return m_ValuesKnown ? m_Values[1] : ReadValue(1); }
    void set_right(int32_t value) { SetValue(1, value); }
    int32_t top() { return m_ValuesKnown ? m_Values[2] : ReadValue(2); }
    void set_top(int32_t value) { SetValue(2, value); }
    int32_t bottom() { return m_ValuesKnown ? m_Values[3] : ReadValue(3); }
    void set_bottom(int32_t value) { SetValue(3, value); }
    // The four values at once, for a layout group, which copies its
    // style's margin whenever it is given a style.
    struct Values
    {
        int32_t left;
        int32_t right;
        int32_t top;
        int32_t bottom;
    };
    Values AllValues()
    {
        Values values;
        if (m_ValuesKnown)
            values = Values{m_Values[0], m_Values[1], m_Values[2], m_Values[3]};
        else
            ReadAllValues(values);
        return values;
    }
    int32_t horizontal();
    int32_t vertical();
    Rect Remove(Rect rect);
    vx::String ToString();

    // Trades the borrowed record for a standalone copy (its style is going).
    void Detach();
    // Values set from now on wait in this handle until the record is handed
    // to a native call (a layout group's own margin: see m_Unwritten).
    void DeferWrites() { m_DefersWrites = m_ValuesKnown; }
    // The record with every value set through this handle written to it,
    // for a native call that reads the record itself.
    void* WrittenRecord()
    {
        if (m_Unwritten != 0)
            WriteOut();
        return m_Ptr;
    }

    // The two ends along one axis: left and right, or top and bottom.
    // Within one layout pass (pass not 0) they are read once per axis, as
    // the layout reads every entry's margin in every pass; a write through
    // this handle, or to its style's margin, makes the next read ask again.
    // Given back in a register: the layout stores them at once, and two
    // values written through references and read back as one word would
    // wait on the writes.
    struct Ends
    {
        int32_t lead;
        int32_t trail;
    };
    // What this handle knows answers in line; only a read of the record is
    // a call.
    Ends EndsAlong(bool horizontal, uint64_t pass)
    {
        const int axis = horizontal ? 0 : 1;
        if (m_ValuesKnown)
            return Ends{m_Values[2 * axis], m_Values[2 * axis + 1]};
        if (pass != 0 && m_EndsPass[axis] == pass)
            return Ends{m_Ends[axis][0], m_Ends[axis][1]};
        return ReadEndsAlong(horizontal, pass);
    }
    // The record was written past this handle (its style's margin assigned).
    void ForgetKeptEnds() { m_EndsPass[0] = m_EndsPass[1] = 0; }

    GUIStyle* m_SourceStyle = nullptr;

private:
    // In line at every setter: a layout group sets its four margin values
    // on every reuse, mostly to what they already are, and the index is
    // then a constant.
    __attribute__((always_inline)) void SetValue(int index, int32_t value)
    {
        if (m_ValuesKnown && m_Values[index] == value)
            return;
        if (m_DefersWrites)
        {
            m_Values[index] = value;
            m_Unwritten |= uint8_t(1u << index);
            ForgetKeptEnds();
            return;
        }
        WriteValue(index, value);
    }
    int32_t ReadValue(int index);
    // Into memory, not returned in two registers: the caller takes the four
    // values as one word, and two register halves stored and read back as
    // one cannot be forwarded (a stall on every layout group's reuse).
    void ReadAllValues(Values& values);
    void WriteValue(int index, int32_t value);
    void WriteOut();
    Ends ReadEndsAlong(bool horizontal, uint64_t pass);

    // A standalone record made by this handle is reached only through it
    // (a borrowed one is also written by its style's own code): its values
    // as this handle last wrote them answer reads without a call, and a
    // write of the value it already holds is skipped.
    bool m_ValuesKnown = false;
    int32_t m_Values[4] = {0, 0, 0, 0};  // left, right, top, bottom
    // Such a record is read natively only when handed to a native call
    // (WrittenRecord). With DeferWrites, values set before then wait here,
    // one bit per value: a layout group sets its margin to zeros on reuse
    // and to its children's ends when measured, every event, and would
    // write the record twice per value each time.
    bool m_DefersWrites = false;
    uint8_t m_Unwritten = 0;
    uint64_t m_EndsPass[2] = {0, 0};
    int32_t m_Ends[2][2] = {{0, 0}, {0, 0}};
};

class GUIStyleState : public vx::NativeOwnedObject
{
    VX_SCRIPT_CLASS(GUIStyleState, vx::NativeOwnedObject)

    // A standalone record: no background, text colour (0, 0, 0, 1).
    GUIStyleState();
    // The caller refreshes the background reference once the handle is held.
    GUIStyleState(GUIStyle* sourceStyle, void* source);
    ~GUIStyleState() override;

    void RefreshAssetReference();
    void set_background(const vx::Ref<Object>& value);
    const vx::Ref<Object>& background() const { return m_BackgroundInternal; }
    void set_textColor(Color value);
    // Trades the borrowed record for a standalone one with the same
    // background (its style is going; the text colour has no reader).
    void Detach();

    GUIStyle* m_SourceStyle = nullptr;
    vx::Ref<Object> m_BackgroundInternal;
};

class GUIStyle : public vx::NativeOwnedObject
{
    VX_SCRIPT_CLASS(GUIStyle, vx::NativeOwnedObject)

    GUIStyle();
    ~GUIStyle() override;

    // The shared empty style: the same object on every call. In line, one
    // pointer tested after the first call: the layout asks for it several
    // times per control of every event.
    static const vx::Ref<GUIStyle>& none() { return s_NoneHandle != nullptr ? *s_NoneHandle : MakeNone(); }
    static const vx::Ref<GUIStyle>* s_NoneHandle;
    static const vx::Ref<GUIStyle>& MakeNone();
    static bool showKeyboardFocus;

    const vx::Ref<GUIStyleState>& normal() { return State(m_Normal, 0); }
    const vx::Ref<GUIStyleState>& hover() { return State(m_Hover, 1); }
    const vx::Ref<GUIStyleState>& active() { return State(m_Active, 2); }
    const vx::Ref<GUIStyleState>& focused() { return State(m_Focused, 3); }
    const vx::Ref<GUIStyleState>& onNormal() { return State(m_OnNormal, 4); }
    const vx::Ref<GUIStyleState>& onHover() { return State(m_OnHover, 5); }
    const vx::Ref<GUIStyleState>& onActive() { return State(m_OnActive, 6); }
    const vx::Ref<GUIStyleState>& onFocused() { return State(m_OnFocused, 7); }
    // The layout reads margins and paddings for every entry of every pass:
    // once made, the handle is returned here without a call.
    const vx::Ref<RectOffset>& border() { return m_Border.IsNull() ? Offset(m_Border, 0) : m_Border; }
    const vx::Ref<RectOffset>& margin() { return m_Margin.IsNull() ? Offset(m_Margin, 1) : m_Margin; }
    const vx::Ref<RectOffset>& padding() { return m_Padding.IsNull() ? Offset(m_Padding, 2) : m_Padding; }
    // Copies the offset's values into the style's margin; a null offset
    // raises the null-reference error.
    void set_margin(const vx::Ref<RectOffset>& value);

    void CreateObjectReferences();

    vx::String name();
    void set_name(const vx::String& value);
    ImagePosition imagePosition();
    void set_alignment(TextAnchor value);
    bool wordWrap();
    void set_wordWrap(bool value);
    void set_contentOffset(Vector2 value);
    float fixedWidth();
    float fixedHeight();
    void set_fixedHeight(float value);
    bool stretchWidth();
    void set_stretchWidth(bool value);
    bool stretchHeight();
    void set_stretchHeight(bool value);
    void set_fontSize(int32_t value);
    void set_fontStyle(FontStyle value);
    // The native line height, rounded half away from zero.
    float lineHeight();
    bool isHeightDependantOnWidth();
    // Whether the style stretches along each axis without a fixed size
    // there (what every layout entry takes from its style): the four
    // fields read in one call.
    void StretchAlongAxes(bool& width, bool& height);
    // Whether the style stretches along one axis and its fixed size there.
    // Within one layout pass (pass not 0) they are read once per axis, as
    // every group of the style asks in every pass; a write through this
    // handle makes the next read ask again.
    // What is kept answers in line; only a read of the record is a call.
    void SizingAlong(bool horizontal, uint64_t pass, bool& stretch, float& fixed)
    {
        const int axis = horizontal ? 0 : 1;
        if (pass != 0 && m_SizingPass[axis] == pass)
        {
            stretch = m_KeptStretch[axis];
            fixed = m_KeptFixed[axis];
            return;
        }
        ReadSizingAlong(horizontal, pass, stretch, fixed);
    }
    void ReadSizingAlong(bool horizontal, uint64_t pass, bool& stretch, float& fixed);

    void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    void Draw(Rect position, const vx::Ref<GUIContent>& content, int32_t controlID) { Draw(position, content, controlID, false); }
    // A null content logs an error and draws nothing.
    void Draw(Rect position, const vx::Ref<GUIContent>& content, int32_t controlID, bool on);
    static void Internal_Draw(intptr_t target, Rect position, const vx::Ref<GUIContent>& content, bool isHover,
                              bool isActive, bool on, bool hasKeyboardFocus);
    static void Internal_Draw2(intptr_t target, Rect position, const vx::Ref<GUIContent>& content, int32_t controlID,
                               bool on);
    Vector2 GetCursorPixelPosition(Rect position, const vx::Ref<GUIContent>& content, int32_t cursorStringIndex);
    Vector2 CalcSize(const vx::Ref<GUIContent>& content);
    float CalcHeight(const vx::Ref<GUIContent>& content, float width);
    void CalcMinMaxWidth(const vx::Ref<GUIContent>& content, float& minWidth, float& maxWidth);
    // Everything but the text (and the width a height is measured for)
    // that CalcMinMaxWidth's and CalcHeight's answers for a content without
    // an image depend on, as the engine's own bodies measure: the native
    // style and its fields that measuring reads, the font it measures in
    // (by address and layout serial, as the text mesh cache knows a font).
    // False when an answer may depend on anything else: a content with an
    // image, a registered native other than the engine's body (a test's
    // stand-in), no font.
    struct MeasureInputs
    {
        const void* style = nullptr;
        const void* font = nullptr;
        int32_t fontSerial = 0, fontID = 0, dynamicFont = 0;
        uint32_t fixedWidth = 0, fixedHeight = 0;
        int32_t fontSize = 0, fontStyle = 0, alignment = 0, imagePosition = 0;
        int32_t paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0, richText = 0, wordWrap = 0;
        // Compared with the rest: the block has no padding of its own.
        int32_t unused = 0;
        bool operator==(const MeasureInputs& o) const;
    };
    bool GetMeasureInputs(const GUIContent& content, MeasureInputs& inputs) const;
    // The inputs as one number, for a caller that keeps answers: the same
    // number while this style reads the same inputs as at its last call,
    // a number no other call has given (from any style) once they differ;
    // 0 where GetMeasureInputs is false. A kept answer for the same text
    // and the same number is the answer a measure would give. forSize: the
    // answer is CalcSize's (which reads the same fields of the style and
    // its font), whose registered native must then be the engine's body.
    uint64_t MeasureKey(const GUIContent& content, bool forSize);
    static void SetDefaultFont(const vx::Ref<Object>& font);

    vx::String ToString();
    // The style of that name in the current skin, or the error style.
    static vx::Ref<GUIStyle> op_Implicit(const vx::String& str);

    intptr_t Ptr() const { return reinterpret_cast<intptr_t>(m_Ptr); }

    void ForgetKeptSizing() { m_SizingPass[0] = m_SizingPass[1] = m_KeyPass = 0; }
    // The inputs MeasureKey read last and the number it gave them.
    MeasureInputs m_KeyedInputs;
    uint64_t m_MeasureKey = 0;
    // The layout pass in which MeasureKey last gave m_MeasureKey for a
    // width or height measure (0: none). Within one pass no script code
    // runs and no style is written (as SizingAlong relies on), so the
    // answer holds for the rest of it: every wrapped text's width and
    // height measures ask in every pass.
    uint64_t m_KeyPass = 0;

    uint64_t m_SizingPass[2] = {0, 0};
    bool m_KeptStretch[2] = {false, false};
    float m_KeptFixed[2] = {0.0f, 0.0f};

    vx::Ref<GUIStyleState> m_Normal, m_Hover, m_Active, m_Focused, m_OnNormal, m_OnHover, m_OnActive, m_OnFocused;
    vx::Ref<RectOffset> m_Border, m_Padding, m_Margin, m_Overflow;
    vx::Ref<Object> m_FontInternal;

private:
    // The inputs once the natives are known to be the engine's bodies.
    bool ReadMeasureInputs(const GUIContent& content, MeasureInputs& inputs) const;
    // The font a keyed measure reads, or null when the measure is not keyed
    // (no native style, an image, another content reader, no font).
    const ::Font* MeasuredFont(const GUIContent& content) const;
    const vx::Ref<GUIStyleState>& State(vx::Ref<GUIStyleState>& field, int32_t index);
    const vx::Ref<RectOffset>& Offset(vx::Ref<RectOffset>& field, int32_t index);
};
}
