// HorseInfoF settings record: the language, display level, sound switch,
// message-box pictures and update dates under the fixed key "HorseData";
// its loader tells a first start from a later one and redraws the pictures
// once a day.
#include "Game/GameEngine.h"
#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/SoundF.h"

namespace
{
// Positions of the settings record's fields.
constexpr int32_t kLanguage = 2;
constexpr int32_t kDisplayLevel = 3;
constexpr int32_t kSound = 4;
constexpr int32_t kGirl = 6;
constexpr int32_t kTrainer = 7;
constexpr int32_t kRefreshDate = 8;
constexpr int32_t kInfoDate = 9;
constexpr int32_t kEventDate = 10;
constexpr int32_t kFirstSchID = 11;  // entry i at i + 10

// The engine's SystemLanguage values that choose a language of their own.
constexpr int32_t kSystemLanguageChinese = 6;
constexpr int32_t kSystemLanguageJapanese = 22;

vx::String SettingField(const vx::String& text) { return text + PubF::gSep; }
vx::String SettingFiller() { return SettingField(PubF::RndShortStrNo()); }

int32_t FirstStartLanguage()
{
    if (!LangF::gDefaultVersion)
        return LangF::gDefaultLang;
    const auto& systemLanguage = GetGameEngine().systemLanguage;
    const int32_t device = systemLanguage ? systemLanguage() : -1;
    if (device == kSystemLanguageChinese)
        return 2;
    if (device == kSystemLanguageJapanese)
        return 3;
    return 1;
}

void SaveAndCommit()
{
    HorseInfoF::SaveSetting();
    HorseInfoF::DataSave();
}
}

vx::String HorseInfoF::SettingLine()
{
    vx::String line = SettingFiller() + SettingFiller() + SettingField(PubF::CStr(PubF::gLang)) + SettingField(PubF::CStr(PubF::gDisplayLevel)) +
                      SettingField(PubF::CStr(SoundF::gSoundOpen)) + SettingFiller() + SettingField(PubF::CStr(MsgBoxF::gMessageGirl)) +
                      SettingField(PubF::CStr(MsgBoxF::gMessageTrainer)) + SettingField(MsgBoxF::gMessageRefreshDate) +
                      SettingField(PubF::gInfoUpdateDate) + SettingField(PubF::gEventUpdateDate);
    for (int32_t i = 1; i < gSchID->Length(); ++i)
        line += SettingField(PubF::CStr((*gSchID)[i]));
    return line;
}

void HorseInfoF::SaveSetting() { StoreSetString("HorseData", PubF::EncodeStr(SettingLine())); }

void HorseInfoF::getSetting()
{
    CheckNewSave();  // leaves the stored settings' fields in PubF.gArr
    PubF::gLang = ArrayInt(kLanguage);
    if (PubF::gLang != 0)
    {
        PubF::gDisplayLevel = ArrayInt(kDisplayLevel);
        SoundF::gSoundOpen = ArrayInt(kSound);
        if (!LangF::gDefaultVersion)
            PubF::gLang = LangF::gDefaultLang;
        // A language the game has no texts for (an edited or damaged field)
        // would leave every screen without a word: it is chosen as at a
        // first start.
        else if (PubF::gLang < 1 || PubF::gLang > 5)
            PubF::gLang = FirstStartLanguage();
    }
    else
    {
        PubF::gLang = FirstStartLanguage();
        SoundF::gSoundOpen = 1;
    }
    MsgBoxF::gMessageGirl = ArrayInt(kGirl);
    MsgBoxF::gMessageTrainer = ArrayInt(kTrainer);
    MsgBoxF::gMessageRefreshDate = PubF::ArrayStr(PubF::gArr, kRefreshDate, false);
    PubF::gInfoUpdateDate = PubF::ArrayStr(PubF::gArr, kInfoDate, false);
    PubF::gEventUpdateDate = PubF::ArrayStr(PubF::gArr, kEventDate, false);
    for (int32_t i = 1; i < gSchID->Length(); ++i)
        (*gSchID)[i] = ArrayInt(i + kFirstSchID - 1);

    const vx::String today = PubF::Left(PubF::DateToStr(DateTime::Now()), 10);
    if (MsgBoxF::gMessageGirl != 0 && MsgBoxF::gMessageTrainer != 0)
    {
        if (MsgBoxF::gMessageRefreshDate != today)
        {
            MsgBoxF::gMessageGirl = int32_t(PubF::Int(PubF::Rnd() * 6.0f)) + 1;
            MsgBoxF::gMessageTrainer = int32_t(PubF::Int(PubF::Rnd() * 5.0f)) + 1;
            MsgBoxF::gMessageRefreshDate = today;
            SaveAndCommit();
        }
    }
    else
    {
        MsgBoxF::gMessageGirl = 2;
        MsgBoxF::gMessageTrainer = 3;
        MsgBoxF::gMessageRefreshDate = today;
        SaveAndCommit();
    }
    MsgBoxF::LoadPeopleTexture();
}
