// The banner and interstitial ad views of the shell. No ad network can be
// reached from this host: every ad load fails, and the views report it as
// the platform's views do (the banner moves off screen, the interstitial is
// replaced); nothing is drawn. Their layout rules, touch policy, pause
// handling and rotation handling are kept. Nothing in the game makes them.
#pragma once

#include <memory>
#include <string>

#include "Classes/PluginBase/LifeCycleListener.h"
#include "Platform/Host/HostView.h"

class VexelADBanner
{
public:
    enum AdType
    {
        kBanner = 0,
        kMediumRectangle = 1,
    };

    // The banner view in the parent view, placed by the layout code (bits
    // 0-1 vertical, 2-3 horizontal; -1 manual). Its ad load is asked for
    // at once and fails on a later turn.
    VexelADBanner(HostView& parent, int layout, int adType = kBanner);
    ~VexelADBanner();
    VexelADBanner(const VexelADBanner&) = delete;
    VexelADBanner& operator=(const VexelADBanner&) = delete;

    void layoutBanner(int layout);
    void positionForUserLayout(float x, float y);
    void showBanner(bool show);
    bool adVisible() const { return m_ShowingBanner; }
    const HostView& view() const { return m_View; }
    bool viewHidden() const { return m_Hidden; }
    // The centre of the banner view in the parent's points.
    float centerX() const { return m_View.X() + m_View.Width() / 2; }
    float centerY() const { return m_View.Y() + m_View.Height() / 2; }

    // The ad view's callbacks.
    bool bannerViewActionShouldBegin(bool willLeaveApplication);
    void bannerViewActionDidFinish();
    void bannerViewDidLoadAd();
    void bannerViewDidFailToReceiveAdWithError(const std::string& description);

private:
    void layoutBannerImpl();
    float layoutXImpl(float parentWidth) const;
    float layoutYImpl(float parentHeight) const;

    HostView& m_Parent;
    HostView m_View;
    int m_AdType;
    int m_BannerLayout;
    bool m_ShowingBanner = false;
    bool m_Hidden = false;
    float m_UserLayoutCenterX = 0, m_UserLayoutCenterY = 0;
    std::shared_ptr<bool> m_Alive;
};

class VexelInterstitialAd : public MainViewControllerListener
{
public:
    explicit VexelInterstitialAd(bool autoReload);
    ~VexelInterstitialAd();
    VexelInterstitialAd(const VexelInterstitialAd&) = delete;
    VexelInterstitialAd& operator=(const VexelInterstitialAd&) = delete;

    // Asks the interstitial to cover the game (state 1 until the game's
    // view goes out of sight).
    void show();
    void unloadAD();
    void reloadAD();
    bool hasAd() const { return m_HaveAd; }
    int loadRequests() const { return m_LoadRequests; }

    void interstitialAdDidLoad();
    void interstitialAdDidFailWithError(const std::string& description);
    void interstitialAdActionDidFinish();
    void interstitialAdDidUnload();

    static int AdState();

private:
    void RequestLoad();

    bool m_AutoReload;
    bool m_HaveAd = false;
    int m_LoadRequests = 0;
    std::shared_ptr<bool> m_Alive;
};

// What every ad load answers on this host.
extern const char* const kNoAdNetworkError;
