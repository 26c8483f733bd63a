// The stable screen's pictures: the three bars other screens draw too,
// loaded once per process, and the screen's own pictures, loaded on every
// entry (a picture the data folder lacks stays empty and draws nothing).
#include <cstdio>
#include <string>
#include <vector>

#include "Game/HorseInfoF.h"
#include "Game/ScreenKit.h"

namespace
{
template <class T>
vx::Ref<T> LoadAs(const std::string& name)
{
    return vx::RefCast<T>(ScreenKit::Picture(name.c_str()));
}

// Elements 1 to length - 1 from the name followed by the element's number.
template <class T>
void LoadNumbered(const vx::Ref<vx::Array<vx::Ref<T>>>& array, const std::string& name, bool twoDigits)
{
    for (int32_t i = 1; i < array->Length(); ++i)
    {
        char number[16];
        std::snprintf(number, sizeof number, twoDigits ? "%02d" : "%d", int(i));
        (*array)[i] = LoadAs<T>(name + number);
    }
}
template <class T>
void LoadNumbered(std::vector<vx::Ref<T>>& array, const std::string& name, bool twoDigits)
{
    for (size_t i = 1; i < array.size(); ++i)
    {
        char number[16];
        std::snprintf(number, sizeof number, twoDigits ? "%02d" : "%d", int(i));
        array[i] = LoadAs<T>(name + number);
    }
}
}  // namespace

void HorseInfoF::LoadPublicTexture()
{
    TexPU_list_bar = ScreenKit::Picture("PU_list_bar");
    TexPU_list_bar2 = ScreenKit::Picture("PU_list_bar2");
    TexPU_logo_bar = ScreenKit::Picture("PU_logo_bar");
}

void HorseInfoF::LoadPrivateTexture()
{
#define VX_STABLE_SCREEN_LOAD_PICTURE(name) Tex##name = ScreenKit::Picture(#name);
#define VX_STABLE_SCREEN_LATER_PICTURE(name)
    VX_STABLE_SCREEN_PICTURES(VX_STABLE_SCREEN_LOAD_PICTURE, VX_STABLE_SCREEN_LATER_PICTURE)
    LoadNumbered(TexHI_number_tag, "HI_number_tag", false);
    TexHorse_Shadow = LoadAs<VexelEngine::Texture2D>("Horse_Shadow1");
    Textrainer = LoadAs<VexelEngine::Texture2D>("trainer");
    LoadNumbered(TexIR_HorseHair, "IR_HorseHair", false);
    LoadNumbered(TexIR_HPHorseBody, "IR_HPHorseBody", false);
    LoadNumbered(TexHorseBody, "Horse0", true);
    LoadNumbered(TexHorseObj, "Object_0", true);
    TexHorseCloth = LoadAs<VexelEngine::Texture2D>("Cloth_02");
    // The training runners' cloths: as many as the stable scene made runners.
    for (size_t i = 0; i < TexHorseClothNo.size(); ++i)
        TexHorseClothNo[i] = LoadAs<VexelEngine::Texture2D>("Cloth_No" + std::to_string(i + 1));
    LoadNumbered(TexHorseHair, "HorseHair", false);
    LoadNumbered(Texflag, "flag_", false);
    VX_STABLE_SCREEN_PICTURES(VX_STABLE_SCREEN_LATER_PICTURE, VX_STABLE_SCREEN_LOAD_PICTURE)
#undef VX_STABLE_SCREEN_LOAD_PICTURE
#undef VX_STABLE_SCREEN_LATER_PICTURE
}
