// Measuring and placing a layout group's entries, and the scroll group.
#include "ScriptAPI/VexelEngine/GUILayoutGroup.h"

#include <string>

#include "ScriptAPI/VexelEngine/Event.h"
#include "ScriptAPI/VexelEngine/GUILayoutUtility.h"
#include "ScriptAPI/VexelEngine/Mathf.h"

namespace VexelEngine
{
namespace
{
// The two ends of an offset along one axis: left and right, or top and
// bottom, each read once from the native record.
struct Ends
{
    int32_t lead;
    int32_t trail;
    int32_t Sum() const { return lead + trail; }
};
// Braced initialisers are evaluated left to right, so lead is read before trail on both axes.
Ends EndsOf(RectOffset& offset, bool horizontal)
{
    return horizontal ? Ends{offset.left(), offset.right()} : Ends{offset.top(), offset.bottom()};
}

// One axis of an entry.
float& MinOf(GUILayoutEntry& e, bool horizontal) { return horizontal ? e.minWidth : e.minHeight; }
// The accessors return references, so Measure can write a group's own limits and stretch weight
// through them as well as read a child's.
float& MaxOf(GUILayoutEntry& e, bool horizontal) { return horizontal ? e.maxWidth : e.maxHeight; }
int32_t& StretchOf(GUILayoutEntry& e, bool horizontal) { return horizontal ? e.stretchWidth : e.stretchHeight; }
// The call is virtual: for a child that is itself a group it runs that group's whole Measure, so
// measuring goes down the tree and results come back up.
void Calc(GUILayoutEntry& e, bool horizontal) { horizontal ? e.CalcWidth() : e.CalcHeight(); }
void Set(GUILayoutEntry& e, bool horizontal, float position, float size)
{
    horizontal ? e.SetHorizontal(position, size) : e.SetVertical(position, size);
}

// Spaces are told apart by the identity of their style object, not by type. They contribute size
// and stretch weight, but their margins are left out when neighbouring margins collapse.
bool IsSpace(const GUILayoutEntry& e) { return GUILayoutUtility::IsSpaceStyle(e.m_Style.Get()); }
}

// m_Margin has to exist before any style is applied, because ApplyStyleSettings writes through it
// without a null check.
GUILayoutGroup::GUILayoutGroup() : m_Margin(vx::New<RectOffset>())
{
    m_Margin->DeferWrites();
    Construct(0.0f, 0.0f, 0.0f, 0.0f, GUIStyle::none());
}

void GUILayoutGroup::Reuse(const vx::Ref<GUIStyle>& style)
{
    entries.clear();
    isVertical = true;
    resetCoords = false;
    spacing = 0.0f;
    sameSize = true;
    isWindow = false;
    windowID = -1;
    cursor = 0;
    // These values repeat the member initialisers in the header. A field added there needs its
    // reset here too, or a reused group carries over the value from its former use.
    stretchableCountX = stretchableCountY = 100;
    userSpecifiedWidth = userSpecifiedHeight = false;
    childMinWidth = childMaxWidth = childMinHeight = childMaxHeight = 100.0f;
    // Measure adds the children's weights to these instead of assigning them, so a weight left
    // from the former use would be counted again.
    stretchWidth = stretchHeight = 0;
    // A new group takes the empty style and then the given one, which sets
    // again everything the first did: once is enough.
    Construct(0.0f, 0.0f, 0.0f, 0.0f, style);
}

// Reached from GetNext when the cursor is at the end. The cursor has not moved, so the message
// gives the zero-based index of the entry asked for: a fourth request to a group of three reports
// control 3.
const vx::Ref<GUILayoutEntry>& GUILayoutGroup::NoNextEntry()
{
    // Without a current event the message names the type of a fresh event.
    const vx::Ref<Event>& current = Event::current();
    const int32_t type = current.IsNull() ? int32_t(EventType_Ignore) : int32_t(current->rawType());
    throw vx::ArgumentException(vx::String("Getting control ") + vx::String(std::to_string(cursor)) +
                                vx::String("'s position in a group with only ") +
                                vx::String(std::to_string(entries.size())) + vx::String(" controls when doing ") +
                                EventTypeName(type) + vx::String("\nAborting"));
}

void GUILayoutGroup::ApplyOptions(const GUILayoutOptions& options)
{
    if (options.IsNull())
        return;
    GUILayoutEntry::ApplyOptions(options);
    for (int i = 0; i < options->Length(); ++i)
    {
        const GUILayoutOption& option = *(*options)[i];
        switch (option.type)
        {
        case GUILayoutOption::fixedWidth:
        case GUILayoutOption::minWidth:
        case GUILayoutOption::maxWidth:
            userSpecifiedHeight = true;
            break;
        case GUILayoutOption::fixedHeight:
        case GUILayoutOption::minHeight:
        case GUILayoutOption::maxHeight:
            userSpecifiedWidth = true;
            break;
        case GUILayoutOption::spacing:
            spacing = float(option.IntValue());
            break;
        default:
            break;
        }
    }
}

// Copies the style's margin into the group's own RectOffset instead of sharing it. Measure may
// later overwrite m_Margin with the children's margins, and through a shared object that would
// change the style for all its users.
void GUILayoutGroup::ApplyStyleSettings(const vx::Ref<GUIStyle>& style)
{
    GUILayoutEntry::ApplyStyleSettings(style);
    const RectOffset::Values values = style->margin()->AllValues();
    const int32_t left = values.left, right = values.right, top = values.top, bottom = values.bottom;
    m_Margin->set_left(left);
    m_Margin->set_right(right);
    m_Margin->set_top(top);
    m_Margin->set_bottom(bottom);
    // Measure pairs its writes to m_Margin with KeepMarginAlong in the same way. The two must get
    // the same numbers, since layout reads margins through MarginAlong and not from the object.
    KeepMarginAlong(true, left, right);
    KeepMarginAlong(false, top, bottom);
}

// Measures the children first, then combines their limits into the group's own. The child sums and
// the stretch count it stores are what Place later shares room by, so an axis must be measured
// before it is placed.
template <bool h>
void GUILayoutGroup::Measure()
{
    GUIStyle& style = *m_Style;
    RectOffset& padding = *style.padding();
    float& ownMin = MinOf(*this, h);
    float& ownMax = MaxOf(*this, h);
    // An empty group is as big as its padding: with 4 and 6, both limits become 10. The stored
    // child sums and the stretch weight are not touched on this path.
    if (entries.empty())
    {
        ownMin = ownMax = float(EndsOf(padding, h).Sum());
        return;
    }
    // Summed in registers and stored once at the end: kept in the fields,
    // every child's sums went through memory around its measuring call, and
    // the two stored halves were then read back as one word (a store that
    // cannot be forwarded, the costliest step of the whole measure). Only
    // this group's own measure writes these fields.
    float childMin = 0.0f;
    float childMax = 0.0f;
    int32_t stretchable = 0;
    int32_t lead = 0, trail = 0;
    bool first = true;
    if (h == isVertical)
    {
        // Across the main axis: the largest child decides; margins shared
        // by every child leave the content.
        for (const vx::Ref<GUILayoutEntry>& child : entries)
        {
            Calc(*child, h);
            if (!IsSpace(*child))
            {
                const MarginEnds m = child->MarginAlong(h);
                if (first)
                {
                    // The first child seeds the minimum. Starting from the initial zeros would
                    // keep any positive shared margin at 0.
                    lead = m.lead;
                    trail = m.trail;
                    first = false;
                }
                else
                {
                    lead = Mathf::Min(m.lead, lead);
                    trail = Mathf::Min(m.trail, trail);
                }
                // Heights across a row leave the margins out.
                const float around = h ? float(m.Sum()) : 0.0f;
                childMin = Mathf::Max(MinOf(*child, h) + around, childMin);
                childMax = Mathf::Max(MaxOf(*child, h) + around, childMax);
            }
            // Spaces count here too, although they have no say in the size across the axis.
            stretchable += StretchOf(*child, h);
        }
        if (h)
        {
            // Takes the shared margins out again. With minimum widths 50 (margins 4 and 4) and 48
            // (margins 10 and 10), the loop gives max(58, 68) = 68 and the shared ends are 4 and
            // 4, leaving 60: the second child plus the 6 it stands in further on each side.
            childMin -= float(lead + trail);
            childMax -= float(lead + trail);
        }
    }
    else
    {
        // Along the main axis sizes add up and neighbouring margins collapse.
        int32_t last = 0;
        // The first entry's leading margin, when the loop has read it (the
        // entries after it change only their own margins).
        bool frontRead = false;
        int32_t frontLead = 0;
        for (const vx::Ref<GUILayoutEntry>& child : entries)
        {
            Calc(*child, h);
            if (IsSpace(*child))
            {
                // A space adds its bare size, without spacing or gap, and leaves last alone, so
                // the controls on its two sides still collapse their margins with each other.
                childMin += MinOf(*child, h);
                childMax += MaxOf(*child, h);
            }
            else
            {
                const MarginEnds m = child->MarginAlong(h);
                if (&child == &entries.front())
                {
                    frontRead = true;
                    frontLead = m.lead;
                }
                // The first control gets no gap, as its leading margin is handled outside the sum.
                // Later ones get the larger of the two facing margins: a trailing 4 followed by a
                // leading 10 makes 10, not 14.
                int32_t gap = 0;
                if (!first)
                    gap = m.lead < last ? last : m.lead;
                first = false;
                childMin += MinOf(*child, h) + spacing + float(gap);
                childMax += MaxOf(*child, h) + spacing + float(gap);
                last = m.trail;
            }
            stretchable += StretchOf(*child, h);
        }
        // Each control added one spacing, which is one more than the gaps between them. Three
        // controls of 20 with spacing 5 and no margins sum to 75, and this brings them to 70.
        childMin -= spacing;
        childMax -= spacing;
        // When the first entry is a space the loop has not read its margin, so it is fetched here.
        lead = frontRead ? frontLead : entries.front()->MarginAlong(h).lead;
        trail = last;
    }
    (h ? childMinWidth : childMinHeight) = childMin;
    (h ? childMaxWidth : childMaxHeight) = childMax;
    (h ? stretchableCountX : stretchableCountY) = stretchable;

    int32_t leadPad = 0, trailPad = 0;
    const bool userSpecified = h ? userSpecifiedWidth : userSpecifiedHeight;
    // Padding and the children's outer margins overlap rather than add up: padding 6 beside a
    // margin of 10 takes 10.
    if (m_Style.Get() != GUIStyle::none().Get() || userSpecified)
    {
        const Ends pad = EndsOf(padding, h);
        leadPad = Mathf::Max(pad.lead, lead);
        trailPad = Mathf::Max(pad.trail, trail);
    }
    else
    {
        // A group with the empty style keeps no room of its own and passes its children's outer
        // margins up as its margin. The parent can then collapse them with those of its
        // neighbours, which is why parents read MarginAlong only after Calc.
        if (h)
        {
            m_Margin->set_left(lead);
            m_Margin->set_right(trail);
        }
        else
        {
            m_Margin->set_top(lead);
            m_Margin->set_bottom(trail);
        }
        KeepMarginAlong(h, lead, trail);
    }
    const float pads = float(leadPad) + float(trailPad);
    int32_t& ownStretch = StretchOf(*this, h);
    // Groups of one style (most of them have none) read it once a pass.
    bool styleStretches = false;
    float fixed = 0.0f;
    style.SizingAlong(h, CurrentPass(), styleStretches, fixed);
    ownMin = Mathf::Max(ownMin, childMin + pads);
    // A maximum of zero on entry means that none was given: the group then takes its children's
    // stretch weights and their summed maximum. A given maximum turns stretching off instead.
    if (ownMax == 0.0f)
    {
        ownStretch += stretchable + (styleStretches ? 1 : 0);
        ownMax = childMax + pads;
    }
    else
        ownStretch = 0;
    // The minimum wins over a smaller maximum, so the range handed to Clamp and Lerp by the parent
    // is not reversed.
    ownMax = Mathf::Max(ownMax, ownMin);
    if (fixed != 0.0f)
    {
        // A fixed size from the style overrides everything worked out above, even a larger
        // minimum: with limits 80 to 200 and a fixed 50, both become 50.
        ownMin = ownMax = fixed;
        ownStretch = 0;
    }
}

void GUILayoutGroup::CalcWidth() { Measure<true>(); }
void GUILayoutGroup::CalcHeight() { Measure<false>(); }

// Stores the group's own rectangle first, then hands every child its position and size. Nested
// groups place their own entries within that call, so placing runs from the root down.
template <bool h>
void GUILayoutGroup::Place(float position, float size)
{
    if (h)
        GUILayoutEntry::SetHorizontal(position, size);
    else
    {
        GUILayoutEntry::SetVertical(position, size);
        if (entries.empty())
            return;
    }
    // Only the children's origin moves to zero. The group's own rectangle has already been given
    // the real position.
    if (resetCoords)
        position = 0.0f;
    const bool plain = m_Style.Get() == GUIStyle::none().Get();
    RectOffset& padding = *m_Style->padding();
    if (h == isVertical)
    {
        // Across the main axis every child gets the group's extent less margins.
        if (!plain)
        {
            const Ends pad = EndsOf(padding, h);
            for (const vx::Ref<GUILayoutEntry>& child : entries)
            {
                const MarginEnds m = child->MarginAlong(h);
                // Each child keeps clear by the larger of its margin and the padding. In a size of
                // 200 with padding 10 and 10 and margins 4 and 20, it starts 10 in and has 200 -
                // 20 - 10 = 170. Without a stretch weight that is clamped to its limits, so a
                // maximum of 120 leaves the rest free after it.
                const int32_t before = Mathf::Max(m.lead, pad.lead);
                const int32_t after = Mathf::Max(m.trail, pad.trail);
                const float extent = size - float(after) - float(before);
                Set(*child, h, position + float(before),
                    StretchOf(*child, h) != 0 ? extent
                                              : Mathf::Clamp(extent, MinOf(*child, h), MaxOf(*child, h)));
            }
        }
        else
        {
            // The margin Measure passed up lies outside this rectangle, so it is added back before
            // each child's own margin is taken off. At 20 with size 100 and margins 4 and 4, the
            // span is 108 from 16; a child with margins 10 and 10 gets 88 from 26.
            const MarginEnds own = MarginAlong(h);
            const float start = position - float(own.lead);
            const float whole = size + float(own.Sum());
            for (const vx::Ref<GUILayoutEntry>& child : entries)
            {
                const MarginEnds m = child->MarginAlong(h);
                const float extent = whole - float(m.Sum());
                Set(*child, h, start + float(m.lead),
                    StretchOf(*child, h) != 0 ? extent
                                              : Mathf::Clamp(extent, MinOf(*child, h), MaxOf(*child, h)));
            }
        }
        return;
    }

    // Along the main axis the room is shared out.
    if (!plain)
    {
        // Only styled groups give up room here. In a plain group the outer margins already lie
        // outside the rectangle.
        const Ends pad = EndsOf(padding, h);
        float leadPad = float(pad.lead);
        float trailPad = float(pad.trail);
        if (!entries.empty())
        {
            leadPad = Mathf::Max(leadPad, float(entries.front()->MarginAlong(h).lead));
            trailPad = Mathf::Max(trailPad, float(entries.back()->MarginAlong(h).trail));
        }
        position += leadPad;
        size -= trailPad + leadPad;
    }
    const float childMin = h ? childMinWidth : childMinHeight;
    const float childMax = h ? childMaxWidth : childMaxHeight;
    const int32_t stretchable = h ? stretchableCountX : stretchableCountY;
    // The count is made signed before subtracting, as an empty group laid out horizontally gets
    // this far and an unsigned 0 - 1 would wrap round.
    const float avail = size - spacing * float(int32_t(entries.size()) - 1);
    float t = 0.0f;
    // The fraction of the way from the minimum to the maximum sizes. With 150 available between
    // 100 and 200 it is 0.5, so a child ranging from 20 to 60 gets 40. Equal sums would divide by
    // zero, so t then stays 0.
    if (childMin != childMax)
        t = Mathf::Clamp((avail - childMin) / (childMax - childMin), 0.0f, 1.0f);
    float share = 0.0f;
    // Room beyond every maximum goes out by weight: 100 spare over a total weight of 4 gives 25 a
    // unit, and a child of weight 2 grows by 50. With no weights it stays empty at the end.
    if (avail > childMax && stretchable > 0)
        share = (avail - childMax) / float(stretchable);
    int32_t last = 0;
    bool first = true;
    for (const vx::Ref<GUILayoutEntry>& child : entries)
    {
        const float extent =
            Mathf::Lerp(MinOf(*child, h), MaxOf(*child, h), t) + share * float(StretchOf(*child, h));
        // The gap rule has to match the one in Measure, or the children would take up a different
        // length from the one measured.
        if (!IsSpace(*child))
        {
            const MarginEnds m = child->MarginAlong(h);
            int32_t gap = 0;
            if (!first)
                gap = m.lead < last ? last : m.lead;
            first = false;
            position += float(gap);
            last = m.trail;
        }
        // Rounding applies only to what the child receives. The running position stays exact, so
        // errors do not build up: after two sizes of 10.4 the third child starts at 20.8, rounded
        // to 21, not at 20.
        Set(*child, h, RoundHalfAwayFromZero(position), RoundHalfAwayFromZero(extent));
        position += extent + spacing;
    }
}

void GUILayoutGroup::SetHorizontal(float x, float width) { Place<true>(x, width); }
void GUILayoutGroup::SetVertical(float y, float height) { Place<false>(y, height); }

vx::String GUILayoutGroup::ToString()
{
    // Made before indent is raised, so that the closing brace lines up with the group and not with
    // its entries. The check keeps a negative indent from turning into a huge length.
    const vx::String pad = vx::String(std::string(size_t(indent < 0 ? 0 : indent), ' '));
    vx::String text = GUILayoutEntry::ToString() + vx::String(" Margins: ") + m_Margin->ToString() +
                      vx::String(" {\n");
    indent += 4;
    for (const vx::Ref<GUILayoutEntry>& entry : entries)
        text += entry->ToString() + vx::String("\n");
    text += pad + vx::String("}");
    indent -= 4;
    return text;
}

// ---- GUIScrollGroup -------------------------------------------------------------

float GUIScrollGroup::HorizontalBarRoom()
{
    return horizontalScrollbar->fixedHeight() + float(horizontalScrollbar->margin()->top());
}

float GUIScrollGroup::VerticalBarRoom()
{
    return verticalScrollbar->fixedWidth() + float(verticalScrollbar->margin()->left());
}

void GUIScrollGroup::CalcWidth() { MeasureScrolled(true); }

// Must run before CalcHeight and SetVertical, which read the needsHorizontalScrollbar it sets.
void GUIScrollGroup::SetHorizontal(float x, float width)
{
    float usable = width;
    if (needsVerticalScrollbar)
        usable = width - VerticalBarRoom();
    if (allowHorizontalScroll && usable < calcMinWidth)
    {
        needsHorizontalScrollbar = true;
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
        // Content that does not fit is laid out at its measured minimum, and the rectangle then
        // goes back to the visible width. For 350 of content in a width of 200, the children share
        // 350, rect is 200 wide and clientWidth is 350.
        GUILayoutGroup::SetHorizontal(x, calcMinWidth);
        rect.set_width(width);
        clientWidth = calcMinWidth;
    }
    else
    {
        needsHorizontalScrollbar = false;
        if (allowHorizontalScroll)
        {
            minWidth = calcMinWidth;
            maxWidth = calcMaxWidth;
        }
        GUILayoutGroup::SetHorizontal(x, usable);
        rect.set_width(width);
        clientWidth = usable;
    }
}

void GUIScrollGroup::CalcHeight() { MeasureScrolled(false); }

// The content is measured freely (the user's limits set aside when the
// axis scrolls); the group then reports a minimum of at most 32, the
// user's limits where given, and on the vertical axis the room of a
// reserved horizontal bar.
void GUIScrollGroup::MeasureScrolled(bool h)
{
    float& ownMin = h ? minWidth : minHeight;
    float& ownMax = h ? maxWidth : maxHeight;
    const bool scrolls = h ? allowHorizontalScroll : allowVerticalScroll;
    const float userMin = ownMin;
    const float userMax = ownMax;
    // Besides freeing the minimum, the zero maximum makes Measure take up the children's stretch
    // weights.
    if (scrolls)
        ownMin = ownMax = 0.0f;
    if (h)
        GUILayoutGroup::CalcWidth();
    else
        GUILayoutGroup::CalcHeight();
    (h ? calcMinWidth : calcMinHeight) = ownMin;
    (h ? calcMaxWidth : calcMaxHeight) = ownMax;
    // Added after the calc fields are stored, so those hold the content alone and SetVertical can
    // compare them with a height that already excludes the bar.
    if (!h && needsHorizontalScrollbar)
    {
        const float room = HorizontalBarRoom();
        ownMin += room;
        ownMax += room;
    }
    if (!scrolls)
        return;
    // Lets the view shrink below its content: 500 of content reports a minimum of 32, or 80 if the
    // user gave 80. Zero stands for a limit not given.
    if (ownMin > 32.0f)
        ownMin = 32.0f;
    if (userMin != 0.0f)
        ownMin = userMin;
    if (userMax != 0.0f)
    {
        ownMax = userMax;
        (h ? stretchWidth : stretchHeight) = 0;
    }
}

void GUIScrollGroup::SetVertical(float y, float height)
{
    float usable = height;
    if (needsHorizontalScrollbar)
        usable = height - HorizontalBarRoom();
    if (allowVerticalScroll && usable < calcMinHeight)
    {
        // Content too tall for the view needs a vertical bar, which narrows it, so the width is
        // laid out again and the height measured anew. The minimum height read further down is the
        // new one.
        if (!needsHorizontalScrollbar && !needsVerticalScrollbar)
        {
            clientWidth = rect.width() - VerticalBarRoom();
            // Stopping at the measured minimum keeps the SetHorizontal call below from finding the
            // content too wide and turning on the horizontal bar. A width of 200 less a bar of 16
            // gives 184, but 190 if the content needs 190.
            if (clientWidth < calcMinWidth)
                clientWidth = calcMinWidth;
            // Saved first because SetHorizontal replaces the width with the narrower one, while
            // the rectangle must go on covering the bar.
            const float outside = rect.width();
            SetHorizontal(rect.x(), clientWidth);
            CalcHeight();
            rect.set_width(outside);
        }
        // The reported limits are put back after placing, so the measured ones stand in only
        // during the call. The branch below leaves the measured ones in place.
        const float keptMin = minHeight;
        const float keptMax = maxHeight;
        minHeight = calcMinHeight;
        maxHeight = calcMaxHeight;
        GUILayoutGroup::SetVertical(y, calcMinHeight);
        minHeight = keptMin;
        maxHeight = keptMax;
        rect.set_height(height);
        clientHeight = calcMinHeight;
    }
    else
    {
        if (allowVerticalScroll)
        {
            minHeight = calcMinHeight;
            maxHeight = calcMaxHeight;
        }
        GUILayoutGroup::SetVertical(y, usable);
        rect.set_height(height);
        clientHeight = usable;
    }
}

// Working fields of a pass, such as childMinWidth and stretchableCountX, are not registered.
VX_REGISTER_CLASS(GUILayoutGroup, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(isVertical);
    VX_FIELD(resetCoords);
    VX_FIELD(spacing);
    VX_FIELD(sameSize);
    VX_FIELD(isWindow);
    VX_FIELD(windowID);
    // The private flag is set only in this registration; in the C++ class both cursor and m_Margin
    // are public.
    VX_FIELD(cursor, vx::kFieldPrivate);
    VX_FIELD(m_Margin, vx::kFieldPrivate);
    VX_METHOD(ResetCursor);
}

VX_REGISTER_CLASS(GUIScrollGroup, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(calcMinWidth);
    VX_FIELD(calcMaxWidth);
    VX_FIELD(calcMinHeight);
    VX_FIELD(calcMaxHeight);
    VX_FIELD(clientWidth);
    VX_FIELD(clientHeight);
    VX_FIELD(allowHorizontalScroll);
    VX_FIELD(allowVerticalScroll);
    VX_FIELD(needsHorizontalScrollbar);
    VX_FIELD(needsVerticalScrollbar);
    VX_FIELD(horizontalScrollbar);
    VX_FIELD(verticalScrollbar);
}
}
