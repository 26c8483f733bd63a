// SysInfoF: the system information screen ("SysInfo"): the game's dated
// events (start, end, name and a lamp that says whether the event runs
// now), a refresh that asks the server for the list (E01) after an 8000 ms
// wait (the connect bar turns meanwhile, and the screen still takes its
// buttons; a tap during the exchange itself waits for its end), and, where the server allows, the question and news web pages; its
// back button returns to the scene named in gBackScreen.
#pragma once

#include "Game/ScreenKit.h"
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/Rect.h"
#include "ScriptAPI/VexelEngine/Vector.h"

// The screen's nine pictures, each loaded from the resource of its name
// into the field Tex followed by that name, in this order.
#define VX_SYSINFOF_TEXTURES(X)                                                                               \
    X(SI_event_bg1) X(SI_event_bg2) X(SI_event_bg3) X(SH_back_button_light) X(SI_event_bg_light_G)            \
    X(SI_event_bg_light_R) X(UD_btn_REFRESH) X(SI_btn_QUESTION) X(UD_btn_NOTICE)

class SysInfoF : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(SysInfoF, VexelEngine::MonoBehaviour)

    void Start();
    void Init();
    void Init_Button();
    // The screen size the buttons were laid out for (a window can change it).
    ScreenKit::LayoutSize lLayoutSize;
    void LoadPrivateTexture();
    void Update();
    void OnGUI();
    void Draw_Main();
    void Draw_ButtonShrink();
    bool MouseDown();
    void MouseUp();
    // The button whose release this pass reports (its name; empty for
    // none), each release taken once.
    vx::String ReleasedButton();
    // What the named button does.
    void Act(const vx::String& name);
    // Whether event row n runs at the time given: its actual start has come
    // and its actual end has not passed, both ends included; false for a row
    // outside the event arrays.
    static bool EventRunning(int32_t n, int64_t nowTicks);

    // The scene the back button loads; the screen that opens this one
    // names itself here.
    static inline vx::String gBackScreen = "HorseInfo";

    float lPressHold = 500;
    bool lButtonUp = false;
    VexelEngine::Vector2 lPressPos = VexelEngine::Vector2(0, 0);
    bool isPress = false;
    VexelEngine::Rect ButBack, ButRefresh, ButQuestion, ButNews;
    float lSHKBack = 0, lSHKRefresh = 0, lSHKQuestion = 0, lSHKNews = 0;
    // The wait before the event list is asked for; above 0 while a refresh
    // is pending.
    float lRefreshTime = 0;
    // A button released while the event list was being asked for, carried
    // out once the exchange is over.
    vx::String lAskedButton = "";
#define VX_SYSINFOF_DECLARE_TEXTURE(name) vx::Ref<vx::ScriptObject> Tex##name;
    VX_SYSINFOF_TEXTURES(VX_SYSINFOF_DECLARE_TEXTURE)
};
