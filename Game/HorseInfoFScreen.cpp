// The stable screen's start-up and frame: the first entry's one-time
// loading (settings, directory, race tables, shared pictures), the
// screen's own objects on every entry, the training runs set back to their
// start, the hourly automatic log-in, the GUI pass's drawing order, the
// shared overlays, the answer to the question that was asked, and the
// input gate with its hold-off after start-up.
#include <cmath>

#include "Game/AdmobF.h"
#include "Game/ComHorseF.h"
#include "Game/DataProcF.h"
#include "Game/FBF.h"
#include "Game/FBFResultLogger.h"
#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/LogoScrF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/ScreenKit.h"
#include "Game/SoundF.h"
#include "Game/TrainF.h"
#include "Game/TxtF.h"
#include "ScriptAPI/VexelEngine/Animation.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/Quaternion.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"
#include "ScriptAPI/VexelEngine/Transform.h"

namespace
{
const VexelEngine::Color kStableDim(0.3f, 0.3f, 0.3f, 1);

// The zero date-time's text: it sorts before any present-day time, so the
// automatic log-in is due at its next test.
vx::String ZeroDateText() { return PubF::DateToStr(DateTime{0}); }

// A training run's model turned to face along the gallop and set to its
// looping clip at the pair's speed.
void TurnRunModel(const vx::Ref<VexelEngine::GameObject>& model)
{
    if (!model)
        return;
    vx::Ref<VexelEngine::Transform> transform = model->get_transform();
    if (!transform)
        return;
    transform->set_rotation(VexelEngine::Quaternion::identity());
    VexelEngine::Vector3 angles = transform->get_eulerAngles();
    angles.y += 90;
    transform->set_eulerAngles(angles);
}

vx::Ref<VexelEngine::AnimationState> LoopingClip(const vx::Ref<VexelEngine::GameObject>& model, const vx::String& clip)
{
    if (!model)
        return nullptr;
    vx::Ref<VexelEngine::AnimationComponent> animation = vx::RefCast<VexelEngine::AnimationComponent>(model->get_animation());
    if (!animation)
        return nullptr;
    vx::Ref<VexelEngine::AnimationState> state = animation->get_Item(clip);
    if (state)
        state->set_wrapMode(VexelEngine::WrapMode_Loop);
    return state;
}

void CrossFadeTo(const vx::Ref<VexelEngine::GameObject>& model, const vx::String& clip)
{
    if (!model)
        return;
    if (vx::Ref<VexelEngine::AnimationComponent> animation = vx::RefCast<VexelEngine::AnimationComponent>(model->get_animation()))
        animation->CrossFade(clip, 0.02f);
}

template <class T>
T At(const vx::Ref<vx::Array<T>>& array, int32_t i)
{
    return array && i >= 0 && i < array->Length() ? (*array)[i] : T{};
}
}  // namespace

void HorseInfoF::Start()
{
    // The game's shared drawing (skins, device kind) comes before the
    // screen lays out anything.
    PubF::PlatformSetupForScreen();
    Init();
    MsgBoxF::Start();
    ScreenKit::PrepareOverlays();
    if (gPostFBGetCredits)
    {
        gPostFBGetCredits = false;
        lPostFBMsg = true;
        MsgBoxF::gMessageMode = 2;
        MsgBoxF::gMessagePeople = 1;
        (*MsgBoxF::gMessage)[1] = TxtF::MSG_PostFBGetCredits;
    }
}

void HorseInfoF::Init()
{
    PubF::gRndSeed = "";
    if (LogoScrF::gHorseInfoFirstLoad)
    {
        try
        {
            getSetting();
            getUIKey();
            FBF::FacebookInit(LangF::gFBAppID);
            TrainF::SetTranHorseItem();
            ComHorseF::LoadComShirt();
            ComHorseF::LoadComHorse();
            ComHorseF::LoadComJockey();
            ComHorseF::LoadRaceList();
            SoundF::Prepare_PubSound();
            LoadPublicTexture();
            gAutoConnectTime = ZeroDateText();
        }
        catch (...)
        {
            // A start-up that could not read its state does not log in by
            // itself: the player's records would be sent half read.
            gAutoConnectTime = "";
        }
        LogoScrF::gHorseInfoFirstLoad = false;
    }
    else
        StartAdmobAdv();
    if (!LangF::gOpenJockey)
        lHorseChampAI = true;
    ChangeLang();
    try
    {
        if (VexelEngine::GameObject::Find(vx::String("AudioChannel")))
            SoundF::Prepare_AudioChannel(2);
        Init_Button();
        Prepare_Building();
        Prepare_Track();
        Prepare_RestBG();
        Prepare_Stable();
        Prepare_TrainingHorse();
        LoadPrivateTexture();
        Prepare_StableHorse();
        gUserPrepareShirt = true;
        ChangeStableTexture();
        Prepare_HorseTexture(0, At(gHORHR, gCurHORNo), At(gHORHair, gCurHORNo));
    }
    catch (...)
    {
        gAutoConnectTime = "";
    }
    // Every slot's training run starts again from the start of its gallop.
    for (int32_t i = 1; i < int32_t(gRunHorsePos.size()); ++i)
    {
        const int32_t item = At(gHORCurTrain, i);
        if (item == 6)
            gRunHorsePos[size_t(i)] = VexelEngine::Vector3(2146.686f, -1087.168f, -127.537f);
        else if (item == 12)
            gRunHorsePos[size_t(i)] = VexelEngine::Vector3(680, 0, -22);
        else
            gRunHorsePos[size_t(i)] = VexelEngine::Vector3(680, 0, -69);
        if (gRunHorseDiff && i < gRunHorseDiff->Length())
            (*gRunHorseDiff)[i] = 0;
    }
    const vx::String horseClip = At(lRunHorseAction, 8);
    const vx::String riderClip = At(lRunJockeyAction, 8);
    for (size_t i = 0; i < lRunHorse.size(); ++i)
    {
        const vx::Ref<VexelEngine::GameObject> horse = lRunHorse[i];
        const vx::Ref<VexelEngine::GameObject> rider = i < lRunJockey.size() ? lRunJockey[i] : nullptr;
        TurnRunModel(horse);
        TurnRunModel(rider);
        vx::Ref<VexelEngine::AnimationState> horseState = LoopingClip(horse, horseClip);
        vx::Ref<VexelEngine::AnimationState> riderState = LoopingClip(rider, riderClip);
        CrossFadeTo(horse, horseClip);
        CrossFadeTo(rider, riderClip);
        // One speed for the pair, so horse and rider stay in step.
        const float speed = PubF::Int(vx::Variant(PubF::Rnd() * 5)) / 100 + 1.1f;
        if (horseState)
            horseState->set_speed(speed);
        if (riderState)
            riderState->set_speed(speed);
    }
    if (gCurHORNo >= 1 && gUserNoofHorse >= 1)
    {
        getTrainerMsg();
        getWinCupList();
    }
    lFirstLoadingFinish = true;
}

void HorseInfoF::StartAdmobAdv()
{
    AdmobF::Admob_createBanner(1);
    AdmobF::Admob_showBanner();
}

void HorseInfoF::Main() {}

void HorseInfoF::DisplaySystemInfo() {}

void HorseInfoF::Update()
{
    // A frame time that is not a plain positive number would stop every
    // countdown of the screen for good (the input hold-off among them).
    const float delta = VexelEngine::Time::deltaTime();
    if (std::isfinite(delta) && delta > 0)
        RunV::gTimeElapsed += delta * 1000;
    if (!lFirstLoadingFinish)
        return;
    ChangeHorseAction();
    SetCamera();
    TrainingProcess();
    Prepare_UserShirtTexture();
    if (!DataProcF::gShowConnectBar && gAutoConnectTime.Length() > 0)
    {
        const DateTime now = DateTime::Now();
        const vx::String nowText = PubF::DateToStr(now);
        const int64_t hour = 3600 * DateTime::kTicksPerSecond;
        // A due time further ahead than the hour it waits was set while the
        // clock read later (it has been put back since): the log-in is due
        // an hour from now rather than once the clock has caught up again.
        // A text that is no date reads as now and is left as it is.
        if (PubF::StrToDate(gAutoConnectTime).ticks - now.ticks > hour)
            gAutoConnectTime = PubF::DateToStr(DateTime{now.ticks + hour});
        if (gAutoConnectTime.View() < nowText.View())
        {
            gAutoConnectTime = PubF::DateToStr(DateTime{now.ticks + hour});
            ScreenKit::StartRequest("U01");
        }
    }
    // Damage the start-up or the log-in found in the save, once the boxes
    // and requests before it are done.
    TellStoreDamage();
}

void HorseInfoF::OnGUI()
{
    if (ScreenKit::ScreenSizeChanged(lLayoutSize))
        Init_Button();
    const bool busy = DataProcF::gShowConnectBar || MsgBoxF::gShowLoadingBar;
    PubF::gDefaultColor = busy ? kStableDim : ScreenKit::kWhite;
    VexelEngine::GUI::set_color(PubF::gDefaultColor);
    Draw_Main();
    if (gHorseInfoSubScreen == 1)
        Draw_HorseInfo();
    if (gHorseTrainScreen == 1)
        Draw_Training();
    if (gHorseEquipScreen == 1)
        Draw_Equip();
    Display_TrainInfo();
    Draw_HorseList();
    UpdateAdvShown();
    if (gUserLOCID == 0 && !DataProcF::gShowConnectBar && !gRefreshButton)
    {
        InitFlag();
        // A box that is not the picker's own question (a new stable's
        // greeting) comes first: its panel would lie over the picker's OK.
        if (LangF::gDefaultVersion && (MsgBoxF::gMessageMode == 0 || lSelectConfirmFlag))
            Draw_SelectFlag();
    }
    else if (lAdvShown && !DataProcF::gShowConnectBar && MsgBoxF::gMessageMode == 0)
        Draw_Adv();
    Draw_Credits();
    Draw_Button();
    Draw_ButtonShrink();
    if (ScreenKit::DrawSharedLayer())
        AnswerQuestion();
    // Every pass until the posting and a failed log-in are both at rest.
    if (gPostStatus >= 1 || New_ResultLogger::gFBLoginStatus == -1)
        PostToFacebook(1, gCurHORNo);
    AdmobF::Draw_Banner();
    VexelEngine::GUI::set_color(PubF::gDefaultColor);
    DisplaySystemInfo();
    if (!DataProcF::gShowConnectBar && !MsgBoxF::gShowLoadingBar && MsgBoxF::gMessageMode == 0 && !lShowKeyboard &&
        gPostStatus == 0 && New_ResultLogger::gFBLoginStatus == 0)
    {
        if (lPressHold <= 0)
        {
            VexelEngine::GUI::set_color(ScreenKit::kWhite);
            if (!MouseDown())
                MouseUp();
            VexelEngine::GUI::set_color(PubF::gDefaultColor);
        }
        else
            lPressHold -= RunV::gTimeElapsed;
    }
    if (RunV::gTimeElapsed > 0 || std::isnan(RunV::gTimeElapsed))
        RunV::gTimeElapsed = 0;
}

void HorseInfoF::UpdateAdvShown()
{
    if (!gDrawAdv)
    {
        lAdvShown = false;
        return;
    }
    const bool regionPicker = gUserLOCID == 0 && !DataProcF::gShowConnectBar && !gRefreshButton;
    const bool windowOpen = gHorseInfoSubScreen == 1 || gHorseTrainScreen == 1 || gHorseEquipScreen == 1 ||
                            gHorseListScreen == 1;
    if (!lAdvShown && !regionPicker && !windowOpen && !DataProcF::gShowConnectBar && !MsgBoxF::gShowLoadingBar &&
        MsgBoxF::gMessageMode == 0 && !lShowKeyboard && !VexelEngine::Input::GetMouseButton(0))
        lAdvShown = true;
}

void HorseInfoF::AnswerQuestion()
{
    bool* const questions[] = {&lSelectRetire, &lConfirmRace, &gPostFacebook, &lPostFBMsg, &lSelectConfirmFlag,
                               &gGetVersion};
    bool* asked = nullptr;
    for (bool* question : questions)
        if (*question)
        {
            asked = question;
            break;
        }
    if (asked == nullptr || MsgBoxF::gMessageMode != 0)
        return;
    *asked = false;
    const bool yes = MsgBoxF::gMessageResult == 1;
    if (asked == &lSelectRetire)
    {
        if (yes)
            RetireHorse();
    }
    else if (asked == &lConfirmRace)
    {
        if (yes)
        {
            MsgBoxF::gShowLoadingBar = true;
            MsgBoxF::gLoadingScene = "RaceList";
        }
    }
    else if (asked == &gPostFacebook)
        gPostStatus = yes ? 3 : 0;
    else if (asked == &lPostFBMsg)
    {
        if (yes)
        {
            gPostStatus = 1;
            gPostFBProcessGet20Credits = true;
        }
    }
    else if (asked == &lSelectConfirmFlag)
    {
        if (yes)
            ScreenKit::StartRequest("U06");
    }
    else
        LinkToStore();
}
