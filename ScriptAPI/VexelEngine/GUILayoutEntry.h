// The automatic layout's leaves: GUILayoutOption (one caller override of
// an entry's size or stretch), GUILayoutEntry (a control's wished sizes,
// stretch weights, style and placed rectangle) and GUIWordWrapSizer (an
// entry whose height follows the width it is given).
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptAPI/VexelEngine/GUILayoutMemory.h"
#include "ScriptAPI/VexelEngine/GUIStyle.h"

namespace VexelEngine
{
class GUILayoutOption : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(GUILayoutOption, vx::ScriptObject)

    enum Type : int32_t
    {
        fixedWidth = 0,
        fixedHeight = 1,
        minWidth = 2,
        maxWidth = 3,
        minHeight = 4,
        maxHeight = 5,
        stretchWidth = 6,
        stretchHeight = 7,
        alignStart = 8,
        alignMiddle = 9,
        alignEnd = 10,
        alignJustify = 11,
        equalSize = 12,
        spacing = 13,
    };

    // The value is boxed: a float for the size kinds, an int for the
    // stretch kinds and spacing. Reading it as the other kind raises the
    // invalid-cast error.
    GUILayoutOption(Type type, float value) : type(type), m_IsInt(false), m_Float(value) {}
    GUILayoutOption(Type type, int32_t value) : type(type), m_IsInt(true), m_Int(value) {}

    float FloatValue() const;
    int32_t IntValue() const;
    void SetValue(int32_t value) { m_IsInt = true, m_Int = value; }

    Type type;

private:
    bool m_IsInt;
    float m_Float = 0.0f;
    int32_t m_Int = 0;
};

typedef vx::Array<vx::Ref<GUILayoutOption>> GUILayoutOptionArray;
typedef vx::Ref<GUILayoutOptionArray> GUILayoutOptions;

class GUILayoutEntry : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(GUILayoutEntry, vx::ScriptObject)
    VX_GUI_LAYOUT_MEMORY

    // A null style becomes the empty style.
    GUILayoutEntry(float minWidth, float maxWidth, float minHeight, float maxHeight, const vx::Ref<GUIStyle>& style);
    // A null style is kept, and fails when its settings are applied.
    GUILayoutEntry(float minWidth, float maxWidth, float minHeight, float maxHeight, const vx::Ref<GUIStyle>& style,
                   const GUILayoutOptions& options);
    // Gives an entry of this exact class that nothing else holds the state
    // the constructor with options gives a new one, so the layout can take
    // it again instead of making another object.
    void Reuse(float minWidth, float maxWidth, float minHeight, float maxHeight, const vx::Ref<GUIStyle>& style,
               const GUILayoutOptions& options);

    const vx::Ref<GUIStyle>& style() const { return m_Style; }
    void set_style(const vx::Ref<GUIStyle>& value);
    virtual const vx::Ref<RectOffset>& margin();

    virtual void CalcWidth() {}
    virtual void CalcHeight() {}
    virtual void SetHorizontal(float x, float width);
    virtual void SetVertical(float y, float height);
    virtual void ApplyStyleSettings(const vx::Ref<GUIStyle>& style);
    virtual void ApplyOptions(const GUILayoutOptions& options);
    virtual vx::String ToString();

    // CalcSize's answer for the content in the style (a control whose
    // style does not wrap is measured so in every layout event), kept from
    // this entry's last measure while its text (the same string object,
    // held) and every input of the style's measure stay: the entry the next
    // layout event takes again at the same place then does not ask the
    // text mesh cache again. Anything not keyed (an image, a stand-in
    // native, no font) is measured every time.
    Vector2 MeasuredSize(GUIStyle& style, const vx::Ref<GUIContent>& content);
    // The same for the text temporary refilled with the text, refilled only
    // when a measure is made.
    Vector2 MeasuredSize(GUIStyle& style, const vx::String& text);
    // Lets go of the kept measure and its text (a spare left over at the
    // end of a layout event).
    void ForgetSize() { m_KeptSize = KeptSize(); }

    float minWidth = 0.0f;
    float maxWidth = 0.0f;
    float minHeight = 0.0f;
    float maxHeight = 0.0f;
    Rect rect;
    int32_t stretchWidth = 0;
    int32_t stretchHeight = 0;
    vx::Ref<GUIStyle> m_Style;

    // Spaces put in front of ToString's text.
    static int32_t indent;
    // The layout pass under way (see LayoutPass), 0 outside any.
    static uint64_t CurrentPass() { return sCurrentMarginPass; }

    // The two ends of the margin along one axis (left and right, or top and
    // bottom). Inside a layout pass (LayoutPass) each axis is read from the
    // margin once and kept for the rest of the pass; outside one every call
    // reads the margin.
    struct MarginEnds
    {
        int32_t lead;
        int32_t trail;
        int32_t Sum() const { return lead + trail; }
    };
    // The kept ends are tested in line: the layout asks for every entry's
    // margin in both its measuring and its placing call of every pass.
    MarginEnds MarginAlong(bool horizontal)
    {
        const int axis = horizontal ? 0 : 1;
        if (sCurrentMarginPass != 0 && m_MarginPass[axis] == sCurrentMarginPass)
            return m_KeptMargin[axis];
        return ReadMarginAlong(horizontal);
    }
    // For a group that sets its own margin during the pass: the kept ends
    // follow what it set.
    void KeepMarginAlong(bool horizontal, int32_t lead, int32_t trail);

    // While one is alive, margins are kept per entry and axis: no script
    // code runs between the measuring and placing calls of a layout, and
    // the only margins written meanwhile are the groups' own (through
    // KeepMarginAlong). Nested passes share the outermost one.
    class LayoutPass
    {
    public:
        LayoutPass();
        ~LayoutPass();
        LayoutPass(const LayoutPass&) = delete;
        LayoutPass& operator=(const LayoutPass&) = delete;

    private:
        bool m_Outermost;
    };

private:
    MarginEnds ReadMarginAlong(bool horizontal);

    // Not part of the entry's data.
    struct KeptSize
    {
        vx::String text;
        uint64_t key = 0;  // the style's measure key then; 0: nothing kept
        float width = 0.0f, height = 0.0f;
    };
    KeptSize m_KeptSize;
    // The kept size for the text with the rest of its content (for the key:
    // its image), or a measure through measure().
    template <class MeasureNow>
    Vector2 KeptOrMeasured(GUIStyle& style, const GUIContent* rest, const vx::String& text, MeasureNow&& measure);

    // The pass margins are kept for, 0 outside any.
    static uint64_t sCurrentMarginPass;
    // The pass each axis's ends were kept in (0: none); passes count from 1.
    uint64_t m_MarginPass[2] = {0, 0};
    MarginEnds m_KeptMargin[2] = {{0, 0}, {0, 0}};

protected:
    // For the groups, which set their own fields before the style.
    GUILayoutEntry() = default;
    void Construct(float minWidth, float maxWidth, float minHeight, float maxHeight, const vx::Ref<GUIStyle>& style);
    // The class name printed by ToString.
    virtual const char* ClassName() const { return "VexelEngine.GUILayoutEntry"; }
};

class GUIWordWrapSizer : public GUILayoutEntry
{
    VX_SCRIPT_CLASS(GUIWordWrapSizer, GUILayoutEntry)

    GUIWordWrapSizer(const vx::Ref<GUIStyle>& style, const vx::Ref<GUIContent>& content,
                     const GUILayoutOptions& options);

    // Gives a sizer of this exact class that nothing else holds the state
    // the constructor gives a new one (its content copied in place when
    // only the sizer holds it), so the layout can take it again instead of
    // making two objects per wrapped control per layout event.
    void Reuse(const vx::Ref<GUIStyle>& style, const vx::Ref<GUIContent>& content, const GUILayoutOptions& options);
    // The same for the text temporary refilled with the text (its content
    // copy takes the text and the temporary's image and tooltip).
    void Reuse(const vx::Ref<GUIStyle>& style, const vx::String& text, const GUILayoutOptions& options);

    void CalcWidth() override;
    void CalcHeight() override;
    // Lets go of the last width measure's text (a spare left over at the
    // end of a layout event).
    void ForgetMeasure()
    {
        m_WidthMeasure = Measure();
        m_HeightMeasure = Measure();
    }

    vx::Ref<GUIContent> content;
    float forcedMinHeight = 0.0f;
    float forcedMaxHeight = 0.0f;

protected:
    const char* ClassName() const override { return "VexelEngine.GUIWordWrapSizer"; }

private:
    // The last width and height measures: the text each measured (held, so
    // that the same object is the same string), the style's inputs then,
    // the width a height was measured for, and the answers. A sizer is
    // taken again by the next layout event's request at its place, mostly
    // for the same text in the same style: measuring the width again asked
    // the text mesh cache for an entry only measurements use, which it
    // makes again and collects in every frame. Not part of the sizer's data.
    struct Measure
    {
        vx::String text;
        uint64_t key = 0;  // the style's measure key then; 0: nothing kept
        uint32_t width = 0;
        float answers[2] = {0.0f, 0.0f};
    };
    // The kept answers for the style's measure key, or false (then measure,
    // and keep).
    bool Kept(const Measure& measure, uint64_t key, uint32_t width) const;
    void Keep(Measure& measure, uint64_t key, uint32_t width, float first, float second);
    Measure m_WidthMeasure, m_HeightMeasure;
};

// Rounds halves away from zero (2.5 to 3, -2.5 to -3), as the C library's
// roundf does, in line: the layout rounds every entry's place and size of
// every pass, and the library's form is a call. Values of 2^23 and above
// have no fraction (infinities and NaN come back as they are); below it the
// truncated integer fits an int32_t and the fraction left is exact. The sign
// goes back on last, so -0.3 rounds to -0.
inline float RoundHalfAwayFromZero(float value)
{
    const float magnitude = __builtin_fabsf(value);
    if (!(magnitude < 8388608.0f))
        return value;
    float whole = float(int32_t(magnitude));
    if (magnitude - whole >= 0.5f)
        whole += 1.0f;
    return __builtin_copysignf(whole, value);
}
}
