// The listener registries: native add-on code beside the shell hands an
// object to a registration function, which subscribes it on the default
// notification centre for exactly the events it handles (a handler that
// is set). Registering twice delivers twice; only main-view listeners can
// unregister. Main thread only.
#pragma once

#include <functional>

#include "Platform/Host/NotificationCenter.h"

typedef std::function<void(const Notification&)> ListenerMethod;

struct LifeCycleListener
{
    ListenerMethod didFinishLaunching;
    ListenerMethod didBecomeActive;
    ListenerMethod willResignActive;
    ListenerMethod didEnterBackground;
    ListenerMethod willEnterForeground;
    ListenerMethod willTerminate;
};

struct AppDelegateListener : LifeCycleListener
{
    ListenerMethod didRegisterForRemoteNotificationsWithDeviceToken;
    ListenerMethod didFailToRegisterForRemoteNotificationsWithError;
    ListenerMethod didReceiveRemoteNotification;
    ListenerMethod didReceiveLocalNotification;
    ListenerMethod onOpenURL;
    ListenerMethod applicationDidReceiveMemoryWarning;
    ListenerMethod applicationSignificantTimeChange;
    ListenerMethod applicationWillChangeStatusBarFrame;
    ListenerMethod applicationWillChangeStatusBarOrientation;
};

struct MainViewControllerListener
{
    ListenerMethod viewDidDisappear;
    ListenerMethod viewWillDisappear;
    ListenerMethod viewDidAppear;
    ListenerMethod viewWillAppear;
};

// The notifications the application controller and the root view
// controller post.
extern const char* const kVexelDidReceiveLocalNotification;
extern const char* const kVexelDidReceiveRemoteNotification;
extern const char* const kVexelDidRegisterForRemoteNotificationsWithDeviceToken;
extern const char* const kVexelDidFailToRegisterForRemoteNotificationsWithError;
extern const char* const kVexelOnOpenURL;
extern const char* const kVexelMainViewWillAppear;
extern const char* const kVexelMainViewDidAppear;
extern const char* const kVexelMainViewWillDisappear;
extern const char* const kVexelMainViewDidDisappear;

extern "C"
{
void VexelRegisterLifeCycleListener(LifeCycleListener* listener);
void VexelRegisterAppDelegateListener(AppDelegateListener* listener);
void VexelRegisterMainViewControllerListener(MainViewControllerListener* listener);
void VexelUnregisterMainViewControllerListener(MainViewControllerListener* listener);
}
