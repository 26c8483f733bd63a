// Pending shell events (see PlatformEvents.h).
#include "Platform/Host/PlatformEvents.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "ScriptAPI/VexelEngine/DisplayEvents.h"

namespace
{
// Holds one flag for each ad event, so repeated raises before a delivery merge into one script
// call, and hands the display event on to its own module. The delivery function is hooked into the
// player loop's services and walks the events in a fixed order.
bool gAdBannerWasClicked = false;
bool gAdBannerWasLoaded = false;
bool gAdInterstitialWasLoaded = false;

// A pointer to member names the method without reading it, so the manager's table is touched only
// at delivery, once the manager is known to exist.
typedef ScriptingMethodPtr CommonScriptingClasses::*CommonMethod;

// The static method the scripting manager looked up at start, else by
// name; skipped when the script API does not have the class.
void FireIfSet(bool& flag, CommonMethod common, const char* className, const char* methodName)
{
    if (flag)
    {
        ScriptingMethodPtr method;
        if (GetManagerPtrFromContext(ManagerContext::kMonoManager) != nullptr)
            method = GetScriptingManager().GetCommonClasses().*common;
        // Looking up by name covers both a missing manager and a method its table holds as null.
        // If this finds nothing either, the event is dropped, as the flag is cleared below all the
        // same.
        if (method.IsNull())
            method = ScriptingInvocation(vx::kEngineAssemblyName, "VexelEngine", className, methodName).method;
        if (!method.IsNull())
        {
            ScriptingInvocation invocation(method);
            invocation.Invoke();
        }
    }
    flag = false;
}
}

namespace iphone
{
// The leading :: picks the global function; without it this one would call itself without end.
void ShouldFireDisplaysUpdated() { ::ShouldFireDisplaysUpdated(); }
void ShouldFireAdBannerWasClicked() { gAdBannerWasClicked = true; }
void ShouldFireAdBannerWasLoaded() { gAdBannerWasLoaded = true; }
void ShouldFireAdInterstitialWasLoaded() { gAdInterstitialWasLoaded = true; }

void DeliverPlatformEvents()
{
    DeliverDisplaysUpdatedEvent();
    FireIfSet(gAdBannerWasClicked, &CommonScriptingClasses::adBannerView_FireBannerWasClicked, "ADBannerView",
              "FireBannerWasClicked");
    FireIfSet(gAdBannerWasLoaded, &CommonScriptingClasses::adBannerView_FireBannerWasLoaded, "ADBannerView",
              "FireBannerWasLoaded");
    FireIfSet(gAdInterstitialWasLoaded, &CommonScriptingClasses::adInterstitialAd_FireInterstitialWasLoaded,
              "ADInterstitialAd", "FireInterstitialWasLoaded");
}
}

void InstallPlatformEventDelivery() { GetPlayerLoopServices().DeliverPlatformEvents = &iphone::DeliverPlatformEvents; }
