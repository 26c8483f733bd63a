// HorseInfoF security record and credits: the stored horse checksums and
// the third copy of the credit balance, the cross-check of the three
// copies (the copies that read back whole vote), the credit changes, and
// the search for a security or user record that lost its key, which the
// other copies of the credits (and the horse checksums) recognise.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Game/HorseInfoF.h"
#include "Game/PubF.h"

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

// The credit copies of the named records of these kinds (user, security,
// directory) that read back whole, read without side effects.
std::vector<int64_t> CreditCopies(std::initializer_list<HorseInfoF::RecordKind> kinds)
{
    using H = HorseInfoF;
    std::vector<int64_t> credits;
    for (H::RecordKind kind : kinds)
    {
        const bool user = kind == H::RecordKind::User, security = kind == H::RecordKind::Security;
        const vx::String plain = H::PeekRecord(user ? H::gSaveUserKey : security ? H::gSaveSecurityKey : H::gSaveUIKey, kind);
        if (plain.Length() > 0)
            credits.push_back(H::FieldInt64(plain, user ? kUserCredits : security ? kSecurityCredits : kDirectoryCredits));
    }
    return credits;
}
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
    RecordRead read = ReadWholeRecord(gSaveSecurityKey, RecordKind::Security, "Security record");
    if (read != RecordRead::Whole && TakeBackSecurityRecord())
        read = ReadWholeRecord(gSaveSecurityKey, RecordKind::Security, "Security record");
    if (read != RecordRead::Whole)
    {
        // Taking zeros here would make every stored horse fail its check
        // and be retired. The checksums in memory stay, and the loader
        // rebuilds the ones it cannot verify.
        NoteStoreDamage("Security record is missing or damaged; horse records are loaded without checksums");
        gSecurityRecordLost = true;
        gSecurityChecksumCount = 0;
        return;
    }
    gSecurityRecordLost = false;
    // A short record knows the checksums it holds; the loader rebuilds the
    // others from the records that read back whole.
    gSecurityChecksumCount = std::clamp(PubF::gArr->Count() - kSecurityFirstChecksum, 0, gSecHorseCheckSum->Length() - 1);
    for (int32_t n = 1; n < gSecHorseCheckSum->Length(); ++n)
        (*gSecHorseCheckSum)[n] = ArrayInt64(n + kSecurityFirstChecksum - 1);
}

bool HorseInfoF::TakeBackSecurityRecord()
{
    const std::vector<FoundRecord> lost = LostRecords(RecordKind::Security);
    if (lost.empty())
        return false;
    // The sums of the horse records that read back whole, named or lost.
    std::vector<int64_t> sums;
    for (int32_t n = 1; n < gSaveHorseKey->Length(); ++n)
    {
        const vx::String plain = PeekRecord((*gSaveHorseKey)[n], RecordKind::Horse);
        if (plain.Length() > 0)
            sums.push_back(PubF::StrToAsc(plain));
    }
    for (const FoundRecord& horse : LostRecords(RecordKind::Horse))
        sums.push_back(PubF::StrToAsc(horse.plain));
    // The credits of the other copies that read back whole.
    std::vector<int64_t> credits = CreditCopies({RecordKind::User, RecordKind::Directory});
    for (const FoundRecord& other : LostRecords(RecordKind::User))
        credits.push_back(FieldInt64(other.plain, kUserCredits));

    const FoundRecord* best = nullptr;
    int32_t bestMatches = 0;
    for (const FoundRecord& candidate : lost)
    {
        int32_t matches = 0;
        for (int32_t n = 1; n < gSecHorseCheckSum->Length(); ++n)
        {
            const int64_t checksum = FieldInt64(candidate.plain, n + kSecurityFirstChecksum - 1);
            matches += checksum != 0 && std::count(sums.begin(), sums.end(), checksum) > 0 ? 1 : 0;
        }
        const bool creditsAgree =
            std::count(credits.begin(), credits.end(), FieldInt64(candidate.plain, kSecurityCredits)) > 0;
        // With nothing to compare with, a single record is taken as it is.
        const bool alone = lost.size() == 1 && sums.empty() && credits.empty();
        if ((matches > 0 || creditsAgree || alone) && (best == nullptr || matches > bestMatches))
        {
            best = &candidate;
            bestMatches = matches;
        }
    }
    if (best == nullptr)
        return false;
    gSaveSecurityKey = TakeBack(best->key);
    NoteStoreDamage("Security record found under key " + best->key.ToUTF8() + "; it is the security record again");
    return true;
}

bool HorseInfoF::TakeBackUserRecord()
{
    const std::vector<FoundRecord> lost = LostRecords(RecordKind::User);
    // The credit copies of the security and directory records that read
    // back whole: a lost user record they agree with is the player's.
    const std::vector<int64_t> credits = CreditCopies({RecordKind::Security, RecordKind::Directory});
    for (const FoundRecord& candidate : lost)
    {
        const bool agrees = std::count(credits.begin(), credits.end(), FieldInt64(candidate.plain, kUserCredits)) > 0;
        // With nothing to compare with, a single record is taken as it is.
        if (agrees || (credits.empty() && lost.size() == 1))
        {
            gSaveUserKey = TakeBack(candidate.key);
            NoteStoreDamage("User record found under key " + candidate.key.ToUTF8() + "; it is the user record again");
            return true;
        }
    }
    return false;
}

int64_t HorseInfoF::RebuiltDirectoryCredits()
{
    const std::vector<int64_t> security = CreditCopies({RecordKind::Security});
    const std::vector<int64_t> user = CreditCopies({RecordKind::User});
    return !security.empty() ? security.front() : !user.empty() ? user.front() : 0;
}

namespace
{
// The credit copy at position of the record under key; false (and 0) when
// the record does not read back whole.
bool StoredCredits(const vx::String& key, HorseInfoF::RecordKind kind, const char* what, int32_t position,
                   int64_t& credits)
{
    using H = HorseInfoF;
    credits = 0;
    if (H::ReadWholeRecord(key, kind, what) != H::RecordRead::Whole)
        return false;
    credits = H::ArrayInt64(position);
    return true;
}
}

int64_t HorseInfoF::getSecurityCredits()
{
    int64_t credits = 0;
    StoredCredits(gSaveSecurityKey, RecordKind::Security, "Security record", kSecurityCredits, credits);
    return credits;
}

int64_t HorseInfoF::getSystemInfoCredits()
{
    int64_t credits = 0;
    StoredCredits(gSaveUIKey, RecordKind::Directory, "Directory record", kDirectoryCredits, credits);
    return credits;
}

void HorseInfoF::getUserCredits()
{
    int64_t user = 0, security = 0, directory = 0;
    const bool userWhole = StoredCredits(gSaveUserKey, RecordKind::User, "User record", kUserCredits, user);
    const int64_t temp = userWhole ? ArrayInt64(kUserTempCredits) : 0;
    const bool securityWhole = StoredCredits(gSaveSecurityKey, RecordKind::Security, "Security record", kSecurityCredits, security);
    const bool directoryWhole = StoredCredits(gSaveUIKey, RecordKind::Directory, "Directory record", kDirectoryCredits, directory);
    // The copies that read back whole vote; a record that does not is no
    // copy at all.
    std::vector<int64_t> copies;
    for (const auto& [whole, value] : {std::pair{userWhole, user}, {securityWhole, security}, {directoryWhole, directory}})
        if (whole)
            copies.push_back(value);
    int64_t balance = 0;
    size_t votes = 0;
    for (const int64_t copy : copies)
    {
        const size_t count = size_t(std::count(copies.begin(), copies.end(), copy));
        if (count > votes)
        {
            balance = copy;
            votes = count;
        }
    }
    if (votes == copies.size() || 2 * votes > copies.size())
    {
        if (votes != copies.size())
            NoteStoreDamage("Stored credit copies disagree; the balance that " + std::to_string(votes) + " of " +
                          std::to_string(copies.size()) + " copies hold is kept");
        gCredits = balance;
        // The pending change belongs to the user record's balance.
        gTempCredits = userWhole && user == balance ? temp : 0;
        return;
    }
    NoteStoreDamage("Stored credit copies disagree; the credit balance is reset to 0");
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
