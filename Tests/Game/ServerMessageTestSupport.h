// Test helpers for the game server client's messages: a fixture with a
// fresh player store (fake engine preferences that count their writes),
// every class the messages touch at its initial state, the computer tables
// and English texts, a repeatable random source; and builders of reply
// bodies and of whole replies as the transport receives them.
#pragma once

#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Game/BuyHorseF.h"
#include "Game/ComHorseF.h"
#include "Game/DataProcF.h"
#include "Game/FBF.h"
#include "Game/HorseInfoF.h"
#include "Game/Messages/AccountMessages.h"
#include "Game/Messages/RacingMessages.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RaceListF.h"
#include "Game/RunV.h"
#include "Game/TxtF.h"
#include "Game/UserInfoF.h"
#include "Game/WinHorseF.h"
#include "Tests/Game/DataStoreTestSupport.h"

// Whole reply layouts that the server's replies follow, with distinct
// values, for the parsers' tests.
namespace replylayout
{
// A horse of the server's form: distinct values in every field.
inline std::vector<std::string> Horse()
{
    return {"Star Runner", "5", "12", "3", "F", "30402", "950", "940", "1010", "71", "72", "73", "985", "984",
            "360", "359", "1600", "1400", "2000", "2", "23", "4", "7", "3", "Old Sire", "Old Dam", "14", "15",
            "321", "2022/03/04 05:06:07", "123456", "1"};
}

// A dated event of an event list.
inline std::vector<std::string> Event(const std::string& start, const std::string& end, const std::string& type,
                                      const std::string& minutesToStart, const std::string& minutesToEnd)
{
    using E = messages::EventList;
    std::vector<std::string> event(E::kFields);
    event[E::kStart] = start;
    event[E::kEnd] = end;
    event[E::kType] = type;
    event[E::kMinutesToStart] = minutesToStart;
    event[E::kMinutesToEnd] = minutesToEnd;
    return event;
}

// A reply of a new ("N") or taken-over ("R") account with the given event
// count (that many events of type 9) and the horse after the list.
inline std::vector<std::string> NewAccountFields(bool takenOver, int events)
{
    using New = messages::LogIn::NewReply;
    using TakenOver = messages::LogIn::TakenOverReply;
    std::vector<std::string> fields(takenOver ? TakenOver::kFields : New::kFields, "0");
    fields[New::kCredits] = "3000";
    fields[New::kPage3] = "";
    fields[New::kPage4] = "";
    fields[New::kUserId] = "77";
    fields[New::kLoginPort] = "18003";
    fields[New::kBuyHorsePort] = "16002";
    fields[New::kRecordPort] = "18012";
    fields[New::kOtherPort] = "12004";
    fields[New::kRacingPort] = "6001";
    fields[New::kRacingAddress] = "127.0.0.1";
    fields[New::kMemberId] = "ABCDE.77";
    fields[New::kPassword] = "pw";
    if (takenOver)
    {
        fields[TakenOver::kName] = "Old Owner";
        fields[TakenOver::kCoins] = "44";
        // Totals of ten times their positions: each tells where it came from.
        for (int p = TakenOver::kCareerTotals; p < TakenOver::kCareerTotals + messages::kCareerTotals; ++p)
            fields[size_t(p)] = std::to_string(p * 10);
        fields[TakenOver::kCupStart] = "0";
        fields[TakenOver::kCupEnd] = "-60";
    }
    fields.push_back(std::to_string(events));
    for (int k = 0; k < events; ++k)
        for (const std::string& field : Event("2024/01/01 00:00:00", "2024/12/31 00:00:00", "9", "-30", "90"))
            fields.push_back(field);
    for (const std::string& field : Horse())
        fields.push_back(field);
    return fields;
}

// A known account's reply: its positions, then an empty event list.
inline std::vector<std::string> KnownAccountFields()
{
    using Known = messages::LogIn::KnownReply;
    std::vector<std::string> fields(Known::kFields, "0");
    fields[Known::kCoins] = "12";
    fields[Known::kCreditGrant] = "250";
    fields[Known::kRacingAddress] = "127.0.0.1";
    fields[Known::kUserId] = "77";
    fields[Known::kPage1] = "";
    fields[Known::kPage2] = "";
    fields[Known::kMemberId] = "ABCDE.77";
    fields[Known::kPassword] = "pw";
    fields[Known::kCupStart] = "0";
    fields[Known::kCupEnd] = "0";
    fields.push_back("0");
    return fields;
}

}

class ServerMessageTest : public DataStoreTest
{
protected:
    void SetUp() override
    {
        DataStoreTest::SetUp();
        GameEngine& engine = GetGameEngine();
        auto random = std::make_shared<std::mt19937>(20240611u);
        engine.randomValue = [random] { return std::uniform_real_distribution<float>(0.0f, 1.0f)(*random); };
        engine.deviceUniqueIdentifier = [] { return vx::String("device-0001"); };
        engine.deviceName = [] { return vx::String("Test device"); };
        // No resources are loaded in these tests: the connect bar draws no
        // images.
        engine.resourcesLoad = [](const vx::String&) { return vx::Ref<vx::ScriptObject>(); };
        auto writes = m_Writes;
        auto set = engine.prefsSetString;
        engine.prefsSetString = [writes, set](const vx::String& key, const vx::String& value) {
            ++*writes;
            set(key, value);
        };
        auto erase = engine.prefsDeleteKey;
        engine.prefsDeleteKey = [writes, erase](const vx::String& key) {
            ++*writes;
            erase(key);
        };
        ResetClasses();
        PubF::gDeviceType = 1;
        PubF::gDevice = "iPhone5,2";
        HorseInfoF::getUIKey();
        *m_Writes = 0;
    }
    void TearDown() override
    {
        ResetClasses();
        PubF::gDeviceType = 0;
        PubF::gLang = 0;
        PubF::gDevice = "";
        PubF::gDeviceID = "";
        PubF::gRndSeed = "";
        // What a log-in reply sets of the common state, as it was before.
        m_LoginState.Restore();
        DataStoreTest::TearDown();
    }

    static void ResetClasses()
    {
        HorseInfoF::ClassInit();
        DataProcF::ClassInit();
        BuyHorseF::ClassInit();
        WinHorseF::ClassInit();
        RaceListF::ClassInit();
        MsgBoxF::ClassInit();
        UserInfoF::ClassInit();
        FBF::ClassInit();
        RunV::ClassInit();
        ComHorseF::ClassInit();
        ComHorseF::LoadAll();
        PubF::gLang = 1;
        HorseInfoF::ChangeLang();
    }

    // Writes to the store (sets and deletions) since the set-up or the last
    // call of ResetWrites.
    int Writes() const { return *m_Writes; }
    void ResetWrites() { *m_Writes = 0; }

    // A reply body as a parser receives it: the status, then every field
    // followed by the separator.
    static vx::String Body(const std::string& status, const std::vector<std::string>& fields = {})
    {
        std::string text = status + '\x1F';
        for (const std::string& field : fields)
            text += field + '\x1F';
        return vx::String(text);
    }
    // The fields as the parsers split them into PubF.gArr.
    static vx::Ref<GameArray> FieldList(const std::vector<std::string>& fields)
    {
        std::string text;
        for (const std::string& field : fields)
            text += field + '\x1F';
        return PubF::getData2(vx::String(text), PubF::gSep);
    }
    // Fields 0 to count - 1 holding "0", then the given ones set.
    static std::vector<std::string> Zeros(size_t count) { return std::vector<std::string>(count, "0"); }
    // count fields of filler but the given ones, at their positions.
    static std::vector<std::string> Fields(int count, std::initializer_list<std::pair<int, std::string>> set,
                                           const std::string& filler = "0")
    {
        std::vector<std::string> fields(size_t(count), filler);
        for (const auto& [position, field] : set)
            fields.at(size_t(position)) = field;
        return fields;
    }

    // A whole reply as the transport receives it: code, separator, the
    // scrambled key, time and body, end character.
    static vx::String Received(const std::string& code, const vx::String& key, const std::string& time,
                               const vx::String& body)
    {
        const vx::String plain = key + PubF::gSep + vx::String(time) + PubF::gSep + body;
        return vx::String(code) + PubF::gSep + PubF::EncodeStr(plain) + PubF::gInd;
    }
    // The device clock held at one moment, and that moment and an hour on
    // as date texts.
    static void HoldClock()
    {
        const DateTime fixed = *DateTime::FromParts(2024, 6, 11, 10, 20, 30);
        GetGameEngine().localNowTicks = [fixed] { return fixed.ticks; };
    }
    static constexpr const char* kHeldNow = "2024/06/11 10:20:30";
    static constexpr const char* kHeldHourAhead = "2024/06/11 11:20:30";

    // The parser of a request code run on a reply body, as the reply check
    // hands it over.
    static void Parse(const char* code, const std::vector<std::string>& fields, const std::string& status = "")
    {
        DataProcF::gConnectType = code;
        DataProcF::CallParser(vx::String(code), Body(status, fields));
    }

    // The player's one horse, "Runner", current.
    static void OneHorse()
    {
        HorseInfoF::gCurHORNo = 1;
        HorseInfoF::gUserNoofHorse = 1;
        (*HorseInfoF::gHORName)[1] = "1Runner";
        (*HorseInfoF::gHORID)[1] = 12;
        (*HorseInfoF::gHORAge)[1] = 3;
    }
    // A schedule of one tournament, number 7, a 1600 metre turf race of
    // class 8 (a race of the race table), selected.
    static void OneTournament()
    {
        WinHorseF::NewSchedule(1);
        (*WinHorseF::gWHSNo)[1] = 7;
        (*WinHorseF::gWHSDistance)[1] = 1600;
        (*WinHorseF::gWHSLand)[1] = 1;
        (*WinHorseF::gWHSClass)[1] = 8;
        WinHorseF::gSelectWinHorse = 1;
    }

    // A time the device clock has not reached.
    static std::string Later() { return "2999/12/31 23:59:59"; }

    // The message box's first page.
    static std::string Shown() { return (*MsgBoxF::gMessage)[1].ToUTF8(); }

private:
    std::shared_ptr<int> m_Writes = std::make_shared<int>(0);
    // The common state a log-in reply sets, kept at the set-up: a test
    // after these sees the values of a game that has not logged in.
    struct LoginState
    {
        vx::String infoLink = PubF::gInfoLink, newInfo = PubF::gNewInfoUpdateDate,
                   newEvent = PubF::gNewEventUpdateDate, admob = PubF::gAdmobID;
        int32_t stopIOS = PubF::gStopIOSZera, stopAndroid = PubF::gStopAndroidZera;
        void Restore() const
        {
            PubF::gInfoLink = infoLink;
            PubF::gNewInfoUpdateDate = newInfo;
            PubF::gNewEventUpdateDate = newEvent;
            PubF::gAdmobID = admob;
            PubF::gStopIOSZera = stopIOS;
            PubF::gStopAndroidZera = stopAndroid;
        }
    } m_LoginState;
};
