// GUIStyle, GUIStyleState and RectOffset over their native functions.
#include "ScriptAPI/VexelEngine/GUIStyle.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "Runtime/Fonts/Font.h"
#include "Runtime/IMGUI/GUIBindings.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/GUILayoutEntry.h"
#include "ScriptAPI/VexelEngine/GUINativeHooks.h"
#include "ScriptAPI/VexelEngine/NativeRecordSelf.h"
#include "ScriptAPI/VexelEngine/Debug.h"
#include "ScriptAPI/VexelEngine/VexelString.h"

namespace VexelEngine
{
// Wraps the native style, state and offset records, reaching them through internal calls looked up
// by signature. A GUIStyle owns its record and hands out state and offset handles that borrow
// parts of it; its destructor detaches those still held elsewhere before the record goes. Readers
// on the layout's hot paths skip the call and read the record directly, but only when the
// registered native is the engine's own body. Values read during a layout pass are kept under that
// pass's number, so the writes that affect them also have to forget them.
typedef NativeRecordSelf Self;

bool GUIStyle::showKeyboardFocus = true;

// ---- RectOffset -------------------------------------------------------------

RectOffset::RectOffset()
{
    m_Ptr = CallOnStandIn(VX_ICALL("VexelEngine.RectOffset::Init()", void (*)(Self)), nullptr);
    // A new record holds four zeros.
    m_ValuesKnown = m_Ptr != nullptr;
}

// The delegated constructor has already created the record, so only its four values remain to be
// set.
RectOffset::RectOffset(int32_t left, int32_t right, int32_t top, int32_t bottom) : RectOffset()
{
    // Set through a stand-in: this handle is still being built.
    vx::Ref<RectOffset> standIn = vx::New<RectOffset>(nullptr, m_Ptr);
    standIn->set_left(left);
    standIn->set_right(right);
    standIn->set_top(top);
    standIn->set_bottom(bottom);
    standIn->m_Ptr = nullptr;  // the record stays ours
    // Written past this handle: what the stand-in wrote is what it holds.
    m_Values[0] = left;
    // The kept values follow the index order used throughout: 0 left, 1 right, 2 top, 3 bottom.
    m_Values[1] = right;
    m_Values[2] = top;
    m_Values[3] = bottom;
}

// A source style marks the record as borrowed. This constructor does not mark the values as known,
// since the record can change through the style without this handle hearing of it.
RectOffset::RectOffset(GUIStyle* sourceStyle, void* source) : m_SourceStyle(sourceStyle)
{
    m_Ptr = source;
}

RectOffset::~RectOffset()
{
    // Only an owned record is cleaned up here. A borrowed one is part of the source style's record
    // and goes with it.
    if (m_SourceStyle == nullptr && m_Ptr != nullptr)
        CallOnStandIn(VX_ICALL("VexelEngine.RectOffset::Cleanup()", void (*)(Self)), m_Ptr);
}

namespace
{
typedef int32_t (*RectOffsetGetter)(Self);

// Fixes the meaning of the index for reads; WriteRectOffsetValue has to use the same order, or
// values would be written to a different side than they are read from.
RectOffsetGetter RectOffsetGetterOf(int index)
{
    switch (index)
    {
    case 0: return VX_ICALL("VexelEngine.RectOffset::get_left()", RectOffsetGetter);
    case 1: return VX_ICALL("VexelEngine.RectOffset::get_right()", RectOffsetGetter);
    case 2: return VX_ICALL("VexelEngine.RectOffset::get_top()", RectOffsetGetter);
    default: return VX_ICALL("VexelEngine.RectOffset::get_bottom()", RectOffsetGetter);
    }
}

// Whether the four getters registered are the engine's own bodies, which
// read the record's fields (a null record is theirs to report).
bool RectOffsetGettersAreOwn()
{
    return IsOwnBody(RectOffsetGetterOf(0), &RectOffset_Get_Custom_PropLeft) &&
           IsOwnBody(RectOffsetGetterOf(1), &RectOffset_Get_Custom_PropRight) &&
           IsOwnBody(RectOffsetGetterOf(2), &RectOffset_Get_Custom_PropTop) &&
           IsOwnBody(RectOffsetGetterOf(3), &RectOffset_Get_Custom_PropBottom);
}
}

// Goes to the registered getter each time and keeps nothing.
int32_t RectOffset::ReadValue(int index) { return RectOffsetGetterOf(index)(SelfOf(this)); }

void RectOffset::ReadAllValues(Values& values)
{
    // Every layout group of every Layout event reads its style's margin,
    // mostly the empty style's borrowed record: read in place when the
    // getters would only read it.
    if (m_Ptr != nullptr && RectOffsetGettersAreOwn())
    {
        // The record pointer is untyped in the handle; seeing the engine's own getters registered
        // is what justifies reading it as this native type.
        const ::RectOffset& record = *static_cast<const ::RectOffset*>(m_Ptr);
        values = Values{record.m_Left, record.m_Right, record.m_Top, record.m_Bottom};
        return;
    }
    // Also taken for a null record, so that the getter can report it. The calls run in index
    // order, left to bottom.
    const int32_t left = ReadValue(0);
    const int32_t right = ReadValue(1);
    const int32_t top = ReadValue(2);
    values = Values{left, right, top, ReadValue(3)};
}

namespace
{
typedef void (*RectOffsetSetter)(Self, int32_t);

// Takes the self argument instead of being a member, so that the direct write and the delayed
// WriteOut share one choice of native.
void WriteRectOffsetValue(Self self, int index, int32_t value)
{
    switch (index)
    {
    case 0: VX_ICALL("VexelEngine.RectOffset::set_left(System.Int32)", RectOffsetSetter)(self, value); break;
    case 1: VX_ICALL("VexelEngine.RectOffset::set_right(System.Int32)", RectOffsetSetter)(self, value); break;
    case 2: VX_ICALL("VexelEngine.RectOffset::set_top(System.Int32)", RectOffsetSetter)(self, value); break;
    default: VX_ICALL("VexelEngine.RectOffset::set_bottom(System.Int32)", RectOffsetSetter)(self, value); break;
    }
}
}

void RectOffset::WriteValue(int index, int32_t value)
{
    // The native is written first and the kept copy second, so a call that throws leaves the copy
    // as it was.
    WriteRectOffsetValue(SelfOf(this), index, value);
    if (m_ValuesKnown)
        m_Values[index] = value;
    // The ends kept by ReadEndsAlong may include the old value, and a later read in the same pass
    // would return it.
    ForgetKeptEnds();
}

// Writes the sides whose bit is set in the mask, bit 0 for left up to bit 3 for bottom. A mask of
// 5 (binary 0101) writes left and top and leaves right and bottom alone.
void RectOffset::WriteOut()
{
    // A value set and set back is written again: harmless.
    const uint8_t unwritten = m_Unwritten;
    // Cleared before the calls, so a WriteOut entered while they run finds nothing left to do.
    m_Unwritten = 0;
    for (int index = 0; index < 4; ++index)
        if (unwritten & (1u << index))
            WriteRectOffsetValue(SelfOf(this), index, m_Values[index]);
}

// With known values the sum needs no call, and it also counts a side that was set but not yet
// written to the record: left 4 and right 6 give 10. A borrowed record whose values are not known
// is asked through the native.
int32_t RectOffset::horizontal()
{
    if (m_ValuesKnown)
        return m_Values[0] + m_Values[1];
    return VX_ICALL("VexelEngine.RectOffset::get_horizontal()", int32_t (*)(Self))(SelfOf(this));
}

int32_t RectOffset::vertical()
{
    if (m_ValuesKnown)
        return m_Values[2] + m_Values[3];
    return VX_ICALL("VexelEngine.RectOffset::get_vertical()", int32_t (*)(Self))(SelfOf(this));
}

// Reads the two sides along one axis and keeps them under the pass number, each axis with its own
// stamp. For left 4, right 6, top 2, bottom 3 the horizontal ends are 4 and 6, the vertical ones 2
// and 3. Reading one axis does not make the other count as read.
RectOffset::Ends RectOffset::ReadEndsAlong(bool horizontal, uint64_t pass)
{
    const int axis = horizontal ? 0 : 1;
    const int32_t lead = horizontal ? left() : top();
    const int32_t trail = horizontal ? right() : bottom();
    m_EndsPass[axis] = pass;
    m_Ends[axis][0] = lead;
    m_Ends[axis][1] = trail;
    return Ends{lead, trail};
}

Rect RectOffset::Remove(Rect rect)
{
    // The native works on the record, not on the kept values, so sides still waiting to be written
    // must reach it first.
    WrittenRecord();
    return VX_ICALL("VexelEngine.RectOffset::INTERNAL_CALL_Remove(VexelEngine.RectOffset,VexelEngine.Rect&)",
                    Rect (*)(Self, Rect&))(SelfOf(this), rect);
}

// Turns a borrowed handle into an owner with the same four values, so that it can outlive its
// style. ~GUIStyle calls it while the style's record still exists.
void RectOffset::Detach()
{
    // Read before anything else changes: after Init the handle points to a new record, and the old
    // values are out of reach.
    const int32_t values[] = {left(), right(), top(), bottom()};
    // From here on the handle counts as owner, and its destructor will clean up the new record.
    // The old one is not freed, being the style's.
    m_SourceStyle = nullptr;
    VX_ICALL("VexelEngine.RectOffset::Init()", void (*)(Self))(SelfOf(this));
    // The new record is this handle's own, four zeros until set.
    m_ValuesKnown = m_Ptr != nullptr;
    // Brings the kept values in line with the zeros of the new record before the setters run on
    // top of them.
    m_Values[0] = m_Values[1] = m_Values[2] = m_Values[3] = 0;
    // The ends kept so far were read from the style's record, which this handle no longer uses.
    ForgetKeptEnds();
    set_left(values[0]);
    set_right(values[1]);
    set_top(values[2]);
    set_bottom(values[3]);
}

vx::String RectOffset::ToString()
{
    // Sides 1, 2, 3 and 4 print as "RectOffset (l:1 r:2 t:3 b:4)".
    return VexelString::Format(vx::String("RectOffset (l:{0} r:{1} t:{2} b:{3})"), left(), right(), top(), bottom());
}

// ---- GUIStyleState ------------------------------------------------------------

GUIStyleState::GUIStyleState() { m_Ptr = CallOnStandIn(VX_ICALL("VexelEngine.GUIStyleState::Init()", void (*)(Self)), nullptr); }

// As with RectOffset, a source style means that the record is borrowed, and the destructor leaves
// it alone.
GUIStyleState::GUIStyleState(GUIStyle* sourceStyle, void* source) : m_SourceStyle(sourceStyle)
{
    m_Ptr = source;
}

GUIStyleState::~GUIStyleState()
{
    if (m_SourceStyle == nullptr && m_Ptr != nullptr)
        CallOnStandIn(VX_ICALL("VexelEngine.GUIStyleState::Cleanup()", void (*)(Self)), m_Ptr);
}

// Copies the native record's background into a script-side reference, which keeps the object held
// for as long as this handle lives and gives Detach something to carry over.
void GUIStyleState::RefreshAssetReference()
{
    m_BackgroundInternal = vx::RefCast<Object>(
        VX_ICALL("VexelEngine.GUIStyleState::GetBackgroundInternal()", ScriptingObjectPtr (*)(Self))(SelfOf(this)));
}

// Native record and script reference are written together, so no RefreshAssetReference is needed
// afterwards.
void GUIStyleState::set_background(const vx::Ref<Object>& value)
{
    VX_ICALL("VexelEngine.GUIStyleState::SetBackgroundInternal(VexelEngine.Texture2D)",
             void (*)(Self, ScriptingObjectPtr))(SelfOf(this), ScriptingObjectPtr(value));
    m_BackgroundInternal = value;
}

void GUIStyleState::Detach()
{
    // Clearing the source style first makes the record that Init creates this handle's own.
    m_SourceStyle = nullptr;
    VX_ICALL("VexelEngine.GUIStyleState::Init()", void (*)(Self))(SelfOf(this));
    // The background comes from the script reference, so nothing is read from the old record. A
    // local copy is passed because set_background assigns to the very member it would otherwise
    // receive by reference.
    const vx::Ref<Object> background = m_BackgroundInternal;
    set_background(background);
}

void GUIStyleState::set_textColor(Color value)
{
    VX_ICALL("VexelEngine.GUIStyleState::INTERNAL_set_textColor(VexelEngine.Color&)", void (*)(Self, Color&))(
        SelfOf(this), value);
}

// ---- GUIStyle -------------------------------------------------------------------

GUIStyle::GUIStyle() { m_Ptr = CallOnStandIn(VX_ICALL("VexelEngine.GUIStyle::Init()", void (*)(Self)), nullptr); }

// Handles given out by State and Offset point into this style's record. One that somebody else
// still holds gets a record of its own here, so a state taken from normal() stays usable after the
// style is gone. Handles with a single reference are destroyed along with the members, after this
// body; they still name a source style and therefore do not touch the freed record.
GUIStyle::~GUIStyle()
{
    // Our own reference is the only one left on a handle nobody else holds.
    for (vx::Ref<GUIStyleState>* state :
         {&m_Normal, &m_Hover, &m_Active, &m_Focused, &m_OnNormal, &m_OnHover, &m_OnActive, &m_OnFocused})
        if (!state->IsNull() && (*state)->GetRefCount() > 1)
            (*state)->Detach();
    for (vx::Ref<RectOffset>* offset : {&m_Border, &m_Padding, &m_Margin, &m_Overflow})
        if (!offset->IsNull() && (*offset)->GetRefCount() > 1)
            (*offset)->Detach();
    // Must come after the detaching above, which still reads the old values from this record.
    if (m_Ptr != nullptr)
        CallOnStandIn(VX_ICALL("VexelEngine.GUIStyle::Cleanup()", void (*)(Self)), m_Ptr);
}

// Null until MakeNone has run; afterwards it points to that function's static reference, which is
// never moved.
const vx::Ref<GUIStyle>* GUIStyle::s_NoneHandle = nullptr;

// Built on first use rather than at program start, since creating a style calls into the natives.
// Later calls return the same style.
const vx::Ref<GUIStyle>& GUIStyle::MakeNone()
{
    static vx::Ref<GUIStyle> s_None;
    if (s_None.IsNull())
        s_None = vx::New<GUIStyle>();
    s_NoneHandle = &s_None;
    return s_None;
}

// Makes the handle on first request and stores it in the field, so repeated calls return the same
// object. The index tells the native which part of the style's record to point to.
const vx::Ref<GUIStyleState>& GUIStyle::State(vx::Ref<GUIStyleState>& field, int32_t index)
{
    if (field.IsNull())
    {
        void* source = VX_ICALL("VexelEngine.GUIStyle::GetStyleStatePtr(System.Int32)", void* (*)(Self, int32_t))(
            SelfOf(this), index);
        // Passing this style as the source marks the record as borrowed; without it, the handle
        // would free part of this style's record when destroyed.
        field = vx::New<GUIStyleState>(this, source);
        // A new handle knows only the record; this reads the background that the record already
        // has.
        field->RefreshAssetReference();
    }
    return field;
}

// Works like State, but an offset refers to no asset, so there is nothing to refresh.
const vx::Ref<RectOffset>& GUIStyle::Offset(vx::Ref<RectOffset>& field, int32_t index)
{
    if (field.IsNull())
    {
        void* source = VX_ICALL("VexelEngine.GUIStyle::GetRectOffsetPtr(System.Int32)", void* (*)(Self, int32_t))(
            SelfOf(this), index);
        field = vx::New<RectOffset>(this, source);
    }
    return field;
}

// Null is refused before the native sees it. Going through WrittenRecord makes sure that sides set
// on the given offset but not yet written are in its record when the native reads it.
void GUIStyle::set_margin(const vx::Ref<RectOffset>& value)
{
    if (value.IsNull())
        vx::ThrowNullReference();
    VX_ICALL("VexelEngine.GUIStyle::AssignRectOffset(System.Int32,System.IntPtr)", void (*)(Self, int32_t, void*))(
        SelfOf(this), 1, value->WrittenRecord());
    // The margin handle already given out stays in place, but the ends it kept for the current
    // pass may no longer match the style's margin.
    if (!m_Margin.IsNull())
        m_Margin->ForgetKeptEnds();
}

// Reads the font and the eight backgrounds from the native side into script references.
// GUISkin::OnEnable calls this on the styles in its cache.
void GUIStyle::CreateObjectReferences()
{
    m_FontInternal = vx::RefCast<Object>(
        VX_ICALL("VexelEngine.GUIStyle::GetFontInternal()", ScriptingObjectPtr (*)(Self))(SelfOf(this)));
    // Calling the accessors creates any missing handles. They return references to the style's own
    // members, so the addresses collected here stay valid during the loop.
    const vx::Ref<GUIStyleState>* states[] = {&normal(),   &hover(),    &active(),   &focused(),
                                              &onNormal(), &onHover(), &onActive(), &onFocused()};
    // A handle made just now is already up to date; the loop is for those that existed before and
    // may hold an older background.
    for (const vx::Ref<GUIStyleState>* state : states)
        (*state)->RefreshAssetReference();
}

vx::String GUIStyle::name()
{
    return vx::String(VX_ICALL("VexelEngine.GUIStyle::get_name()", ScriptingStringPtr (*)(Self))(SelfOf(this)));
}

void GUIStyle::set_name(const vx::String& value)
{
    VX_ICALL("VexelEngine.GUIStyle::set_name(System.String)", void (*)(Self, ICallString))(SelfOf(this),
                                                                                          ICallString(value.Object()));
}

ImagePosition GUIStyle::imagePosition()
{
    return ImagePosition(VX_ICALL("VexelEngine.GUIStyle::get_imagePosition()", int32_t (*)(Self))(SelfOf(this)));
}

void GUIStyle::set_alignment(TextAnchor value)
{
    VX_ICALL("VexelEngine.GUIStyle::set_alignment(VexelEngine.TextAnchor)", void (*)(Self, int32_t))(SelfOf(this),
                                                                                                     value);
}

// The layout asks these of every entry's style in every Layout event: when
// the registered native is the engine's own body, which only reads the
// field, the field is read in place (a null record is the body's to
// report); any other native (a test's stand-in) is called.
#define VX_STYLE_GETTER(type, name, lookup, body, field)                  \
    type GUIStyle::name()                                                 \
    {                                                                     \
        const auto native = VX_ICALL(lookup, type (*)(Self));             \
        if (m_Ptr != nullptr && IsOwnBody(native, &::body))               \
            return static_cast<const ::GUIStyle*>(m_Ptr)->field;          \
        return native(SelfOf(this));                                      \
    }
// Each of these setters drops the sizing kept by ReadSizingAlong after the write, so a change made
// in the middle of a pass is seen by the next read.
#define VX_STYLE_SETTER(type, name, lookup)                                 \
    void GUIStyle::set_##name(type value)                                   \
    {                                                                       \
        VX_ICALL(lookup, void (*)(Self, type))(SelfOf(this), value);        \
        ForgetKeptSizing();                                                 \
    }
// The first argument also serves as the native's C++ parameter or return type, so it has to agree
// with the lookup string: float with System.Single, int32_t with System.Int32, bool with
// System.Boolean.
VX_STYLE_GETTER(bool, wordWrap, "VexelEngine.GUIStyle::get_wordWrap()",
                GUIStyle_Get_Custom_PropWordWrap, m_WordWrap)
VX_STYLE_SETTER(bool, wordWrap, "VexelEngine.GUIStyle::set_wordWrap(System.Boolean)")
VX_STYLE_GETTER(float, fixedWidth, "VexelEngine.GUIStyle::get_fixedWidth()",
                GUIStyle_Get_Custom_PropFixedWidth, m_FixedWidth)
VX_STYLE_GETTER(float, fixedHeight, "VexelEngine.GUIStyle::get_fixedHeight()",
                GUIStyle_Get_Custom_PropFixedHeight, m_FixedHeight)
VX_STYLE_SETTER(float, fixedHeight, "VexelEngine.GUIStyle::set_fixedHeight(System.Single)")
VX_STYLE_GETTER(bool, stretchWidth, "VexelEngine.GUIStyle::get_stretchWidth()",
                GUIStyle_Get_Custom_PropStretchWidth, m_StretchWidth)
VX_STYLE_SETTER(bool, stretchWidth, "VexelEngine.GUIStyle::set_stretchWidth(System.Boolean)")
VX_STYLE_GETTER(bool, stretchHeight, "VexelEngine.GUIStyle::get_stretchHeight()",
                GUIStyle_Get_Custom_PropStretchHeight, m_StretchHeight)
VX_STYLE_SETTER(bool, stretchHeight, "VexelEngine.GUIStyle::set_stretchHeight(System.Boolean)")
VX_STYLE_SETTER(int32_t, fontSize, "VexelEngine.GUIStyle::set_fontSize(System.Int32)")
#undef VX_STYLE_GETTER
#undef VX_STYLE_SETTER

void GUIStyle::set_fontStyle(FontStyle value)
{
    VX_ICALL("VexelEngine.GUIStyle::set_fontStyle(VexelEngine.FontStyle)", void (*)(Self, int32_t))(SelfOf(this),
                                                                                                    value);
}

void GUIStyle::set_contentOffset(Vector2 value)
{
    VX_ICALL("VexelEngine.GUIStyle::INTERNAL_set_contentOffset(VexelEngine.Vector2&)", void (*)(Self, Vector2&))(
        SelfOf(this), value);
}

// Reads stretch and fixed size for one axis and keeps them under the pass number, so further
// questions in that pass can be answered without a call. The stretch flag is passed on raw; unlike
// in StretchAlongAxes, a fixed size does not turn it off here.
void GUIStyle::ReadSizingAlong(bool horizontal, uint64_t pass, bool& stretch, float& fixed)
{
    const int axis = horizontal ? 0 : 1;
    stretch = horizontal ? stretchWidth() : stretchHeight();
    fixed = horizontal ? fixedWidth() : fixedHeight();
    // Each axis has its own stamp: reading the width sizing in pass 7 says nothing about the
    // height sizing.
    m_SizingPass[axis] = pass;
    m_KeptStretch[axis] = stretch;
    m_KeptFixed[axis] = fixed;
}

float GUIStyle::lineHeight()
{
    const float height =
        VX_ICALL("VexelEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)", float (*)(void*))(m_Ptr);
    // A height of 16.5 becomes 17, where rounding halves to even would give 16.
    return std::round(height);  // halves away from zero
}

namespace
{
// Whether the natives the layout reads every entry's sizing and wrapping
// through are the engine's own bodies, which only read the record's fields
// (a stand-in for any of them is called instead). Each is resolved once,
// so the answer is asked of them once.
bool LayoutNativesAreOwnBodies()
{
    // All six must match, and the first call settles the answer for the rest of the run. One
    // replaced native is enough to send both StretchAlongAxes and isHeightDependantOnWidth through
    // the calls.
    static const bool own =
        IsOwnBody(VX_ICALL("VexelEngine.GUIStyle::get_stretchWidth()", bool (*)(Self)),
                  &GUIStyle_Get_Custom_PropStretchWidth) &&
        IsOwnBody(VX_ICALL("VexelEngine.GUIStyle::get_stretchHeight()", bool (*)(Self)),
                  &GUIStyle_Get_Custom_PropStretchHeight) &&
        IsOwnBody(VX_ICALL("VexelEngine.GUIStyle::get_fixedWidth()", float (*)(Self)),
                  &GUIStyle_Get_Custom_PropFixedWidth) &&
        IsOwnBody(VX_ICALL("VexelEngine.GUIStyle::get_fixedHeight()", float (*)(Self)),
                  &GUIStyle_Get_Custom_PropFixedHeight) &&
        IsOwnBody(VX_ICALL("VexelEngine.GUIStyle::get_wordWrap()", bool (*)(Self)),
                  &GUIStyle_Get_Custom_PropWordWrap) &&
        IsOwnBody(VX_ICALL("VexelEngine.GUIStyle::get_imagePosition()", int32_t (*)(Self)),
                  &GUIStyle_Get_Custom_PropImagePosition);
    return own;
}
}

// Tells for each axis whether the style may grow. A fixed size wins over the stretch flag:
// stretchWidth with a fixedWidth of 100 gives false, with a fixedWidth of 0 it gives true.
void GUIStyle::StretchAlongAxes(bool& width, bool& height)
{
    // A null record takes the path with the calls, where the natives can report it.
    if (m_Ptr != nullptr && LayoutNativesAreOwnBodies())
    {
        const ::GUIStyle& style = *static_cast<const ::GUIStyle*>(m_Ptr);
        width = style.m_StretchWidth && style.m_FixedWidth == 0.0f;
        height = style.m_StretchHeight && style.m_FixedHeight == 0.0f;
        return;
    }
    // Asking first what is most often false (a control's style seldom
    // stretches) spares the other call.
    width = stretchWidth() && fixedWidth() == 0.0f;
    height = stretchHeight() && fixedHeight() == 0.0f;
}

// The height follows from the width only when text wraps, no fixed height overrides the result and
// the text is shown at all. A wrapping style with a fixedHeight of 20 gives false, as does one
// that shows only the image.
bool GUIStyle::isHeightDependantOnWidth()
{
    if (m_Ptr != nullptr && LayoutNativesAreOwnBodies())
    {
        const ::GUIStyle& style = *static_cast<const ::GUIStyle*>(m_Ptr);
        return style.m_WordWrap && style.m_FixedHeight == 0.0f &&
               style.m_ImagePosition != int(ImagePosition_ImageOnly);
    }
    // Plain reads: what is most often false (a control's style seldom
    // wraps) is asked first and spares the other calls.
    return wordWrap() && fixedHeight() == 0.0f && imagePosition() != ImagePosition_ImageOnly;
}

void GUIStyle::Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    // Draws the style alone, using the shared empty content in place of a null one.
    Internal_Draw(Ptr(), position, GUIContent::none(), isHover, isActive, on, hasKeyboardFocus);
}

void GUIStyle::Draw(Rect position, const vx::Ref<GUIContent>& content, int32_t controlID, bool on)
{
    // Null content is logged and nothing is drawn; the native call is not reached.
    if (content.IsNull())
    {
        Debug::LogError(vx::String("Style.Draw may not be called with GUIContent that is null."));
        return;
    }
    Internal_Draw2(Ptr(), position, content, controlID, on);
}

void GUIStyle::Internal_Draw(intptr_t target, Rect position, const vx::Ref<GUIContent>& content, bool isHover,
                             bool isActive, bool on, bool hasKeyboardFocus)
{
    // The native takes target, position and flags in one struct by reference, with the flags as
    // whole numbers, hence the conversions to 1 and 0.
    Internal_DrawArguments arguments;
    arguments.target = target;
    arguments.position = position;
    arguments.isHover = isHover ? 1 : 0;
    arguments.isActive = isActive ? 1 : 0;
    arguments.on = on ? 1 : 0;
    arguments.hasKeyboardFocus = hasKeyboardFocus ? 1 : 0;
    VX_ICALL("VexelEngine.GUIStyle::Internal_Draw(VexelEngine.GUIContent,VexelEngine.Internal_DrawArguments&)",
             void (*)(ScriptingObjectPtr, Internal_DrawArguments&))(ScriptingObjectPtr(content), arguments);
}

// Passes the control's ID and its on state, but no hover, active or focus flags as Internal_Draw
// does.
void GUIStyle::Internal_Draw2(intptr_t target, Rect position, const vx::Ref<GUIContent>& content, int32_t controlID,
                              bool on)
{
    VX_ICALL("VexelEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr,VexelEngine.Rect&,VexelEngine."
             "GUIContent,System.Int32,System.Boolean)",
             void (*)(void*, Rect&, ScriptingObjectPtr, int32_t, bool))(reinterpret_cast<void*>(target), position,
                                                                         ScriptingObjectPtr(content), controlID, on);
}

Vector2 GUIStyle::GetCursorPixelPosition(Rect position, const vx::Ref<GUIContent>& content, int32_t cursorStringIndex)
{
    // The native answers through the reference; if it writes nothing, the caller gets (0, 0).
    Vector2 result(0.0f, 0.0f);
    VX_ICALL("VexelEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition(System.IntPtr,VexelEngine.Rect&,"
             "VexelEngine.GUIContent,System.Int32,VexelEngine.Vector2&)",
             void (*)(void*, Rect&, ScriptingObjectPtr, int32_t, Vector2&))(m_Ptr, position,
                                                                            ScriptingObjectPtr(content),
                                                                            cursorStringIndex, result);
    return result;
}

// Once per control of every layout event: the engine's own body is given
// the held content's fields, as GUI::DoLabel does; a stand-in the object.
Vector2 GUIStyle::CalcSize(const vx::Ref<GUIContent>& content)
{
    using Native = void (*)(void*, ScriptingObjectPtr, Vector2&);
    const Native native = VX_ICALL(
        "VexelEngine.GUIStyle::Internal_CalcSize(System.IntPtr,VexelEngine.GUIContent,VexelEngine.Vector2&)", Native);
    // Lives on this call's stack; the pointer beside it refers to it, or stays null when the
    // content is null, and must not be kept after the call.
    ScriptGUIContentFields fields;
    const ScriptGUIContentFields* read = nullptr;
    // True only when both the size native and the content reader are the engine's own. The fields
    // can then be measured without wrapping the content in a script object pointer.
    if (ReadForOwnBody(native, &GUIStyle_CUSTOM_Internal_CalcSize, content.Get(), read, fields))
    {
        // The body's size goes back as it came (once per control of every
        // layout event: copied into a second result first, it made one
        // more trip through memory).
        Vector2f size(0.0f, 0.0f);
        GUIStyle_CalcSizeOfFields(reinterpret_cast<intptr_t>(m_Ptr), read, size);
        return Vector2(size.x, size.y);
    }
    // Path for a replaced native or reader: the content object itself is handed over, so the
    // replacement sees the same arguments as in a normal call.
    Vector2 result(0.0f, 0.0f);
    native(m_Ptr, ScriptingObjectPtr(content), result);
    return result;
}

// Goes through the registered native every time, with the content object; there is no shortcut
// here like the one in CalcSize.
float GUIStyle::CalcHeight(const vx::Ref<GUIContent>& content, float width)
{
    return VX_ICALL("VexelEngine.GUIStyle::Internal_CalcHeight(System.IntPtr,VexelEngine.GUIContent,System.Single)",
                    float (*)(void*, ScriptingObjectPtr, float))(m_Ptr, ScriptingObjectPtr(content), width);
}

void GUIStyle::CalcMinMaxWidth(const vx::Ref<GUIContent>& content, float& minWidth, float& maxWidth)
{
    // Both results are written by the native alone. Nothing is set beforehand, so whatever it
    // leaves unwritten keeps the caller's value.
    VX_ICALL("VexelEngine.GUIStyle::Internal_CalcMinMaxWidth(System.IntPtr,VexelEngine.GUIContent,System.Single&,"
             "System.Single&)",
             void (*)(void*, ScriptingObjectPtr, float&, float&))(m_Ptr, ScriptingObjectPtr(content), minWidth,
                                                                   maxWidth);
}

// Collects what a width or height measure depends on besides the text, so that a caller can tell
// whether an earlier result still holds. On false the block is left untouched and no such
// comparison can be made.
bool GUIStyle::GetMeasureInputs(const GUIContent& content, MeasureInputs& inputs) const
{
    using WidthNative = void (*)(void*, ScriptingObjectPtr, float&, float&);
    using HeightNative = float (*)(void*, ScriptingObjectPtr, float);
    const WidthNative width = VX_ICALL("VexelEngine.GUIStyle::Internal_CalcMinMaxWidth(System.IntPtr,"
                                       "VexelEngine.GUIContent,System.Single&,System.Single&)",
                                       WidthNative);
    const HeightNative height = VX_ICALL(
        "VexelEngine.GUIStyle::Internal_CalcHeight(System.IntPtr,VexelEngine.GUIContent,System.Single)", HeightNative);
    // A replaced native may depend on things that the block does not list, so equal inputs would
    // prove nothing about its results.
    if (!IsOwnBody(width, &GUIStyle_CUSTOM_Internal_CalcMinMaxWidth) ||
        !IsOwnBody(height, &GUIStyle_CUSTOM_Internal_CalcHeight))
        return false;
    return ReadMeasureInputs(content, inputs);
}

namespace
{
// Every input of a measure, given once to visit(field, value): filling a
// block and comparing one with the style in place both go through this
// one list.
template <class Visit>
inline void VisitMeasureInputs(const ::GUIStyle& style, const Font& font, Visit&& visit)
{
    using Inputs = GUIStyle::MeasureInputs;
    // The addresses of style and font say which records were measured; the values below catch
    // changes made inside them. A style property that starts to affect measuring has to be added
    // to this list, or old measures would be taken for current ones.
    visit(&Inputs::style, static_cast<const void*>(&style));
    visit(&Inputs::font, static_cast<const void*>(&font));
    // The font can change its layout data while staying at the same address; the serial makes that
    // visible.
    visit(&Inputs::fontSerial, int32_t(font.GetLayoutSerial()));
    visit(&Inputs::fontID, int32_t(style.m_Font.GetInstanceID()));
    visit(&Inputs::dynamicFont, int32_t(font.IsDynamic() ? 1 : 0));
    // Floats are stored as their bits, 1.0 as 0x3F800000, so that the block can be compared as raw
    // memory. The comparison is stricter than the one for floats: 0.0 and -0.0 count as different,
    // which at worst costs a new measure.
    visit(&Inputs::fixedWidth, std::bit_cast<uint32_t>(style.m_FixedWidth));
    visit(&Inputs::fixedHeight, std::bit_cast<uint32_t>(style.m_FixedHeight));
    visit(&Inputs::fontSize, int32_t(style.m_FontSize));
    visit(&Inputs::fontStyle, int32_t(style.m_FontStyle));
    visit(&Inputs::alignment, int32_t(style.m_Alignment));
    visit(&Inputs::imagePosition, int32_t(style.m_ImagePosition));
    visit(&Inputs::paddingLeft, int32_t(style.m_Padding.m_Left));
    visit(&Inputs::paddingRight, int32_t(style.m_Padding.m_Right));
    visit(&Inputs::paddingTop, int32_t(style.m_Padding.m_Top));
    visit(&Inputs::paddingBottom, int32_t(style.m_Padding.m_Bottom));
    visit(&Inputs::richText, int32_t(style.m_RichText ? 1 : 0));
    visit(&Inputs::wordWrap, int32_t(style.m_WordWrap ? 1 : 0));
}

// Numbers MeasureKey gave, across all styles; 0 is none.
uint64_t sLastMeasureKey = 0;
}

// Returns the font a measure would use, or null when the measure cannot be described by
// MeasureInputs. Both ReadMeasureInputs and MeasureKey take null as a refusal.
const ::Font* GUIStyle::MeasuredFont(const GUIContent& content) const
{
    // The inputs say nothing about an image, so content with one is refused. With another content
    // reader installed, the text that gets measured may not be the one held in the content.
    if (m_Ptr == nullptr || !content.m_Image.IsNull() || GetScriptGUIContentReader() != &ReadScriptGUIContent)
        return nullptr;
    return static_cast<const ::GUIStyle*>(m_Ptr)->GetCurrentFont();
}

bool GUIStyle::ReadMeasureInputs(const GUIContent& content, MeasureInputs& inputs) const
{
    const Font* font = MeasuredFont(content);
    if (font == nullptr)
        return false;
    // The visit does not set the unused field, yet operator== compares it, so the block is reset
    // before it is filled.
    inputs = MeasureInputs();
    VisitMeasureInputs(*static_cast<const ::GUIStyle*>(m_Ptr), *font,
                       [&](auto MeasureInputs::*field, auto value) { inputs.*field = value; });
    return true;
}

bool GUIStyle::MeasureInputs::operator==(const MeasureInputs& o) const
{
    // Compared as one block: it holds no padding.
    static_assert(sizeof(MeasureInputs) == 2 * sizeof(void*) + 16 * sizeof(int32_t) &&
                      offsetof(MeasureInputs, unused) == 2 * sizeof(void*) + 15 * sizeof(int32_t),
                  "no padding between the fields");
    // With 8-byte pointers the block is 2 * 8 + 16 * 4 = 80 bytes, and the unused field sits at
    // 76. Without that field the 76 bytes would be padded to 80, and memcmp would read bytes that
    // nobody set.
    return std::memcmp(this, &o, sizeof(MeasureInputs)) == 0;
}

// Returns a number that stays the same as long as this style's measure inputs do, or 0 when no key
// can be given. The text is not part of it, so a caller has to compare that itself. Numbers come
// from one counter for all styles, so two styles never share one. Only the latest inputs are
// remembered: a font size going from 12 to 14 and back to 12 yields three different keys.
uint64_t GUIStyle::MeasureKey(const GUIContent& content, bool forSize)
{
    using WidthNative = void (*)(void*, ScriptingObjectPtr, float&, float&);
    using HeightNative = float (*)(void*, ScriptingObjectPtr, float);
    using SizeNative = void (*)(void*, ScriptingObjectPtr, Vector2&);
    // A size request counts as pass 0, which rules out the shortcut below: the pass stamp vouches
    // for the width and height natives, not for the size native.
    const uint64_t pass = forSize ? 0 : GUILayoutEntry::CurrentPass();
    // What depends on the content is asked again (MeasuredFont's test).
    if (pass != 0 && m_KeyPass == pass && m_Ptr != nullptr && content.m_Image.IsNull() &&
        GetScriptGUIContentReader() == &ReadScriptGUIContent)
        return m_MeasureKey;
    // Each kind of request checks just the natives whose results the key will stand for.
    if (forSize)
    {
        const SizeNative size = VX_ICALL(
            "VexelEngine.GUIStyle::Internal_CalcSize(System.IntPtr,VexelEngine.GUIContent,VexelEngine.Vector2&)",
            SizeNative);
        if (!IsOwnBody(size, &GUIStyle_CUSTOM_Internal_CalcSize))
            return 0;
    }
    else
    {
        const WidthNative width = VX_ICALL("VexelEngine.GUIStyle::Internal_CalcMinMaxWidth(System.IntPtr,"
                                           "VexelEngine.GUIContent,System.Single&,System.Single&)",
                                           WidthNative);
        const HeightNative height =
            VX_ICALL("VexelEngine.GUIStyle::Internal_CalcHeight(System.IntPtr,VexelEngine.GUIContent,System.Single)",
                     HeightNative);
        if (!IsOwnBody(width, &GUIStyle_CUSTOM_Internal_CalcMinMaxWidth) ||
            !IsOwnBody(height, &GUIStyle_CUSTOM_Internal_CalcHeight))
            return 0;
    }
    const Font* font = MeasuredFont(content);
    if (font == nullptr)
        return 0;
    // Compared where they lie, without a block made first (whose stores the
    // comparison read back at once, in every control of every layout event).
    const ::GUIStyle& style = *static_cast<const ::GUIStyle*>(m_Ptr);
    // A key of 0 means that no inputs were ever recorded, so the first request always counts as
    // changed.
    bool same = m_MeasureKey != 0;
    // Goes through the whole list without stopping early, comparing the live style with the inputs
    // behind the current key.
    VisitMeasureInputs(style, *font,
                       [&](auto MeasureInputs::*field, auto value) { same &= m_KeyedInputs.*field == value; });
    if (!same)
    {
        // Key and recorded inputs are replaced together; a new key beside old inputs would make
        // the next comparison answer for the wrong state.
        m_KeyedInputs = MeasureInputs();
        VisitMeasureInputs(style, *font,
                           [&](auto MeasureInputs::*field, auto value) { m_KeyedInputs.*field = value; });
        // Incremented before use, so the first key is 1 and 0 stays free to mean none.
        m_MeasureKey = ++sLastMeasureKey;
    }
    // Later requests in the same pass can now skip the comparison. After a size request this
    // stores 0, so the next width or height request checks its own natives again.
    m_KeyPass = pass;
    return m_MeasureKey;
}

// Sets one default for all styles, not a property of a single one. GUISkin calls it when a skin
// becomes current and when the current skin's font changes.
void GUIStyle::SetDefaultFont(const vx::Ref<Object>& font)
{
    VX_ICALL("VexelEngine.GUIStyle::SetDefaultFont(VexelEngine.Font)", void (*)(ScriptingObjectPtr))(
        ScriptingObjectPtr(font));
}

vx::String GUIStyle::ToString() { return VexelString::Format(vx::String("GUIStyle '{0}'"), name()); }

VX_REGISTER_CLASS(RectOffset, "VexelEngine", vx::kEngineAssemblyName)
{
    // Getters are registered under the script's property names, left as get_left, because the C++
    // methods lack the prefix; the setters already carry theirs.
    VX_METHOD_NAMED(left, "get_left");
    VX_METHOD(set_left);
    VX_METHOD_NAMED(right, "get_right");
    VX_METHOD(set_right);
    VX_METHOD_NAMED(top, "get_top");
    VX_METHOD(set_top);
    VX_METHOD_NAMED(bottom, "get_bottom");
    VX_METHOD(set_bottom);
    VX_METHOD_NAMED(horizontal, "get_horizontal");
    VX_METHOD_NAMED(vertical, "get_vertical");
    VX_METHOD(Remove);
    VX_METHOD(ToString);
}

VX_REGISTER_CLASS(GUIStyleState, "VexelEngine", vx::kEngineAssemblyName)
{
    // The background reference is the one field registered for a state. The text colour lives in
    // the native record and is reached by method.
    VX_FIELD(m_BackgroundInternal, vx::kFieldPrivate);
    VX_METHOD(RefreshAssetReference);
    VX_METHOD(set_background);
    VX_METHOD(set_textColor);
}

VX_REGISTER_CLASS(GUIStyle, "VexelEngine", vx::kEngineAssemblyName)
{
    // The handles are null until first asked for, so code that reads these fields directly, and
    // not through normal() or margin(), has to expect null.
    VX_FIELD(m_Normal, vx::kFieldPrivate);
    VX_FIELD(m_Hover, vx::kFieldPrivate);
    VX_FIELD(m_Active, vx::kFieldPrivate);
    VX_FIELD(m_Focused, vx::kFieldPrivate);
    VX_FIELD(m_OnNormal, vx::kFieldPrivate);
    VX_FIELD(m_OnHover, vx::kFieldPrivate);
    VX_FIELD(m_OnActive, vx::kFieldPrivate);
    VX_FIELD(m_OnFocused, vx::kFieldPrivate);
    VX_FIELD(m_Border, vx::kFieldPrivate);
    VX_FIELD(m_Padding, vx::kFieldPrivate);
    VX_FIELD(m_Margin, vx::kFieldPrivate);
    VX_FIELD(m_Overflow, vx::kFieldPrivate);
    VX_FIELD(m_FontInternal, vx::kFieldPrivate);
    // The one field here registered without the private flag; it is static and so shared by all
    // styles.
    VX_FIELD(showKeyboardFocus);
    VX_METHOD_NAMED(normal, "get_normal");
    VX_METHOD_NAMED(margin, "get_margin");
    VX_METHOD_NAMED(padding, "get_padding");
    VX_METHOD(set_margin);
    VX_METHOD_NAMED(name, "get_name");
    VX_METHOD(set_name);
    VX_METHOD_NAMED(wordWrap, "get_wordWrap");
    VX_METHOD(set_wordWrap);
    VX_METHOD_NAMED(fixedWidth, "get_fixedWidth");
    VX_METHOD_NAMED(fixedHeight, "get_fixedHeight");
    VX_METHOD(set_fixedHeight);
    VX_METHOD_NAMED(lineHeight, "get_lineHeight");
    VX_METHOD(CalcSize);
    VX_METHOD(CalcHeight);
    VX_METHOD(ToString);
}
}
