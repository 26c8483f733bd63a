// HorseInfoF's trainings in the stable: starting one (the credit check, the
// scene the stable shows while it lasts, the gallop's random numbers, the
// finish time and the outcome), and every frame ending those whose finish
// time the device's clock has passed, keeping the feeding horses eating and
// moving the gallops and the grazing horse.
#include <algorithm>
#include <climits>
#include <string>

#include "Game/HorseInfoF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/TrainF.h"
#include "Game/TxtF.h"
#include "Runtime/Utilities/LogAssert.h"
#include "ScriptAPI/VexelEngine/Animation.h"
#include "ScriptAPI/VexelEngine/Transform.h"

namespace
{
using H = HorseInfoF;
using VexelEngine::Vector3;

// An integer from 0 to n - 1 (one random value consumed).
int32_t RunDraw(int32_t n) { return int32_t(PubF::Int(PubF::Rnd() * float(n))); }

bool IsFeedingItem(int32_t item)
{
    return item == 1 || item == 2 || item == 3 || item == 4 || item == 5 || item == 13 || item == 18;
}

const Vector3 kGrazingStart(2146.686f, -1087.168f, -127.537f);
const Vector3 kTrackStart(680.0f, 0.0f, -69.0f);
const Vector3 kGateStart(680.0f, 0.0f, -22.0f);

vx::String Entry(const vx::Ref<vx::Array<vx::String>>& table, int32_t i)
{
    return i < table->Length() ? (*table)[i] : vx::String("");
}

// The model faces along the track and gallops its clip in a loop at speed.
void StartGallop(const vx::Ref<VexelEngine::GameObject>& model, const vx::String& clip, float speed)
{
    if (!model)
        return;
    vx::Ref<VexelEngine::Transform> transform = model->get_transform();
    transform->set_rotation(VexelEngine::Quaternion::identity());
    Vector3 angles = transform->get_eulerAngles();
    angles.y += 90.0f;
    transform->set_eulerAngles(angles);
    vx::Ref<VexelEngine::AnimationComponent> animation =
        vx::RefCast<VexelEngine::AnimationComponent>(model->get_animation());
    if (!animation)
        return;
    vx::Ref<VexelEngine::AnimationState> state = animation->get_Item(clip);
    if (state)
        state->set_wrapMode(VexelEngine::WrapMode_Loop);
    animation->CrossFade(clip, 0.02f);
    if (state)
        state->set_speed(speed);
}

// Whether a finish text is the fixed-width date text the start writes.
bool IsDateText(const vx::String& text)
{
    return PubF::Len(text) == 19 && PubF::DateToStr(PubF::StrToDate(text)) == text;
}

// Adds one to a stored counter without wrapping round at the 32-bit limit.
int32_t OneMore(int32_t value) { return value == INT32_MAX ? value : value + 1; }
}

void HorseInfoF::TrainingStart(int32_t lHORNo, int32_t lTrnNo, int32_t lSecond)
{
    const int32_t h = lHORNo, i = lTrnNo;
    int32_t s = lSecond;
    // Nothing is charged or recorded for a horse or item outside the arrays.
    if (h < 1 || h >= HorseSlots() || !TrainF::IsItem(i))
    {
        WarningString("HorseInfoF.TrainingStart: no horse " + std::to_string(h) + " or item " + std::to_string(i));
        return;
    }
    getUserCredits();
    if (int64_t((*TrainF::gTRHCredit)[i]) > gCredits)
    {
        MsgBoxF::gMessageMode = 1;
        MsgBoxF::gMessagePeople = 1;
        (*MsgBoxF::gMessage)[1] = TxtF::MSG_NoCredit;
        return;
    }
    (*gHORCurTrain)[h] = i;

    int32_t firstHorse = 0, lastHorse = -1;
    if (IsFeedingItem(i))
    {
        const int32_t energy = (*gHORAllowTrain)[h];
        if (energy <= 0)
        {
            (*gStableAction)[h] = Entry(lHorseAction, 19);
            s += 5;
        }
        else if (energy <= 4)
        {
            (*gStableAction)[h] = Entry(lHorseAction, 16);
            s += 3;
        }
        else
            (*gStableAction)[h] = Entry(lHorseAction, 8);
    }
    else if (i == 6)
    {
        gHorseAnimationStop = true;
        gRunHorsePos[size_t(h)] = kGrazingStart;
        (*gStable2Action)[h] = "";
    }
    else if (i == 7)
    {
        gRunHorsePos[size_t(h)] = kTrackStart;
        lastHorse = 1;
    }
    else if (i == 8 || i == 9)
    {
        gRunHorsePos[size_t(h)] = kTrackStart;
        lastHorse = 0;
    }
    else if (i == 10 || i == 11)
    {
        gRunHorsePos[size_t(h)] = kTrackStart;
        (*gRunHorseDiff)[h] = 0.0f;
        lastHorse = PubF::gDisplayLevel == 0 ? 1 : 2;
    }
    else if (i == 12)
    {
        gRunHorsePos[size_t(h)] = kGateStart;
        (*gRunHorseDiff)[h] = 0.0f;
        // The slots the scene set up; before it has, the number it sets up,
        // so that the draws stay those of every other device.
        const int32_t slots =
            lRunHorse.empty() ? (PubF::gDisplayLevel == 0 ? 2 : 4) : int32_t(lRunHorse.size());
        lastHorse = slots - 1;
    }
    for (int32_t k = firstHorse; k <= lastHorse; ++k)
    {
        const float speed = 1.1f + float(RunDraw(5)) / 100.0f;
        if (k >= 0 && size_t(k) < lRunHorse.size())
            StartGallop(lRunHorse[size_t(k)], Entry(lRunHorseAction, 8), speed);
        if (k >= 0 && size_t(k) < lRunJockey.size())
            StartGallop(lRunJockey[size_t(k)], Entry(lRunJockeyAction, 8), speed);
    }
    if (i == 7 || i == 8 || i == 9 || i == 12)
    {
        (*gTrainRNDNo1)[h] = 5 + RunDraw(10);
        (*gTrainRNDNo2)[h] = 5 + RunDraw(10);
        (*gTrainRNDNo3)[h] = 5 + RunDraw(10);
        (*gTrainRNDNo12)[h] = RunDraw(2);
    }
    const DateTime finish{DateTime::Now().ticks + int64_t(s) * DateTime::kTicksPerSecond};
    (*gHORTrainFinishTime)[h] = PubF::DateToStr(finish);
    (*gHORTrainSecond)[h] = s;
    TrainF::HorseTraining(h, (*gHORCurTrain)[h]);
}

void HorseInfoF::TrainingProcess()
{
    bool saved = false;
    const int32_t last = std::min(gUserNoofHorse, HorseSlots() - 1);
    for (int32_t k = 1; k <= last; ++k)
    {
        // Any item but 0 is a training that ends. A negative one (a damaged
        // record) was passed over for ever, and the horse it held could then
        // never train, race or retire again: it ends as an unknown item does.
        const int32_t item = (*gHORCurTrain)[k];
        if (item == 0)
            continue;
        const DateTime nowDate = DateTime::Now();
        const vx::String now = PubF::DateToStr(nowDate);
        vx::String& finish = (*gHORTrainFinishTime)[k];
        if (IsDateText(finish) &&
            PubF::StrToDate(finish).ticks - nowDate.ticks > int64_t(kLongestTrainingSecond) * DateTime::kTicksPerSecond)
        {
            const int32_t seconds = std::clamp((*gHORTrainSecond)[k], 0, kLongestTrainingSecond);
            WarningString("Horse " + std::to_string(k) + ": training finish " + finish.ToUTF8() +
                          " lies beyond its length; it now ends " + std::to_string(seconds) + " s from now");
            finish = PubF::DateToStr(DateTime{nowDate.ticks + int64_t(seconds) * DateTime::kTicksPerSecond});
        }
        // A finish that is no date text could never compare as passed: such
        // a training ends now, as one with no finish at all does.
        const bool ended = !IsDateText(finish) || finish.View() < now.View();
        if (ended)
        {
            if (IsFeedingItem(item))
            {
                if (k != gCurHORNo)
                    (*gStableAction)[k] = Entry(lHorseAction, 0);
                else
                {
                    const int32_t energy = (*gHORAllowTrain)[k];
                    (*gStableAction)[k] = Entry(lHorseAction, energy <= 0 ? 20 : energy <= 4 ? 17 : 12);
                }
            }
            (*gHORCurTrain)[k] = 0;
            finish = "";
            (*gHORTrainSecond)[k] = 0;
            (*gHORAgeTrain)[k] = OneMore((*gHORAgeTrain)[k]);
            if ((*gHORAgeTrain)[k] >= 60)
            {
                (*gHORAge)[k] = OneMore((*gHORAge)[k]);
                (*gHORAgeTrain)[k] = 0;
            }
            getTrainerMsg();
            getWinCupList();
            SaveHorseInfo(k);
            saved = true;
        }
        else if (IsFeedingItem(item))
        {
            if (PubF::Len((*gStableAction)[k]) == 0)
            {
                const int32_t r = RunDraw(4);
                (*gStableAction)[k] += r == 1 ? Entry(lHorseAction, 11) : Entry(lHorseAction, 9 + RunDraw(2));
            }
        }
        else if (item >= 6 && item <= 12)
            TrainingRun(k);
    }
    if (saved)
    {
        SaveSecurityInfo();
        SaveSystemInfo();
        DataSave();
    }
}

void HorseInfoF::TrainingRun(int32_t x)
{
    if (x < 1 || x >= HorseSlots() || size_t(x) >= gRunHorsePos.size())
        return;
    const float t = RunV::gTimeElapsed;
    Vector3& p = gRunHorsePos[size_t(x)];
    const int32_t item = (*gHORCurTrain)[x];
    if (item == 6)
    {
        if ((*gStableCurActionNo2)[x] == 11)
        {
            p.z = p.z + 0.16f * t / 1000.0f;
            if (p.z > -117.2318f)
                p.z = -133.0f;
        }
        else if (p.x == 0.0f && p.y == 0.0f)
            p = kGrazingStart;
        return;
    }
    p.x = p.x + 320.0f * t / 15000.0f;
    if (p.x > 1000.0f)
        p.x = 680.0f;
    float& lag = (*gRunHorseDiff)[x];
    if (item == 10)
        lag = lag + 5.0f * t / 10000.0f;
    else if (item == 11)
        lag = lag + 10.0f * t / 10000.0f;
    else if (item == 12)
        lag = lag + 3.0f * t / 10000.0f;
}
