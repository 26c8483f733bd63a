// Banner and interstitial ads without an ad network (see AdViews.h).
#include "Classes/Vexel/AdViews.h"

#include <cstdio>

#include "Classes/IPlayerLayer.h"
#include "Classes/UI/VexelView.h"
#include "Classes/VexelAppController.h"
#include "Platform/Host/MainRunLoop.h"
#include "Platform/Host/NotificationCenter.h"

const char* const kNoAdNetworkError = "The ad network cannot be reached from this host.";

namespace
{
int gAdState = 0;

// Sizes of the two banner kinds in points.
const float kBannerWidth = 320, kBannerHeight = 50;
const float kRectangleWidth = 300, kRectangleHeight = 250;

void TakeOrientationFromRootController()
{
    VexelAppController* controller = GetAppControllerPtr();
    if (controller != nullptr && controller->rootViewController() != nullptr && controller->vexelView() != nullptr)
        controller->updateOrientationFromController(controller->rootViewController()->interfaceOrientation());
}
}

VexelADBanner::VexelADBanner(HostView& parent, int layout, int adType)
    : m_Parent(parent), m_AdType(adType), m_BannerLayout(layout), m_Alive(std::make_shared<bool>(true))
{
    const bool rectangle = adType == kMediumRectangle;
    m_View.SetFrame(0, 0, rectangle ? kRectangleWidth : kBannerWidth, rectangle ? kRectangleHeight : kBannerHeight);
    layoutBannerImpl();
    NotificationCenter::Default().AddObserver(this, kVexelViewWillRotate, [this](const Notification&) { m_Hidden = true; });
    NotificationCenter::Default().AddObserver(this, kVexelViewDidRotate, [this](const Notification&) {
        if (m_ShowingBanner)
            m_Hidden = false;
        layoutBannerImpl();
    });
    PlayerLayer().VexelSetViewTouchProcessing(&m_View, 1);
    std::weak_ptr<bool> alive = m_Alive;
    PerformOnNextTurn([this, alive] {
        if (!alive.expired())
            bannerViewDidFailToReceiveAdWithError(kNoAdNetworkError);
    });
}

VexelADBanner::~VexelADBanner()
{
    NotificationCenter::Default().RemoveObserver(this);
    PlayerLayer().VexelDropViewTouchProcessing(&m_View);
}

void VexelADBanner::layoutBanner(int layout)
{
    m_BannerLayout = layout;
    layoutBannerImpl();
}

void VexelADBanner::positionForUserLayout(float x, float y)
{
    m_UserLayoutCenterX = x;
    m_UserLayoutCenterY = y;
    layoutBannerImpl();
}

void VexelADBanner::showBanner(bool show)
{
    m_Hidden = false;
    m_ShowingBanner = show;
    layoutBannerImpl();
}

float VexelADBanner::layoutXImpl(float parentWidth) const
{
    const float w = m_View.Width();
    const bool rectangle = m_AdType == kMediumRectangle;
    if (m_BannerLayout == -1)
        return rectangle ? m_UserLayoutCenterX : parentWidth / 2;
    if (!rectangle)
        return parentWidth / 2;
    switch ((m_BannerLayout >> 2) & 3)
    {
        case 0: return w / 2;
        case 1: return parentWidth - w / 2;
        case 2: return parentWidth / 2;
        default: return m_UserLayoutCenterX;
    }
}

float VexelADBanner::layoutYImpl(float parentHeight) const
{
    const float h = m_View.Height();
    if (!m_ShowingBanner)
        return parentHeight + h;
    if (m_BannerLayout == -1)
        return m_UserLayoutCenterY;
    const int vertical = m_AdType == kMediumRectangle ? (m_BannerLayout & 3) : (m_BannerLayout & 1);
    switch (vertical)
    {
        case 0: return h / 2;
        case 1: return parentHeight - h / 2;
        case 2: return parentHeight / 2;
        default: return m_UserLayoutCenterY;
    }
}

void VexelADBanner::layoutBannerImpl()
{
    const float x = layoutXImpl(m_Parent.Width());
    const float y = layoutYImpl(m_Parent.Height());
    m_View.SetFrame(x - m_View.Width() / 2, y - m_View.Height() / 2, m_View.Width(), m_View.Height());
}

bool VexelADBanner::bannerViewActionShouldBegin(bool willLeaveApplication)
{
    if (!willLeaveApplication)
        PlayerLayer().VexelPause(true);
    return true;
}

void VexelADBanner::bannerViewActionDidFinish()
{
    TakeOrientationFromRootController();
    PlayerLayer().VexelPause(false);
    PlayerLayer().VexelADBannerViewWasClicked();
}

void VexelADBanner::bannerViewDidLoadAd() { PlayerLayer().VexelADBannerViewWasLoaded(); }

void VexelADBanner::bannerViewDidFailToReceiveAdWithError(const std::string& description)
{
    std::printf("ADBannerView error: %s\n", description.c_str());
    m_ShowingBanner = false;
    layoutBannerImpl();
}

VexelInterstitialAd::VexelInterstitialAd(bool autoReload) : m_AutoReload(autoReload), m_Alive(std::make_shared<bool>(true))
{
    viewDidDisappear = [](const Notification&) {
        if (gAdState == 1)
        {
            PlayerLayer().VexelPause(true);
            gAdState = 2;
        }
    };
    viewWillAppear = [](const Notification&) {
        if (gAdState == 2)
        {
            PlayerLayer().VexelPause(false);
            gAdState = 0;
        }
    };
    VexelRegisterMainViewControllerListener(this);
    m_HaveAd = true;
    RequestLoad();
}

VexelInterstitialAd::~VexelInterstitialAd() { VexelUnregisterMainViewControllerListener(this); }

void VexelInterstitialAd::RequestLoad()
{
    ++m_LoadRequests;
    std::weak_ptr<bool> alive = m_Alive;
    PerformOnNextTurn([this, alive] {
        if (!alive.expired() && m_HaveAd)
            interstitialAdDidFailWithError(kNoAdNetworkError);
    });
}

void VexelInterstitialAd::show()
{
    gAdState = 1;
    // Presenting asks for an ad; without a network it fails (and nothing
    // covers the game, so the game's view never goes out of sight).
    if (m_HaveAd)
        RequestLoad();
}

void VexelInterstitialAd::unloadAD() { m_HaveAd = false; }

void VexelInterstitialAd::reloadAD()
{
    unloadAD();
    m_HaveAd = true;
}

void VexelInterstitialAd::interstitialAdDidLoad() { PlayerLayer().VexelADInterstitialADWasLoaded(); }

void VexelInterstitialAd::interstitialAdDidFailWithError(const std::string& description)
{
    std::printf("ADInterstitialAd error: %s\n", description.c_str());
    // The replacement asks for its ad when it is next shown, not at once:
    // an unreachable network would otherwise fail it again every turn.
    reloadAD();
}

void VexelInterstitialAd::interstitialAdActionDidFinish()
{
    TakeOrientationFromRootController();
    if (m_AutoReload)
        reloadAD();
    else
        unloadAD();
}

void VexelInterstitialAd::interstitialAdDidUnload()
{
    interstitialAdActionDidFinish();
}

int VexelInterstitialAd::AdState() { return gAdState; }
