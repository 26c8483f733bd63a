// The rules of the camera and the ads that hold whatever the host: camera
// rotation, the preset and frame-rate choices, the banner's layout; and the
// ads' path without an ad network.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Classes/PluginBase/LifeCycleListener.h"
#include "Classes/Vexel/AdViews.h"
#include "Classes/Vexel/CameraCapture.h"
#include "Platform/Host/MainRunLoop.h"
#include "Platform/Host/NotificationCenter.h"
#include "Tests/Classes/ForwardingPlayerLayer.h"

TEST(VideoCaptureTest, CameraRotationAndPresetChoice)
{
    const int rotations[][3] = {{1, 90, 90}, {2, 270, 270}, {3, 0, 180}, {4, 180, 0}};
    for (const auto& r : rotations)
    {
        EXPECT_EQ(r[1], CameraVideoRotation(r[0], false)) << r[0];
        EXPECT_EQ(r[2], CameraVideoRotation(r[0], true)) << r[0];
    }
    const bool all[4] = {true, true, true, true};
    const bool none[4] = {false, false, false, false};
    const bool noFullHD[4] = {true, true, true, false};
    const int widths[][2] = {{800, 640}, {1000, 1280}, {0, 352}, {5000, 1920}, {960, 640}};
    for (const auto& w : widths)
        EXPECT_EQ(w[1], PickPresetWidth(w[0], all)) << w[0];
    EXPECT_EQ(1280, PickPresetWidth(5000, noFullHD));
    EXPECT_EQ(-1, PickPresetWidth(640, none));

    // 60 a second: the range that holds it wins, the first of several;
    // with none, the nearest reachable rate.
    const std::vector<MediaKit::FrameRateRange> both = {{2, 30}, {2, 60}, {15, 60}};
    EXPECT_EQ(1, PickFrameRateRange(60, both));
    EXPECT_EQ(0, PickFrameRateRange(60, {{2, 30}}));
    EXPECT_EQ(1, PickFrameRateRange(24, {{30, 30}, {25, 25}, {15, 15}}));
    EXPECT_EQ(2, PickFrameRateRange(5, {{30, 60}, {15, 15}, {1, 10}}));
    EXPECT_EQ(-1, PickFrameRateRange(30, {}));
}

namespace
{
class AdViewsTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearPendingTurnWork(); }
    void TearDown() override
    {
        ClearPendingTurnWork();
        NotificationCenter::Default().Clear();
    }
    HostView parent{0, 0, 480, 320};
};
}

TEST_F(AdViewsTest, TheBannerIsPlacedByItsLayoutCodeAndStaysBelowTheParentUntilShown)
{
    struct Case
    {
        int type, layout;
        bool shown;
        float x, y;
    };
    const Case cases[] = {
        {VexelADBanner::kBanner, 0, false, 240, 320 + 50},
        {VexelADBanner::kBanner, 0, true, 240, 25},
        {VexelADBanner::kBanner, 1, true, 240, 295},
        {VexelADBanner::kBanner, 6, true, 240, 25},  // only bit 0 counts for a banner
        {VexelADBanner::kMediumRectangle, 5, true, 480 - 150, 320 - 125},
        {VexelADBanner::kMediumRectangle, 10, true, 240, 160},
        {VexelADBanner::kMediumRectangle, -1, true, 100, 200},
        {VexelADBanner::kBanner, -1, true, 240, 200},
    };
    for (const Case& c : cases)
    {
        VexelADBanner banner(parent, c.layout, c.type);
        banner.positionForUserLayout(100, 200);
        banner.showBanner(c.shown);
        EXPECT_FLOAT_EQ(c.x, banner.centerX()) << c.type << " " << c.layout;
        EXPECT_FLOAT_EQ(c.y, banner.centerY()) << c.type << " " << c.layout;
    }
}

TEST_F(AdViewsTest, AFailedLoadMovesTheBannerOffScreenAndIsPrinted)
{
    VexelADBanner banner(parent, 0);
    banner.showBanner(true);
    EXPECT_TRUE(banner.adVisible());
    testing::internal::CaptureStdout();
    RunPendingTurnWork();  // the ad network's answer
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string("ADBannerView error: ") + kNoAdNetworkError + "\n", printed);
    EXPECT_FALSE(banner.adVisible());
    EXPECT_FLOAT_EQ(320 + 50, banner.centerY());
    // It shows again when asked.
    banner.showBanner(true);
    EXPECT_FLOAT_EQ(25, banner.centerY());
}

TEST_F(AdViewsTest, AFailedInterstitialIsReplacedWithoutAskingTheNetworkAgainAtOnce)
{
    VexelInterstitialAd ad(false);
    EXPECT_EQ(1, ad.loadRequests());
    testing::internal::CaptureStdout();
    for (int turn = 0; turn < 5; ++turn)
        RunPendingTurnWork();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string("ADInterstitialAd error: ") + kNoAdNetworkError + "\n", printed);
    EXPECT_TRUE(ad.hasAd());
    EXPECT_EQ(1, ad.loadRequests());
    ad.show();
    EXPECT_EQ(1, VexelInterstitialAd::AdState());
    EXPECT_EQ(2, ad.loadRequests());
    testing::internal::CaptureStdout();
    RunPendingTurnWork();
    testing::internal::GetCapturedStdout();
    ad.unloadAD();
    EXPECT_FALSE(ad.hasAd());
}

namespace
{
// Notes the pauses and the ad events the views hand the engine.
class AdEventWatcher final : public ForwardingPlayerLayer
{
public:
    using ForwardingPlayerLayer::ForwardingPlayerLayer;
    std::vector<std::string> calls;
    void VexelPause(bool pause) override { calls.push_back(pause ? "pause" : "resume"); }
    void VexelADBannerViewWasClicked() override { calls.push_back("banner clicked"); }
    void VexelADBannerViewWasLoaded() override { calls.push_back("banner loaded"); }
    void VexelADInterstitialADWasLoaded() override { calls.push_back("interstitial loaded"); }
};

class AdEventsTest : public AdViewsTest
{
protected:
    void SetUp() override
    {
        AdViewsTest::SetUp();
        m_Installed = GetIPlayerLayer();
        m_Watcher = std::make_unique<AdEventWatcher>(m_Installed);
        SetIPlayerLayer(m_Watcher.get());
    }
    void TearDown() override
    {
        SetIPlayerLayer(m_Installed);
        AdViewsTest::TearDown();
    }
    std::vector<std::string>& Calls() { return m_Watcher->calls; }
    static void Post(const char* name) { NotificationCenter::Default().Post(name, nullptr); }

    IPlayerLayer* m_Installed = nullptr;
    std::unique_ptr<AdEventWatcher> m_Watcher;
};
}

// A banner action that stays in the application pauses the engine until
// it finishes (then the click is reported); one that leaves it does not.
// A loaded ad is reported and does not show the banner by itself.
TEST_F(AdEventsTest, ABannerActionThatStaysPausesTheEngineUntilItFinishes)
{
    VexelADBanner banner(parent, 0);
    EXPECT_TRUE(banner.bannerViewActionShouldBegin(true));
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(banner.bannerViewActionShouldBegin(false));
    banner.bannerViewActionDidFinish();
    banner.bannerViewDidLoadAd();
    EXPECT_EQ((std::vector<std::string>{"pause", "resume", "banner clicked", "banner loaded"}), Calls());
    EXPECT_FALSE(banner.adVisible());
    EXPECT_FLOAT_EQ(320 + 50, banner.centerY());
}

// The interstitial pauses the engine when the game's view goes out of
// sight behind it after a show (twice asked, still one pause), and resumes
// it when the view comes back; in any other state the view's comings and
// goings change nothing. A finished or unloaded interstitial is replaced
// when it reloads by itself, else unloaded.
TEST_F(AdEventsTest, TheInterstitialPausesWhileItCoversTheGameAndIsReplacedOrUnloadedWhenDone)
{
    for (bool autoReload : {true, false})
    {
        SCOPED_TRACE(autoReload);
        VexelInterstitialAd ad(autoReload);
        // The state is the process's: an interstitial shown before (by an
        // earlier test) is taken through its cover first.
        if (VexelInterstitialAd::AdState() == 1)
            Post(kVexelMainViewDidDisappear);
        if (VexelInterstitialAd::AdState() == 2)
            Post(kVexelMainViewWillAppear);
        ASSERT_EQ(0, VexelInterstitialAd::AdState());
        Calls().clear();
        Post(kVexelMainViewDidDisappear);
        Post(kVexelMainViewWillAppear);
        EXPECT_TRUE(Calls().empty());
        ad.show();
        ad.show();
        Post(kVexelMainViewDidDisappear);
        EXPECT_EQ(2, VexelInterstitialAd::AdState());
        Post(kVexelMainViewDidDisappear);
        Post(kVexelMainViewWillAppear);
        EXPECT_EQ(0, VexelInterstitialAd::AdState());
        Post(kVexelMainViewWillAppear);
        ad.interstitialAdDidLoad();
        EXPECT_EQ((std::vector<std::string>{"pause", "resume", "interstitial loaded"}), Calls());
        ad.interstitialAdActionDidFinish();
        EXPECT_EQ(autoReload, ad.hasAd());
        ad.reloadAD();
        ad.interstitialAdDidUnload();
        EXPECT_EQ(autoReload, ad.hasAd());
        ClearPendingTurnWork();
    }
}
