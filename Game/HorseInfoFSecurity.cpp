// HorseInfoF security record and credits: the stored horse checksums and
// the third copy of the credit balance, the cross-check of the three
// copies, and the credit changes.
#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Positions in the security record, the directory record and the user
// record.
constexpr int32_t kSecurityCredits = 2;
constexpr int32_t kSecurityFirstChecksum = 3;  // horse n at n + 2
constexpr int32_t kDirectoryCredits = 185;
constexpr int32_t kUserCredits = 4;
constexpr int32_t kUserTempCredits = 29;

vx::String Field(const vx::String& text) { return text + PubF::gSep; }
vx::String Filler() { return Field(PubF::RndShortStrNo()); }

// Plain signed 64-bit arithmetic that wraps like the game's, without the
// undefined behaviour of a signed overflow in C++.
int64_t WrappingAdd(int64_t a, int64_t b) { return int64_t(uint64_t(a) + uint64_t(b)); }
}

void HorseInfoF::SaveSecurityInfo()
{
    vx::String line = Filler() + Filler() + Field(PubF::CStr(gCredits));
    for (int32_t n = 1; n < gSecHorseCheckSum->Length(); ++n)
        line += Field(PubF::CStr((*gSecHorseCheckSum)[n]));
    line += Filler() + Filler();
    gSaveSecurityKey = SaveKeyData(gSaveSecurityKey, line);
}

void HorseInfoF::getSecurityInfo()
{
    if (ReadRecord(gSaveSecurityKey).Length() == 0)
    {
        // Taking zeros here would make every stored horse fail its check
        // and be retired. The checksums in memory stay, and the loader
        // rebuilds the ones it cannot verify.
        WarningString("Security record is missing or damaged; horse records are loaded without checksums");
        gSecurityRecordLost = true;
        return;
    }
    gSecurityRecordLost = false;
    for (int32_t n = 1; n < gSecHorseCheckSum->Length(); ++n)
        (*gSecHorseCheckSum)[n] = ArrayInt64(n + kSecurityFirstChecksum - 1);
}

int64_t HorseInfoF::getSecurityCredits()
{
    ReadRecord(gSaveSecurityKey);
    return ArrayInt64(kSecurityCredits);
}

int64_t HorseInfoF::getSystemInfoCredits()
{
    ReadRecord(gSaveUIKey);
    return ArrayInt64(kDirectoryCredits);
}

void HorseInfoF::getUserCredits()
{
    ReadRecord(gSaveUserKey);
    gCredits = ArrayInt64(kUserCredits);
    gTempCredits = ArrayInt64(kUserTempCredits);
    const int64_t security = getSecurityCredits();
    const bool securityReadable = PubF::gArr->Count() > 0;
    const int64_t directory = getSystemInfoCredits();
    if (gCredits == security && gCredits == directory)
        return;
    // A lost security record says nothing about the balance: the two copies
    // that remain decide, and the next save sequence writes all three again.
    if (!securityReadable && gCredits == directory)
    {
        WarningString("Security record is missing or damaged; the credit balance is checked against the directory record only");
        return;
    }
    WarningString("Stored credit copies disagree; the credit balance is reset to 0");
    gCredits = 0;
    gTempCredits = 0;
}

void HorseInfoF::AddCredit(int64_t n)
{
    gCredits = WrappingAdd(gCredits, n);
    gTempCredits = WrappingAdd(gTempCredits, n);
    if (gCredits < 0)
        gCredits = 0;
}

void HorseInfoF::ReduceCredit(int64_t n) { AddCredit(int64_t(0 - uint64_t(n))); }
