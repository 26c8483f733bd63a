// RaceCardF: the race card screen. It shows the field of eight that the
// race set-up built (gate, horse, jockey and the favourite rating as one of
// five marks) and starts the race scene with its run button; its back
// button gives the race up and returns to the screen the race came from.
#pragma once

#include "Game/ScreenKit.h"
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/Rect.h"

class RaceCardF : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(RaceCardF, VexelEngine::MonoBehaviour)

    void Start();
    void Init_Button();
    // The screen size the buttons were laid out for (a window can change it).
    ScreenKit::LayoutSize lLayoutSize;
    void LoadPrivateTexture();
    void Update();
    void OnGUI();
    void Draw_RaceCard();
    void MouseDown();
    void MouseUp();
    // The number of marks (1 to 5) a runner's favourite rating shows.
    static int32_t ChanceMarks(int32_t lChance);
    // The friends among the runners, from the profile screen's friends
    // table: each friend's profile picture (none until it has arrived) and
    // the best time a friend of the player holds for this race, when this
    // friend holds it (the better of the two sides), by gate 1 to 8.
    void getFBTex();

    static constexpr int32_t kGates = 8;

    // The race scene the run button starts.
    static inline vx::String gRaceScene = "PlayGround_HK_SaiTin";

    vx::Ref<vx::ScriptObject> lFBTex[kGates + 1];
    int64_t lFBBestTime[kGates + 1] = {};

    // Gives the race up: a tournament race goes back to the tournament
    // screen (its race can be asked for again); a race of the race list
    // is withdrawn (the entry fee comes back) and the list opens again.
    static void GiveUpRace();

    float lSHKRun = 0, lSHKBack = 0;
    VexelEngine::Rect ButRun, ButBack;
    vx::Ref<vx::ScriptObject> TexBackdrop, TexBoard, TexRow, TexRowMine, TexRun, TexMarkOn, TexMarkOff, TexButtonLight,
        TexBackLight;
};
