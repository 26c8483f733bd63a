// SettingF: the settings screen ("Setting"): the language of the texts,
// the sound switch and the graphics level, each saved in the settings
// record as it changes; its back button returns to the stable.
#pragma once

#include "Game/ScreenKit.h"
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/Rect.h"

class SettingF : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(SettingF, VexelEngine::MonoBehaviour)

    void Start();
    void Init_Button();
    // The screen size the buttons were laid out for (a window can change it).
    ScreenKit::LayoutSize lLayoutSize;
    void Update();
    void OnGUI();
    void MouseUp();
    // Applies and saves a choice: language 1 to 4, sound 0 or 1, graphics
    // level 0 or 1; a value outside its range changes nothing. A player's
    // region decides the language: once the region is chosen (or fixed by
    // the configuration) any other language is refused with the region's
    // notice, in the message box.
    static void ChooseLanguage(int32_t lLang);
    // The one language the player's region allows, or 0 while no region
    // holds the language (none chosen yet).
    static int32_t RegionLanguage();
    static void ChooseSound(int32_t lSoundOpen);
    static void ChooseDisplayLevel(int32_t lLevel);

    VexelEngine::Rect ButBack, ButLang[4], ButSound[2], ButLevel[2];
    vx::Ref<vx::ScriptObject> TexBackdrop, TexBoard, TexOption, TexOptionOn;
};
