// The stable horse's actions, once a frame: its meshes shown only while a
// horse is selected, the animation restarted in the new horse's coat when
// the current horse changes, the grazing sequence while it grazes, and
// otherwise its action queue played clip by clip and refilled with idle
// behaviour chosen at random by its energy, two of the clips with a sound.
#include <cmath>

#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"

namespace
{
// Int(Rnd * n): one value of the game's random source.
int32_t ActionDraw(int32_t n) { return int32_t(PubF::Int(vx::Variant(PubF::Rnd() * float(n)))); }

// The next clip number of a queue (0 for an empty one, as for any text
// that is not a number), taken off it. A number outside the clip table
// gives -1: nothing to start.
int32_t ActionNext(vx::String& queue)
{
    const double value = PubF::Val(PubF::Left(queue, 2));
    queue = PubF::Mid(queue, 3, PubF::Len(queue));
    if (!(value >= 0 && value <= 40))
        return -1;
    return int32_t(std::trunc(value));
}

vx::String& ActionQueue(const vx::Ref<vx::Array<vx::String>>& queues, int32_t c) { return (*queues)[c]; }
}  // namespace

void HorseInfoF::ChangeHorseAction()
{
    StableHorseClips& clips = StableClips();
    const bool shown = lStableRenderer1 && lStableRenderer1->get_activeSelf();
    if (gCurHORNo == 0 && (shown || (lStableRenderer2 && lStableRenderer2->get_activeSelf())))
    {
        if (lStableRenderer1)
            lStableRenderer1->SetActive(false);
        if (lStableRenderer2)
            lStableRenderer2->SetActive(false);
    }
    if (gCurHORNo >= 1 && lStableRenderer1 && !shown)
    {
        lStableRenderer1->SetActive(true);
        if (lStableRenderer2)
            lStableRenderer2->SetActive(true);
    }
    // No horse, or a current horse outside the horse arrays: nothing plays.
    if (gCurHORNo <= 0 || gCurHORNo >= HorseSlots())
        return;
    const int32_t c = gCurHORNo;
    const auto start = [&](int32_t n) {
        if (n >= 0 && n < lHorseAnimation->Length())
            clips.CrossFade((*lHorseAnimation)[n], 0.02f);
    };
    const auto ready = [&](int32_t last) {
        return last == 0 || last < 0 || last >= lHorseAnimation->Length() || !clips.IsPlaying((*lHorseAnimation)[last]);
    };

    if (gHorseAnimationStop)
    {
        ChangeStableTexture();
        Prepare_HorseTexture(0, (*gHORHR)[c], (*gHORHair)[c]);
        clips.Stop();
        gHorseAnimationStop = false;
        lLastActionNo = 0;
        lLastActionNo2 = 0;
    }

    if ((*gHORCurTrain)[c] == 6)
    {
        vx::String& grazing = ActionQueue(gStable2Action, c);
        if (PubF::Len(grazing) == 0)
        {
            vx::String sequence = "09";
            const int32_t bouts = ActionDraw(4) + 1;
            for (int32_t i = 0; i < bouts; ++i)
                sequence += ActionDraw(3) == 1 ? vx::String("11") : vx::String("10");
            sequence += "12";
            const int32_t rests = ActionDraw(2) + 1;
            for (int32_t i = 0; i < rests; ++i)
                sequence += "25";
            grazing = sequence;
        }
        if (ready(lLastActionNo2))
        {
            const int32_t n = ActionNext(grazing);
            (*gStableCurActionNo2)[c] = n;
            start(n);
            lLastActionNo2 = n;
        }
        return;
    }

    vx::String q = ActionQueue(gStableAction, c);
    const int32_t e = (*gHORAllowTrain)[c];
    if (PubF::Len(q) == 0)
    {
        if (lIdleInterval <= 0 && (*gHORCurTrain)[c] == 0)
        {
            if (e >= 1 && e <= 4)
            {
                if (ActionDraw(6) == 1)
                    q += (*lHorseAction)[14 + ActionDraw(2)];
                else
                    q += (*lHorseAction)[13];
            }
            else if (e >= 5)
            {
                q += (*lHorseAction)[1 + ActionDraw(5)];
            }
            lIdleInterval += float(10000 + ActionDraw(10000));
        }
        else
        {
            q += (*lHorseAction)[e <= 0 ? 18 : e <= 4 ? 13 : 0];
        }
    }
    // A frame time that is not a number counts for nothing, so the interval
    // keeps running out.
    if (lIdleInterval > 0 && std::isfinite(RunV::gTimeElapsed))
        lIdleInterval -= RunV::gTimeElapsed;
    if (!std::isfinite(lIdleInterval))
        lIdleInterval = 0;
    if (ready(lLastActionNo))
    {
        const int32_t n = ActionNext(q);
        start(n);
        lLastActionNo = n;
        if (n == 3)
            clips.HorseSound(1);
        else if (n == 2)
            clips.HorseSound(2);
    }
    ActionQueue(gStableAction, c) = q;
}
