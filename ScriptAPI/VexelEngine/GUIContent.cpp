// GUIContent and its shared temporaries.
#include "ScriptAPI/VexelEngine/GUIContent.h"

namespace VexelEngine
{
namespace
{
struct GUIContentStatics
{
    vx::Ref<GUIContent> none = vx::New<GUIContent>(vx::String(""));
    vx::Ref<GUIContent> text = vx::New<GUIContent>();
    vx::Ref<GUIContent> image = vx::New<GUIContent>();
    vx::Ref<GUIContent> textImage = vx::New<GUIContent>();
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

GUIContent::GUIContent(const vx::Ref<GUIContent>& src)
{
    if (src.IsNull())
        vx::ThrowNullReference();
    m_Text = src->m_Text;
    m_Image = src->m_Image;
    m_Tooltip = src->m_Tooltip;
}

const vx::Ref<GUIContent>& GUIContent::none() { return GetGUIContentStatics().none; }
const vx::Ref<GUIContent>& GUIContent::s_Text() { return GetGUIContentStatics().text; }
const vx::Ref<GUIContent>& GUIContent::s_Image() { return GetGUIContentStatics().image; }
const vx::Ref<GUIContent>& GUIContent::s_TextImage() { return GetGUIContentStatics().textImage; }

// Once per control of every event: the statics are reached once a call.
const vx::Ref<GUIContent>& GUIContent::Temp(const vx::String& text)
{
    const vx::Ref<GUIContent>& content = GetGUIContentStatics().text;
    content->m_Text = text;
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
    statics.text->m_Text = vx::String();
    statics.image->m_Image = nullptr;
    statics.textImage->m_Text = vx::String();
    statics.textImage->m_Image = nullptr;
}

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
