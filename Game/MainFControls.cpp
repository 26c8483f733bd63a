// MainF's on-screen race controls: the button rectangles, the stop button
// before the start, the speed buttons that become whip buttons in the home
// straight, the lane buttons around the last bend with the swinging phone
// that hints at tilt steering, the pressed looks, and the touch highlights
// of the last-400, close and change buttons.
#include "Game/MainF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/ScreenKit.h"
#include "Game/TxtF.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/Object.h"

using VexelEngine::Color;
using VexelEngine::GUI;
using VexelEngine::Rect;

namespace
{
// How much of the speed buttons shows in the dark phase of their blink.
constexpr float kBlinkDarkAlpha = 0.4f;

// A riding button's picture stretched into its rectangle; an empty
// picture is reported by the GUI and leaves a gap.
void DrawControlPicture(const Rect& rect, const vx::Ref<vx::ScriptObject>& picture)
{
    GUI::DrawTexture(rect, vx::RefCast<VexelEngine::Object>(picture), VexelEngine::ScaleMode_StretchToFill, true,
                     0.0f);
}

// A pressed look: opaque while more than 100 ms are left (an alpha above 1
// draws as 1), fading over the last 100.
void DrawPressedLook(float& interval, const Rect& rect, const vx::Ref<vx::ScriptObject>& picture)
{
    if (!(interval > 0))
        return;
    GUI::set_color(Color(1, 1, 1, interval / 100));
    DrawControlPicture(rect, picture);
    interval -= RunV::gTimeElapsed;
    GUI::set_color(Color::white());
}

// The two captions over the riding buttons, each in yellow over a black
// copy 2 units to the right and below.
void DrawCaptionPair(const vx::String& right, const vx::String& left, float m)
{
    const int32_t shadowTop = int32_t(275.0f + m), top = int32_t(273.0f + m);
    for (const auto& [text, x] : {std::pair<const vx::String&, int32_t>{right, 700}, {left, 70}})
    {
        PubF::DrawText(text, x, shadowTop, 195, 100, TxtF::gFont_14_14, Color::black(), ScreenKit::kWhite, 4);
        PubF::DrawText(text, x, top, 191, 100, TxtF::gFont_14_14, Color::yellow(), ScreenKit::kWhite, 4);
    }
}
}  // namespace

bool MainF::LeaderBeforeLast400()
{
    const float leader = (*RunV::gRacRunHor)[(*RunV::gRacRunSortHor)[1]];
    return 0 < leader && leader < (*RunV::gRacLastDistance)[4];
}

void MainF::BobStep(float& top, int32_t& direction, float unitsPerSecond, float limit)
{
    const float step = RunV::gTimeElapsed / 1000.0f * unitsPerSecond;
    if (direction == 0)
    {
        top += step;
        if (top >= limit)
            direction = 1;
    }
    else
    {
        top -= step;
        if (top <= 0)
            direction = 0;
    }
}

void MainF::BlinkStep(float& counter, int32_t& visible)
{
    counter += RunV::gTimeElapsed;
    if (counter >= 150)
    {
        visible = visible == 1 ? 0 : 1;
        counter -= 150;
    }
}

void MainF::Init_ControlButton()
{
    if (PubF::gControlMode == 0)
    {
        ButUp = PubF::ARect(695, 300, 265, 300);
        ButDown = PubF::ARect(0, 300, 265, 300);
        lButtonUpRect = PubF::ARect(700, 350, 195, 195);
        lButtonDownRect = PubF::ARect(70, 350, 195, 195);
    }
    else if (PubF::gControlMode == 1)
    {
        ButUp = PubF::ARect(705, 205, 188, 188);
        ButDown = PubF::ARect(705, 407, 188, 188);
        lButtonUpRect = PubF::ARect(700, 200, 195, 195);
        lButtonDownRect = PubF::ARect(700, 400, 195, 195);
    }
    ButLeft = PubF::ARect(291, 323, 105, 105);
    ButRight = PubF::ARect(569, 323, 105, 105);
    lButtonLeftRect = PubF::ARect(290, 320, 105, 105);
    lButtonRightRect = PubF::ARect(568, 320, 105, 105);
}

void MainF::Init_Button()
{
    Init_ControlButton();
    ButGateControl = PubF::ARect(705, 357, 188, 188);
    ButLast400 = PubF::ARect(800, 15, 150, 53);
    ButCloseResult = PubF::ARect(823, 6, 128, 90);
    ButChange = Rect(PubF::ALeft(421), PubF::ATop(103), PubF::AWidth(40), PubF::AHeight(42));
}

void MainF::Draw_Button()
{
    if (!RunV::gRacControlView)
    {
        if (!lLast400 && LeaderBeforeLast400())
        {
            PubF::DrawSimpleTexture(TexGO_last_m_box, 800, 16);
            PubF::DrawText(TxtF::TXT_Last400, 800, 15, 150, 53, TxtF::gFont_11_12, Color::gray(), ScreenKit::kWhite,
                           4);
        }
        return;
    }
    if (RunV::gRacStatus == 6 && RunV::gRacMode == 1 && !lGateDelateOK)
    {
        PubF::DrawSimpleTexture(TexGO_btn_stop, 700, 350);
        PubF::DrawSimpleTexture(TexGO_btn_Stopword, 757, 430);
        PubF::DrawTextureShrink(TexRA_touch_ripple02, RunV::gTimeElapsed, 700, 350, 3, 1);
        return;
    }
    if (!lGateDelateOK || RunV::gRacMode != 1)
        return;

    const float d = (*RunV::gRacRunHor)[RunV::gRacUserControlHorse];
    const float S = RunV::gRacControlLFStart, E = RunV::gRacControlLFEnd;
    const auto pointers = [this](const vx::String& right, const vx::String& left) {
        BobStep(lGatePerfectMoveTop, lGatePerfectMoveUpDown, 25.0f, 10.0f);
        const float m = lGatePerfectMoveTop;
        PubF::DrawSimpleTexture(TexGO_ReadyStart_up, 783, int32_t(340.0f + m));
        PubF::DrawSimpleTexture(TexGO_ReadyStart_up, 153, int32_t(340.0f + m));
        DrawCaptionPair(right, left, m);
    };
    if (d > E)
    {
        if (d <= E + 8000)
            pointers(TxtF::TXT_Whip, TxtF::TXT_Whip);
        DrawControlPicture(lButtonUpRect, TexRA_btn_whip_R);
        DrawControlPicture(lButtonDownRect, TexRA_btn_whip_L);
    }
    else
    {
        if (d > E - 3000)
            BlinkStep(lLRClickButtonChangeInterval, lLRClickButtonChange);
        else
            lLRClickButtonChange = 1;
        if (lLRClickButtonChange == 1)
        {
            if (RunV::gRacStatus < 8)
                pointers(TxtF::TXT_SpeedUp, TxtF::TXT_SlowDown);
            DrawControlPicture(lButtonUpRect, TexRA_btn_fast);
            DrawControlPicture(lButtonDownRect, TexRA_btn_slow);
        }
        else
        {
            // The blink's dark phase dims the buttons rather than taking
            // them away: they still take presses, and the pace hint may be
            // asking for one of them.
            GUI::set_color(Color(1, 1, 1, kBlinkDarkAlpha));
            DrawControlPicture(lButtonUpRect, TexRA_btn_fast);
            DrawControlPicture(lButtonDownRect, TexRA_btn_slow);
            GUI::set_color(Color::white());
        }
    }

    if (RunV::gRacDistance != 1000 && S - 3000 <= d && d <= E)
    {
        if (d < S)
            BlinkStep(lLeftRightButtonShowInterval, lLeftRightButtonShow);
        else
            lLeftRightButtonShow = 1;
        if (lLeftRightButtonShow == 1)
        {
            DrawControlPicture(lButtonLeftRect, TexRA_btn_left);
            DrawControlPicture(lButtonRightRect, TexRA_btn_right);
            if (scene->SupportsGyroscope() && d < S)
            {
                // Turned by the engine's frame time on every pass, not only
                // on the pass that carries the race screen's frame time.
                const float turn = 120.0f * scene->DeltaTime();
                if (liphone_iconLR == 0)
                {
                    liphone_iconAngle += turn;
                    if (liphone_iconAngle > 30)
                        liphone_iconLR = 1;
                }
                else
                {
                    liphone_iconAngle += -turn;
                    if (liphone_iconAngle < -30)
                        liphone_iconLR = 0;
                }
                liphone_iconAngle = PubF::DrawTextureRotate(TexRA_iphone_icon, 480, 242, liphone_iconAngle);
            }
        }
        DrawPressedLook(lButtonRightInterval, lButtonRightRect, TexRA_touch_ripple01_s);
        DrawPressedLook(lButtonLeftInterval, lButtonLeftRect, TexRA_touch_ripple01_s);
    }
    DrawPressedLook(lButtonUpInterval, lButtonUpRect, TexRA_touch_ripple02);
    DrawPressedLook(lButtonDownInterval, lButtonDownRect, TexRA_touch_ripple02);
}

void MainF::Draw_ButtonShrink()
{
    if (lSHKLast400 > 0)
    {
        PubF::DrawSimpleTexture(TexGO_last_m_box_light, 801, 15);
        lSHKLast400 -= RunV::gTimeElapsed;
    }
    if (lSHKCloseResult > 0)
    {
        PubF::DrawSimpleTexture(TexRS_back_light, 829, 7);
        lSHKCloseResult -= RunV::gTimeElapsed;
    }
    if (lSHKChange > 0)
    {
        PubF::DrawSimpleTexture(TexRD_change_btn_light, 421, 103);
        lSHKChange -= RunV::gTimeElapsed;
    }
}
