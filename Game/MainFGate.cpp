// MainF's gate start control: while the player waits in the gate, a marker
// sweeps along a bar until he stops it; the nearer the stop to the target,
// the shorter his runner's start delay. Also the countdown pictures.
#include "Game/HorseInfoF.h"
#include "Game/MainF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/ScreenKit.h"
#include "Game/TxtF.h"
#include "ScriptAPI/VexelEngine/GUI.h"

using VexelEngine::Color;
using VexelEngine::GUI;

namespace
{
// The rating picture of a stop and its left edge; none outside the bar.
struct GateRating
{
    vx::Ref<vx::ScriptObject> picture;
    int32_t left = 0;
};

// The bands meet without gaps, so a fractional stop such as 586.5 still gets a rating. Perfect
// covers 593 to 595, and the outer bands end at the bar's ends, 312 and 653.
GateRating GateRatingOf(const MainF& m, float x)
{
    if (593 <= x && x <= 595)
        return {m.TexGO_TragetHit_Perfect, 557};
    if ((587 <= x && x < 593) || (595 < x && x <= 601))
        return {m.TexGO_TragetHit_Great, 458};
    if ((572 <= x && x < 587) || (601 < x && x <= 616))
        return {m.TexGO_TragetHit_Good, 370};
    if ((312 <= x && x < 572) || (616 < x && x <= 653))
        return {m.TexGO_TragetHit_Bad, 294};
    return {};
}

// The start's quality, 0 to 100; a stop outside the bar keeps the last.
float GateQualityOf(float x, float previous)
{
    // From 100 the quality falls to 50 at 572 and 616, then on a flatter slope to 0 at 312. The
    // right side shares that slope but is shorter, so a stop at 653 still gives about 43.
    float per = previous;
    if (593 <= x && x <= 595)
        per = 100;
    else if (572 <= x && x < 593)
        per = 100 - (592 - x) / 20 * 50;
    else if (595 < x && x <= 616)
        per = 100 - (x - 596) / 20 * 50;
    else if (312 <= x && x < 572)
        per = 50 - (571 - x) / 259 * 50;
    else if (616 < x && x <= 653)
        per = 50 - (x - 617) / 259 * 50;
    if (per < 0)
        per = 0;
    // The slopes are anchored at 592 and 596, so a stop between them and the Perfect band
    // overshoots: 592.5 gives 101.25. Unclamped, that would make the start delay negative.
    if (per > 100)
        per = 100;
    return per;
}

// The marker line's light level through the stopped marker's 600 ms cycle.
int32_t GateLightLevel(float interval)
{
    if (interval <= 100)
        return 1;
    if (interval <= 200)
        return 2;
    if (interval <= 300)
        return 3;
    if (interval <= 400)
        return 4;
    if (interval <= 500)
        return 3;
    return 2;
}

vx::Ref<vx::ScriptObject> GateCountdownPicture(const MainF& m)
{
    switch (RunV::gRacCountDown)
    {
    case 5: return m.TexCD_5;
    case 4: return m.TexCD_4;
    case 3: return m.TexCD_3;
    case 2: return m.TexCD_2;
    case 1: return m.TexCD_go;
    default: return nullptr;
    }
}

vx::Ref<vx::ScriptObject> GateLightPicture(const MainF& m, int32_t level)
{
    // The sign is tested before the cast, since a negative level would turn into a huge index.
    return level >= 0 && size_t(level) < m.TexGO_TragetLine_Light.size() ? m.TexGO_TragetLine_Light[size_t(level)]
                                                                         : nullptr;
}
}  // namespace

// Runs once per pass and advances its own timers by gTimeElapsed. MouseDown ends the sweep by
// copying lGateMovePosX to lGateHitPosX and setting lGateDelateOK; later passes take the else
// branch.
void MainF::Draw_GateControl()
{
    if (RunV::gRacStatus != 6 || !RunV::gRacControlView)
        return;
    const int32_t top = lGateControlTop, left = lGateControlLeft;
    const int32_t g = RunV::gRacUserControlHorse;

    PubF::DrawText(TxtF::TXT_GatePerform, 0, top - 120, 960, 100, TxtF::gFont_14_14, Color::black(),
                   ScreenKit::kWhite, 4);
    PubF::DrawText(TxtF::TXT_GatePerform, 0, top - 118, 956, 100, TxtF::gFont_14_14, Color::yellow(),
                   ScreenKit::kWhite, 4);
    // The GUI colour stays set for later pictures, so each tint here is followed by a reset to
    // full white.
    GUI::set_color(Color(1, 1, 1, lGateDelateOK ? 0.5f : 0.3f));
    PubF::DrawSimpleTexture(TexGO_ReadyStartBG2, left + 18, top - 40);
    GUI::set_color(Color(1, 1, 1, 1));
    PubF::DrawSimpleTexture(TexGO_ReadyStartBG, left, top);

    if (lGateHitPosX == 0 && !lGateDelateOK)
    {
        lGateMoveInterval = 0.3f;
        if (HorseInfoF::gUserFirst > 9)
        {
            // Integer division makes this a step: with both values within 0 to 100, a sum up to
            // 120 gives q of 1 or 2, which the cap holds to 0.4; a higher sum gives 0 and leaves
            // 0.3.
            const int32_t q = (200 - ((*RunV::gRacHORControl)[g] + (*RunV::gRacHORStarting)[g])) / 80;
            lGateMoveInterval = 0.3f + 0.2f * float(q);
            if (lGateMoveInterval > 0.4f)
                lGateMoveInterval = 0.4f;
        }
        lGateMovePosX += RunV::gTimeElapsed * lGateMoveInterval;
        // The marker sweeps one way only and restarts at the left end. The lower test also lifts a
        // position still at 0 onto the bar.
        if (lGateMovePosX > 653)
            lGateMovePosX = 312;
        else if (lGateMovePosX < 312)
            lGateMovePosX = 312;
        PubF::DrawSimpleTexture(GateLightPicture(*this, 4), int32_t(lGateMovePosX - 8), top - 25);
        // The light shows only during the first 30 units of a sweep: at 327 the value is 0.5, from
        // 342 on it is 1.
        lGateStartLeftLight = (lGateMovePosX - 312) / 30;
        if (lGateStartLeftLight > 1)
            lGateStartLeftLight = 1;
        if (lGateStartLeftLight < 1)
            PubF::DrawSimpleTexture(TexGO_LogoBar_Light, left, top);
        BobStep(lGatePerfectMoveTop, lGatePerfectMoveUpDown, 50.0f, 20.0f);
        PubF::DrawSimpleTexture(TexGO_ReadyStart_down, 577, int32_t(float(top + 80) + lGatePerfectMoveTop));
        PubF::DrawSimpleTexture(TexGO_Perfect, 530, int32_t(float(top + 100) + lGatePerfectMoveTop));
    }
    else
    {
        lGateResultInterval += RunV::gTimeElapsed;
        if (lGateResultInterval >= 600)
            lGateResultInterval = 0;
        const int32_t level = GateLightLevel(lGateResultInterval);
        PubF::DrawSimpleTexture(GateLightPicture(*this, level), int32_t(lGateHitPosX - 8), top - 25);
        // Counts down from 300 and restarts. Divided by 100 it is the rating's alpha, so the
        // picture stays full until 100 is left and then fades: 50 gives 0.5.
        if (lHitTragetInterval <= 0)
            lHitTragetInterval = 300;
        else
            lHitTragetInterval -= RunV::gTimeElapsed;
        GUI::set_color(Color(1, 1, 1, lHitTragetInterval / 100));
        const GateRating rating = GateRatingOf(*this, lGateHitPosX);
        if (rating.picture)
            PubF::DrawSimpleTexture(rating.picture, rating.left, top - 49);
        GUI::set_color(Color::white());
        lGateResultPer = GateQualityOf(lGateHitPosX, lGateResultPer);
        // Quality 100 gives no delay, 50 gives 150 and 0 gives 300. Without a stop this branch is
        // not reached and both delay arrays keep their earlier values.
        const int32_t delay = int32_t(300 - lGateResultPer / 100 * 300);
        (*RunV::gRacRunGateDelate)[g] = delay;
        (*RunV::gRacRunStoreGateDelate)[g] = delay;
    }

    // A countdown picture that is not loaded has no width to centre by: it
    // is left out.
    const vx::Ref<vx::ScriptObject> countdown = GateCountdownPicture(*this);
    int32_t width = 0, height = 0;
    if (PubF::TextureSize(countdown, width, height))
        PubF::DrawSimpleTexture(countdown, (960 - width) / 2, 450);
}
