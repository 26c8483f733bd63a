// GUIContent and its shared temporaries.
#include "ScriptAPI/VexelEngine/GUIContent.h"

#include <cstdint>
#include <utility>

namespace VexelEngine
{
namespace
{
// The texts the text temporary held before, each still counted, in a slot
// by its string's address. Every control given a bare string refills the
// temporary, and a screen's labels and buttons alternate, so the string
// held before is nearly never the one asked for: assigning it changed two
// counts per control per event. A string parked here is taken back into the
// temporary, and the one the temporary gives up is parked, by moving the
// counted handles; only a string met for the first time (or one that lost
// its slot to another) changes counts. Every handle here is a counted
// reference, so a parked string lives on however its script drops it; the
// slots and a length limit bound what is kept past its last use.
class ParkedTexts
{
public:
    // Makes holder hold text (the same string object, counted).
    void Hold(vx::String& holder, const vx::String& text)
    {
        const vx::StringObject* wanted = text.Object().Get();
        if (holder.Object().Get() == wanted)
            return;
        Park(holder);
        if (wanted != nullptr)
        {
            vx::String& slot = m_Slots[SlotOf(wanted)];
            if (slot.Object().Get() == wanted)
            {
                // holder is empty after the park: the two exchange.
                holder.Swap(slot);
                return;
            }
        }
        holder = text;
    }

    // Empties holder, parking its string when it may be kept.
    void Park(vx::String& holder)
    {
        const vx::StringObject* held = holder.Object().Get();
        if (held == nullptr)
            return;
        if (held->Units().size() <= kLongestParked)
        {
            vx::String& slot = m_Slots[SlotOf(held)];
            // Mostly the slot is empty (its string was taken back into the
            // temporary): the two exchange, and holder is left empty.
            if (slot.IsNull())
                slot.Swap(holder);
            else
                slot = std::move(holder);
        }
        else
            holder = vx::String();
    }

    bool IsParked(const vx::StringObject* text) const
    {
        return text != nullptr && m_Slots[SlotOf(text)].Object().Get() == text;
    }

    void Clear()
    {
        for (vx::String& slot : m_Slots)
            slot = vx::String();
    }

private:
    // A screen of a thousand texts keeps nearly all of them (at 1,024
    // slots a third of such a screen's texts lost theirs every event); a
    // longer text (a page of prose) is not kept past its use.
    static constexpr int kSlotBits = 12;
    static constexpr size_t kLongestParked = 256;
    static size_t SlotOf(const vx::StringObject* text)
    {
        const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(text));
        return size_t((address * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
    }
    vx::String m_Slots[size_t(1) << kSlotBits];
};

struct GUIContentStatics
{
    vx::Ref<GUIContent> none = vx::New<GUIContent>(vx::String(""));
    vx::Ref<GUIContent> text = vx::New<GUIContent>();
    vx::Ref<GUIContent> image = vx::New<GUIContent>();
    vx::Ref<GUIContent> textImage = vx::New<GUIContent>();
    ParkedTexts parked;
};
// Reached for every control of every event: after the first use a test of
// one pointer, in line.
GUIContentStatics* sGUIContentStatics = nullptr;
__attribute__((noinline)) GUIContentStatics& MakeGUIContentStatics()
{
    static GUIContentStatics statics;
    sGUIContentStatics = &statics;
    return statics;
}
inline GUIContentStatics& GetGUIContentStatics()
{
    return sGUIContentStatics != nullptr ? *sGUIContentStatics : MakeGUIContentStatics();
}
}

namespace
{
const GUIContent& Source(const vx::Ref<GUIContent>& src)
{
    if (src.IsNull())
        vx::ThrowNullReference();
    return *src;
}
}

// Initialised from the source straight away: the members' own empty texts
// would each make a string only to be replaced (every word-wrapped control
// copies its content in every layout event).
GUIContent::GUIContent(const vx::Ref<GUIContent>& src)
    : m_Text(Source(src).m_Text), m_Image(src->m_Image), m_Tooltip(src->m_Tooltip)
{
}

void GUIContent::CopyFrom(const GUIContent& src)
{
    if (m_Text.Object().Get() != src.m_Text.Object().Get())
        m_Text = src.m_Text;
    if (m_Image.Get() != src.m_Image.Get())
        m_Image = src.m_Image;
    if (m_Tooltip.Object().Get() != src.m_Tooltip.Object().Get())
        m_Tooltip = src.m_Tooltip;
}

void GUIContent::CopyFrom(const GUIContent& src, const vx::String& text)
{
    if (m_Text.Object().Get() != text.Object().Get())
        m_Text = text;
    if (m_Image.Get() != src.m_Image.Get())
        m_Image = src.m_Image;
    if (m_Tooltip.Object().Get() != src.m_Tooltip.Object().Get())
        m_Tooltip = src.m_Tooltip;
}

const vx::Ref<GUIContent>& GUIContent::none() { return GetGUIContentStatics().none; }
const vx::Ref<GUIContent>& GUIContent::s_Text() { return GetGUIContentStatics().text; }
const vx::Ref<GUIContent>& GUIContent::s_Image() { return GetGUIContentStatics().image; }
const vx::Ref<GUIContent>& GUIContent::s_TextImage() { return GetGUIContentStatics().textImage; }

// Once per control of every event: the statics are reached once a call.
const vx::Ref<GUIContent>& GUIContent::Temp(const vx::String& text)
{
    GUIContentStatics& statics = GetGUIContentStatics();
    const vx::Ref<GUIContent>& content = statics.text;
    statics.parked.Hold(content->m_Text, text);
    return content;
}

const vx::Ref<GUIContent>& GUIContent::Temp(const vx::Ref<Object>& image)
{
    const vx::Ref<GUIContent>& content = GetGUIContentStatics().image;
    content->m_Image = image;
    return content;
}

void GUIContent::ClearStaticCache()
{
    GUIContentStatics& statics = GetGUIContentStatics();
    statics.parked.Park(statics.text->m_Text);
    statics.text->m_Text = vx::String();
    statics.image->m_Image = nullptr;
    statics.textImage->m_Text = vx::String();
    statics.textImage->m_Image = nullptr;
}

bool GUIContent::IsTextParked(const vx::String& text)
{
    return GetGUIContentStatics().parked.IsParked(text.Object().Get());
}

void GUIContent::ReleaseParkedTexts() { GetGUIContentStatics().parked.Clear(); }

VX_REGISTER_CLASS(GUIContent, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_Text, vx::kFieldPrivate);
    VX_FIELD(m_Image, vx::kFieldPrivate);
    VX_FIELD(m_Tooltip, vx::kFieldPrivate);
    VX_METHOD_NAMED(get_text, "get_text");
    VX_METHOD_NAMED(set_text, "set_text");
    VX_OVERLOAD(Temp, const vx::Ref<GUIContent>& (*)(const vx::String&));
    VX_OVERLOAD(Temp, const vx::Ref<GUIContent>& (*)(const vx::Ref<Object>&));
    VX_METHOD(ClearStaticCache);
}
}
