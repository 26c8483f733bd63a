// The connect bar and its dispatcher: one second of frame time before the
// builder runs, the transport polled from the next pass on, the parser and
// the hidden bar in the first pass that finds it idle; the arrow cycle,
// the bar's place and the colour it leaves; a code that has no builder.
#include <string>
#include <vector>

#include "Game/GameEngine.h"
#include "Tests/Game/ServerClient/LoopbackTestSupport.h"

namespace
{
using D = DataProcF;

// What the bar drew in one pass.
struct Pass
{
    int arrows = 0;
    std::vector<std::pair<int, int>> bars;
    std::vector<float> alphas;
};

class ConnectBarTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        m_Bar = vx::New<vx::Array<int32_t>>(1);
        m_Arrow = vx::New<vx::Array<int32_t>>(1);
        D::TexTB_transfer = m_Bar;
        D::TexTB_transfer_arrow = m_Arrow;
        ConnectBarPainter& painter = D::Painter();
        painter.setColor = [this](float, float, float, float a) { m_Pass.alphas.push_back(a); };
        painter.imageSize = [this](const vx::Ref<vx::ScriptObject>& image, int32_t& w, int32_t& h) {
            w = image == m_Bar ? 400 : 0;
            h = image == m_Bar ? 60 : 0;
        };
        painter.drawImage = [this](const vx::Ref<vx::ScriptObject>& image, int32_t x, int32_t y) {
            if (image == m_Arrow)
                ++m_Pass.arrows;
            else
                m_Pass.bars.push_back({x, y});
        };
    }
    void TearDown() override
    {
        D::Painter() = ConnectBarPainter();
        LoopbackTest::TearDown();
    }

    // One GUI pass of frameMs with the transport's step before it.
    Pass RunPass(float frameMs)
    {
        m_Pass = Pass();
        RunV::gTimeElapsed = frameMs;
        NetF::Step(frameMs / 1000.0f);
        D::Draw_ConnectBar();
        return m_Pass;
    }
    void Start(const char* code)
    {
        D::gConnectType = code;
        D::gConnectBarInterval = 0;
        D::gShowConnectBar = true;
    }

private:
    vx::Ref<vx::Array<int32_t>> m_Bar, m_Arrow;
    Pass m_Pass;
};

TEST_F(ConnectBarTest, TheBuilderRunsInThe63rdPassOf16MillisecondsAndThePollStartsInThe64th)
{
    // The events request goes to the other service's port: one that
    // nothing listens on, so the transport fails at once.
    RawServer probe(nullptr);
    D::gOtherPort = probe.Port();
    probe.Stop();
    Start("E01");
    const Pass first = RunPass(16);
    ASSERT_GE(first.alphas.size(), 3u);
    EXPECT_EQ(first.alphas[2], 0.0f);  // after the bar: the screen's colour, faded in from 0
    for (int pass = 2; pass <= 62; ++pass)
        RunPass(16);
    EXPECT_FALSE(D::gTCPAlreadySend);
    EXPECT_EQ(NetF::gNetStatus.load(), 0);
    RunPass(16);
    EXPECT_TRUE(D::gTCPAlreadySend);
    EXPECT_EQ(D::gConnectBarInterval, 1008.0f);
    EXPECT_FALSE(D::gConnectCheckKey.ToUTF8().empty());
    // The refused connection is seen in a later pass; the parser runs and
    // the bar goes in the first pass that finds the transport idle.
    ASSERT_TRUE(WaitFor([] { return NetF::gNetStatus.load() == 0; }));
    RunPass(16);
    EXPECT_FALSE(D::gShowConnectBar);
    EXPECT_EQ(D::gConnectCheckKey.ToUTF8(), "");
    EXPECT_EQ(D::gConnectBarInterval, 1008.0f);
}

TEST_F(ConnectBarTest, ACodeWithoutABuilderSendsNothingAndHidesTheBarInTheNextPass)
{
    D::gConnectCheckKey = "Something";
    Start("X99");
    for (int pass = 1; pass <= 63; ++pass)
        RunPass(16);
    EXPECT_TRUE(D::gTCPAlreadySend);
    EXPECT_TRUE(D::gShowConnectBar);
    RunPass(16);
    EXPECT_FALSE(D::gShowConnectBar);
    EXPECT_EQ(D::gConnectCheckKey.ToUTF8(), "");
    EXPECT_EQ(D::gConnectTime.ToUTF8(), "");
}

TEST_F(ConnectBarTest, APassWithoutFrameTimeChangesNothingButTheDrawing)
{
    Start("X99");
    RunPass(16);
    RunPass(0);
    EXPECT_EQ(D::gConnectBarInterval, 16.0f);
    EXPECT_FALSE(D::gTCPAlreadySend);
}

TEST_F(ConnectBarTest, TheArrowsGrowEvery200MillisecondsAndStartAgainEachSecond)
{
    D::gShowConnectBarArrow = 0;
    std::vector<int> arrows;
    for (int pass = 1; pass <= 63; ++pass)
        arrows.push_back(RunPass(16).arrows);
    EXPECT_EQ(arrows[11], 1);  // 192 ms
    EXPECT_EQ(arrows[12], 2);  // 208 ms
    EXPECT_EQ(arrows[49], 4);  // 800 ms is not above 800
    EXPECT_EQ(arrows[50], 5);  // 816 ms
    EXPECT_EQ(arrows[62], 1);  // 1008 ms starts a new cycle
    EXPECT_EQ(D::gShowConnectBarArrow, 0.0f);
}

TEST_F(ConnectBarTest, TheBarIsCentredOnX430)
{
    const Pass pass = RunPass(16);
    ASSERT_EQ(pass.bars.size(), 1u);
    EXPECT_EQ(pass.bars[0], std::make_pair(230, 290));
}

TEST_F(ConnectBarTest, ANewExchangeRunsItsBuilderAgain)
{
    StartServer();
    ASSERT_TRUE(Exchange("U01"));
    const int64_t user = HorseInfoF::gUserID;
    server.Store().Run("UPDATE users SET coins = 9 WHERE id = ?", user);
    EXPECT_EQ(D::gConnectBarInterval >= 1000, true);
    // The bar's interval is set back to 0 by the screen: that re-arms it.
    ASSERT_TRUE(Exchange("U02A"));
    EXPECT_EQ(HorseInfoF::gCoin, 9);
}
}

// A screen that shows the bar while it waits for something else draws it
// before any exchange of its own, after the screen's start has let the
// images go: the bar loads them itself rather than draw nothing.
TEST_F(ConnectBarTest, TheBarWithoutAnExchangeLoadsItsImagesWhenItHasNone)
{
    struct Restore
    {
        GameEngine saved = GetGameEngine();
        ~Restore() { GetGameEngine() = saved; }
    } restore;
    const auto bar = vx::New<vx::Array<int32_t>>(1), arrow = vx::New<vx::Array<int32_t>>(1);
    std::vector<std::string> asked;
    GetGameEngine().resourcesLoad = [&](const vx::String& name) -> vx::Ref<vx::ScriptObject> {
        asked.push_back(name.ToUTF8());
        return name.ToUTF8() == "TB_transfer" ? vx::Ref<vx::ScriptObject>(bar) : vx::Ref<vx::ScriptObject>(arrow);
    };
    std::vector<vx::Ref<vx::ScriptObject>> drawn;
    D::Painter().drawImage = [&](const vx::Ref<vx::ScriptObject>& image, int32_t, int32_t) {
        drawn.push_back(image);
    };
    D::TexTB_transfer = nullptr;
    D::TexTB_transfer_arrow = nullptr;
    D::gShowConnectBarArrow = 0;
    D::Draw_ConnectBar2(16);
    EXPECT_EQ(asked, (std::vector<std::string>{"TB_transfer", "TB_transfer_arrow"}));
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], vx::Ref<vx::ScriptObject>(bar));
    EXPECT_EQ(drawn[1], vx::Ref<vx::ScriptObject>(arrow));
    // Loaded once: the next pass draws them without asking again.
    D::Draw_ConnectBar2(16);
    EXPECT_EQ(asked.size(), 2u);
}
