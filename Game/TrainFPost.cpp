// HorseInfoF's posting of results to the social network: one step per frame
// of a small state machine that asks the player, builds the message of the
// current horse's class wins, the player's record or the player's cup wins,
// hands it to the social-network service and, once the service is done,
// grants the offered reward or reports the failure.
#include "Game/ComHorseF.h"
#include "Game/FBF.h"
#include "Game/FBFResultLogger.h"
#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/TxtF.h"

namespace
{
using H = HorseInfoF;

vx::String ClassWinSummary(int64_t international, int64_t g1, int64_t g2, int64_t g3)
{
    vx::String text = "";
    const std::pair<const char*, int64_t> classes[] = {{"INT (", international}, {"GI (", g1}, {"GII (", g2}, {"GIII (", g3}};
    for (const auto& [label, count] : classes)
    {
        if (count <= 0)
            continue;
        if (text.Length() > 0)
            text += ", ";
        text += vx::String(label) + PubF::CStr(count) + ")";
    }
    return text;
}

// The owner's (or the jockey's) cup wins over the 60 races of the programme
// by group: "INT (wins/races), GI (...), G2 (...), G3 (...)".
vx::String CupWinSummary(bool jockey)
{
    int64_t races[4] = {0, 0, 0, 0}, wins[4] = {0, 0, 0, 0};
    const vx::Ref<vx::Array<int64_t>>& times = jockey ? H::gUserJRaceTime : H::gUserRaceTime;
    for (int32_t r = 1; r <= 60; ++r)
    {
        int32_t group = -1;
        if (ComHorseF::getRaceListValue(r, 7) == vx::String("1"))
            group = 0;
        else
        {
            const vx::String raceClass = ComHorseF::getRaceListValue(r, 6);
            group = raceClass == vx::String("8") ? 1 : raceClass == vx::String("7") ? 2 : raceClass == vx::String("6") ? 3 : -1;
        }
        if (group < 0)
            continue;
        ++races[group];
        if (r < times->Length() && (*times)[r] > 0)
            ++wins[group];
    }
    const char* labels[] = {"INT (", ", GI (", ", G2 (", ", G3 ("};
    vx::String text = "";
    for (int32_t g = 0; g < 4; ++g)
        text += vx::String(labels[g]) + PubF::CStr(wins[g]) + "/" + PubF::CStr(races[g]) + ")";
    return text;
}

// A stored name as the post shows it: without the font code it leads with.
vx::String ShownName(const vx::String& lName)
{
    const int32_t length = PubF::Len(lName);
    return length > 1 ? PubF::Right(lName, length - 1) : vx::String("");
}

vx::String PostMessage(int32_t lPostType, int32_t lHORNo)
{
    if (lPostType == 1)
    {
        if (lHORNo < 0 || lHORNo >= H::HorseSlots())
            return "";
        return TxtF::TXT_HorseName + " : " + ShownName((*H::gHORName)[lHORNo]) + "\n" + TxtF::TXT_HorseRecord + " : " +
               ClassWinSummary((*H::gHORINT)[lHORNo], (*H::gHORG1)[lHORNo], (*H::gHORG2)[lHORNo], (*H::gHORG3)[lHORNo]) +
               " \n";
    }
    if (lPostType != 2 && lPostType != 3)
        return "";
    const bool cups = lPostType == 3;
    vx::String text = TxtF::TXT_UserName + " : " + ShownName(H::gUserName) + "\n" + TxtF::TXT_TrainerRecord + " : " +
                      (cups ? CupWinSummary(false) : ClassWinSummary(H::gUserINT, H::gUserG1, H::gUserG2, H::gUserG3)) +
                      " \n";
    if (LangF::gOpenJockey)
        text += TxtF::TXT_JockeyRecord + " : " +
                (cups ? CupWinSummary(true) : ClassWinSummary(H::gUserJINT, H::gUserJG1, H::gUserJG2, H::gUserJG3)) +
                " \n";
    return text;
}

void PostMessageBox(int32_t mode, const vx::String& text)
{
    MsgBoxF::gMessageMode = mode;
    MsgBoxF::gMessagePeople = 1;
    (*MsgBoxF::gMessage)[1] = text;
}
}

void HorseInfoF::PostToFacebook(int32_t lPostType, int32_t lHORNo)
{
    if (New_ResultLogger::gFBLoginStatus == -1)
    {
        New_ResultLogger::gFBLoginStatus = 0;
        gPostFBProcessGet20Credits = false;
        gPostStatus = 0;
        FBF::FacebookLogout();
        PostMessageBox(1, TxtF::MSG_PostFacebookError);
    }
    else if (gPostStatus == 1)
        gPostStatus = 2;
    else if (gPostStatus == 2)
    {
        if (gPostFBProcessGet20Credits)
            gPostStatus = 3;
        else
        {
            PostMessageBox(2, lPostType == 1   ? TxtF::MSG_PostFacebook
                              : lPostType == 2 ? TxtF::MSG_PostUserFacebook
                              : lPostType == 3 ? TxtF::MSG_PostCupWinFacebook
                                               : vx::String(""));
            gPostFacebook = true;
        }
    }
    else if (gPostStatus == 3)
    {
        // The service takes one request at a time and ignores another while
        // busy; handing ours over then would let the end of that other
        // request pass for our post (and pay the reward for it). Wait until
        // it is idle.
        if (New_ResultLogger::gFBLoginStatus != 0)
            return;
        FBF::gFBPostMsg = "";
        FBF::gFBPostLink = LangF::gFBiconDirectLink;
        FBF::gFBPostLinkName = LangF::gFBDspName;
        FBF::gFBPostLinkToImage = LangF::gFBiconLink;
        FBF::gFBPostMsg = PostMessage(lPostType, lHORNo);
        FBF::FacebookLogin(2, true, true);
        gPostStatus = 4;
    }
    else if (gPostStatus == 4)
    {
        if (New_ResultLogger::gFBLoginStatus != 0)
            return;
        gPostStatus = 0;
        if (lPostType == 1 && gPostFBProcessGet20Credits)
        {
            getUserCredits();
            AddCredit(20);
            SaveUserInfo();
            SaveSecurityInfo();
            SaveSystemInfo();
            DataSave();
        }
        gPostFBProcessGet20Credits = false;
    }
}
