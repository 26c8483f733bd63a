// The listener registries (see LifeCycleListener.h).
#include "Classes/PluginBase/LifeCycleListener.h"

// Turns a listener's set handlers into observers on the default notification centre, each under
// its event's name. Registration goes through one helper, and the app-delegate form adds its own
// events on top of the life-cycle ones. The listener's address is the key that ties the observers
// to it, so removing a main-view listener needs the same pointer that registered it.
const char* const kVexelDidReceiveLocalNotification = "kVexelDidReceiveLocalNotification";
const char* const kVexelDidReceiveRemoteNotification = "kVexelDidReceiveRemoteNotification";
const char* const kVexelDidRegisterForRemoteNotificationsWithDeviceToken =
    "kVexelDidRegisterForRemoteNotificationsWithDeviceToken";
const char* const kVexelDidFailToRegisterForRemoteNotificationsWithError =
    "kVexelDidFailToRegisterForRemoteNotificationsWithError";
const char* const kVexelOnOpenURL = "kVexelOnOpenURL";
const char* const kVexelMainViewWillAppear = "kVexelMainViewWillAppear";
const char* const kVexelMainViewDidAppear = "kVexelMainViewDidAppear";
const char* const kVexelMainViewWillDisappear = "kVexelMainViewWillDisappear";
const char* const kVexelMainViewDidDisappear = "kVexelMainViewDidDisappear";

namespace
{
void Subscribe(const void* listener, const ListenerMethod& method, const char* name)
{
    // An empty std::function tests false; invoking one would throw std::bad_function_call, so it
    // is never added. The test is made once, at registration: a handler set afterwards is not
    // subscribed by this call.
    if (method)
        NotificationCenter::Default().AddObserver(listener, name, method);
}
}

// The listener must not be null, since its handlers are read straight away. The key is the address
// of the LifeCycleListener part, which can differ from that of a derived object with virtual
// functions.
extern "C" void VexelRegisterLifeCycleListener(LifeCycleListener* l)
{
    Subscribe(l, l->didFinishLaunching, UIApplicationDidFinishLaunchingNotification);
    Subscribe(l, l->didBecomeActive, UIApplicationDidBecomeActiveNotification);
    Subscribe(l, l->willResignActive, UIApplicationWillResignActiveNotification);
    Subscribe(l, l->didEnterBackground, UIApplicationDidEnterBackgroundNotification);
    Subscribe(l, l->willEnterForeground, UIApplicationWillEnterForegroundNotification);
    Subscribe(l, l->willTerminate, UIApplicationWillTerminateNotification);
}

extern "C" void VexelRegisterAppDelegateListener(AppDelegateListener* l)
{
    // Covers the base events too, so a listener given to this function must not also be registered
    // as a plain life-cycle listener, or those events arrive twice.
    VexelRegisterLifeCycleListener(l);
    Subscribe(l, l->didRegisterForRemoteNotificationsWithDeviceToken,
              kVexelDidRegisterForRemoteNotificationsWithDeviceToken);
    Subscribe(l, l->didFailToRegisterForRemoteNotificationsWithError,
              kVexelDidFailToRegisterForRemoteNotificationsWithError);
    Subscribe(l, l->didReceiveRemoteNotification, kVexelDidReceiveRemoteNotification);
    Subscribe(l, l->didReceiveLocalNotification, kVexelDidReceiveLocalNotification);
    Subscribe(l, l->onOpenURL, kVexelOnOpenURL);
    Subscribe(l, l->applicationDidReceiveMemoryWarning, UIApplicationDidReceiveMemoryWarningNotification);
    Subscribe(l, l->applicationSignificantTimeChange, UIApplicationSignificantTimeChangeNotification);
    Subscribe(l, l->applicationWillChangeStatusBarFrame, UIApplicationWillChangeStatusBarFrameNotification);
    Subscribe(l, l->applicationWillChangeStatusBarOrientation, UIApplicationWillChangeStatusBarOrientationNotification);
}

extern "C" void VexelRegisterMainViewControllerListener(MainViewControllerListener* l)
{
    Subscribe(l, l->viewDidDisappear, kVexelMainViewDidDisappear);
    Subscribe(l, l->viewWillDisappear, kVexelMainViewWillDisappear);
    Subscribe(l, l->viewDidAppear, kVexelMainViewDidAppear);
    Subscribe(l, l->viewWillAppear, kVexelMainViewWillAppear);
}

// Removes by address and name without looking at the handlers, so all four names are covered
// whichever were subscribed.
extern "C" void VexelUnregisterMainViewControllerListener(MainViewControllerListener* l)
{
    NotificationCenter& center = NotificationCenter::Default();
    center.RemoveObserver(l, kVexelMainViewDidDisappear);
    center.RemoveObserver(l, kVexelMainViewDidAppear);
    center.RemoveObserver(l, kVexelMainViewWillDisappear);
    center.RemoveObserver(l, kVexelMainViewWillAppear);
}
