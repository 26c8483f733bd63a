// The skin the GUI screen tests draw with: the built-in skin, made by the
// data builder's own skin maker from its style table into the built-in
// resources' skin object, with the built-in textures it names and the
// built-in font.
#include "Tests/Runtime/IMGUI/GLES/GUIScreenFixture.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Tools/DataBuilder/GUISkinAssets.h"
#include "Tools/DataBuilder/TextureSources.h"

namespace VE = VexelEngine;

namespace
{
vx::Ref<VE::GUISkin> sSkin;

template <class T>
T* Produce()
{
    // Gone with the object model at the end of the test.
    return static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

// The built-in textures the skin's looks name, each made once.
std::vector<Object*> SkinTextures()
{
    std::vector<Object*> textures;
    for (const SkinStyle& style : BuiltinSkinStyles())
        for (const SkinLook& look : style.looks)
        {
            if (look.texture == nullptr ||
                std::any_of(textures.begin(), textures.end(),
                            [&](Object* made) { return std::strcmp(made->GetName(), look.texture) == 0; }))
                continue;
            Texture2D* texture = Produce<Texture2D>();
            std::string error;
            if (!MakeBuiltinResourceTexture(look.texture, *texture, error) || !error.empty())
                ADD_FAILURE() << look.texture << ": " << error;
            texture->SetName(look.texture);
            texture->UpdateImageData();
            textures.push_back(texture);
        }
    return textures;
}
}

std::string MakeScreenSkin(MonoBehaviour& builtin)
{
    Font* font = static_cast<Font*>(GetBuiltinResourceManager().GetResource(Font::kClassID, "Arial.ttf"));
    std::string error;
    if (!MakeBuiltinSkin(builtin, *Produce<MonoScript>(), SkinTextures(), font, error))
        return "no built-in skin: " + error;
    sSkin = vx::RefCast<VE::GUISkin>(builtin.GetInstance());
    return std::string();
}

vx::Ref<VE::GUISkin> ScreenSkin()
{
    if (sSkin.IsNull())
        ADD_FAILURE() << "the screen's skin is not made";
    return sSkin;
}

void ForgetScreenSkin()
{
    sSkin = nullptr;
}
