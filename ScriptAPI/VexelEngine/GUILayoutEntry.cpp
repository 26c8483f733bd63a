// Layout options, entries and the word-wrap sizer.
#include "ScriptAPI/VexelEngine/GUILayoutEntry.h"

#include <cmath>
#include <cstring>
#include <string>

#include "ScriptAPI/VexelEngine/VexelString.h"

namespace VexelEngine
{
// Works out the sizes that controls ask of the layout. An entry takes its given sizes first, then
// its style's stretch settings, then the caller's options, so each step can override the one
// before; reused entries go through the same steps. The word-wrap sizer measures its width range
// first and its height only once a width has been placed. To save work, margins are remembered for
// one layout pass, marked by a shared pass number, and text measures for as long as the same
// string object and measure key return.
float GUILayoutOption::FloatValue() const
{
    // The two kinds are never converted into each other: a Width option changed with SetValue
    // holds an integer and raises here.
    if (m_IsInt)
        throw vx::InvalidCastException(vx::String("Specified cast is not valid."));
    return m_Float;
}

int32_t GUILayoutOption::IntValue() const
{
    if (!m_IsInt)
        throw vx::InvalidCastException(vx::String("Specified cast is not valid."));
    return m_Int;
}

int32_t GUILayoutEntry::indent = 0;

GUILayoutEntry::GUILayoutEntry(float minWidth, float maxWidth, float minHeight, float maxHeight,
                               const vx::Ref<GUIStyle>& style)
{
    // The null style is replaced before Construct, because applying the settings of a null style
    // raises the null-reference error.
    Construct(minWidth, maxWidth, minHeight, maxHeight, style.IsNull() ? GUIStyle::none() : style);
}

GUILayoutEntry::GUILayoutEntry(float minWidth, float maxWidth, float minHeight, float maxHeight,
                               const vx::Ref<GUIStyle>& style, const GUILayoutOptions& options)
{
    Construct(minWidth, maxWidth, minHeight, maxHeight, style);
    // The constructor runs before a derived object exists: the call reaches
    // this class's ApplyOptions, which is what every derived constructor
    // that passes options through here wants.
    ApplyOptions(options);
}

// The kept size is deliberately not cleared: MeasuredSize checks it against the text and measure
// key before using it, so a control that returns unchanged need not be measured again.
void GUILayoutEntry::Reuse(float minW, float maxW, float minH, float maxH, const vx::Ref<GUIStyle>& style,
                           const GUILayoutOptions& options)
{
    stretchWidth = stretchHeight = 0;
    Construct(minW, maxW, minH, maxH, style);
    ApplyOptions(options);
}

void GUILayoutEntry::Construct(float minW, float maxW, float minH, float maxH, const vx::Ref<GUIStyle>& style)
{
    rect = Rect(0.0f, 0.0f, 0.0f, 0.0f);
    minWidth = minW;
    maxWidth = maxW;
    minHeight = minH;
    maxHeight = maxH;
    // Comes after the sizes and before the callers' ApplyOptions, so that options can override the
    // stretch weights taken from the style.
    set_style(style);
}

void GUILayoutEntry::set_style(const vx::Ref<GUIStyle>& value)
{
    // A reused entry is mostly given the style it already holds: assigning
    // it again would move its count up and down.
    if (m_Style.Get() != value.Get())
        m_Style = value;
    // Runs even for the style already held, since options may have changed the entry's weights
    // since it was last applied.
    ApplyStyleSettings(value);
}

const vx::Ref<RectOffset>& GUILayoutEntry::margin() { return m_Style->margin(); }

uint64_t GUILayoutEntry::sCurrentMarginPass = 0;

namespace
{
// Only ever counts up, so a margin stamped in an earlier pass cannot pass for a current one. The
// first pass is number 1, which leaves 0 to mean no pass.
uint64_t sLastMarginPass = 0;
}

// If a pass numbered 7 is running, a nested one sees 7, takes no new number, and leaves 7 in place
// when it ends; the margins already kept stay usable.
GUILayoutEntry::LayoutPass::LayoutPass() : m_Outermost(sCurrentMarginPass == 0)
{
    if (m_Outermost)
        sCurrentMarginPass = ++sLastMarginPass;
}

GUILayoutEntry::LayoutPass::~LayoutPass()
{
    if (m_Outermost)
        sCurrentMarginPass = 0;
}

GUILayoutEntry::MarginEnds GUILayoutEntry::ReadMarginAlong(bool horizontal)
{
    const int axis = horizontal ? 0 : 1;
    // Entries of one style share its margin: read once per pass for all.
    const RectOffset::Ends read = margin()->EndsAlong(horizontal, sCurrentMarginPass);
    const MarginEnds ends{read.lead, read.trail};
    // Outside a pass this stamps 0, which MarginAlong does not accept as kept because it first
    // tests that a pass is running.
    m_MarginPass[axis] = sCurrentMarginPass;
    m_KeptMargin[axis] = ends;
    return ends;
}

void GUILayoutEntry::KeepMarginAlong(bool horizontal, int32_t lead, int32_t trail)
{
    const int axis = horizontal ? 0 : 1;
    m_MarginPass[axis] = sCurrentMarginPass;
    m_KeptMargin[axis] = MarginEnds{lead, trail};
}

// The width placed here is the one the word-wrap sizer measures its height against, so horizontal
// placement has to come before CalcHeight.
void GUILayoutEntry::SetHorizontal(float x, float width)
{
    rect.set_x(x);
    rect.set_width(width);
}

void GUILayoutEntry::SetVertical(float y, float height)
{
    rect.set_y(y);
    rect.set_height(height);
}

void GUILayoutEntry::ApplyStyleSettings(const vx::Ref<GUIStyle>& style)
{
    if (style.IsNull())
        vx::ThrowNullReference();
    bool width = false, height = false;
    // A style yields weights of 0 or 1 only; other values come from options.
    style->StretchAlongAxes(width, height);
    stretchWidth = width ? 1 : 0;
    stretchHeight = height ? 1 : 0;
    // Through set_style the style is already in place: assigning it again
    // would only move its count up and down.
    if (m_Style.Get() != style.Get())
        m_Style = style;
}

void GUILayoutEntry::ApplyOptions(const GUILayoutOptions& options)
{
    if (options.IsNull())
        return;
    // Options apply in array order and later ones win. Width(80) followed by a minimum of 100 ends
    // as 100 to 100, while the reverse order ends as 80 to 80.
    for (int i = 0; i < options->Length(); ++i)
    {
        const vx::Ref<GUILayoutOption>& option = (*options)[i];
        switch (option->type)
        {
        case GUILayoutOption::fixedWidth:
            minWidth = maxWidth = option->FloatValue();
            stretchWidth = 0;
            break;
        case GUILayoutOption::fixedHeight:
            minHeight = maxHeight = option->FloatValue();
            stretchHeight = 0;
            break;
        // A minimum lifts a smaller maximum with it but leaves the stretch weight alone, so the
        // entry can still grow.
        case GUILayoutOption::minWidth:
            minWidth = option->FloatValue();
            if (maxWidth < minWidth)
                maxWidth = minWidth;
            break;
        // A maximum pulls a larger minimum down and stops stretching; a stretch option later in
        // the array turns it on again.
        case GUILayoutOption::maxWidth:
            maxWidth = option->FloatValue();
            if (minWidth > maxWidth)
                minWidth = maxWidth;
            stretchWidth = 0;
            break;
        case GUILayoutOption::minHeight:
            minHeight = option->FloatValue();
            if (maxHeight < minHeight)
                maxHeight = minHeight;
            break;
        case GUILayoutOption::maxHeight:
            maxHeight = option->FloatValue();
            if (minHeight > maxHeight)
                minHeight = maxHeight;
            stretchHeight = 0;
            break;
        case GUILayoutOption::stretchWidth:
            stretchWidth = option->IntValue();
            break;
        case GUILayoutOption::stretchHeight:
            stretchHeight = option->IntValue();
            break;
        // The alignment, equal-size and spacing kinds have no effect on a plain entry.
        default:
            break;
        }
    }
    // A maximum of 0 counts as not set and is left alone. Sizes of 50 to 20 become 50 to 50, but
    // 50 to 0 stays.
    if (maxWidth != 0.0f && maxWidth < minWidth)
        maxWidth = minWidth;
    if (maxHeight != 0.0f && maxHeight < minHeight)
        maxHeight = minHeight;
}

// An answer is reused only if both the string object and the style's measure key match. A key of 0
// means the result cannot be kept, which covers null content and null text.
template <class MeasureNow>
Vector2 GUILayoutEntry::KeptOrMeasured(GUIStyle& style, const GUIContent* rest, const vx::String& text,
                                       MeasureNow&& measure)
{
    const vx::StringObject* object = text.Object().Get();
    const uint64_t key = rest != nullptr && object != nullptr ? style.MeasureKey(*rest, true) : 0;
    // Script strings do not change: the same object is the same text.
    if (key != 0 && m_KeptSize.key == key && m_KeptSize.text.Object().Get() == object)
        return Vector2(m_KeptSize.width, m_KeptSize.height);
    // Emptied before measuring, so a measure that raises or cannot be kept leaves no answer
    // behind.
    m_KeptSize.key = 0;
    const Vector2 size = measure();
    if (key != 0)
    {
        // Holding the string keeps its address from being given to another one, which is what
        // makes comparing addresses reliable.
        if (m_KeptSize.text.Object().Get() != object)
            m_KeptSize.text = text;
        m_KeptSize.key = key;
        m_KeptSize.width = size.x;
        m_KeptSize.height = size.y;
    }
    return size;
}

Vector2 GUILayoutEntry::MeasuredSize(GUIStyle& style, const vx::Ref<GUIContent>& content)
{
    static const vx::String none;
    return KeptOrMeasured(style, content.Get(), content.IsNull() ? none : content->m_Text,
                          [&] { return style.CalcSize(content); });
}

Vector2 GUILayoutEntry::MeasuredSize(GUIStyle& style, const vx::String& text)
{
    // The text temporary serves for the key without being refilled. That works because Temp leaves
    // its image untouched, so the key still fits when the measure fills in the text.
    return KeptOrMeasured(style, GUIContent::s_Text().Get(), text,
                          [&] { return style.CalcSize(GUIContent::Temp(text)); });
}

vx::String GUILayoutEntry::ToString()
{
    // A negative indent counts as 0; cast directly to size_t it would ask for an enormous string.
    vx::String text = vx::String(std::string(size_t(indent < 0 ? 0 : indent), ' '));
    const vx::String styleName = m_Style.IsNull() ? vx::String("NULL") : m_Style->name();
    // The pattern prints argument 1 first, so an entry in a style named box starts with
    // VexelEngine.GUILayoutEntry-box.
    text += VexelString::Format(vx::String("{1}-{0} (x:{2}-{3}, y:{4}-{5})"), styleName, vx::String(ClassName()),
                                rect.x(), rect.xMax(), rect.y(), rect.yMax());
    text += VexelString::Format(vx::String("   -   W: {0}-{1}"), minWidth, maxWidth);
    // A plus sign after a range marks an axis that stretches.
    if (stretchWidth != 0)
        text += vx::String("+");
    text += VexelString::Format(vx::String(", H: {0}-{1}"), minHeight, maxHeight);
    if (stretchHeight != 0)
        text += vx::String("+");
    return text;
}

GUIWordWrapSizer::GUIWordWrapSizer(const vx::Ref<GUIStyle>& style, const vx::Ref<GUIContent>& content,
                                   const GUILayoutOptions& options)
    : GUILayoutEntry(0.0f, 0.0f, 0.0f, 0.0f, style)
{
    // Copied because the caller may hand in a shared temporary, which the next control refills
    // before this sizer is measured.
    this->content = vx::New<GUIContent>(content);
    ApplyOptions(options);
    // Taken right after the options, since CalcHeight later overwrites minHeight and maxHeight. A
    // value of 0 means the caller forced nothing.
    forcedMinHeight = minHeight;
    forcedMaxHeight = maxHeight;
}

void GUIWordWrapSizer::Reuse(const vx::Ref<GUIStyle>& style, const vx::Ref<GUIContent>& source,
                             const GUILayoutOptions& options)
{
    stretchWidth = stretchHeight = 0;
    Construct(0.0f, 0.0f, 0.0f, 0.0f, style.IsNull() ? GUIStyle::none() : style);
    // Needed for the branch that copies in place, which dereferences the source.
    if (source.IsNull())
        vx::ThrowNullReference();
    // A count of 1 means the sizer is the only holder. Otherwise a new content is made, so that
    // another holder does not see its content change.
    if (content.IsNull() || content->GetRefCount() != 1)
        content = vx::New<GUIContent>(source);
    else
        content->CopyFrom(*source);
    ApplyOptions(options);
    forcedMinHeight = minHeight;
    forcedMaxHeight = maxHeight;
}

void GUIWordWrapSizer::Reuse(const vx::Ref<GUIStyle>& style, const vx::String& text, const GUILayoutOptions& options)
{
    stretchWidth = stretchHeight = 0;
    Construct(0.0f, 0.0f, 0.0f, 0.0f, style.IsNull() ? GUIStyle::none() : style);
    // Only the branch that makes a new content refills the text temporary; the other takes its
    // image and tooltip and puts the text in directly.
    if (content.IsNull() || content->GetRefCount() != 1)
        content = vx::New<GUIContent>(GUIContent::Temp(text));
    else
        content->CopyFrom(*GUIContent::s_Text(), text);
    ApplyOptions(options);
    forcedMinHeight = minHeight;
    forcedMaxHeight = maxHeight;
}

// The key is tested first because callers pass 0 for a null content, which the last comparison
// would otherwise dereference.
bool GUIWordWrapSizer::Kept(const Measure& measure, uint64_t key, uint32_t width) const
{
    // Script strings do not change: the same object is the same text.
    return key != 0 && measure.key == key && measure.width == width &&
           content->m_Text.Object().Get() == measure.text.Object().Get();
}

void GUIWordWrapSizer::Keep(Measure& measure, uint64_t key, uint32_t width, float first, float second)
{
    if (key == 0 || content->m_Text.Object().IsNull())
        return;
    if (measure.text.Object().Get() != content->m_Text.Object().Get())
        measure.text = content->m_Text;
    measure.key = key;
    measure.width = width;
    measure.answers[0] = first;
    measure.answers[1] = second;
}

void GUIWordWrapSizer::CalcWidth()
{
    // Zero means undecided. A Width option sets both ends, so such a sizer is never measured for
    // width.
    if (minWidth != 0.0f && maxWidth != 0.0f)
        return;
    float minimum = 0.0f;
    float maximum = 0.0f;
    // The last answer holds while its text and the style's inputs do.
    const uint64_t key = content.IsNull() ? 0 : m_Style->MeasureKey(*content, false);
    if (Kept(m_WidthMeasure, key, 0))
    {
        minimum = m_WidthMeasure.answers[0];
        maximum = m_WidthMeasure.answers[1];
    }
    else
    {
        m_WidthMeasure.key = 0;
        m_Style->CalcMinMaxWidth(content, minimum, maximum);
        Keep(m_WidthMeasure, key, 0, minimum, maximum);
    }
    // Only undecided ends are filled: with a maximum of 200 from an option and a measured range of
    // 40 to 350, the result is 40 to 200.
    if (minWidth == 0.0f)
        minWidth = minimum;
    if (maxWidth == 0.0f)
        maxWidth = maximum;
}

void GUIWordWrapSizer::CalcHeight()
{
    if (forcedMinHeight != 0.0f && forcedMaxHeight != 0.0f)
        return;
    const float width = rect.width();
    // The width is compared bit for bit, so the smallest change in the placed width leads to a new
    // measure.
    uint32_t widthBits = 0;
    std::memcpy(&widthBits, &width, sizeof(float));
    float height = 0.0f;
    const uint64_t key = content.IsNull() ? 0 : m_Style->MeasureKey(*content, false);
    if (Kept(m_HeightMeasure, key, widthBits))
        height = m_HeightMeasure.answers[0];
    else
    {
        m_HeightMeasure.key = 0;
        height = m_Style->CalcHeight(content, width);
        Keep(m_HeightMeasure, key, widthBits, height, 0.0f);
    }
    // Starts from the forced values each time, so a height measured for an earlier width does not
    // linger. With a forced maximum of 60 and a measured height of 36, the result is 36 to 60.
    minHeight = forcedMinHeight != 0.0f ? forcedMinHeight : height;
    maxHeight = forcedMaxHeight != 0.0f ? forcedMaxHeight : height;
}

VX_REGISTER_CLASS(GUILayoutOption, "VexelEngine", vx::kEngineAssemblyName) {}

VX_REGISTER_CLASS(GUILayoutEntry, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(minWidth);
    VX_FIELD(maxWidth);
    VX_FIELD(minHeight);
    VX_FIELD(maxHeight);
    VX_FIELD(rect);
    VX_FIELD(stretchWidth);
    VX_FIELD(stretchHeight);
    VX_FIELD(m_Style, vx::kFieldPrivate);
    VX_METHOD(ToString);
}

// Only the content and forced heights are registered; the kept measures are a cache and can be
// dropped through ForgetMeasure at the cost of measuring again.
VX_REGISTER_CLASS(GUIWordWrapSizer, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(content);
    VX_FIELD(forcedMinHeight);
    VX_FIELD(forcedMaxHeight);
}
}
