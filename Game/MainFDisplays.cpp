// MainF's race displays: the mini-map across the top (a window of the
// unrolled track around the leader, 20-metre lines, distance labels counted
// back from the finish, every runner's marker, number and flame), the
// number bar of a watched race along the bottom, and the ridden runner's
// speed and stamina bars with the pace indicator. They only read the race
// record; their own state is the flames' timing and the bars' easing, which
// advance by the frame time alone.
#include <algorithm>
#include <cmath>

#include "Game/MainF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"

namespace
{
// The picture at index i, empty outside the array.
const vx::Ref<vx::ScriptObject>& DisplayPicture(const std::vector<vx::Ref<vx::ScriptObject>>& pictures, int32_t i)
{
    static const vx::Ref<vx::ScriptObject> kNone;
    return i >= 0 && size_t(i) < pictures.size() ? pictures[size_t(i)] : kNone;
}

// The window of the mini-map: a track point D centimetres from the start
// lies u(D) map units left of the window's right end.
struct MiniMapWindow
{
    float rightEnd;
    int32_t U(float d) const { return int32_t(std::floor((d - rightEnd) * 2.0f / 20.0f)); }
};

MiniMapWindow WindowAroundLeader(float leader)
{
    const float finish = RunV::gRacDistance;
    // The window stays put for the first 66 metres and stops once the
    // leader is within 20 metres of the finish.
    if (leader < 6600.0f)
        return {6600.0f - 6600.0f};
    if (leader >= (finish - 20.0f) * 100.0f)
        return {(finish + 10.0f) * 100.0f - 9600.0f};
    return {leader - 6600.0f};
}

// Label k of the mini-map marks this many metres before the finish.
constexpr float kMiniMapLabelMetres[14] = {0, 100, 200, 400, 600, 800, 1000, 1200, 1400, 1600, 1800, 2000, 2200, 2400};

// A computer runner has no owner; the owner's id is read as 32 bits.
bool RaceDisplayOwnedByPlayer(int32_t gate) { return int32_t((*RunV::gRacUserID)[gate]) != 0; }

// The pace hint's bands, in speed units below the horse's maximum speed
// for the race: the pace line, above which the horse burns top power and
// its pacing scores worst, and the slowest good pace, below which its
// pacing scores ill and it runs slower than any computer rider holds its
// horse (5 below its maximum less at most 135).
constexpr float kPaceLineBelowTop = 130;
constexpr float kSlowestGoodBelowTop = 140;
// Where the speed bar's good mark stands, as a share of the bar.
constexpr float kPaceMarkFill = 0.47f;

// The eased fill: towards the target by at most the step, never past it.
float RaceBarEase(float current, float target, float fallStep, float riseStep)
{
    // A target that is no number (a damaged speed or stamina) keeps the
    // fill shown: a fill of no defined width cannot be drawn.
    if (std::isnan(target))
        return current;
    if (current > target)
        current = std::max(current - fallStep, target);
    else if (current < target)
        current = std::min(current + riseStep, target);
    return std::clamp(current, 0.0f, 1.0f);
}
}  // namespace

void MainF::Draw_MiniMap()
{
    if (RunV::gRacStatus != 8)
        return;
    const int32_t field = RunV::gNoofRacingHorse;
    const float finish = RunV::gRacDistance;
    if ((*RunV::gRacRunHor)[(*RunV::gRacRunSortHor)[field]] >= finish * 100.0f)
        return;
    const MiniMapWindow window = WindowAroundLeader((*RunV::gRacRunHor)[(*RunV::gRacRunSortHor)[1]]);
    PubF::DrawSimpleTexture(TexMM_BG, 0, 0);
    for (int32_t m = 0; float(m) <= finish; m += 20)
    {
        const int32_t x = std::min(958 - window.U((finish - float(m)) * 100.0f), 958);
        if (x >= 20 && x < 958)
            PubF::DrawSimpleTexture(TexMM_Line, x, 13);
    }
    for (int32_t k = 1; k <= 13; ++k)
    {
        const float before = kMiniMapLabelMetres[k];
        if (finish - before < 0)
            continue;
        const int32_t x = std::min(944 - window.U((finish - before) * 100.0f), 944);
        if (x >= 12 && x < 944)
            PubF::DrawSimpleTexture(DisplayPicture(TexMM_Distance, k), x, 20);
    }
    // A missing marker picture is as wide as nothing: the markers keep
    // their places.
    int32_t w = 0, h = 0;
    PubF::TextureSize(TexMM_CPU, w, h);
    const auto drawRunner = [&](int32_t g, int32_t x, int32_t y, const PictureRef& marker) {
        const int32_t wind = (*RunV::gRacRunWind)[g];
        if (wind < 3)
            PubF::DrawSimpleTexture(marker, 20 + x, y);
        const Pictures* flames = wind == 2 ? &TexMM_OnFireA : wind == 3 ? &TexMM_OnFireB : wind == 4 ? &TexMM_OnFireC
                                                                                                     : nullptr;
        if (flames)
            PubF::DrawSimpleTexture(DisplayPicture(*flames, lMinimapOnFireNo[size_t(g)]), 20 + x - 112, y - 16);
        PubF::DrawSimpleTexture(DisplayPicture(TexMM_No, g), 20 + x, y);
    };
    const int32_t mine = RunV::gRacUserControlHorse;
    bool mineSeen = false;
    int32_t mineX = 0, mineY = 0;
    for (int32_t g = 1; g <= field && size_t(g) < lMinimapOnFireNo.size(); ++g)
    {
        const int32_t x = std::min(956 - w - window.U((*RunV::gRacRunHor)[g]), 956 - w);
        const int32_t lateral = int32_t(std::floor((*RunV::gRacRunVer)[g] / (finish == 1000.0f ? 39.0f : 16.0f)));
        const int32_t y = finish == 1000.0f ? lateral + 9 : std::min(lateral + 9, 64);
        if ((*RunV::gRacRunWind)[g] >= 2)
        {
            int32_t& image = lMinimapOnFireNo[size_t(g)];
            float& interval = lMinimapOnFireInterval[size_t(g)];
            if (image == 0)
                image = 1;
            interval += RunV::gTimeElapsed;
            if (interval > 60.0f)
            {
                interval = std::fmod(interval, 60.0f);
                if (++image > 8)
                    image = 1;
            }
        }
        if (g == mine)
        {
            mineSeen = true;
            mineX = x;
            mineY = y;
            continue;
        }
        if (x > 0)
            drawRunner(g, x, y, RaceDisplayOwnedByPlayer(g) ? TexMM_OtherP : TexMM_CPU);
    }
    // The player's runner over the others, even once it has run off the
    // map's left end.
    if (mineSeen)
        drawRunner(mine, mineX, mineY, TexMM_Mine);
}

void MainF::Draw_BottomNo()
{
    if (RunV::gRacStatus != 8 || RunV::gRacControlView || RunV::gRacMode != 1)
        return;
    const float leader = (*RunV::gRacRunHor)[(*RunV::gRacRunSortHor)[1]];
    if (!(leader > 0 && leader < (*RunV::gRacLastDistance)[1]))
        return;
    for (int32_t k = 1; k <= RunV::gNoofRacingHorse; ++k)
    {
        const int32_t g = (*RunV::gRacRunSortHor)[k];
        const int32_t x = 52 + 113 * (k - 1);
        const PictureRef& plate =
            g == RunV::gRacUserControlHorse ? TexRB_Me : RaceDisplayOwnedByPlayer(g) ? TexRB_Other : TexRB_CPU;
        PubF::DrawSimpleTexture(plate, x, 550);
        PubF::DrawSimpleTexture(DisplayPicture(TexRB_no, g), x, 550);
    }
}

MainF::PaceHint MainF::PaceHintOf(int32_t lHorseNo)
{
    const float run = (*RunV::gRacRunHor)[lHorseNo];
    if (run >= RunV::gRacControlLFEnd)
        return PaceHint::kNone;
    const float c = (*RunV::gRacRunCurSpeed)[lHorseNo];
    const float m = float((*RunV::gRacHORMaxSpeed)[lHorseNo]);
    if (c > m - kPaceLineBelowTop)
        return PaceHint::kTooFast;
    if (c > m - kSlowestGoodBelowTop)
        return PaceHint::kGood;
    return run > (*RunV::gRacFirstDistance)[1] ? PaceHint::kTooSlow : PaceHint::kNone;
}

void MainF::Draw_SpeedPowerBar(int32_t lHorseNo)
{
    if (RunV::gRacMode != 1 || RunV::gRacStatus != 8 || !RunV::gRacControlView)
        return;
    const int32_t g = lHorseNo;
    PubF::DrawSimpleTexture(TexSP_SP_bg, 0, 91);
    PubF::DrawSimpleTexture(TexSP_ST_bg, 0, 116);
    const float c = (*RunV::gRacRunCurSpeed)[g];
    const float m = float((*RunV::gRacHORMaxSpeed)[g]);
    lSPLevel = c <= 0 ? 0.0f : (300.0f - (m - c)) / 300.0f;
    const float elapsed = RunV::gTimeElapsed;
    lSPCurLevel = RaceBarEase(lSPCurLevel, lSPLevel, elapsed * 0.0002f, elapsed * 0.0003f);
    const float run = (*RunV::gRacRunHor)[g];
    if (run >= RunV::gRacControlLFEnd)
        PubF::DrawSimpleTexturePartial(TexSP_SP_bar, 68, 98, lSPCurLevel, 1.0f);
    else
    {
        const PaceHint hint = PaceHintOf(g);
        // Inside the good band (below its top) the fill stands still at the
        // band's mark; outside it the fill stays on the side of the mark
        // that the hint names, so that the mark shows where the good pace
        // lies.
        float fill = lSPCurLevel;
        if (hint == PaceHint::kGood && c < m - kPaceLineBelowTop)
            fill = kPaceMarkFill;
        else if (c <= m - kSlowestGoodBelowTop)
            fill = std::min(fill, kPaceMarkFill);
        else if (hint == PaceHint::kTooFast)
            fill = std::max(fill, kPaceMarkFill);
        PubF::DrawSimpleTexturePartial(TexSP_SP_bar, 68, 98, fill, 1.0f);
        PubF::DrawSimpleTexture(TexSP_good, 208, 98);
        const Pictures* warning = nullptr;
        if (hint == PaceHint::kTooFast)
            warning = &TexSP_TooFast_Animat;
        else if (hint == PaceHint::kGood)
            PubF::DrawSimpleTexture(TexSP_good_light, 201, 89);
        else if (hint == PaceHint::kTooSlow)
            warning = &TexSP_TooSlow_Animat;
        if (warning)
        {
            const vx::Ref<GameArray> images = vx::New<GameArray>();
            const vx::Ref<GameArray> times = vx::New<GameArray>();
            for (const PictureRef& image : *warning)
            {
                images->Add(image);
                times->Add(vx::Variant(50.0).ToObject());
            }
            PubF::DrawAnimationTex(images, times, elapsed, false, 354, 53, 0);
        }
    }
    const float left = (*RunV::gRacRunCurTopPower)[g];
    lAPLevel = left <= 0 ? 0.0f : PubF::Round(left / float((*RunV::gRacRunTopPower)[g]), 2);
    lAPCurLevel = RaceBarEase(lAPCurLevel, lAPLevel, elapsed * 0.0002f, elapsed * 0.0002f);
    PubF::DrawSimpleTexturePartial(TexSP_ST_bar, 68, 123, lAPCurLevel, 1.0f);
}
