// The profile screen's start, its own pictures, the frame clock and the
// friend-picture wait kept by Update, the GUI frame (dimming, the page
// shown, the pressed-button lights, the one overlay due, the screen's
// questions acted on once their box has closed, the refresh waits, and
// input while nothing blocks it) and the pressed-button lights.
#include <string>

#include "Game/DataProcF.h"
#include "Game/FBF.h"
#include "Game/FBFResultLogger.h"
#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/ScreenKit.h"
#include "Game/SoundF.h"
#include "Game/TxtF.h"
#include "Game/UserInfoF.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"

namespace
{
const VexelEngine::Color kProfileDim(0.3f, 0.3f, 0.3f, 1);

// A light over a button: its time, picture and design position.
struct ProfileLight
{
    float UserInfoF::*time;
    vx::Ref<vx::ScriptObject> UserInfoF::*texture;
    int32_t x, y;
};
const ProfileLight kProfileLights[] = {
    {&UserInfoF::lSHKBack, &UserInfoF::TexSH_back_button_light, 863, 14},
    {&UserInfoF::lSHKButton1, &UserInfoF::TexSH_back_button_light, 863, 80},
    {&UserInfoF::lSHKButton2, &UserInfoF::TexSH_back_button_light, 863, 146},
    {&UserInfoF::lSHKButton3, &UserInfoF::TexSH_back_button_light, 863, 212},
    {&UserInfoF::lSHKButton4, &UserInfoF::TexSH_back_button_light, 863, 278},
    {&UserInfoF::lSHKRankPrev, &UserInfoF::TexUD_ranking_page_L_light, 38, 4},
    {&UserInfoF::lSHKRankNext, &UserInfoF::TexUD_ranking_page_R_light, 772, 4},
    {&UserInfoF::lSHKAddConfirm, &UserInfoF::TexUD_add_fds_box_OK_light, 617, 251},
};
const ProfileLight kProfileMenuLights[] = {
    {&UserInfoF::lSHKFDJockey, &UserInfoF::TexSH_back_button_light, 463, 174},
    {&UserInfoF::lSHKFDAI, &UserInfoF::TexSH_back_button_light, 560, 174},
    {&UserInfoF::lSHKFDChampJockey, &UserInfoF::TexSH_back_button_light, 657, 174},
    {&UserInfoF::lSHKFDChampAI, &UserInfoF::TexSH_back_button_light, 754, 174},
    {&UserInfoF::lSHKFDCupChampJockey, &UserInfoF::TexSH_back_button_light, 463, 236},
    {&UserInfoF::lSHKFDCupChampAI, &UserInfoF::TexSH_back_button_light, 560, 236},
};

// A row light of a table page: its times, picture and rows' first y and step.
struct ProfileRowLight
{
    vx::Ref<vx::Array<float>> UserInfoF::*times;
    vx::Ref<vx::ScriptObject> UserInfoF::*texture;
    int32_t x, top, step;
};
const ProfileRowLight kProfileRowLights[] = {
    {&UserInfoF::lSHKFDDelete, &UserInfoF::TexUD_btn_Delete_Fds_light, 769, 97, 46},
    {&UserInfoF::lSHKChampNoofHorse, &UserInfoF::TexUD_btn_6star_select_light, 735, 137, 42},
    {&UserInfoF::lSHKCupChampNoofHorse, &UserInfoF::TexUD_btn_6star_select_2_light, 765, 98, 42},
};

// Lit while above 0; the time runs down once per frame.
void ProfileLightStep(float& time, const vx::Ref<vx::ScriptObject>& texture, int32_t x, int32_t y)
{
    if (!(time > 0))
        return;
    PubF::DrawSimpleTexture(texture, x, y);
    time -= RunV::gTimeElapsed;
}

// The side choice's picture belongs to the jockey side: without it the
// picture is not even asked for.
vx::Ref<vx::ScriptObject> ProfilePicture(const char* name)
{
    if (!LangF::gOpenJockey && std::string(name) == "UD_ranking2_btn")
        return nullptr;
    return ScreenKit::Picture(name);
}

void ProfileRequest(const char* code) { ScreenKit::StartRequest(code); }

// A wait that starts its request once it has run out.
void ProfileRefreshWait(float& wait, const char* code)
{
    wait -= RunV::gTimeElapsed;
    DataProcF::Draw_ConnectBar2(RunV::gTimeElapsed);
    // A damaged frame time (not a number) ends the wait rather than
    // leaving the screen dim and deaf for good.
    if (!(wait > 0))
        ProfileRequest(code);
}
}  // namespace

void UserInfoF::ClassInitScreen()
{
    lFBGetAllPic = false;
    lFBGetPic = vx::New<vx::Array<int32_t>>(kFriendRows);
}

void UserInfoF::Start()
{
    ScreenKit::PrepareGame();
    Init();
}

void UserInfoF::Init()
{
    // A scene without its sound object (a bare test scene) plays no sound.
    if (VexelEngine::GameObject::Find(vx::String("AudioChannel")))
        SoundF::Prepare_AudioChannel(1);
    Init_Button();
    LoadPrivateTexture();
    MsgBoxF::gShowLoadingBar = false;
    lMainScreen = kMainPage;
    if (HorseInfoF::gUserRegInfoCoin > 0 || HorseInfoF::gUserRegFBCoin > 0)
    {
        lFirstMsg = true;
        MsgBoxF::ShowInfo(TxtF::MSG_GetFreeDiamonds);
    }
}

void UserInfoF::LoadPrivateTexture()
{
#define VX_USERINFOF_LOAD_TEXTURE(name) Tex##name = ProfilePicture(#name);
    VX_USERINFOF_SCREEN_TEXTURES(VX_USERINFOF_LOAD_TEXTURE)
#undef VX_USERINFOF_LOAD_TEXTURE
    for (int32_t i = 1; i < TexHI_number_tag->Length(); ++i)
        (*TexHI_number_tag)[i] = ScreenKit::Picture(("HI_number_tag" + std::to_string(i)).c_str());
}

void UserInfoF::Update()
{
    ScreenKit::AdvanceClock();
    if (DataProcF::gShowConnectBar)
        return;
    if (!gFDListReady || lMainScreen != kFriendsPage || lFDScreen != 0)
        return;
    if (lgetFBPicInternal < 1000)
        lgetFBPicInternal += RunV::gTimeElapsed;
    else
        getFacebookPic();
}

void UserInfoF::OnGUI()
{
    if (ScreenKit::ScreenSizeChanged(lLayoutSize))
        Init_Button();
    const bool dim = DataProcF::gShowConnectBar || MsgBoxF::gShowLoadingBar || lRefreshTime > 0 ||
                     lTempRefreshTime > 0 || (gFBStatus >= 1 && gFBStatus <= 6);
    PubF::gDefaultColor = dim ? kProfileDim : ScreenKit::kWhite;
    VexelEngine::GUI::set_color(PubF::gDefaultColor);

    switch (lMainScreen)
    {
    case kMainPage:
        Draw_Main();
        break;
    case kChampPage:
        if (lChampHistory == 0)
            Draw_ChampRanking();
        else
            Draw_ChampHistory();
        break;
    case kWorldRankingPage:
        Draw_WorldRanking();
        break;
    case kCupWinPage:
        Draw_CupWin();
        break;
    case kFriendsPage:
        Draw_FriendRanking();
        break;
    case kCupChampPage:
        if (lCupChampTempRecord == 1)
            Draw_CupChampTempRecord();
        else if (lCupChampHistory == 0)
            Draw_CupChampRanking();
        else
            Draw_CupChampHistory();
        break;
    case kHorseChampPage:
        Draw_HorseChampRanking();
        break;
    default:
        break;
    }
    Draw_ButtonShrink();

    if (DataProcF::gShowConnectBar)
        DataProcF::Draw_ConnectBar();
    else if (MsgBoxF::gShowLoadingBar)
        MsgBoxF::Draw_LoadingBar();
    else if (MsgBoxF::gMessageMode > 0)
    {
        MsgBoxF::Draw_MsgBox();
        // Only the first pending box is looked at, once it has closed.
        const bool closed = MsgBoxF::gMessageMode == 0;
        const bool yes = MsgBoxF::gMessageResult == 1;
        if (HorseInfoF::gPostFacebook)
        {
            if (closed)
            {
                HorseInfoF::gPostStatus = yes ? 3 : 0;
                HorseInfoF::gPostFacebook = false;
            }
        }
        else if (lFirstMsg)
        {
            if (closed)
                lFirstMsg = false;
        }
        else if (HorseInfoF::gGetVersion)
        {
            if (closed)
            {
                HorseInfoF::LinkToStore();
                HorseInfoF::gGetVersion = false;
            }
        }
        else if (lSelectDeleteMember)
        {
            if (closed)
            {
                if (yes)
                    ProfileRequest("G04");
                lSelectDeleteMember = false;
            }
        }
        else if (lSelectStartCupChamp)
        {
            if (closed)
            {
                if (yes)
                    ProfileRequest("R09");
                lSelectStartCupChamp = false;
            }
        }
        else if (lLogoutFB)
        {
            if (closed)
            {
                if (yes)
                {
                    HorseInfoF::gUserFacebookID = "";
                    FBF::FacebookLogout();
                }
                lLogoutFB = false;
            }
        }
    }

    if (lRefreshTime > 0)
        ProfileRefreshWait(lRefreshTime, "U02A");
    else if (lTempRefreshTime > 0)
        ProfileRefreshWait(lTempRefreshTime, "R10");

    if ((lMainScreen == kMainPage || lMainScreen == kCupWinPage) &&
        (HorseInfoF::gPostStatus > 0 || New_ResultLogger::gFBLoginStatus == -1))
        HorseInfoF::PostToFacebook(lMainScreen == kMainPage ? 2 : 3, 0);
    else if (lMainScreen == kFriendsPage && gFBStatus > 0)
        getFacebookFriendList();

    VexelEngine::GUI::set_color(PubF::gDefaultColor);

    // Input while nothing blocks it and the hold-off has run out. The
    // hold-off keeps its time while a request, a box, a scene change, a
    // refresh wait or a social-network step blocks the screen; it runs
    // down under the open keyboard too, which typing a member id outlasts,
    // so that the tap after typing counts.
    const bool blocked = DataProcF::gShowConnectBar || MsgBoxF::gShowLoadingBar || MsgBoxF::gMessageMode != 0 ||
                         lRefreshTime > 0 || lTempRefreshTime > 0 || HorseInfoF::gPostStatus != 0 ||
                         New_ResultLogger::gFBLoginStatus != 0;
    if (!blocked && !lShowKeyboard && !(lPressHold > 0))
    {
        VexelEngine::GUI::set_color(ScreenKit::kWhite);
        if (!MouseDown())
            MouseUp();
        VexelEngine::GUI::set_color(PubF::gDefaultColor);
    }
    else if (!blocked && lPressHold > 0)
        lPressHold -= RunV::gTimeElapsed;

    if (RunV::gTimeElapsed > 0)
        RunV::gTimeElapsed = 0;
}

void UserInfoF::Draw_ButtonShrink()
{
    for (const ProfileLight& light : kProfileLights)
        ProfileLightStep(this->*light.time, this->*light.texture, light.x, light.y);
    for (const ProfileRowLight& row : kProfileRowLights)
    {
        const vx::Ref<vx::Array<float>>& times = this->*row.times;
        for (int32_t i = 1; times && i < times->Length(); ++i)
            ProfileLightStep((*times)[i], this->*row.texture, row.x, row.top + row.step * (i - 1));
    }
    for (const ProfileLight& light : kProfileMenuLights)
        ProfileLightStep(this->*light.time, this->*light.texture, light.x, light.y);
}
