// The skin the GUI screen tests draw with. The built-in skin's style values
// are not in the data builder yet: until they are, this stand-in dresses the
// standard styles in the built-in skin's own textures (the data builder's
// GameSkin sources) with plain borders and paddings.
#include "Tests/Runtime/IMGUI/GLES/GUIScreenFixture.h"

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Tools/DataBuilder/TextureSources.h"

namespace VE = VexelEngine;

namespace
{
vx::Ref<VE::GUISkin> sSkin;

vx::Ref<VE::Object> SkinTexture(const char* name)
{
    // Gone with the object model at the end of the test.
    Texture2D* texture =
        static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    std::string error;
    if (!MakeBuiltinResourceTexture(std::string("GameSkin/") + name, *texture, error) || !error.empty())
    {
        ADD_FAILURE() << name << ": " << error;
        return nullptr;
    }
    texture->SetFilterMode(1);
    texture->UpdateImageData();
    return vx::RefCast<VE::Object>(Scripting::ScriptingWrapperFor(texture));
}

struct Look
{
    const char* normal;
    const char* hover;
    const char* active;
    const char* focused;
};

void Dress(const vx::Ref<VE::GUIStyle>& style, const Look& look, int border, int padding, int margin,
           VE::TextAnchor alignment)
{
    const VE::Color text(0.9f, 0.9f, 0.9f, 1.0f);
    const auto state = [&](const vx::Ref<VE::GUIStyleState>& s, const char* texture) {
        if (texture != nullptr)
            s->set_background(SkinTexture(texture));
        s->set_textColor(text);
    };
    state(style->normal(), look.normal);
    state(style->hover(), look.hover);
    state(style->active(), look.active);
    state(style->focused(), look.focused);
    for (const vx::Ref<VE::RectOffset>& offset : {style->border(), style->padding(), style->margin()})
    {
        const int value = offset == style->border() ? border : offset == style->padding() ? padding : margin;
        offset->set_left(value);
        offset->set_right(value);
        offset->set_top(value);
        offset->set_bottom(value);
    }
    style->set_alignment(alignment);
}
}

vx::Ref<VE::GUISkin> ScreenSkin()
{
    if (!sSkin.IsNull())
        return sSkin;
    // Made as the engine makes a skin asset: bound to its engine object.
    sSkin = vx::RefCast<VE::GUISkin>(
        VE::ScriptableObject::CreateInstance(vx::TypeObjectFor(VE::GUISkin::StaticScriptClass())));
    if (!sSkin)
    {
        ADD_FAILURE() << "no skin object";
        return sSkin;
    }
    sSkin->BuildStyleCache();
    Dress(sSkin->box(), {"box.png", nullptr, nullptr, nullptr}, 6, 4, 4, VE::TextAnchor_UpperCenter);
    Dress(sSkin->button(), {"button.png", "button hover.png", "button active.png", nullptr}, 6, 4, 4,
          VE::TextAnchor_MiddleCenter);
    Dress(sSkin->label(), {nullptr, nullptr, nullptr, nullptr}, 0, 3, 4, VE::TextAnchor_MiddleLeft);
    Dress(sSkin->textField(), {"textfield.png", "textfield hover.png", nullptr, "textfield on.png"}, 3, 3, 4,
          VE::TextAnchor_MiddleLeft);
    Dress(sSkin->window(), {"window.png", nullptr, nullptr, nullptr}, 8, 10, 0, VE::TextAnchor_UpperCenter);
    sSkin->window()->padding()->set_top(24);
    // The title sits in the window's header, above the padded contents.
    sSkin->window()->set_contentOffset(VE::Vector2(0, -20));
    sSkin->window()->onNormal()->set_background(SkinTexture("window on.png"));
    Dress(sSkin->verticalScrollbar(), {"vertical scrollbar.png", nullptr, nullptr, nullptr}, 4, 0, 1,
          VE::TextAnchor_UpperLeft);
    reinterpret_cast<::GUIStyle*>(sSkin->verticalScrollbar()->Ptr())->m_FixedWidth = 12.0f;
    Dress(sSkin->verticalScrollbarThumb(), {"vertical scrollbar thumb.png", nullptr, nullptr, nullptr}, 4, 0, 0,
          VE::TextAnchor_UpperLeft);
    reinterpret_cast<::GUIStyle*>(sSkin->verticalScrollbarThumb()->Ptr())->m_FixedWidth = 10.0f;
    return sSkin;
}

void ForgetScreenSkin()
{
    sSkin = nullptr;
}
