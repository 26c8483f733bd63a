// Events of the shell that reach scripts only at a fixed point of the next
// frame: the display list changed, a banner ad was tapped or loaded, an
// interstitial ad loaded. The shell raises a flag; the player loop's
// platform-event delivery (DeliverPlatformEvents, once per frame after the
// time update) calls the matching static script method once, however often
// the flag was raised. Main thread only.
#pragma once

namespace iphone
{
void ShouldFireDisplaysUpdated();
void ShouldFireAdBannerWasClicked();
void ShouldFireAdBannerWasLoaded();
void ShouldFireAdInterstitialWasLoaded();
// In this order: displays updated, banner clicked, banner loaded,
// interstitial loaded; each flag is cleared whether or not it was set.
void DeliverPlatformEvents();
}

// Makes the player loop's platform-event delivery run DeliverPlatformEvents.
void InstallPlatformEventDelivery();
