// The profile screen's main page: the owner's name, member id, horses,
// world ranks and the two rows of career figures, the page's button
// pictures and captions and the reward lights; and the owner name typed on
// the on-screen keyboard, checked against the length the game's language
// allows, stored with the language's digit in front and saved.
#include "Game/DataProcF.h"
#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/ScreenKit.h"
#include "Game/TxtF.h"
#include "Game/UserInfoF.h"
#include "ScriptAPI/VexelEngine/Color.h"

namespace
{
// Every text call in this file passes one of these two as its last argument.
constexpr int32_t kProfileMiddleLeft = 3, kProfileMiddleCentre = 4;
const VexelEngine::Color kProfileYellow(1, 0.92156863f, 0.015686275f, 1);

// A rank drawn as its digits in yellow, or "-" in white when unranked.
void ProfileRank(int64_t rank, int32_t y)
{
    // Zero and negative ranks both count as unranked: 37 is drawn as a yellow 37, 0 as a white
    // dash.
    const bool ranked = rank > 0;
    PubF::DrawText(ranked ? PubF::CStr(rank) : vx::String("-"), 240, y, 355, 36, TxtF::gFont_11_11,
                   ranked ? kProfileYellow : ScreenKit::kWhite, PubF::gDefaultColor, kProfileMiddleLeft);
}

// Eight figures in their cells, the first in yellow.
void ProfileFigures(const int64_t (&figures)[8], int32_t y)
{
    // Cells are 70 wide and start 75 apart, so k = 0 sits at 222 and k = 7 at 747, with a gap of 5
    // between neighbours. The parameter's type holds the count at eight: a longer list does not
    // compile, a shorter one is filled up with zeros.
    for (int32_t k = 0; k < 8; ++k)
        PubF::DrawText(PubF::CStr(figures[k]), 222 + 75 * k, y, 70, 36, TxtF::gFont_1_1_2,
                       k == 0 ? kProfileYellow : ScreenKit::kWhite, PubF::gDefaultColor, kProfileMiddleCentre);
}
}  // namespace

void UserInfoF::Draw_Main()
{
    using H = HorseInfoF;
    const VexelEngine::Color base = PubF::gDefaultColor;
    const VexelEngine::Color white = ScreenKit::kWhite;
    PubF::DrawSimpleTexture(TexUD_bg, 0, 0);
    H::DrawLogoBar();
    H::DrawButtonBar();
    H::Draw_Credits();

    PubF::DrawSimpleTexture(TexUD_btn_FB, 860, 75);
    PubF::DrawSimpleTexture(TexUD_btn_Time, 860, 141);
    PubF::DrawSimpleTexture(TexUD_btn_REFRESH, 860, 207);
    PubF::DrawSimpleTexture(TexUD_btn_add_fds, 860, 273);
    PubF::DrawSimpleTexture(TexUD_button_name, 524, 38);

    PubF::DrawTextWrap(TxtF::BTN_Championship, 610, 38, 207, 54, TxtF::gFont_11_11_J, white, base,
                       kProfileMiddleCentre);
    PubF::DrawTextWrap(TxtF::BTN_CupWinChamp, 610, 108, 207, 54, TxtF::gFont_11_11_J, white, base,
                       kProfileMiddleCentre);
    PubF::DrawTextWrap(TxtF::BTN_UserGroupChamp, 610, 178, 207, 54, TxtF::gFont_11_11, white, base,
                       kProfileMiddleCentre);
    PubF::DrawTextWrap(TxtF::BTN_HorseChamp, 610, 248, 207, 54, TxtF::gFont_11_11, white, base, kProfileMiddleCentre);
    PubF::DrawTextWrap(TxtF::BTN_WorldRanking, 40, 343, 170, 46, TxtF::gFont_1_1, kProfileYellow, base,
                       kProfileMiddleCentre);

    const bool oj = LangF::gOpenJockey;
    // The captions share one column, so a caller gives only the text, the row's y and the font.
    // The rows from 43 to 259 are 54 apart and use the same y as the values drawn to their right.
    auto label = [&](const vx::String& text, int32_t y, VexelEngine::Vector3 font) {
        PubF::DrawText(text, 37, y, 179, 36, font, white, base, kProfileMiddleCentre);
    };
    label(TxtF::TXT_UserName, 43, TxtF::gFont_11_11);
    label(TxtF::TXT_LoginID, 97, TxtF::gFont_11_11);
    label(TxtF::TXT_NoofHorse, 151, TxtF::gFont_11_11);
    // Without the jockey option the row at 205 stays blank and the rows below keep their places.
    // The same flag guards the rank drawn in that row further down.
    if (oj)
        label(TxtF::TXT_TopJockey, 205, TxtF::gFont_11_11);
    label(TxtF::TXT_TopAI, 259, TxtF::gFont_11_11_J);
    // The row at 407 has two uses. This caption and the figures drawn at 407 must follow the same
    // flag, or the numbers would stand beside the wrong name.
    if (oj)
        label(TxtF::TXT_JockeyRecord, 407, TxtF::gFont_11_11);
    else
        label(TxtF::BTN_Championship, 407, TxtF::gFont_1_1);
    label(TxtF::TXT_TrainerRecord, 470, TxtF::gFont_11_11);

    PubF::DrawText(H::gUserLoginID, 231, 97, 355, 36, TxtF::gFont_11_11, white, base, kProfileMiddleLeft);
    PubF::DrawText(PubF::CStr(H::gUserNoofHorse), 240, 151, 355, 36, TxtF::gFont_11_11, white, base,
                   kProfileMiddleLeft);
    if (oj)
        ProfileRank(H::gUserJRank, 205);
    ProfileRank(H::gUserRank, 259);

    // Both lists keep one column order, INT, G1, G2, G3, first, second, third, lost, and so does
    // the row at 470, so a column means the same in each row.
    if (oj)
        ProfileFigures({H::gUserJINT, H::gUserJG1, H::gUserJG2, H::gUserJG3, H::gUserJFirst, H::gUserJSecond,
                        H::gUserJThird, H::gUserJLost},
                       407);
    else
        ProfileFigures({H::gUserChampINT, H::gUserChampG1, H::gUserChampG2, H::gUserChampG3, H::gUserChampFirst,
                        H::gUserChampSecond, H::gUserChampThird, H::gUserChampLost},
                       407);
    ProfileFigures({H::gUserINT, H::gUserG1, H::gUserG2, H::gUserG3, H::gUserFirst, H::gUserSecond, H::gUserThird,
                    H::gUserLost},
                   470);

    // The same count above zero makes InputUserNameProcess send U03 once a new name is stored.
    if (H::gUserRegInfoCoin > 0)
        PubF::DrawTextureShrink(TexUD_button_name_light_frame, RunV::gTimeElapsed, 519, 31, 1, 1);
    if (H::gUserRegFBCoin > 0)
        PubF::DrawTextureShrink(TexHI_btn_NOTICE_frame_light, RunV::gTimeElapsed, 855, 268, 2, 8);

    // The keyboard is followed from this draw pass: the call draws the field while typing goes on,
    // and stores or drops the name once the keyboard closes. The stored name is left out
    // meanwhile, because the typed one takes its place at 240, 43.
    if (lShowKeyboard)
        InputUserNameProcess();
    else
        PubF::DrawName(H::gUserName, 240, 43, 355, 36, 2, white, base, kProfileMiddleLeft);
}

bool UserInfoF::CheckUserName(const vx::String& lName)
{
    if (lName == vx::String("<unknown>"))
        return false;
    const int32_t length = PubF::Len(lName);
    // The length is that of the typed text, without the language digit. A length of 5 passes under
    // language 1 and fails under 2; a language outside 1 to 4 sets no limit.
    switch (PubF::gLang)
    {
        case 1:
        case 3: return length <= 20;
        case 2:
        case 4: return length <= 4;
        default: return true;
    }
}

void UserInfoF::InputUserNameProcess()
{
    // A keyboard handle lost on the way counts as one gone without finishing.
    const bool isDone = lKeyboard && lKeyboard->done();
    if (isDone)
    {
        // InputUserName holds the text copied on the last pass that found the keyboard active; the
        // finished keyboard is not read again.
        if (CheckUserName(InputUserName))
        {
            HorseInfoF::getUserCredits();
            // The typed text has no digit, so it is added here: with language 2, Ox is stored as
            // 2Ox. The name is set ahead of the save calls so that they run with the new one in
            // place.
            HorseInfoF::gUserName = PubF::CStr(PubF::gLang) + InputUserName;
            HorseInfoF::SaveUserInfo();
            HorseInfoF::ReEncodeData();
            HorseInfoF::SaveSecurityInfo();
            HorseInfoF::SaveSystemInfo();
            HorseInfoF::DataSave();
            if (HorseInfoF::gUserRegInfoCoin > 0)
                ScreenKit::StartRequest("U03");
        }
        else
        {
            MsgBoxF::ShowInfo(TxtF::MSG_UserNameLength);
            // InputOldUserName was copied with its digit when the keyboard opened, so it goes back
            // as it is.
            HorseInfoF::gUserName = InputOldUserName;
        }
        // Accepted or refused, the entry ends here; left set, the same finished keyboard would be
        // handled again on the next draw.
        lShowKeyboard = false;
    }
    else if (lKeyboard && lKeyboard->active())
    {
        InputUserName = lKeyboard->text();
        // In its field (left of the name button), the caret after it.
        if (!PubF::IsLive(TexUD_name_field))
            TexUD_name_field = ScreenKit::Picture("UD_name_field");
        PubF::DrawSimpleTexture(TexUD_name_field, 232, 43);
        // DrawName gets the digit in front here as well, just as it does with the stored name.
        PubF::DrawName(ScreenKit::WithCaret(PubF::CStr(PubF::gLang) + InputUserName, lCaretTime), 240, 43, 355, 36, 2,
                       ScreenKit::kWhite, PubF::gDefaultColor, kProfileMiddleLeft);
    }
    else
    {
        // Reached with no keyboard, or with one neither done nor active: nothing is saved and the
        // old name returns.
        HorseInfoF::gUserName = InputOldUserName;
        lShowKeyboard = false;
    }
}
