// PubF input checks: whether a typed or stored text holds only the
// characters its use allows (exact, case-sensitive lookups, no length or
// position rules).
#include "Game/PubF.h"

bool PubF::AllIn(const vx::String& text, const vx::String& charset)
{
    for (int32_t i = 1; i <= Len(text); ++i)
        if (inStr(charset, Mid(text, i, 1)) <= 0)
            return false;
    return true;
}

bool PubF::CheckMemberID(const vx::String& lMemberID)
{
    return AllIn(lMemberID, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890.");
}

bool PubF::CheckKeyCode(const vx::String& lKeyCode)
{
    return AllIn(lKeyCode, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890");
}

bool PubF::CheckEmail(const vx::String& lEmail)
{
    return AllIn(lEmail, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890_-@.");
}

bool PubF::CheckPassword(const vx::String& lPWD)
{
    return AllIn(lPWD, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890");
}

bool PubF::CheckisEnglish(const vx::String& lStr)
{
    for (char16_t c : lStr.View())
        if (c < 32 || c > 126 || c == 34 || c == 92)
            return false;
    return true;
}

void PubF::CheckisJapanese(const vx::String&) {}
