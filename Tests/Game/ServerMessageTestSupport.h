// Test helpers for the game server client's messages: a fixture with a
// fresh player store (fake engine preferences that count their writes),
// every class the messages touch at its initial state, the computer tables
// and English texts, a repeatable random source; and builders of reply
// bodies and of whole replies as the transport receives them.
#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Game/BuyHorseF.h"
#include "Game/ComHorseF.h"
#include "Game/DataProcF.h"
#include "Game/FBF.h"
#include "Game/HorseInfoF.h"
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

// A reply of a new ("N") or taken-over ("R") account with the given event
// count (that many events of type 9) and the horse after the list.
inline std::vector<std::string> NewAccountFields(bool takenOver, int events)
{
    std::vector<std::string> fields(takenOver ? 78 : 28, "0");
    fields[1] = "3000";
    fields[2] = "";
    fields[3] = "";
    fields[4] = "77";
    fields[10] = "18003";
    fields[11] = "16002";
    fields[13] = "18012";
    fields[14] = "12004";
    fields[15] = "6001";
    fields[16] = "127.0.0.1";
    fields[17] = "ABCDE.77";
    fields[18] = "pw";
    if (takenOver)
    {
        fields[27] = "Old Owner";
        fields[28] = "44";
        for (int p = 29; p <= 44; ++p)
            fields[size_t(p)] = std::to_string(p * 10);
        fields[62] = "0";
        fields[63] = "-60";
    }
    fields.push_back(std::to_string(events));
    for (int k = 0; k < events; ++k)
        for (const char* field : {"2024/01/01 00:00:00", "2024/12/31 00:00:00", "9", "-30", "90"})
            fields.push_back(field);
    for (const std::string& field : Horse())
        fields.push_back(field);
    return fields;
}

// A known account's reply: 68 positions, then the event list.
inline std::vector<std::string> KnownAccountFields()
{
    std::vector<std::string> fields(68, "0");
    fields[1] = "12";
    fields[2] = "250";
    fields[9] = "127.0.0.1";
    fields[12] = "77";
    fields[13] = "";
    fields[14] = "";
    fields[36] = "ABCDE.77";
    fields[37] = "pw";
    fields[49] = "0";
    fields[50] = "0";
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
