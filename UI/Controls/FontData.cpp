// FontData's defaults and load repair; the font update tracker.
#include "UI/Controls/FontData.h"

#include "Runtime/Utilities/StoredEnum.h"
#include "ScriptAPI/VexelEngine/Mathf.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "ScriptAPI/VexelEngine/VexelEvent.h"
#include "UI/Controls/Text.h"
#include "UI/EventSystems/EventData.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"

namespace VexelEngine::UI
{
FontData FontData::get_defaultFontData()
{
    FontData data;
    data.m_FontSize = 14;
    data.m_LineSpacing = 1.0f;
    data.m_FontStyle = FontStyle_Normal;
    data.m_BestFit = false;
    data.m_MinSize = 10;
    data.m_MaxSize = 40;
    data.m_Alignment = TextAnchor_UpperLeft;
    data.m_HorizontalOverflow = HorizontalWrapMode_Wrap;
    data.m_VerticalOverflow = VerticalWrapMode_Truncate;
    data.m_RichText = true;
    return data;
}

void FontData::OnAfterDeserialize()
{
    m_FontSize = Mathf::Clamp(m_FontSize, 0, 300);
    m_MinSize = Mathf::Clamp(m_MinSize, 0, 300);
    m_MaxSize = Mathf::Clamp(m_MaxSize, 0, 300);
    // The modes reach the engine's text generator as its enumerations.
    m_FontStyle = CheckedEnum(m_FontStyle, FontStyle_Normal, FontStyle_BoldAndItalic, FontStyle_Normal, "Font style");
    m_Alignment =
        CheckedEnum(m_Alignment, TextAnchor_UpperLeft, TextAnchor_LowerRight, TextAnchor_UpperLeft, "Text alignment");
    m_HorizontalOverflow = CheckedEnum(m_HorizontalOverflow, HorizontalWrapMode_Wrap, HorizontalWrapMode_Overflow,
                                       HorizontalWrapMode_Wrap, "Horizontal overflow");
    m_VerticalOverflow = CheckedEnum(m_VerticalOverflow, VerticalWrapMode_Truncate, VerticalWrapMode_Overflow,
                                     VerticalWrapMode_Truncate, "Vertical overflow");
}

std::vector<FontUpdateTracker::Entry>& FontUpdateTracker::Tracked()
{
    static std::vector<Entry> tracked;
    return tracked;
}

FontUpdateTracker::Entry* FontUpdateTracker::Find(const vx::Ref<Font>& f)
{
    // A live engine object has one script object, so identity is the
    // engine's equality here; it also keeps the entry of a font that is
    // gone from ever answering for a later font given the same instance id.
    for (Entry& entry : Tracked())
        if (entry.font.Get() == f.Get())
            return &entry;
    return nullptr;
}

void FontUpdateTracker::TrackText(const vx::Ref<Text>& t)
{
    const vx::Ref<Font> font = t->get_font();
    if (!Object::op_Implicit(font))
        return;
    Entry* entry = Find(font);
    if (entry == nullptr)
    {
        Tracked().push_back(Entry{font, {}});
        entry = &Tracked().back();
        // The only place a handler is attached: one per font for the process.
        font->set_textureRebuildCallback(
            FontTextureRebuildCallback::Combine(font->get_textureRebuildCallback(), RebuildForFont(font)));
    }
    for (const vx::Ref<Text>& listed : entry->texts)
        if (listed.Get() == t.Get())
            return;
    entry->texts.push_back(t);
}

void FontUpdateTracker::UntrackText(const vx::Ref<Text>& t)
{
    const vx::Ref<Font> font = t->get_font();
    if (!Object::op_Implicit(font))
        return;
    if (Entry* entry = Find(font))
    {
        // By identity: a destroyed text equals every other destroyed one.
        for (auto it = entry->texts.begin(); it != entry->texts.end(); ++it)
            if (it->Get() == t.Get())
            {
                entry->texts.erase(it);
                return;
            }
    }
}

vx::Ref<FontTextureRebuildCallback> FontUpdateTracker::RebuildForFont(const vx::Ref<Font>& f)
{
    // The handler lives on the font and runs only while the font does: it
    // names the font without holding it, or the two would keep each other
    // alive for good.
    Font* font = f.Get();
    return vx::New<FontTextureRebuildCallback>([font] { Rebuilt(vx::Ref<Font>(font)); });
}

void FontUpdateTracker::ResetStaticState()
{
    Tracked().clear();
}

void FontUpdateTracker::Rebuilt(const vx::Ref<Font>& f)
{
    // A copy: a destroyed text leaves the list while it is walked, and the
    // text after it must still hear of the rebuild.
    const std::vector<vx::Ref<Text>> texts = TrackedTexts(f);
    for (const vx::Ref<Text>& text : texts)
        text->FontTextureChanged();
}

std::vector<vx::Ref<Text>> FontUpdateTracker::TrackedTexts(const vx::Ref<Font>& f)
{
    Entry* entry = Find(f);
    return entry ? entry->texts : std::vector<vx::Ref<Text>>();
}

VX_REGISTER_CLASS(FontData, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_CLASS_FLAGS(vx::kClassSerializable);
    VX_IMPLEMENTS(ISerializationCallbackReceiverClass());
    VX_FIELD(m_Font, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_FontSize, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_FontStyle, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_BestFit, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_MinSize, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_MaxSize, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_Alignment, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_RichText, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_HorizontalOverflow, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_VerticalOverflow, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_LineSpacing, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_METHOD(OnBeforeSerialize);
    VX_METHOD(OnAfterDeserialize);
}
VX_REGISTER_CLASS(FontUpdateTracker, "VexelEngine.UI", EventSystems::kUIAssembly) {}
}
