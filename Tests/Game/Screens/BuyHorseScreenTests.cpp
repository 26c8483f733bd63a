// The buy-horse screen's gift page: its list is asked for when the page is
// shown and the list's refresh time has passed; a fetch that failed is not
// asked for again while the page stays open, so its error box can be
// closed and the page left.
#include "ScreenKitTestSupport.h"

#include <map>
#include <string>
#include <vector>

#include "Game/BuyHorseF.h"
#include "Game/ComHorseF.h"
#include "Game/DataProcF.h"
#include "Game/DateTime.h"
#include "Game/GameEngine.h"
#include "Game/HorseInfoF.h"
#include "Game/LogoScrF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/ScreenKit.h"
#include "Game/TxtF.h"

namespace
{
using B = BuyHorseF;

class BuyHorseScreenTest : public ScreenKitTest
{
protected:
    void SetUp() override
    {
        ScreenKitTest::SetUp();
        m_Saved = GetGameEngine();
        m_Ticks = DateTime::FromParts(2026, 12, 19, 10, 0, 0)->ticks;
        GetGameEngine().localNowTicks = [this] { return m_Ticks; };
        // Every picture of its own height, so a draw tells which it was.
        GetGameEngine().resourcesLoad = [this](const vx::String& name) -> vx::Ref<vx::ScriptObject> {
            vx::Ref<vx::ScriptObject>& picture = m_Pictures[name.ToUTF8()];
            if (!picture)
            {
                const int32_t height = 2000 + int32_t(m_Pictures.size());
                picture = kit::Picture(10, height);
                m_ByHeight[height] = name.ToUTF8();
            }
            return picture;
        };
        B::ClassInit();
        DataProcF::gShowConnectBar = false;
        DataProcF::gConnectType = "";
        LogoScrF::gHorseInfoFirstLoad = false;
        screen = vx::New<B>();
        screen->Start();
    }
    void TearDown() override
    {
        screen = nullptr;
        GetGameEngine() = m_Saved;
        B::ClassInit();
        DataProcF::gShowConnectBar = false;
        DataProcF::gConnectType = "";
        LogoScrF::gHorseInfoFirstLoad = true;
        ScreenKitTest::TearDown();
    }

    void Seconds(int64_t seconds) { m_Ticks += seconds * DateTime::kTicksPerSecond; }
    // One GUI call of the screen after the given milliseconds.
    void Frame(float milliseconds, VexelEngine::Vector2 at = VexelEngine::Vector2(0, 0))
    {
        RunV::gTimeElapsed += milliseconds;
        Event(VexelEngine::EventType_Repaint, at, [&] { screen->OnGUI(); });
    }
    // A press held for a frame, the lift at the same place, a frame after.
    void Tap(const VexelEngine::Rect& r)
    {
        const VexelEngine::Vector2 at(r.m_XMin + r.m_Width / 2, r.m_YMin + r.m_Height / 2);
        kit::ScriptedPointer() = kit::Pointer{true, false};
        Frame(16, at);
        kit::ScriptedPointer() = kit::Pointer{false, true};
        Frame(16, at);
        kit::ScriptedPointer() = kit::Pointer();
        Frame(16);
    }
    // The request on its way got its reply: the parser ran and the bar went.
    static void Answered(const std::string& status, const std::vector<std::string>& fields = {})
    {
        std::string text = status + '\x1F';
        for (const std::string& field : fields)
            text += field + '\x1F';
        DataProcF::Result_getUserGiftHorse(vx::String(text));
        DataProcF::gShowConnectBar = false;
        DataProcF::gConnectType = "";
    }
    static bool Asked() { return DataProcF::gShowConnectBar && DataProcF::gConnectType.ToUTF8() == "U04"; }
    // Waits out the box's hold, closes it and lets it slide down.
    void CloseBox()
    {
        for (int i = 0; i < 12; ++i)
            Frame(50);
        Tap(MsgBoxF::ButNextClose);
        for (int i = 0; i < 20 && MsgBoxF::gMessageMode != 0; ++i)
            Frame(50);
    }

    // How many times the picture was drawn since the draws were cleared.
    int Drawn(const std::string& picture) const
    {
        int count = 0;
        for (const guitest::FakeDraw& draw : Draws("texture"))
        {
            const auto found = m_ByHeight.find(int32_t(draw.position.m_Height));
            count += found != m_ByHeight.end() && found->second == picture ? 1 : 0;
        }
        return count;
    }

    vx::Ref<B> screen;
    std::map<std::string, vx::Ref<vx::ScriptObject>> m_Pictures;
    std::map<int32_t, std::string> m_ByHeight;
    GameEngine m_Saved;
    int64_t m_Ticks = 0;
};

TEST_F(BuyHorseScreenTest, AGiftListThatCouldNotBeFetchedIsAskedForAgainOnlyWhenThePageIsOpenedAgain)
{
    for (const char* failure : {"C", "E"})
    {
        B::ClassInit();
        screen = vx::New<B>();
        screen->Start();
        Tap(screen->ButGiftPage);
        ASSERT_EQ(B::gBuyHorseScreen, 1) << failure;
        EXPECT_TRUE(Asked()) << failure;
        // The request times out (or is refused) twenty seconds later: its
        // box is shown and the page asks nothing more, second after second.
        Seconds(20);
        Answered(failure, {"1"});
        EXPECT_EQ(MsgBoxF::gMessageMode, 1) << failure;
        for (int i = 0; i < 5; ++i)
        {
            Seconds(1);
            Frame(16);
            EXPECT_FALSE(DataProcF::gShowConnectBar) << failure << ", second " << i;
        }
        CloseBox();
        ASSERT_EQ(MsgBoxF::gMessageMode, 0) << failure;
        Seconds(1);
        Frame(16);
        EXPECT_FALSE(DataProcF::gShowConnectBar) << failure;
        // The page can be left, and opened again it asks again.
        Tap(screen->ButBack);
        EXPECT_EQ(B::gBuyHorseScreen, 0) << failure;
        EXPECT_FALSE(DataProcF::gShowConnectBar) << failure;
        Tap(screen->ButGiftPage);
        EXPECT_EQ(B::gBuyHorseScreen, 1) << failure;
        EXPECT_TRUE(Asked()) << failure;
        DataProcF::gShowConnectBar = false;
        DataProcF::gConnectType = "";
    }
}

TEST_F(BuyHorseScreenTest, AFetchedGiftListIsAskedForAgainOnceItsRefreshTimeHasPassed)
{
    Tap(screen->ButGiftPage);
    ASSERT_TRUE(Asked());
    Seconds(2);
    Answered("", {"0"});
    // Within the hour the list stands.
    Seconds(59 * 60);
    Frame(16);
    EXPECT_FALSE(DataProcF::gShowConnectBar);
    // Past its refresh time it is asked for again, the page still open.
    Seconds(2 * 60);
    Frame(16);
    EXPECT_TRUE(Asked());
}

TEST_F(BuyHorseScreenTest, AGiftListWithoutGiftsOffersNoneToTake)
{
    Tap(screen->ButGiftPage);
    ASSERT_TRUE(Asked());
    // The list came back empty; the reply still names the first row.
    Answered("", {"0"});
    ASSERT_EQ(B::gGiftID->Length(), 1);
    guitest::GUIState().draws.clear();
    Frame(16);
    EXPECT_EQ(Drawn("BH_btn_take"), 0);
    Tap(screen->ButHorseFromGift);
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    EXPECT_FALSE(DataProcF::gShowConnectBar);
    // Two gifts: the first is chosen, offered and asked about.
    Answered("", {"2", "11", "601", "12", "602"});
    guitest::GUIState().draws.clear();
    Frame(16);
    EXPECT_EQ(Drawn("BH_btn_take"), 1);
    Tap(screen->ButHorseFromGift);
    EXPECT_EQ(MsgBoxF::gMessageMode, 2);
    // The question follows the gift horse's name, in parentheses.
    const vx::String name = ScreenKit::TableText(ComHorseF::getHorseValue(601, PubF::gHorseArrID));
    EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), (vx::String("(") + name + ")" + TxtF::MSG_BuyHorseFromGift).ToUTF8());
}

// A gift list whose reply has a damaged gift among good ones, or fewer
// gifts than its count: the good gifts are listed, in their order, and no
// row stands for a gift the reply did not carry whole.
TEST_F(BuyHorseScreenTest, AGiftListKeepsItsWholeGiftsAndLeavesOutDamagedOnes)
{
    const struct
    {
        const char* name;
        std::vector<std::string> fields;
        std::vector<std::pair<int64_t, int32_t>> rows;
    } cases[] = {
        {"a gift id that is no number", {"3", "11", "601", "zz", "602", "13", "603"}, {{11, 601}, {13, 603}}},
        {"a horse that is no number", {"3", "11", "601", "12", "", "13", "603"}, {{11, 601}, {13, 603}}},
        {"a number past any", {"2", "1e999", "601", "13", "603"}, {{13, 603}}},
        {"fewer gifts than the count", {"3", "11", "601"}, {{11, 601}}},
        {"whole", {"2", "11", "601", "12", "602"}, {{11, 601}, {12, 602}}},
    };
    for (const auto& c : cases)
    {
        Answered("", c.fields);
        ASSERT_EQ(B::gGiftID->Length(), int32_t(c.rows.size()) + 1) << c.name;
        ASSERT_EQ(B::gGiftHHCNo->Length(), int32_t(c.rows.size()) + 1) << c.name;
        for (size_t r = 0; r < c.rows.size(); ++r)
        {
            EXPECT_EQ((*B::gGiftID)[int32_t(r) + 1], c.rows[r].first) << c.name << ", row " << r + 1;
            EXPECT_EQ((*B::gGiftHHCNo)[int32_t(r) + 1], c.rows[r].second) << c.name << ", row " << r + 1;
        }
    }
}

// A card code's reply that does not carry its gift whole (a gift or horse
// number that is none, a reply cut short): the list stays as it was and
// the player is told the exchange failed; a whole one adds its gift.
TEST_F(BuyHorseScreenTest, ACardCodesReplyWithoutItsGiftWholeAddsNoRow)
{
    Answered("", {"1", "11", "601"});
    const std::vector<std::vector<std::string>> damaged = {
        {"", "", "x", "77"}, {"", "", "602", "x"}, {"", "", "602"}, {"", ""}, {"", "", "602", "0"}, {"", "", "602", "-5"}};
    for (const std::vector<std::string>& fields : damaged)
    {
        const vx::Ref<vx::Array<int64_t>> before = B::gGiftID;
        MsgBoxF::gMessageMode = 0;
        std::string text = std::string(1, '\x1F');
        for (const std::string& field : fields)
            text += field + '\x1F';
        DataProcF::Result_KeyCodeToHorse(vx::String(text));
        EXPECT_EQ(B::gGiftID, before) << fields.size() << " fields";
        EXPECT_EQ(B::gGiftID->Length(), 2);
        EXPECT_EQ(MsgBoxF::gMessageMode, 1);
        EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), TxtF::MSG_Disconnect.ToUTF8());
    }
    MsgBoxF::gMessageMode = 0;
    DataProcF::Result_KeyCodeToHorse(vx::String(std::string("\x1F\x1F\x1F" "602\x1F" "77\x1F")));
    ASSERT_EQ(B::gGiftID->Length(), 3);
    EXPECT_EQ((*B::gGiftID)[2], 77);
    EXPECT_EQ((*B::gGiftHHCNo)[2], 602);
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
}

// A stable of 50 horses takes no gift, from the gift list or from a
// card's panel: the player is told there is no room and nothing is asked
// of the server (the gift would leave the server for no slot); with room
// for one more both ask about the gift.
TEST_F(BuyHorseScreenTest, AStableOfFiftyTakesNoGiftFromTheListOrACard)
{
    const int32_t kept = HorseInfoF::gUserNoofHorse;
    for (const int32_t horses : {50, 49})
    {
        B::ClassInit();
        MsgBoxF::gMessageMode = 0;
        screen = vx::New<B>();
        screen->Start();
        HorseInfoF::gUserNoofHorse = horses;
        Tap(screen->ButGiftPage);
        ASSERT_TRUE(Asked()) << horses;
        Answered("", {"1", "11", "601"});
        Tap(screen->ButHorseFromGift);
        ASSERT_EQ(MsgBoxF::gMessageMode, horses == 50 ? 1 : 2) << horses << " horses, the list's TAKE";
        if (horses == 50)
        {
            EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), TxtF::MSG_NoSpace.ToUTF8());
        }
        EXPECT_FALSE(DataProcF::gShowConnectBar) << horses;
        // Answered no.
        MsgBoxF::gMessageResult = 0;
        MsgBoxF::gMessageMode = 0;
        Frame(16);
        EXPECT_FALSE(DataProcF::gShowConnectBar) << horses;
        // The card's panel: its code sent, its gift back as the list's row.
        Tap(screen->ButBack);
        Tap(screen->ButCard);
        ASSERT_EQ(B::gKeyCodeToHorse, 1) << horses;
        B::gInputKeyCode = "A1B2";
        Tap(screen->ButSend);
        ASSERT_TRUE(DataProcF::gShowConnectBar) << horses;
        ASSERT_EQ(DataProcF::gConnectType.ToUTF8(), "B03") << horses;
        DataProcF::Result_KeyCodeToHorse(vx::String(std::string("\x1F\x1F\x1F" "602\x1F" "77\x1F")));
        DataProcF::gShowConnectBar = false;
        DataProcF::gConnectType = "";
        Frame(16);
        ASSERT_EQ(screen->lCardGift, 2) << horses;
        Tap(screen->ButSend);
        ASSERT_EQ(MsgBoxF::gMessageMode, horses == 50 ? 1 : 2) << horses << " horses, the card's TAKE";
        if (horses == 50)
        {
            EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), TxtF::MSG_NoSpace.ToUTF8());
        }
        else
            EXPECT_EQ(B::gSelectGift, 2);
        EXPECT_FALSE(DataProcF::gShowConnectBar) << horses;
        // Answered no.
        MsgBoxF::gMessageResult = 0;
        MsgBoxF::gMessageMode = 0;
        Frame(16);
        EXPECT_FALSE(DataProcF::gShowConnectBar) << horses;
    }
    HorseInfoF::gUserNoofHorse = kept;
}

TEST_F(BuyHorseScreenTest, EnteredAgainTheScreenOpensOnTheBuyPageNotOnTheLastPurchase)
{
    // A horse was just bought: its page is up, and the player leaves.
    B::gBuyHorseStatus = 1;
    Frame(16);
    Tap(screen->ButBack);
    EXPECT_TRUE(MsgBoxF::gShowLoadingBar);
    EXPECT_EQ(MsgBoxF::gLoadingScene.ToUTF8(), "HorseInfo");
    // Entered again later, the screen shows its buttons, which work.
    screen = vx::New<B>();
    screen->Start();
    EXPECT_EQ(B::gBuyHorseStatus, 0);
    EXPECT_FALSE(MsgBoxF::gShowLoadingBar);
    guitest::GUIState().draws.clear();
    Frame(16);
    EXPECT_EQ(Drawn("BH_btn_ok"), 0);
    EXPECT_EQ(Drawn("BH_btn_buy"), 1);
    Tap(screen->ButGiftPage);
    EXPECT_EQ(B::gBuyHorseScreen, 1);
}

}  // namespace
