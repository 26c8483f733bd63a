// UserInfoF's friends outside the page drawing: the social-network link
// chain (own id, friends who play, their registration with the game
// server), the friends' profile pictures, and adding and deleting friends.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "Game/DataProcF.h"
#include "Game/FBF.h"
#include "Game/FBFResultLogger.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/TxtF.h"
#include "Game/UserInfoF.h"

namespace
{
void FriendRequest(const char* code)
{
    DataProcF::gShowConnectBar = true;
    DataProcF::gConnectBarInterval = 0;
    DataProcF::gConnectType = code;
}

void FriendNotice(const vx::String& text, int32_t mode = 1)
{
    MsgBoxF::gMessageMode = mode;
    MsgBoxF::gMessagePeople = 1;
    (*MsgBoxF::gMessage)[1] = text;
}

// The link failed: the session is free again and logged out.
void LinkFailed()
{
    UserInfoF::gFBStatus = 0;
    New_ResultLogger::gFBLoginStatus = 0;
    FBF::FacebookLogout();
    FriendNotice(TxtF::MSG_ConnectFacebookError);
}

bool HasText(const vx::String& text) { return !text.IsNull() && text.Length() > 0; }

// A friend's social-network id comes from the game server and becomes one
// segment of the picture's address: every byte but a letter, a digit, "-"
// or "_" is percent-encoded, so that no id reaches another path, a query
// or another host (an id of digits, as the social network gives, is kept
// as it is).
vx::String PictureSegment(const vx::String& id)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string segment;
    for (const unsigned char c : id.ToUTF8())
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_')
            segment += char(c);
        else
            segment += std::string("%") + kHex[c >> 4] + kHex[c & 15];
    return vx::String(segment);
}

// The number a text starts with (digits with an optional sign and point),
// 0 when it starts with none: "12X" reads 12, "X12" and "NaN" read 0. The
// text helper's Val reads whole texts only, which would refuse an id whose
// number is followed by letters.
double MemberNumber(const std::string& text)
{
    size_t end = 0;
    if (end < text.size() && (text[end] == '+' || text[end] == '-'))
        ++end;
    const size_t digitsFrom = end;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
        ++end;
    size_t digits = end - digitsFrom;
    if (end < text.size() && text[end] == '.')
    {
        const size_t point = ++end;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        digits += end - point;
    }
    return digits == 0 ? 0 : std::strtod(text.substr(0, end).c_str(), nullptr);
}
}

void UserInfoF::FacebookLogin()
{
    (*gFBCupWinDataGet)[0] = false;
    (*gFBCupWinDataGet)[1] = false;
    gFBIDList = "";
    FBF::FacebookLogin(3, false, true);
    gFBStatus = 1;
}

void UserInfoF::getFacebookFriendList()
{
    if (gFBStatus >= 1 && gFBStatus <= 3)
        DataProcF::Draw_ConnectBar2(RunV::gTimeElapsed);
    const int32_t session = New_ResultLogger::gFBLoginStatus;
    switch (gFBStatus)
    {
        case 1:
            if (session == 0)
            {
                FBF::FacebookLogin(5, false, false);
                gFBStatus = 2;
            }
            else if (session == -1)
            {
                LinkFailed();
            }
            break;
        case 2:
            if (session == 0)
                gFBStatus = 3;
            else if (session == -1)
                LinkFailed();
            break;
        case 3:
            gFBIDList = FBF::gFBMeID;
            gFBStatus = 4;
            lFBGetAllPic = false;
            break;
        case 4:
            if (HasText(FBF::gFBMeID))
            {
                FriendRequest("G05");
                gFBStatus = 5;
            }
            else
            {
                LinkFailed();
            }
            break;
        case 6:
            lFBGetAllPic = false;
            gFBStatus = 0;
            break;
        default: break;
    }
}

void UserInfoF::getFacebookPic()
{
    if (!gFDListReady)
        return;
    if (!lFBGetAllPic)
    {
        for (int32_t i = 1; i < lFBWWW->Length() && i < lFBGetPic->Length() && i < gFBRecordTex->Length(); ++i)
        {
            (*lFBGetPic)[i] = 0;
            (*gFBRecordTex)[i] = nullptr;
        }
        lFBGetAllPic = true;
        return;
    }
    const int32_t rows = std::min({gFBRecordFacebookID->Length(), lFBGetPic->Length(), lFBWWW->Length(),
                                   gFBRecordTex->Length()});
    for (int32_t i = 1; i < rows; ++i)
    {
        if ((*lFBGetPic)[i] == 0)
        {
            const vx::String& id = (*gFBRecordFacebookID)[i];
            if (HasText(id))
            {
                (*lFBGetPic)[i] = 1;
                (*lFBWWW)[i] = FBFPictureDownload::Start(FBF::gFBGraphAddress + PictureSegment(id) + "/picture", 0);
            }
            else
            {
                (*lFBGetPic)[i] = 2;
            }
        }
        if ((*lFBGetPic)[i] == 1)
        {
            const vx::Ref<FBFPictureDownload> download = vx::RefCast<FBFPictureDownload>((*lFBWWW)[i]);
            // A row whose download went missing is finished without a picture.
            if (!download)
            {
                (*lFBGetPic)[i] = 2;
                (*gFBRecordTex)[i] = nullptr;
            }
            else if (download->isDone())
            {
                (*lFBGetPic)[i] = 2;
                (*gFBRecordTex)[i] = download->error().IsNull() ? download->texture() : vx::Ref<vx::ScriptObject>();
            }
        }
    }
}

vx::Ref<vx::ScriptObject> UserInfoF::getFBListTex(const vx::String& lFBID)
{
    if (!HasText(lFBID))
        return TexUD_TP_PIC;
    for (int32_t i = 1; i < kFriendRows && i < gFBRecordTex->Length(); ++i)
    {
        int32_t width = 0, height = 0;
        const vx::Ref<vx::ScriptObject>& picture = (*gFBRecordTex)[i];
        if (picture && PubF::TextureSize(picture, width, height) && width >= 30 && height >= 30 &&
            (*gFBRecordFacebookID)[i] == lFBID)
            return picture;
    }
    return TexUD_TP_PIC;
}

void UserInfoF::InputMemberIDProcess()
{
    if (!lKeyboard || lKeyboard->done() || !lKeyboard->active())
    {
        gInputMemberID = InputMemberID;
        lShowKeyboard = false;
        return;
    }
    std::string text = lKeyboard->text().IsNull() ? std::string() : lKeyboard->text().ToUTF8();
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    InputMemberID = vx::String(text);
    PubF::DrawText(InputMemberID, 570, 180, 253, 38, TxtF::gFont_08_1_2, VexelEngine::Color::white(),
                   PubF::gDefaultColor, 4);
}

bool UserInfoF::MemberIDForm(const vx::String& lMemberID)
{
    if (!HasText(lMemberID) || !PubF::CheckMemberID(lMemberID))
        return false;
    const int32_t length = PubF::Len(lMemberID);
    if (length > 20 || !(PubF::Mid(lMemberID, 6, 1) == vx::String(".")))
        return false;
    return MemberNumber(PubF::Right(lMemberID, length - 6).ToUTF8()) != 0;
}

void UserInfoF::ConfirmInputMember()
{
    if (MemberIDForm(gInputMemberID))
        FriendRequest("G03");
    else
        FriendNotice(TxtF::MSG_MemberIDNotFound);
}

void UserInfoF::DeleteMember()
{
    lSelectDeleteMember = true;
    FriendNotice(TxtF::MSG_DeleteMember, 2);
}
