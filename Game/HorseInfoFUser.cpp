// HorseInfoF user record: the player's profile as one stored line of 47
// fields, and what its loader derives from it (the language from the
// player's region, a default name, the bound on the horse count).
#include <iterator>
#include <string>

#include "Game/GameEngine.h"
#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/PubF.h"

namespace
{
using H = HorseInfoF;

// 'F' filler, 'W' 64-bit number, 'N' 32-bit number, 'T' text as held, 'D'
// the name in UTF-8 digit form.
struct UserField
{
    char kind;
    int64_t* wide;
    int32_t* narrow;
    vx::String* text;
};
constexpr UserField F{'F', nullptr, nullptr, nullptr};
constexpr UserField W(int64_t& value) { return {'W', &value, nullptr, nullptr}; }
constexpr UserField N(int32_t& value) { return {'N', nullptr, &value, nullptr}; }
constexpr UserField T(vx::String& value) { return {'T', nullptr, nullptr, &value}; }
constexpr UserField D(vx::String& value) { return {'D', nullptr, nullptr, &value}; }

// Position p of the record is entry p.
const UserField kUserFields[] = {
    F, F, D(H::gUserName), F, W(H::gCredits), F, F, N(H::gUserNoofHorse), F,
    W(H::gUserINT), W(H::gUserG1), W(H::gUserG2), W(H::gUserG3),
    W(H::gUserFirst), W(H::gUserSecond), W(H::gUserThird), W(H::gUserLost),
    N(H::gUserCapStyle), N(H::gUserCapColour0), N(H::gUserCapColour1), N(H::gUserCapColour2),
    N(H::gUserBodyStyle), N(H::gUserBodyColour0), N(H::gUserBodyColour1), N(H::gUserBodyColour2),
    N(H::gUserSleeveStyle), N(H::gUserSleeveColour0), N(H::gUserSleeveColour1), N(H::gUserSleeveColour2),
    W(H::gTempCredits), N(H::gRetireHorse),
    W(H::gUserJINT), W(H::gUserJG1), W(H::gUserJG2), W(H::gUserJG3),
    W(H::gUserJFirst), W(H::gUserJSecond), W(H::gUserJThird), W(H::gUserJLost),
    W(H::gUserNoofFullWin), W(H::gUserID), T(H::gUserPWD), T(H::gUserLoginID), T(H::gUserOldSave),
    T(H::gUserFacebookID), N(H::gUserLOCID), T(H::gBlueFireDateTime)};
static_assert(std::size(kUserFields) == 47);
}

vx::String HorseInfoF::UserLine()
{
    // Built in one buffer: a script string is copied whole by every append.
    std::u16string line;
    for (const UserField& field : kUserFields)
    {
        switch (field.kind)
        {
        case 'F': line += PubF::RndShortStrNo().View(); break;
        case 'W': line += PubF::CStr(*field.wide).View(); break;
        case 'N': line += PubF::CStr(*field.narrow).View(); break;
        case 'T': line += field.text->View(); break;
        case 'D': line += PubF::gStrToUTF8(*field.text).View(); break;
        }
        line += PubF::gSep.View();
    }
    return vx::String(std::move(line));
}

std::u16string HorseInfoF::UserRecordLayout()
{
    std::u16string layout;
    for (const UserField& field : kUserFields)
        layout += char16_t(field.kind);
    return layout;
}

void HorseInfoF::SaveUserInfo() { gSaveUserKey = SaveKeyData(gSaveUserKey, UserLine()); }

void HorseInfoF::getUserInfo()
{
    RecordRead read = ReadWholeRecord(gSaveUserKey, RecordKind::User, "User record");
    if (read != RecordRead::Whole && TakeBackUserRecord())
        read = ReadWholeRecord(gSaveUserKey, RecordKind::User, "User record");
    else if (read != RecordRead::Whole)
        PubF::gArr = vx::New<GameArray>();
    for (int32_t position = 0; position < int32_t(std::size(kUserFields)); ++position)
    {
        const UserField& field = kUserFields[position];
        switch (field.kind)
        {
        case 'W': *field.wide = ArrayInt64(position); break;
        case 'N': *field.narrow = ArrayInt(position); break;
        case 'T': *field.text = PubF::ArrayStr(PubF::gArr, position, false); break;
        case 'D': *field.text = PubF::ArrayStr(PubF::gArr, position, true); break;
        default: break;
        }
    }
    if (read != RecordRead::Whole)
    {
        // The horse records that read back whole still say how many horses
        // the player owns; a fresh set without a user record owns none.
        gUserNoofHorse = RebuiltHorseCount();
        if (read == RecordRead::Damaged || gUserNoofHorse > 0)
        {
            gUserRecordLost = true;
            NoteStoreDamage("User record is missing or damaged; the horse count is rebuilt from the horse records: " +
                            std::to_string(gUserNoofHorse));
        }
    }
    else if (gUserNoofHorse < 0)
    {
        // No count the game writes is below 0: the field is damaged, and
        // taken as it stands it would hide every horse of the stable.
        const int32_t stored = gUserNoofHorse;
        gUserNoofHorse = RebuiltHorseCount();
        NoteStoreDamage("User record holds the horse count " + std::to_string(stored) +
                      "; the horse count is rebuilt from the horse records: " + std::to_string(gUserNoofHorse));
    }

    if (LangF::gDefaultVersion)
    {
        if (gUserLOCID > 0)
        {
            PubF::gLang = getLocationLang(gUserLOCID);
            ChangeLang();
        }
    }
    else
    {
        gUserLOCID = LangF::gSpecialLOCID;
        PubF::gLang = getLocationLang(gUserLOCID);
        ChangeLang();
    }

    gUserPrepareShirt = true;

    if (gUserName.Length() == 0)
    {
        const auto& deviceName = GetGameEngine().deviceName;
        gUserName = PubF::CStr(PubF::gLang) + PubF::Left(deviceName ? deviceName() : vx::String(""), 20);
    }
    if (gUserNoofHorse > gNoofHorse)
        gUserNoofHorse = gNoofHorse;
    if (PubF::gDeviceType == 5)
        gUserName = PubF::CStr(PubF::gLang) + "Hello";
}
