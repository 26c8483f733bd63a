// UserInfoF's tables (their columns, creation and sizing), the screen
// routines that start the ranking requests, the friend table's sort and
// lookup, the class initialiser and the script registration.
#include "Game/UserInfoF.h"

#include <iterator>
#include <vector>

#include "Game/DataProcF.h"
#include "Game/DateTime.h"
#include "Game/PubF.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
using U = UserInfoF;

// Each macro builds one Column: a kind letter and three member pointers, of which exactly one is
// set. NewTable and TableLength pick the element type by the non-null pointer, not by the letter;
// 'T' and 'N' both use the text pointer and differ only in the letter.
#define VX_USERINFOF_COLUMN_WIDE(name) {'L', &U::name, nullptr, nullptr},
#define VX_USERINFOF_COLUMN_NUMBER(name) {'I', nullptr, &U::name, nullptr},
#define VX_USERINFOF_COLUMN_TEXT(name) {'T', nullptr, nullptr, &U::name},
#define VX_USERINFOF_COLUMN_NAME(name) {'N', nullptr, nullptr, &U::name},
// The argument order (wide, number, name, text) is the contract with every column list macro.
// Swapping two here would pair a field with the wrong pointer type or letter.
#define VX_USERINFOF_COLUMNS(name, columns)                                                                   \
    const U::Column k##name##Columns[] = {columns(VX_USERINFOF_COLUMN_WIDE, VX_USERINFOF_COLUMN_NUMBER,    \
                                                  VX_USERINFOF_COLUMN_NAME, VX_USERINFOF_COLUMN_TEXT)};
VX_USERINFOF_TABLES(VX_USERINFOF_COLUMNS)
VX_USERINFOF_COLUMNS(Friend, VX_USERINFOF_FRIEND_ROW)

template <size_t Count>
constexpr U::Table Make(const U::Column (&columns)[Count], vx::Ref<vx::Array<vx::String>>* refresh)
{
    // Count is deduced from the array, so a column added to a list changes the table's count
    // without further edits.
    return {columns, int32_t(Count), refresh};
}

// In the order of UserInfoF::Ranking.
const U::Table kTables[] = {
    Make(kTrainerColumns, &U::gTrainerRefreshTime),
    Make(kJockeyColumns, &U::gJockeyRefreshTime),
    Make(kChampColumns, &U::gChampRefreshTime),
    Make(kJChampColumns, &U::gJChampRefreshTime),
    Make(kChampHistoryColumns, nullptr),
    Make(kJChampHistoryColumns, nullptr),
    Make(kCupChampColumns, &U::gCupChampRefreshTime),
    Make(kJCupChampColumns, &U::gJCupChampRefreshTime),
    Make(kCupChampHistoryColumns, nullptr),
    Make(kJCupChampHistoryColumns, nullptr),
    Make(kHorseChampColumns, &U::gHorseChampRefreshTime),
    Make(kJHorseChampColumns, &U::gJHorseChampRefreshTime),
};
// Kept out of kTables because it has no Ranking value; ClassInit therefore sizes the friend
// columns in a loop of its own.
const U::Table kFriendRow = Make(kFriendColumns, nullptr);

// Sends nothing itself: it only leaves the request code and the connect bar state in DataProcF.
// There is one code slot, so a second call replaces a code still waiting there.
void StartRequest(const char* code)
{
    DataProcF::gShowConnectBar = true;
    DataProcF::gConnectBarInterval = 0;
    DataProcF::gConnectType = code;
}

// A page table of the screen: sized on first use (rows slots, pages + 1
// refresh slots), then its page of pageSize ranks holding gRankingStart
// asked for when due.
void RequestPage(U::Ranking table, int32_t rows, int32_t pages, int32_t pageSize, const char* code,
                 const char* sizedLine = nullptr)
{
    const U::Table& t = U::TableOf(table);
    // ClassInit leaves every table at length 0, so this holds on the first visit. Columns and
    // refresh slots are then sized together, and the new slots hold no time, which makes every
    // page due. The table passed in must have a refresh array; the history tables have none.
    if (U::TableLength(table) == 0)
    {
        U::NewTable(table, rows);
        *t.refresh = vx::New<vx::Array<vx::String>>(pages + 1);
    }
    if (sizedLine != nullptr)
        LogString(sizedLine);
    // Rounded down: a page start below 1 falls in block 0, whose entry no
    // reply writes, so such a page is always asked for.
    const int64_t before = int64_t(U::gRankingStart) - 1;
    // With pageSize 100, start 1 gives 0 / 100 + 1 = 1 and start 101 gives 100 / 100 + 1 = 2.
    // Start 0 makes before -1, and (-1 - 99) / 100 + 1 = 0. Plain division would truncate -1 / 100
    // to 0 and wrongly yield page 1.
    const int64_t page = (before >= 0 ? before / pageSize : (before - pageSize + 1) / pageSize) + 1;
    const vx::Ref<vx::Array<vx::String>>& refresh = *t.refresh;
    // A page beyond the refresh slots has no time: it is always due.
    if (page < 0 || page >= refresh->Length() || U::RefreshDue((*refresh)[int32_t(page)]))
        StartRequest(code);
}

// The side a page showed before: a change starts the table at rank 1.
void ChangeSide(int32_t& shown, int32_t side)
{
    // Must run before RequestPage, which works out the page from gRankingStart. That start is
    // shared by all the ranking screens, while each screen remembers its own side.
    if (side != shown)
    {
        shown = side;
        U::gRankingStart = 1;
    }
}

// The columns that order the friend table in each mode.
std::vector<const vx::Ref<vx::Array<int64_t>>*> SortColumns(int32_t mode)
{
    // Columns are listed by weight: a later one counts only when all earlier ones tie. The
    // pointers lead to the fields, so the sort reads whichever arrays the fields hold at that
    // moment. An unknown mode gives an empty list.
    switch (mode)
    {
        case 0: return {&U::gFBRecordINT, &U::gFBRecordG1, &U::gFBRecordG2, &U::gFBRecordG3, &U::gFBRecordRace};
        case 1: return {&U::gFBRecordJINT, &U::gFBRecordJG1, &U::gFBRecordJG2, &U::gFBRecordJG3, &U::gFBRecordJRace};
        case 2: return {&U::gFBRecordChampG1, &U::gFBRecordChampG2, &U::gFBRecordChampG3, &U::gFBRecordChampRace};
        case 3: return {&U::gFBRecordChampJG1, &U::gFBRecordChampJG2, &U::gFBRecordChampJG3, &U::gFBRecordChampJRace};
        case 4:
            // The totals lead here; they are not in the friend column list, and ClassInit creates
            // them separately.
            return {&U::gFBRecordCupChampTotal, &U::gFBRecordCupChampINT, &U::gFBRecordCupChampG1,
                    &U::gFBRecordCupChampG2, &U::gFBRecordCupChampG3};
        case 5:
            return {&U::gFBRecordCupChampJTotal, &U::gFBRecordCupChampJINT, &U::gFBRecordCupChampJG1,
                    &U::gFBRecordCupChampJG2, &U::gFBRecordCupChampJG3};
        default: return {};
    }
}
}

// The enum value is used directly as the index with no range check, so a new Ranking value needs
// its kTables row at the same position.
const UserInfoF::Table& UserInfoF::TableOf(Ranking table) { return kTables[int(table)]; }
const UserInfoF::Table& UserInfoF::FriendRow() { return kFriendRow; }

// Replaces every column with a new array, so rows held before are dropped. Refresh times are left
// alone: a caller that resizes a filled table must also reset them, or its emptied pages will
// still count as fresh.
void UserInfoF::NewTable(Ranking table, int32_t length)
{
    const Table& t = TableOf(table);
    for (int32_t c = 0; c < t.count; ++c)
    {
        const Column& column = t.columns[c];
        if (column.wide != nullptr)
            *column.wide = vx::New<vx::Array<int64_t>>(length);
        else if (column.narrow != nullptr)
            *column.narrow = vx::New<vx::Array<int32_t>>(length);
        else
            *column.text = vx::New<vx::Array<vx::String>>(length);
    }
}

// The first column stands for the whole table, which holds because NewTable gives all columns one
// length. A column with no array yet counts as 0.
int32_t UserInfoF::TableLength(Ranking table)
{
    const Column& first = TableOf(table).columns[0];
    if (first.wide != nullptr)
        return *first.wide ? (*first.wide)->Length() : 0;
    if (first.narrow != nullptr)
        return *first.narrow ? (*first.narrow)->Length() : 0;
    return *first.text ? (*first.text)->Length() : 0;
}

// The stored text is the moment from which the data is stale: it is due once that moment lies
// before now, and an equal text is not yet due. The comparison is by characters, so stored times
// must use the DateToStr format and that format must sort in time order.
bool UserInfoF::RefreshDue(const vx::String& refreshTime)
{
    return refreshTime.IsNull() || refreshTime.Length() == 0 ||
           refreshTime.View() < PubF::DateToStr(DateTime::Now()).View();
}

void UserInfoF::getRanking(int32_t lScreen)
{
    ChangeSide(lWorldScreen, lScreen);
    // Side 1 is the trainer table and any other value the jockey one. 1001 slots are 10 pages of
    // 100 ranks plus slot 0, since ranks start at 1; the other screens follow the same sum, such
    // as 2 * 50 + 1 = 101.
    RequestPage(lScreen == 1 ? Ranking::Trainer : Ranking::Jockey, 1001, 10, 100, lScreen == 1 ? "R01" : "R02");
}

void UserInfoF::getChampRanking(int32_t lScreen)
{
    ChangeSide(lChampScreen, lScreen);
    // The jockey side leaves a diagnostic line once its arrays exist.
    RequestPage(lScreen == 1 ? Ranking::Champ : Ranking::JChamp, 501, 10, 50, lScreen == 1 ? "R03" : "R04",
                lScreen == 1 ? nullptr : "Define VAr");
}

void UserInfoF::getChampHistory()
{
    // The history tables have no per-page times, so one time decides for the whole request.
    // Nothing is sized here.
    if (RefreshDue(gChampHistoryRefreshTime))
        StartRequest("R05");
}

void UserInfoF::getCupChampRanking(int32_t lScreen)
{
    ChangeSide(lCupChampScreen, lScreen);
    RequestPage(lScreen == 1 ? Ranking::CupChamp : Ranking::JCupChamp, 501, 10, 50, lScreen == 1 ? "R06" : "R07");
}

void UserInfoF::getCupChampHistory()
{
    if (RefreshDue(gCupChampHistoryRefreshTime))
        StartRequest("R08");
}

void UserInfoF::getHorseChampRanking(int32_t lScreen)
{
    ChangeSide(lHorseChampScreen, lScreen);
    RequestPage(lScreen == 1 ? Ranking::HorseChamp : Ranking::JHorseChamp, 101, 2, 50,
                lScreen == 1 ? "R13" : "R14");
}

// Fills gFBRecordSortID so that slot p holds the row ranked p. Each used row's place is 1 plus the
// number of used rows ahead of it. With ids 7, 0, 5 in rows 1 to 3 and leading values 10, 0, 20,
// row 3 goes to slot 1, row 1 to slot 2, and slot 3 stays 0.
void UserInfoF::SortFriendRecord()
{
    // Cleared first so that slots past the last used row read 0, the mark for no row. This also
    // happens when the mode is unknown.
    for (int32_t k = 1; k < kFriendRows; ++k)
        (*gFBRecordSortID)[k] = 0;
    const auto columns = SortColumns(gFDRecordMode);
    if (columns.empty())
        return;
    const auto& ids = *gFBRecordUserID;
    // Whether row j comes before row i.
    auto before = [&](int32_t j, int32_t i) {
        // Larger values come first, and the first column that differs decides. On a full tie the
        // smaller user id wins, which keeps places distinct as long as ids are distinct.
        for (const auto* column : columns)
        {
            const int64_t a = (**column)[j], b = (**column)[i];
            if (a != b)
                return a > b;
        }
        return ids[j] < ids[i];
    };
    for (int32_t i = 1; i < kFriendRows; ++i)
    {
        // An id of 0 or less marks an unused row, which neither gets a place nor counts as ahead
        // of another.
        if (ids[i] <= 0)
            continue;
        int32_t ahead = 0;
        for (int32_t j = 1; j < kFriendRows; ++j)
            if (j != i && ids[j] > 0 && before(j, i))
                ++ahead;
        (*gFBRecordSortID)[1 + ahead] = i;
    }
}

int32_t UserInfoF::FindNameandFBID(int64_t lUserID)
{
    // Unused rows hold id 0, so without this check a search for 0 would return an empty row as a
    // match. Row 0 is never used, which frees 0 to mean not found.
    if (lUserID <= 0)
        return 0;
    for (int32_t r = 1; r < kFriendRows; ++r)
        if ((*gFBRecordUserID)[r] == lUserID)
            return r;
    return 0;
}

void UserInfoF::ChangeFriendMode(int32_t lMode)
{
    gFDRecordMode = lMode;
    lSelectFriendRanking = false;
    // The mode is stored before this point because SortFriendRecord reads it. With the list
    // already loaded a mode change is only a local re-sort; otherwise the list is requested and no
    // sort happens here.
    if (gFDListReady)
        SortFriendRecord();
    else
        StartRequest("G01");
}

// Has no run-once guard: calling it again would empty every table and reset the screen state.
void UserInfoF::ClassInit()
{
    gRankingStart = 1;
    for (int32_t t = 0; t < int32_t(std::size(kTables)); ++t)
    {
        // Length 0 instead of a null array lets readers ask for the length straight away, and is
        // what RequestPage takes as not yet sized.
        NewTable(Ranking(t), 0);
        if (kTables[t].refresh != nullptr)
            *kTables[t].refresh = vx::New<vx::Array<vx::String>>(0);
    }
    gChampHistoryRefreshTime = "";
    gCupChampHistoryRefreshTime = "";
    gChampStartDate = "";
    gChampEndDate = "";
    gCupChampStartDate = "";
    gCupChampEndDate = "";
    gHorseChampStartDate = "";
    gHorseChampEndDate = "";
    gHorseChampType = 0;

    // Handles wide and text columns only. A narrow column added to the friend row would need a
    // branch here, since its text pointer is null.
    for (const Column& column : kFriendColumns)
    {
        if (column.wide != nullptr)
            *column.wide = vx::New<vx::Array<int64_t>>(kFriendRows);
        else
            *column.text = vx::New<vx::Array<vx::String>>(kFriendRows);
    }
    gFBRecordCupChampTotal = vx::New<vx::Array<int64_t>>(kFriendRows);
    gFBRecordCupChampJTotal = vx::New<vx::Array<int64_t>>(kFriendRows);
    gFBRecordSortID = vx::New<vx::Array<int32_t>>(kFriendRows);
    gFBRecordTex = vx::New<vx::Array<vx::Ref<vx::ScriptObject>>>(kFriendRows);
    gFBRecordRefreshTime = "";
    // Makes the first ChangeFriendMode request the list instead of sorting empty rows.
    gFDListReady = false;
    gFDRecordMode = 1;
    gDeleteRankNo = 0;
    gInputMemberID = "";
    gFBStatus = 0;

    gFBAI = 0;
    gFBCupWinDataGet = vx::New<vx::Array<bool>>(2);
    gFBCupWinUserID = vx::New<vx::Array<int64_t>>(2 * kCupWinRaces);
    gFBCupWinFBID = vx::New<vx::Array<vx::String>>(2 * kCupWinRaces);
    gFBCupWinHORID = vx::New<vx::Array<int32_t>>(2 * kCupWinRaces);
    gFBCupWinJockeyID = vx::New<vx::Array<int32_t>>(2 * kCupWinRaces);
    gFBCupWinTime = vx::New<vx::Array<int64_t>>(2 * kCupWinRaces);
    ClassInitScreen();
    gFBIDList = "";
    lFBGetAllPic = false;
    lFBGetPic = vx::New<vx::Array<int32_t>>(kFriendRows);
}

namespace
{
const bool kUserInfoFClassInitialised = (UserInfoF::ClassInit(), true);
}

// The constant used here runs ClassInit during static initialisation. It is defined below the
// tables because objects in one file are initialised in order of definition, and ClassInit reads
// kTables and kFriendColumns.
VX_REGISTER_CLASS(UserInfoF, "", "Assembly-CSharp.dll")
{
    (void)kUserInfoFClassInitialised;
    VX_METHOD(getRanking);
    VX_METHOD(getChampRanking);
    VX_METHOD(getChampHistory);
    VX_METHOD(getCupChampRanking);
    VX_METHOD(getCupChampHistory);
    VX_METHOD(getHorseChampRanking);
    VX_METHOD(SortFriendRecord);
    VX_METHOD(FindNameandFBID);
    VX_METHOD(ChangeFriendMode);
    VX_FIELD(gRankingStart);
// Registration needs only the name, so one macro serves all four column kinds.
#define VX_USERINFOF_REGISTER(name) VX_FIELD(name);
#define VX_USERINFOF_REGISTER_TABLE(name, columns) \
    columns(VX_USERINFOF_REGISTER, VX_USERINFOF_REGISTER, VX_USERINFOF_REGISTER, VX_USERINFOF_REGISTER)
    // Expands the same list that builds the column arrays, so a column added there is registered
    // too. Refresh times are not columns and must be added by hand below.
    VX_USERINFOF_TABLES(VX_USERINFOF_REGISTER_TABLE)
    VX_FIELD(gTrainerRefreshTime);
    VX_FIELD(gJockeyRefreshTime);
    VX_FIELD(gChampRefreshTime);
    VX_FIELD(gJChampRefreshTime);
    VX_FIELD(gCupChampRefreshTime);
    VX_FIELD(gJCupChampRefreshTime);
    VX_FIELD(gHorseChampRefreshTime);
    VX_FIELD(gJHorseChampRefreshTime);
    VX_FIELD(gChampHistoryRefreshTime);
    VX_FIELD(gCupChampHistoryRefreshTime);
    VX_FIELD(gChampStartDate);
    VX_FIELD(gChampEndDate);
    VX_FIELD(gCupChampStartDate);
    VX_FIELD(gCupChampEndDate);
    VX_FIELD(gHorseChampStartDate);
    VX_FIELD(gHorseChampEndDate);
    VX_FIELD(gHorseChampType);
    // The friend row is not part of VX_USERINFOF_TABLES, so it is expanded separately, as it is
    // for its column array.
    VX_USERINFOF_FRIEND_ROW(VX_USERINFOF_REGISTER, VX_USERINFOF_REGISTER, VX_USERINFOF_REGISTER,
                            VX_USERINFOF_REGISTER)
    VX_FIELD(gFBRecordCupChampTotal);
    VX_FIELD(gFBRecordCupChampJTotal);
    VX_FIELD(gFBRecordSortID);
    VX_FIELD(gFBRecordTex);
    VX_FIELD(gFBRecordRefreshTime);
    VX_FIELD(gFDListReady);
    VX_FIELD(gFDRecordMode);
    VX_FIELD(gDeleteRankNo);
    VX_FIELD(gInputMemberID);
    VX_FIELD(gFBStatus);
    VX_FIELD(gFBAI);
    VX_FIELD(gFBCupWinDataGet);
    VX_FIELD(gFBCupWinUserID);
    VX_FIELD(gFBCupWinFBID);
    VX_FIELD(gFBCupWinHORID);
    VX_FIELD(gFBCupWinJockeyID);
    VX_FIELD(gFBCupWinTime);
    VX_USERINFOF_SCREEN_METHODS(VX_USERINFOF_REGISTER_METHOD)
    VX_USERINFOF_SCREEN_FIELDS(VX_USERINFOF_REGISTER)
    VX_USERINFOF_SCREEN_TEXTURES(VX_USERINFOF_REGISTER_TEXTURE)
    VX_USERINFOF_PAGE_TEXTURES(VX_USERINFOF_REGISTER_TEXTURE)
    VX_USERINFOF_RANK_MEMBERS();
}
