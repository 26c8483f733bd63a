// Every page of the tournament and profile screens, in English and
// Japanese, checked where their tables, titles and highlights lie.
#include "Tests/Player/Screens/GameScreenFixture.h"

// --- Every page of the tournament and profile screens, in English and Japanese ---
//
// Each screen is tapped through in one player run, twice: in English,
// then after the language change in Japanese. The data is what the
// replies' parsers would have left (set before the scene loads, or where a
// reply would come, when its request goes out); each page is kept as
// screen-<page>-<language>.png and checked where its tables, titles and
// highlights lie.

namespace
{
// A region of a page's picture and the least number of pixels of a kind
// it holds (or, for a negative bound, the most).
struct PageRegion
{
    const char* page;
    int left, top, right, bottom;
    bool (*test)(const Rgb&);
    int atLeast;
};

bool PageWhite(const Rgb& c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool PageYellow(const Rgb& c) { return c.r > 190 && c.g > 170 && c.b < 110; }
bool PageRed(const Rgb& c) { return c.r > 170 && c.g < 90 && c.b < 90; }
bool PageNavy(const Rgb& c) { return c.b > c.r + 20 && c.b > 50 && c.r < 90; }
bool PageGrey(const Rgb& c) { return c.r > 110 && c.r < 190 && std::abs(c.r - c.g) < 16 && std::abs(c.g - c.b) < 16; }
// The boards' column headings, in light gold.
bool PageHeading(const Rgb& c) { return c.r > 180 && c.g > 140 && c.r > c.b + 60; }
bool PageLight(const Rgb& c) { return c.r > 170 && c.g > 170 && c.b > 170; }
bool PageGreen(const Rgb& c) { return c.g > c.r + 40 && c.g > c.b + 20; }
bool PagePurple(const Rgb& c) { return c.r > 110 && c.b > 170 && c.g < 130; }
bool PageBlue(const Rgb& c) { return c.b > 180 && c.r < 140 && c.g > 100; }
// A pale bluish grey: a bar's sheen, on which grey text is lost.
bool PageSheen(const Rgb& c) { return c.b > 140 && c.b > c.r + 15 && c.r > 90; }
// The light plaque a page's title is written on, and the dark cell under
// a grey count.
bool PageCream(const Rgb& c) { return c.r > 220 && c.g > 210 && c.b > 180; }
bool PageDark(const Rgb& c) { return c.r < 30 && c.g < 40 && c.b < 70; }
// The gold band under the player's own row.
bool PageGold(const Rgb& c) { return c.r > c.b + 30 && c.g > c.b + 10 && c.r > 90; }
// A strong colour that no board, text or button of the page has: the
// social network stand-in's pictures.
bool PageVivid(const Rgb& c)
{
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 90 && !PageNavy(c) && !PageYellow(c) && !PageBlue(c);
}

// The two languages the pages are shown in: the game's codes and the
// pictures' suffixes.
struct PageLanguage
{
    int32_t code;
    const char* suffix;
};
const PageLanguage kPageLanguages[] = {{1, "en"}, {3, "ja"}};

// A stored name: the language digit, then the name.
vx::String PageName(int32_t language, const char* english, const char* japanese)
{
    return vx::String(std::to_string(language) + (language == 3 ? japanese : english));
}

// Rows 1 to 12 of a ranking or history table as its reply leaves them:
// counts falling with the rank, the player at rank 3 (the table's first
// 64-bit column is the user id), names in their language digit (a second
// name column is the horse's), horse lists, and a history's season dates.
void FillPageTable(UserInfoF::Ranking ranking, int32_t slots, bool history, int32_t language)
{
    static const char* const owners[][2] = {{"Sam Rider", "佐藤 翔"},   {"Kate Hill", "鈴木 花"},
                                            {"Ann Moor", "高橋 健"},    {"Joe Park", "田中 陽"},
                                            {"Lee Stone", "伊藤 海"},   {"Max Ford", "渡辺 空"}};
    static const char* const horses[][2] = {{"Thunder Bolt", "サンダー"}, {"Silver Arrow", "シルバー"},
                                            {"Red Comet", "レッド"}};
    UserInfoF::NewTable(ranking, slots);
    const UserInfoF::Table& table = UserInfoF::TableOf(ranking);
    for (int32_t row = 1; row <= 12; ++row)
    {
        bool idDone = false;
        int32_t names = 0;
        for (int32_t c = 0; c < table.count; ++c)
        {
            const UserInfoF::Column& column = table.columns[c];
            const int32_t value = (13 - row) * (c + 2) + c;
            if (column.wide != nullptr)
            {
                (**column.wide)[row] = idDone ? value : row == 3 ? HorseInfoF::gUserID : 5000 + row;
                idDone = true;
            }
            else if (column.narrow != nullptr)
                (**column.narrow)[row] = value;
            else if (column.kind == 'N')
            {
                const auto& list = names++ == 0 ? owners[(row - 1) % 6] : horses[(row - 1) % 3];
                (**column.text)[row] = PageName(language, list[0], list[1]);
            }
            else if (history && c == 0)
                (**column.text)[row] = vx::String("2026/" + std::to_string(12 - (row - 1) % 12));
            else
                (**column.text)[row] = "3~8~15~";
        }
    }
}

// The friend table: the player and five friends, each with a social
// network id (the stand-in paints their pictures), and the friends' best
// times on the jockey side.
void FillPageFriends(int32_t language)
{
    static const char* const friends[][2] = {{"Sam Rider", "サム"}, {"Kate Hill", "鈴木 花"}, {"Ann Moor", "高橋 健"},
                                             {"Joe Park", "田中 陽"}, {"Lee Stone", "伊藤 海"}, {"Max Ford", "渡辺 空"}};
    using U = UserInfoF;
    const U::Table& row = U::FriendRow();
    for (int32_t r = 1; r <= 6; ++r)
    {
        for (int32_t c = 0; c < row.count; ++c)
        {
            const U::Column& column = row.columns[c];
            if (column.wide != nullptr)
                (**column.wide)[r] = c == 0 ? (r == 1 ? HorseInfoF::gUserID : 6000 + r) : (7 - r) * 3 + c % 5;
            else if (column.kind == 'N')
                (**column.text)[r] = PageName(language, friends[r - 1][0], friends[r - 1][1]);
            else
                (**column.text)[r] = vx::String("fb-" + std::to_string(6000 + r));
        }
        (*U::gFBRecordCupChampTotal)[r] = (7 - r) * 11;
        (*U::gFBRecordCupChampJTotal)[r] = (7 - r) * 13;
    }
    U::gFDListReady = true;
    U::gFBRecordRefreshTime = "2999/01/01 00:00:00";
    U::gFDRecordMode = 1;
    U::SortFriendRecord();
    (*U::gFBCupWinDataGet)[0] = true;
    for (int32_t race = 1; race <= 60; ++race)
    {
        const int32_t at = U::CupWinAt(0, race), who = 2 + race % 5;
        (*U::gFBCupWinUserID)[at] = 6000 + who;
        (*U::gFBCupWinFBID)[at] = vx::String("fb-" + std::to_string(6000 + who));
        (*U::gFBCupWinHORID)[at] = race;
        (*U::gFBCupWinJockeyID)[at] = 1 + race % 10;
        (*U::gFBCupWinTime)[at] = race % 4 == 0 ? 0 : 70000 + 397 * race;
    }
}

// A date n days from now, as the schedule and the records store dates.
vx::String PageDate(int days)
{
    DateTime date = DateTime::Now();
    date.ticks += int64_t(days) * DateTime::kTicksPerDay;
    return PubF::DateToStr(date);
}
}  // namespace

class PageShotsTest : public GameScreenTest
{
protected:
    // Loads each page's picture once and checks its regions.
    void CheckPages(const std::vector<PageRegion>& regions, const std::string& suffix)
    {
        std::string loaded;
        for (const PageRegion& region : regions)
        {
            const std::string page = std::string(region.page) + "-" + suffix;
            SCOPED_TRACE(page + " at " + std::to_string(region.left) + "," + std::to_string(region.top));
            if (loaded != page)
            {
                ASSERT_TRUE(ReadPNGFileAsRGBA("screen-" + page + ".png", m_Pixels, m_Width, m_Height));
                ASSERT_EQ(m_Width, 960);
                ASSERT_EQ(m_Height, 640);
                loaded = page;
            }
            const int count = Count(region.left, region.top, region.right, region.bottom, region.test);
            std::printf("%s %d,%d: %d\n", page.c_str(), region.left, region.top, count);
            if (region.atLeast > 0)
                EXPECT_GE(count, region.atLeast);
            else
                EXPECT_LE(count, -region.atLeast);
        }
    }

    struct PageShot
    {
        int frame;
        const char* page;
    };
    static void ShootPages(int frame, const std::vector<PageShot>& shots, const char* suffix)
    {
        for (const PageShot& shot : shots)
            if (frame == shot.frame)
                QueueScreenshotPath(std::string("screen-") + shot.page + "-" + suffix + ".png", 1);
    }
};

// The tournament screen: the list of three tournaments (registration
// open, at the first semi-finals, at the final), the first one's stage
// rows with the entry fee, the third one's rows all open with the
// player's horse named, both semi-finals' group tiles with the player's
// group lit (reached through their stage rows, the groups given where the
// group replies would give them) and the tapped group's race asked for,
// and the final's stage row asking for the final's race; in one run, the
// second pass in Japanese.
TEST_F(PageShotsTest, TheTournamentPagesInEnglishAndJapanese)
{
    // Each pass's frames, counted from its start.
    constexpr int kPass = 260;
    static const std::vector<PageShot> shots = {
        {20, "wh-list"}, {44, "wh-schedule"}, {88, "wh-final"}, {112, "wh-semi1"}, {174, "wh-semi2"}};
    // Each pass's group requests, and its race requests: stage and group.
    static int32_t semiAsked[2];
    static std::vector<std::pair<int32_t, int64_t>> races[2];
    for (int pass = 0; pass < 2; ++pass)
    {
        semiAsked[pass] = 0;
        races[pass].clear();
    }
    gScenario = [](int frame) {
        using W = WinHorseF;
        const int pass = std::min((frame - 1) / kPass, 1), local = frame - pass * kPass;
        const PageLanguage& language = kPageLanguages[pass];
        const char* const names[][2] = {{"", ""},
                                        {"Spring Knockout Cup", "春のノックアウト杯"},
                                        {"Summer Mile Knockout", "夏のマイル杯"},
                                        {"Autumn Sprint Knockout", "秋のスプリント杯"}};
        if (frame == 1)
        {
            GiveRacingHorse();
            W::NewSchedule(3);
            // Days from now of each stage's race card and race: the first
            // tournament still takes entries, the second is at its first
            // semi-finals, the third has run its final.
            const int offsets[] = {0, 20, -12, -30};
            for (int32_t n = 1; n <= 3; ++n)
            {
                const int d = offsets[n];
                (*W::gWHSNo)[n] = 100 + n;
                (*W::gWHSDistance)[n] = n == 3 ? 1200 : 1600;
                (*W::gWHSLand)[n] = n == 2 ? 2 : 1;
                (*W::gWHSRegisterDate)[n] = PageDate(d - 5);
                (*W::gWHSBeginRaceCard)[n] = PageDate(d - 1);
                (*W::gWHSBeginRaceDate)[n] = PageDate(d);
                (*W::gWHSSemiRaceCard1)[n] = PageDate(d + 3);
                (*W::gWHSSemiRaceDate1)[n] = PageDate(d + 4);
                (*W::gWHSSemiRaceCard2)[n] = PageDate(d + 7);
                (*W::gWHSSemiRaceDate2)[n] = PageDate(d + 8);
                (*W::gWHSFinalRaceCard)[n] = PageDate(d + 11);
                (*W::gWHSFinalDate)[n] = PageDate(d + 12);
                (*W::gWHSPayGiftDate)[n] = PageDate(d + 14);
            }
            (*W::gWHRegisterName)[3] = "1Thunder Bolt";
            (*W::gWHSGiftFinalCreditsNo1)[1] = 10000;
            (*W::gWHSGiftFinalCoinNo1)[1] = 20;
            W::gWinHorseScreen = 1;
            Load("WinHorse");
        }
        // The screen's start reads the saved settings, the language among
        // them: each pass's language is chosen after it, with the schedule
        // as the server sends it in that language.
        if (local == 5)
        {
            PubF::gLang = language.code;
            HorseInfoF::ChangeLang();
            for (int32_t n = 1; n <= 3; ++n)
                (*W::gWHSDesc)[n] = names[n][language.code == 3 ? 1 : 0];
        }
        // No server here: each request ends where its reply would, the
        // group requests with the player's group and its page.
        if (DataProcF::gShowConnectBar)
        {
            const vx::String code = DataProcF::gConnectType;
            if (code == vx::String("W05"))
            {
                W::gSemi1Group = 37;
                W::gWinHorseScreen = 3;
                ++semiAsked[pass];
            }
            if (code == vx::String("W06"))
            {
                W::gSemi2Group = 6;
                W::gWinHorseScreen = 4;
                ++semiAsked[pass];
            }
            if (code == vx::String("W03"))
                races[pass].emplace_back(W::gSelectRaceType, W::gSelectRaceGroup);
            DataProcF::gShowConnectBar = false;
        }
        ShootPages(local, shots, language.suffix);
    };
    InChild([&] {
        // The screens' starts save settings: into a folder of this run's.
        ScopedTempFolder prefs;
        setenv("VEXEL_PERSISTENT_DATA_PATH", prefs.Path().c_str(), 1);
        PlayerPrefs::StaticDestroy();
        // The first tournament's OPEN, back; the third's OPEN; its first
        // semi-finals, the player's group's race, back; its second
        // semi-finals, the group's race, back; the final; back to the list
        // for the next pass.
        const int taps[][3] = {{24, 785, 115},  {48, 908, 40},   {68, 785, 207},  {92, 431, 280},
                               {116, 480, 336}, {134, 908, 40},  {154, 431, 367}, {178, 325, 349},
                               {196, 908, 40},  {216, 431, 454}, {236, 908, 40}};
        std::string touches;
        for (int at = 0; at < 2 * kPass; at += kPass)
            for (const auto& tap : taps)
                touches += Tap(at + tap[0], tap[1], tap[2]);
        ASSERT_NO_FATAL_FAILURE(Run(2 * kPass, touches));
        // The semi-finals' races of the groups tapped, then the final's.
        const std::vector<std::pair<int32_t, int64_t>> expected = {{2, 37}, {3, 6}, {4, 1}};
        for (int pass = 0; pass < 2; ++pass)
        {
            EXPECT_EQ(semiAsked[pass], 2) << pass;
            EXPECT_EQ(races[pass], expected) << pass;
        }
        EXPECT_EQ(WinHorseF::gSemi1LastSelect, 37);
        EXPECT_EQ(WinHorseF::gSemi2LastSelect, 6);
        EXPECT_EQ(WinHorseF::gSelectWinHorse, 3);
        EXPECT_EQ(WinHorseF::gWinHorseScreen, 1);
        EXPECT_EQ(MsgBoxF::gMessageMode, 0);
        const std::vector<PageRegion> regions = {
            // The three tournaments' rows with their names, their OPEN
            // buttons and no fourth; the title, and the column's Back.
            {"wh-list", 74, 99, 386, 236, PageWhite, 400},
            {"wh-list", 740, 100, 830, 230, PageGreen, 1500},
            {"wh-list", 740, 236, 830, 275, PageGreen, -0},
            // Below the tenth row's place (511 to 551) and above the bottom
            // piece (558): no part of a row.
            {"wh-list", 20, 552, 720, 558, PageGold, -0},
            {"wh-list", 20, 552, 720, 558, PageBlue, -0},
            {"wh-list", 8, 8, 833, 45, PageRed, 150},
            {"wh-list", 870, 15, 952, 65, PageRed, 500},
            // The horse the player has in the third tournament, in yellow
            // under its state; none under the first's.
            {"wh-list", 579, 205, 728, 232, PageYellow, 30},
            {"wh-list", 579, 112, 728, 140, PageYellow, -0},
            // The tournament's name in red on its plaque, its race and
            // its winner's prize beneath.
            {"wh-schedule", 140, 12, 300, 40, PageCream, 2500},
            {"wh-schedule", 8, 8, 833, 45, PageRed, 150},
            {"wh-schedule", 8, 47, 833, 81, PageWhite, 300},
            // Registration open: its row lit with the fee in its box,
            // the later rows veiled.
            {"wh-schedule", 674, 108, 780, 160, PageYellow, 300},
            {"wh-schedule", 81, 102, 311, 156, PageWhite, 50},
            {"wh-schedule", 81, 189, 311, 243, PageWhite, -5},
            {"wh-schedule", 81, 189, 311, 243, PageGrey, 25},
            // At its final: registration veiled, the final lit, the
            // registered horse named in red.
            {"wh-final", 81, 102, 311, 156, PageWhite, -5},
            {"wh-final", 81, 450, 311, 505, PageWhite, 30},
            {"wh-final", 8, 8, 833, 45, PageRed, 300},
            // The player's group lit in yellow, the other tiles white.
            {"wh-semi1", 430, 305, 530, 364, PageYellow, 40},
            {"wh-semi1", 22, 65, 122, 120, PageYellow, -0},
            {"wh-semi1", 22, 65, 838, 548, PageWhite, 1000},
            {"wh-semi2", 225, 308, 425, 386, PageYellow, 25},
            {"wh-semi2", 22, 228, 832, 386, PageLight, 150},
            {"wh-semi2", 22, 228, 222, 302, PageYellow, -0},
        };
        for (const PageLanguage& language : kPageLanguages)
            CheckPages(regions, language.suffix);
    });
}

// The profile screen: its main page, the owner's name typed and taken,
// the championship table and its history, the world ranking, the player's
// best times per race, the cup championship with its current record and
// score and its history, the horse championship, and the friends' ranking
// (with the social network's pictures), its record modes and their best
// times: each through the screen's buttons, on the jockey side the
// screen opens with.
TEST_F(PageShotsTest, TheProfilePagesInEnglishAndJapanese)
{
    static const std::vector<PageShot> shots = {
        {16, "ui-main"},           {23, "ui-name"},        {58, "ui-champ"},        {72, "ui-champ-history"},
        {122, "ui-world"},         {158, "ui-cupwin"},     {194, "ui-cupchamp"},    {210, "ui-cupchamp-record"},
        {240, "ui-cupchamp-history"}, {290, "ui-horsechamp"}, {356, "ui-friends"}, {370, "ui-friends-modes"},
        {388, "ui-friends-champ"}, {406, "ui-friends-times"}};
    // Each pass's frames, counted from its start.
    constexpr int kPass = 440;
    static std::string typedName[2];
    typedName[0].clear();
    typedName[1].clear();
    gScenario = [](int frame) {
        using H = HorseInfoF;
        using U = UserInfoF;
        const int pass = std::min((frame - 1) / kPass, 1), local = frame - pass * kPass;
        const PageLanguage& language = kPageLanguages[pass];
        const int32_t lang = language.code;
        const std::string typed = lang == 3 ? "ハヤテ" : "Jun Hayate";
        if (frame == 1)
        {
            H::gUserID = 4242;
            H::gUserName = PageName(lang, "Sam Rider", "サム");
            H::gUserRegInfoCoin = 0;
            H::gUserRegFBCoin = 0;
            H::gCoin = 35;
            H::gCredits = 125000;
            // The player's own season counts and the running cup
            // championship (its event on, its dates round now).
            H::gUserChampJG1 = 2;
            H::gUserChampJG2 = 1;
            H::gUserChampJG3 = 4;
            H::gUserCupChampJINT = 1;
            H::gUserCupChampJG1 = 2;
            H::gUserCupChampJG2 = 0;
            H::gUserCupChampJG3 = 3;
            H::gUserCupChampCurJTotal = 57;
            H::gUserCupChampStartDate = PageDate(-10);
            H::gUserCupChampEndDate = PageDate(20);
            std::string results;
            for (int32_t race = 1; race <= 60; ++race)
                results += race % 3 == 0 ? '0' : char('0' + 1 + race % 6);
            H::gUserCupChampJStr = vx::String(results);
            (*H::gEventStartDate)[1] = PageDate(-10);
            (*H::gEventEndDate)[1] = PageDate(20);
            (*H::gEventEvent)[1] = 8;
            (*H::gEventActualStartDate)[1].ticks = DateTime::Now().ticks - 10 * DateTime::kTicksPerDay;
            (*H::gEventActualEndDate)[1].ticks = DateTime::Now().ticks + 20 * DateTime::kTicksPerDay;
            // The player's best time in most races.
            for (int32_t race = 1; race <= 60; ++race)
            {
                (*H::gUserJRaceTime)[race] = race % 4 == 0 ? 0 : 71000 + 311 * race;
                (*H::gUserJHORID)[race] = race;
                (*H::gUserJockeyID)[race] = 1 + race % 10;
            }
            Load("UserInfo");
        }
        // The tables the ranking and friend replies fill, in each
        // pass's language.
        if (local == 1)
        {
            FillPageTable(U::Ranking::Jockey, 1001, false, lang);
            FillPageTable(U::Ranking::JChamp, 501, false, lang);
            FillPageTable(U::Ranking::JCupChamp, 501, false, lang);
            FillPageTable(U::Ranking::JHorseChamp, 101, false, lang);
            FillPageTable(U::Ranking::JChampHistory, 101, true, lang);
            FillPageTable(U::Ranking::JCupChampHistory, 101, true, lang);
            U::gChampStartDate = "2026/12/01";
            U::gChampEndDate = "2026/12/31";
            U::gCupChampStartDate = "2026/12/01";
            U::gCupChampEndDate = "2026/12/31";
            U::gHorseChampStartDate = "2026/12/01";
            U::gHorseChampEndDate = "2026/12/31";
            U::gHorseChampType = 9;
            FillPageFriends(lang);
        }
        if (local == 5)
        {
            PubF::gLang = lang;
            H::ChangeLang();
        }
        // No server here: every request ends as a reply would, the
        // tables staying as given.
        DataProcF::gShowConnectBar = false;
        // The name typed on the keyboard the name button opened, then
        // its Done.
        if (local == 21)
            KeyboardDelegate::Instance().setText(typed);
        if (local == 24)
            KeyboardDelegate::Instance().textInputDone();
        if (local == 32)
            typedName[pass] = H::gUserName.ToUTF8();
        ShootPages(local, shots, language.suffix);
    };
    InChild([&] {
        // The name change saves the records: into a folder of this run's.
        ScopedTempFolder prefs;
        setenv("VEXEL_PERSISTENT_DATA_PATH", prefs.Path().c_str(), 1);
        PlayerPrefs::StaticDestroy();
        // Each pass: the name; the championship, its history, back twice;
        // the world ranking, back; the best times, back; the cup
        // championship, its current record, back, its history, back twice;
        // the horse championship, back; the friends, their record modes,
        // one mode, their best times; back to the main page.
        const int slot0 = 40, slot1 = 106, slot2 = 172, slot3 = 238, slot4 = 304, column = 911;
        const int taps[][3] = {
            {18, 553, 60},         {46, 712, 66},         {64, column, slot3},   {76, column, slot0},
            {94, column, slot0},   {112, 127, 368},       {130, column, slot0},  {148, column, slot2},
            {166, column, slot0},  {184, 712, 136},       {202, 731, 536},       {214, column, slot0},
            {232, column, slot3},  {244, column, slot0},  {262, column, slot0},  {280, 712, 276},
            {298, column, slot0},  {316, column, slot4},  {360, column, slot2},  {378, 702, 200},
            {396, column, slot1},  {410, column, slot0}};
        std::string touches;
        for (int at = 0; at < 2 * kPass; at += kPass)
            for (const auto& tap : taps)
                touches += Tap(at + tap[0], tap[1], tap[2]);
        ASSERT_NO_FATAL_FAILURE(Run(2 * kPass, touches));
        EXPECT_EQ(typedName[0], "1Jun Hayate");
        EXPECT_EQ(typedName[1], "3ハヤテ");
        EXPECT_EQ(UserInfoF::gFDRecordMode, 3);
        EXPECT_EQ(MsgBoxF::gMessageMode, 0) << (*MsgBoxF::gMessage)[1].ToUTF8();
        const std::vector<PageRegion> regions = {
            // The owner's name; the championship buttons' faces.
            {"ui-main", 240, 43, 595, 79, PageWhite, 20},
            // The heads of the career rows' columns, over both rows.
            {"ui-main", 222, 372, 817, 402, PageHeading, 300},
            {"ui-main", 603, 37, 822, 306, PageBlue, 15000},
            {"ui-main", 870, 15, 952, 65, PageRed, 500},
            {"ui-name", 240, 43, 595, 79, PageWhite, 20},
            // Ten ranked names, the gift-horse buttons, the player's
            // band at rank 3, the player's own counts in the column.
            {"ui-champ", 74, 135, 266, 555, PageWhite, 500},
            {"ui-champ", 737, 137, 831, 555, PagePurple, 8000},
            {"ui-champ", 18, 221, 70, 258, PageGold, 800},
            {"ui-champ", 18, 179, 70, 216, PageGold, -0},
            {"ui-champ", 865, 432, 948, 560, PageWhite, 30},
            {"ui-champ-history", 20, 98, 124, 560, PageWhite, 300},
            {"ui-champ-history", 131, 98, 475, 560, PageWhite, 400},
            {"ui-world", 74, 97, 387, 560, PageWhite, 500},
            {"ui-world", 395, 98, 475, 560, PageYellow, 150},
            {"ui-world", 18, 191, 70, 230, PageGold, 800},
            // The number columns' headings on the board.
            {"ui-world", 395, 52, 831, 88, PageHeading, 300},
            {"ui-cupchamp", 273, 57, 827, 93, PageHeading, 600},
            // The international tab lit, G I veiled; race names in
            // yellow and their times.
            {"ui-cupwin", 18, 50, 217, 120, PagePurple, 3000},
            {"ui-cupwin", 223, 50, 422, 120, PagePurple, -50},
            {"ui-cupwin", 58, 133, 342, 555, PageYellow, 600},
            {"ui-cupwin", 329, 133, 432, 555, PageWhite, 200},
            // Race 48, first of the left column, has no time: its name in
            // grey, on a bar dark from end to end.
            {"ui-cupwin", 58, 136, 190, 168, PageGrey, 60},
            {"ui-cupwin", 240, 136, 320, 168, PageSheen, -0},
            {"ui-cupchamp", 74, 100, 266, 517, PageWhite, 500},
            {"ui-cupchamp", 273, 100, 344, 517, PageYellow, 150},
            // The status button: the running championship's current score,
            // in yellow on the button, its frame pulsing round it.
            {"ui-cupchamp", 634, 523, 828, 551, PageYellow, 60},
            // The red titles on their light plaque; the grey races counts
            // on their dark cells.
            {"ui-world", 140, 12, 300, 40, PageCream, 2500},
            {"ui-world", 140, 12, 710, 40, PageRed, 150},
            {"ui-friends", 140, 12, 300, 40, PageCream, 2500},
            {"ui-world", 755, 104, 827, 136, PageDark, 1200},
            {"ui-cupchamp-record", 439, 485, 830, 544, PageYellow, 40},
            {"ui-cupchamp-record", 329, 133, 432, 555, PageWhite, 30},
            {"ui-cupchamp-record", 58, 133, 342, 555, PageYellow, 300},
            {"ui-cupchamp-history", 20, 98, 124, 560, PageWhite, 300},
            {"ui-cupchamp-history", 131, 98, 475, 560, PageWhite, 400},
            {"ui-horsechamp", 296, 135, 509, 555, PageWhite, 400},
            {"ui-horsechamp", 524, 135, 627, 555, PageYellow, 150},
            // The friends' pictures from the stand-in, a delete button
            // on each friend's row but not on the player's.
            {"ui-friends", 75, 144, 112, 364, PageVivid, 3000},
            {"ui-friends", 769, 143, 834, 380, PageRed, 2000},
            {"ui-friends", 769, 97, 834, 137, PageRed, -0},
            {"ui-friends-modes", 442, 133, 856, 300, PagePurple, 3000},
            {"ui-friends-champ", 8, 8, 833, 45, PageRed, 150},
            {"ui-friends-champ", 417, 98, 497, 370, PageYellow, 60},
            {"ui-friends-champ", 75, 144, 112, 364, PageVivid, 3000},
            {"ui-friends-times", 53, 133, 90, 555, PageVivid, 3000},
            {"ui-friends-times", 329, 133, 432, 555, PageWhite, 200},
        };
        for (const PageLanguage& language : kPageLanguages)
            CheckPages(regions, language.suffix);
    });
}
