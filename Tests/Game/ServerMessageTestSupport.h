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
#include "Game/HorseInfoF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RaceListF.h"
#include "Game/RunV.h"
#include "Game/TxtF.h"
#include "Game/WinHorseF.h"
#include "Tests/Game/DataStoreTestSupport.h"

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
    // A time the device clock has not reached.
    static std::string Later() { return "2999/12/31 23:59:59"; }

    // The message box's first page.
    static std::string Shown() { return (*MsgBoxF::gMessage)[1].ToUTF8(); }

private:
    std::shared_ptr<int> m_Writes = std::make_shared<int>(0);
};
