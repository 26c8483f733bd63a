// SettingF: the settings screen and its saved choices.
#include "Game/SettingF.h"

#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/ScreenKit.h"
#include "Game/SoundF.h"
#include "Game/TxtF.h"
#include "ScriptAPI/VexelEngine/GUI.h"

using VexelEngine::Color;

namespace
{
using ScreenKit::kWhite;
using ScreenKit::kGold;
// Each language's own name, shown in its own skin.
const char* const kLanguageNames[] = {"English", "繁體中文", "日本語", "简体中文"};
// The screen's own words, by language (ScreenKit::InLanguage).
const char* const kLanguageLabel[] = {"Language", "語言", "言語", "语言"};
// InLanguage takes arrays of exactly four texts, so each label here needs one entry per language,
// even where two languages share a word.
const char* const kSoundLabel[] = {"Sound", "音效", "サウンド", "音效"};
const char* const kGraphicsLabel[] = {"Graphics", "畫面", "グラフィック", "画面"};
// The first index is the value kept in gSoundOpen, so row 0 must stay OFF and row 1 ON; the second
// index is the language.
const char* const kSoundNames[2][4] = {{"OFF", "關", "オフ", "关"}, {"ON", "開", "オン", "开"}};
const char* const kLevelNames[2][4] = {{"LOW", "低", "低", "低"}, {"HIGH", "高", "高", "高"}};
constexpr int32_t kOptionTop[3] = {130, 270, 410};
// The tint of a language button the region does not offer.
const Color kUnoffered(0.55f, 0.55f, 0.55f, 1);

// Called last in each Choose method, once the new value is in place, so that the record written
// holds the new choice.
void SaveSettings()
{
    HorseInfoF::SaveSetting();
    HorseInfoF::DataSave();
}
}  // namespace

// Returns 0 only by the first test when the default version runs without a region; otherwise the
// region number, even one of 0 or less, goes to getLocationLang, whose answer decides.
int32_t SettingF::RegionLanguage()
{
    if (LangF::gDefaultVersion && HorseInfoF::gUserLOCID <= 0)
        return 0;
    return HorseInfoF::getLocationLang(HorseInfoF::gUserLOCID);
}

void SettingF::ChooseLanguage(int32_t lLang)
{
    // Choosing the current language ends here too, so it neither saves again nor brings up the
    // region's notice.
    if (lLang < 1 || lLang > 4 || lLang == PubF::gLang)
        return;
    const int32_t allowed = RegionLanguage();
    if (allowed > 0 && lLang != allowed)
    {
        // The notice leads with the digit of the language it is written
        // in, which is the region's, the one on screen.
        const auto& notices = TxtF::TXT_DisplayLangOnly;
        // The table is indexed by the language number itself, not by number minus one: language 2
        // reads entry 2, which needs a length of at least 3. A missing or short table gives an
        // empty notice.
        const vx::String notice = notices && allowed < notices->Length() ? (*notices)[allowed] : vx::String("");
        // A notice of 20 characters is shown as its last 19; one of a single character or none is
        // passed on whole.
        MsgBoxF::ShowInfo(PubF::Len(notice) > 1 ? PubF::Right(notice, PubF::Len(notice) - 1) : notice);
        return;
    }
    PubF::gLang = lLang;
    // gLang must already hold the new language here, since the texts are switched to the current
    // one.
    HorseInfoF::ChangeLang();
    SaveSettings();
}

void SettingF::ChooseSound(int32_t lSoundOpen)
{
    if ((lSoundOpen != 0 && lSoundOpen != 1) || lSoundOpen == SoundF::gSoundOpen)
        return;
    // SoundPlay tests this field at each call, so the choice takes effect with the next sound.
    SoundF::gSoundOpen = lSoundOpen;
    SaveSettings();
}

void SettingF::ChooseDisplayLevel(int32_t lLevel)
{
    if ((lLevel != 0 && lLevel != 1) || lLevel == PubF::gDisplayLevel)
        return;
    PubF::gDisplayLevel = lLevel;
    SaveSettings();
}

void SettingF::Start()
{
    ScreenKit::StartScreen(1);
    TexBackdrop = ScreenKit::Picture("SC_backdrop");
    TexBoard = ScreenKit::Picture("ST_board");
    TexOption = ScreenKit::Picture("ST_option");
    TexOptionOn = ScreenKit::Picture("ST_option_on");
    // The first call of ScreenSizeChanged only notes the size, so without this the buttons would
    // have no areas until the window was resized.
    Init_Button();
}

// These areas repeat the positions and sizes OnGUI draws with, so a change to one must be made in
// the other. The columns step by 190 for buttons 180 wide: the languages start at 60, 250, 440 and
// 630, with gaps of 10.
void SettingF::Init_Button()
{
    // The list bar's back face, in the column's top slot.
    ButBack = PubF::ARect(866, 13, 90, 54);
    for (int32_t i = 0; i < 4; ++i)
        ButLang[i] = PubF::ARect(60 + i * 190, kOptionTop[0], 180, 60);
    for (int32_t i = 0; i < 2; ++i)
    {
        ButSound[i] = PubF::ARect(60 + i * 190, kOptionTop[1], 180, 60);
        ButLevel[i] = PubF::ARect(60 + i * 190, kOptionTop[2], 180, 60);
    }
}

void SettingF::Update() { ScreenKit::AdvanceClock(); }

void SettingF::OnGUI()
{
    if (ScreenKit::ScreenSizeChanged(lLayoutSize))
        Init_Button();
    const bool input = ScreenKit::BeginGUI();
    // Read after BeginGUI, which sets this colour for the pass; read earlier, it would be the
    // previous pass's tint.
    const Color base = PubF::gDefaultColor;
    PubF::DrawSimpleTexture(TexBackdrop, 0, 0);
    PubF::DrawSimpleTexture(TexBoard, 20, 12);
    using ScreenKit::InLanguage;
    PubF::DrawText(InLanguage(kLanguageLabel), 60, kOptionTop[0] - 44, 500, 40, TxtF::gFont_1_1, kGold, base, 3);
    // A language the player's region does not offer is shown greyed.
    const int32_t allowed = RegionLanguage();
    for (int32_t i = 0; i < 4; ++i)
    {
        // With allowed at 0 all four are offered; with allowed at 3 only i = 2, the Japanese
        // button, is.
        const bool offered = allowed == 0 || allowed == i + 1;
        // (While the screen is dimmed everything takes the dim tint.)
        const bool bright = base == kWhite;
        VexelEngine::GUI::set_color(offered || !bright ? base : kUnoffered);
        PubF::DrawSimpleTexture(PubF::gLang == i + 1 ? TexOptionOn : TexOption, 60 + i * 190, kOptionTop[0]);
        PubF::DrawText(kLanguageNames[i], 60 + i * 190, kOptionTop[0], 180, 60,
                       VexelEngine::Vector3(1, 1, float(i + 1)), offered ? kWhite : kUnoffered, base, 4);
        VexelEngine::GUI::set_color(base);
    }
    PubF::DrawText(InLanguage(kSoundLabel), 60, kOptionTop[1] - 44, 500, 40, TxtF::gFont_1_1, kGold, base, 3);
    PubF::DrawText(InLanguage(kGraphicsLabel), 60, kOptionTop[2] - 44, 500, 40, TxtF::gFont_1_1, kGold, base, 3);
    for (int32_t i = 0; i < 2; ++i)
    {
        // The button index is the setting's value here, while the languages above count from 1 and
        // need i + 1.
        PubF::DrawSimpleTexture(SoundF::gSoundOpen == i ? TexOptionOn : TexOption, 60 + i * 190, kOptionTop[1]);
        PubF::DrawText(InLanguage(kSoundNames[i]), 60 + i * 190, kOptionTop[1], 180, 60, TxtF::gFont_1_1, kWhite, base,
                       4);
        PubF::DrawSimpleTexture(PubF::gDisplayLevel == i ? TexOptionOn : TexOption, 60 + i * 190, kOptionTop[2]);
        PubF::DrawText(InLanguage(kLevelNames[i]), 60 + i * 190, kOptionTop[2], 180, 60, TxtF::gFont_1_1, kWhite, base,
                       4);
    }
    HorseInfoF::DrawLogoBar();
    HorseInfoF::DrawButtonBar();
    HorseInfoF::Draw_Credits();
    if (input)
    {
        // The position is not used; the call is made because it resets the press repeat while no
        // pointer is held.
        ScreenKit::PressPosition();
        MouseUp();
    }
    // Must follow MouseUp, which passes the frame's milliseconds to the button tests before they
    // are consumed here.
    ScreenKit::EndGUI();
}

void SettingF::MouseUp()
{
    const VexelEngine::Vector2 at = ScreenKit::PointerPosition();
    // Asked in each pass that accepts input, not only after a hit, because out of a release it
    // clears the memory that would keep the next release from firing.
    if (!ScreenKit::Released())
        return;
    const float elapsed = RunV::gTimeElapsed;
    if (PubF::isButtonUp(ButBack, at.x, at.y, "ButBack", elapsed))
        return ScreenKit::GoTo("HorseInfo");
    // The number in a button's name is the value it chooses: ButLang1 to ButLang4 here, ButSound0
    // and ButSound1 below. The first button hit ends the method.
    for (int32_t i = 0; i < 4; ++i)
        if (PubF::isButtonUp(ButLang[i], at.x, at.y, vx::String("ButLang") + PubF::CStr(i + 1), elapsed))
        {
            ScreenKit::ButtonSound();
            return ChooseLanguage(i + 1);
        }
    for (int32_t i = 0; i < 2; ++i)
    {
        if (PubF::isButtonUp(ButSound[i], at.x, at.y, vx::String("ButSound") + PubF::CStr(i), elapsed))
        {
            // The setting changes before the button sound is asked for, so switching on is heard
            // and switching off is silent. The other choices do not affect the sound, so their
            // order is free.
            ChooseSound(i);
            return ScreenKit::ButtonSound();
        }
        if (PubF::isButtonUp(ButLevel[i], at.x, at.y, vx::String("ButLevel") + PubF::CStr(i), elapsed))
        {
            ScreenKit::ButtonSound();
            return ChooseDisplayLevel(i);
        }
    }
}

VX_REGISTER_CLASS(SettingF, "", "Assembly-CSharp.dll")
{
    VX_METHOD(Start);
    VX_METHOD(Update);
    VX_METHOD(OnGUI);
    VX_METHOD(ChooseLanguage);
    VX_METHOD(ChooseSound);
    VX_METHOD(ChooseDisplayLevel);
    VX_METHOD(RegionLanguage);
}
