// DataProcF rankings and histories: the world ranking of players, the GI
// championship ranking and its history, the cup championship ranking and
// its history, and the horse championship ranking. Ranking replies carry
// rows that name their rank and fill the slots of UserInfoF's tables a
// page at a time; history replies carry counted rows and rebuild their
// tables whole.
#include <algorithm>
#include <string>

#include "Game/DataProcF.h"
#include "Game/DataProcFReply.h"
#include "Game/LangF.h"
#include "Game/Messages/RankingMessages.h"
#include "Game/NetF.h"
#include "Game/UserInfoF.h"

namespace
{
using namespace dataprocf;
using D = DataProcF;
using U = UserInfoF;

// A table takes a row's fields in its columns' order, a ranking row's after
// its rank: each table has a column for every field of its row's layout.
#define VX_DATAPROCF_COUNT_COLUMN(name) +1
#define VX_DATAPROCF_COLUMNS(LIST)                                                                         \
    (0 LIST(VX_DATAPROCF_COUNT_COLUMN, VX_DATAPROCF_COUNT_COLUMN, VX_DATAPROCF_COUNT_COLUMN,               \
            VX_DATAPROCF_COUNT_COLUMN))
static_assert(VX_DATAPROCF_COLUMNS(VX_USERINFOF_TRAINER_RANK) == messages::Ranking::Row::kFields - 1);
static_assert(VX_DATAPROCF_COLUMNS(VX_USERINFOF_JOCKEY_RANK) == messages::Ranking::Row::kFields - 1);
static_assert(VX_DATAPROCF_COLUMNS(VX_USERINFOF_CHAMP) == messages::ChampRanking::Row::kFields - 1);
static_assert(VX_DATAPROCF_COLUMNS(VX_USERINFOF_JCHAMP) == messages::ChampRanking::Row::kFields - 1);
static_assert(VX_DATAPROCF_COLUMNS(VX_USERINFOF_CUPCHAMP) == messages::CupRanking::Row::kFields - 1);
static_assert(VX_DATAPROCF_COLUMNS(VX_USERINFOF_JCUPCHAMP) == messages::CupRanking::Row::kFields - 1);
static_assert(VX_DATAPROCF_COLUMNS(VX_USERINFOF_HORSECHAMP) == messages::HorseChampRanking::Row::kFields - 1);
static_assert(VX_DATAPROCF_COLUMNS(VX_USERINFOF_JHORSECHAMP) == messages::HorseChampRanking::Row::kFields - 1);
static_assert(VX_DATAPROCF_COLUMNS(VX_USERINFOF_CHAMP_HISTORY) == messages::History::ChampRow::kFields);
static_assert(VX_DATAPROCF_COLUMNS(VX_USERINFOF_JCHAMP_HISTORY) == messages::History::ChampRow::kFields);
static_assert(VX_DATAPROCF_COLUMNS(VX_USERINFOF_CUPCHAMP_HISTORY) == messages::History::CupRow::kFields);
static_assert(VX_DATAPROCF_COLUMNS(VX_USERINFOF_JCUPCHAMP_HISTORY) == messages::History::CupRow::kFields);
#undef VX_DATAPROCF_COLUMNS
#undef VX_DATAPROCF_COUNT_COLUMN

void SendRankingRecord(const vx::String& sendCode, const D::Payload& payload)
{
    D::Send(sendCode, payload, LangF::gSysIPAddress, D::gRecordPort, LangF::gDefaultRecordPort, 30);
}

// The request of a ranking page: the first rank, the location when the
// message carries it, the check key and time.
D::Payload PagePayload(bool withLocation)
{
    D::NewCheckKey();
    D::Payload payload;
    if (withLocation)
    {
        using Q = messages::ChampRanking::Request;
        payload.At(Q::kStart, int64_t(U::gRankingStart)).At(Q::kLocation, int64_t(H::gUserLOCID));
        payload.Check(Q::kCheck).End(Q::kFields);
    }
    else
    {
        using Q = messages::Ranking::Request;
        payload.At(Q::kStart, int64_t(U::gRankingStart)).Check(Q::kCheck).End(Q::kFields);
    }
    return payload;
}

// The request of a history: the location and the check.
D::Payload HistoryPayload()
{
    using Q = messages::History::Request;
    D::NewCheckKey();
    D::Payload payload;
    payload.At(Q::kLocation, int64_t(H::gUserLOCID)).Check(Q::kCheck).End(Q::kFields);
    return payload;
}

// A ranking page reply: which table each side fills, the fields before
// the rows, the page size.
struct PageReply
{
    const char* trainerCode;
    const char* jockeyCode;
    U::Ranking trainer;
    U::Ranking jockey;
    int32_t headFields;
    int32_t pageSize;
};

// Empties a row of a table: numbers 0 and texts unset, as a new table
// has them (a column too short for the slot is left alone).
void ClearRow(const U::Table& table, int32_t slot)
{
    auto clear = [slot](auto* array, auto empty) {
        if (array != nullptr && *array && slot >= 0 && slot < (*array)->Length())
            (**array)[slot] = empty;
    };
    for (int32_t c = 0; c < table.count; ++c)
    {
        const U::Column& column = table.columns[c];
        clear(column.wide, int64_t(0));
        clear(column.narrow, int32_t(0));
        clear(column.text, vx::String());
    }
}

// The success of a ranking page: head reads the fields before the rows;
// the rows go to the slots their ranks name (the page's other ranks are
// emptied), a rank outside the side's table passes its row over; the
// page's refresh time is stamped. Returns the refresh time stored, or the
// null text when none was.
vx::String StorePage(const PageReply& reply, void (*head)())
{
    const bool trainer = Is(D::gConnectType, reply.trainerCode);
    if (!trainer && !Is(D::gConnectType, reply.jockeyCode))
        return vx::String();
    const U::Ranking side = trainer ? reply.trainer : reply.jockey;
    const U::Table& table = U::TableOf(side);
    D::SplitFields();
    if (head != nullptr)
        head();
    const int32_t slots = U::TableLength(side);
    const int32_t fields = PubF::gArr->Count();
    // The page's ranks hold this reply's rows only: a rank it no longer has
    // (a new season, a player blocked) is emptied, not left from before.
    if (U::gRankingStart >= 1)
    {
        const int64_t first = (int64_t(U::gRankingStart) - 1) / reply.pageSize * reply.pageSize + 1;
        for (int64_t rank = first; rank < first + reply.pageSize && rank < slots; ++rank)
            ClearRow(table, int32_t(rank));
    }
    for (int64_t i = reply.headFields; i < fields;)
    {
        const int32_t rank = D::FieldInt(FieldAt(i));
        ++i;
        if (rank >= 1 && rank < slots)
            StoreColumns(table, table.count, rank, i);
        i += table.count;
    }
    const int32_t page = (U::gRankingStart - 1) / reply.pageSize + 1;
    const vx::Ref<vx::Array<vx::String>>& refresh = *table.refresh;
    if (page <= 0 || !refresh || page >= refresh->Length())
        return vx::String();
    (*refresh)[page] = D::HourAhead();
    return (*refresh)[page];
}

// The success of a history: the trainer count and rows (a new table of
// count + 1 slots), then the jockey count and rows (a new table only for
// 1 to 100 rows). Logs the two counts with their labels.
void StoreHistory(U::Ranking trainer, U::Ranking jockey, const char* jockeyLabel, const char* trainerLabel)
{
    D::SplitFields();
    const U::Table& table = U::TableOf(trainer);
    // The trainer count has no bound of its own: a negative one is none,
    // and a table keeps at most kMaxHistoryRows rows. (Far beyond any
    // reply, a count only places the jockey count past the fields.)
    constexpr int32_t kCountAt = messages::History::Reply::kTrainerCount;
    const int64_t count = std::clamp<int64_t>(D::FieldLong(kCountAt), 0, int64_t(1) << 40);
    const int32_t kept = int32_t(std::min<int64_t>(count, D::kMaxHistoryRows));
    if (kept < count)
        LogString(std::string("History rows beyond ") + std::to_string(D::kMaxHistoryRows) + " not kept");
    U::NewTable(trainer, kept + 1);
    for (int32_t k = 1; k <= kept; ++k)
        StoreColumns(table, table.count, k, kCountAt + 1 + int64_t(k - 1) * table.count);
    int64_t i = kCountAt + 1 + count * table.count;
    const int32_t jockeyCount = D::FieldInt(FieldAt(i));
    ++i;
    LogString(std::string(jockeyLabel) + std::to_string(jockeyCount));
    if (jockeyCount >= 1 && jockeyCount <= 100)
    {
        const U::Table& jockeyTable = U::TableOf(jockey);
        U::NewTable(jockey, jockeyCount + 1);
        for (int32_t k = 1; k <= jockeyCount; ++k)
            StoreColumns(jockeyTable, jockeyTable.count, k, i + int64_t(k - 1) * jockeyTable.count);
    }
    LogString(std::string(trainerLabel) + std::to_string(U::TableLength(trainer)));
}

// A history reply: the tables rebuilt and the refresh time stamped on
// success, the failure shown on "C".
void HistoryReply(const vx::String& lData, U::Ranking trainer, U::Ranking jockey, const char* jockeyLabel,
                  const char* trainerLabel, vx::String& refreshTime)
{
    const vx::String status = D::Status(lData);
    D::LogPayload("", (*PubF::gGDArr)[1]);
    if (Is(status, ""))
    {
        StoreHistory(trainer, jockey, jockeyLabel, trainerLabel);
        refreshTime = D::HourAhead();
    }
    else if (Is(status, "C"))
        ShowDisconnect(true);
}
}

void DataProcF::getRanking()
{
    const Payload payload = PagePayload(false);
    LogPayload("Ranking Send Data = ", payload.text);
    SendRankingRecord(gConnectType, payload);
}

void DataProcF::Result_Ranking(const vx::String& lData)
{
    const vx::String status = Status(lData);
    LogPayload("", (*PubF::gGDArr)[1]);
    if (Is(status, ""))
    {
        using M = messages::Ranking;
        static const PageReply kReply = {"R01", "R02", U::Ranking::Trainer, U::Ranking::Jockey, M::Reply::kRows,
                                         M::Reply::kPageRows};
        const vx::String stamped = StorePage(kReply, nullptr);
        if (!stamped.IsNull())
            LogString(stamped.ToUTF8());
    }
    else if (Is(status, "C"))
        ShowDisconnect(true);
}

void DataProcF::getChampRanking()
{
    const Payload payload = PagePayload(true);
    LogPayload("Champ Ranking Send Data = ", payload.text);
    using M = messages::ChampRanking;
    SendRankingRecord(Is(gConnectType, "R03") ? M::kTrainerCode : M::kJockeyCode, payload);
}

void DataProcF::Result_ChampRanking(const vx::String& lData)
{
    const vx::String status = Status(lData);
    LogPayload("Result_ChampRanking=", (*PubF::gGDArr)[1]);
    if (Is(status, ""))
    {
        using P = messages::ChampRanking::Reply;
        static const PageReply kReply = {"R03", "R04", U::Ranking::Champ, U::Ranking::JChamp, P::kRows, P::kPageRows};
        StorePage(kReply, [] {
            U::gChampStartDate = FieldText(P::kSeasonStart);
            U::gChampEndDate = FieldText(P::kSeasonEnd);
            LogString((U::gChampStartDate + "-" + U::gChampEndDate).ToUTF8());
        });
    }
    else if (Is(status, "C"))
        ShowDisconnect(true);
}

void DataProcF::getChampHistory()
{
    const Payload payload = HistoryPayload();
    LogPayload("Champ History Send Data = ", payload.text);
    SendRankingRecord(messages::History::kChampCode, payload);
}

void DataProcF::Result_ChampHistory(const vx::String& lData)
{
    HistoryReply(lData, U::Ranking::ChampHistory, U::Ranking::JChampHistory, "JChamp History OK", "Champ History OK",
                 U::gChampHistoryRefreshTime);
}

void DataProcF::getCupChampRanking()
{
    using M = messages::CupRanking;
    SendRankingRecord(Is(gConnectType, "R06") ? M::kTrainerCode : M::kJockeyCode, PagePayload(true));
}

void DataProcF::Result_CupChampRanking(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, ""))
    {
        using P = messages::CupRanking::Reply;
        static const PageReply kReply = {"R06", "R07", U::Ranking::CupChamp, U::Ranking::JCupChamp, P::kRows,
                                         P::kPageRows};
        StorePage(kReply, [] {
            U::gCupChampStartDate = FieldText(P::kSeasonStart);
            U::gCupChampEndDate = FieldText(P::kSeasonEnd);
        });
    }
    else if (Is(status, "C"))
        ShowDisconnect(true);
}

void DataProcF::getCupChampHistory()
{
    const Payload payload = HistoryPayload();
    LogPayload("Cup Champ History Send Data = ", payload.text);
    SendRankingRecord(messages::History::kCupCode, payload);
}

void DataProcF::Result_CupChampHistory(const vx::String& lData)
{
    HistoryReply(lData, U::Ranking::CupChampHistory, U::Ranking::JCupChampHistory, "Cup J Champ History OK",
                 "Cup Champ History OK", U::gCupChampHistoryRefreshTime);
}

void DataProcF::getHorseChampRanking()
{
    const Payload payload = PagePayload(true);
    LogPayload("Horse Champ Ranking Send Data = ", payload.text);
    const vx::String frame = Frame(gConnectType + "B", payload);
    // The frame is the scrambled payload: its size only.
    LogString("Horse Champ Ranking Send Data = <frame of " + std::to_string(frame.Length()) + " characters>");
    NetF::NetConnect(LangF::gSysIPAddress, ChoosePort(gRecordPort, LangF::gDefaultRecordPort), frame, 30);
}

void DataProcF::Result_HorseChampRanking(const vx::String& lData)
{
    const vx::String status = Status(lData);
    LogString("Finish-----");
    if (Is(status, ""))
    {
        using P = messages::HorseChampRanking::Reply;
        static const PageReply kReply = {"R13", "R14", U::Ranking::HorseChamp, U::Ranking::JHorseChamp, P::kRows,
                                         P::kPageRows};
        StorePage(kReply, [] {
            U::gHorseChampStartDate = FieldText(P::kSeasonStart);
            U::gHorseChampEndDate = FieldText(P::kSeasonEnd);
            U::gHorseChampType = FieldInt(P::kSeasonType);
        });
    }
    else if (Is(status, "C"))
        ShowDisconnect(true);
}
