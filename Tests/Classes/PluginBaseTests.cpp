// The listener registries, the render plug-in delegates and the
// notification centre they ride on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/PluginBase/LifeCycleListener.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/Vexel/DisplayManager.h"
#include "Platform/Host/NotificationCenter.h"

namespace
{
// The default centre is shared by the whole process, and the handlers registered here capture the
// fixture and locals of the test bodies. Clearing it afterwards keeps a later post from calling
// into dead objects; clearing it before keeps the counts free of strangers.
class PluginBaseTest : public ::testing::Test
{
protected:
    void SetUp() override { NotificationCenter::Default().Clear(); }
    void TearDown() override { NotificationCenter::Default().Clear(); }
    static void Post(const char* name) { NotificationCenter::Default().Post(name, nullptr); }
    std::vector<std::string> heard;
};
}

TEST_F(PluginBaseTest, AListenerHearsExactlyTheEventsItHandles)
{
    AppDelegateListener listener;
    listener.didBecomeActive = [this](const Notification&) { heard.push_back("active"); };
    listener.onOpenURL = [this](const Notification& n) {
        // any_cast throws unless the payload is exactly a std::string. The post below therefore
        // wraps its literal in std::string; a bare literal would be stored as a const char* and
        // fail here.
        heard.push_back("url " + std::any_cast<std::string>(n.userInfo));
    };
    VexelRegisterAppDelegateListener(&listener);
    // Of these six names only the become-active one has a handler, so five posts must pass
    // unheard. The URL event is posted separately because its handler needs a payload.
    const char* const everything[] = {UIApplicationDidFinishLaunchingNotification, UIApplicationDidBecomeActiveNotification,
                                      UIApplicationWillResignActiveNotification, UIApplicationWillTerminateNotification,
                                      kVexelDidReceiveRemoteNotification,    UIApplicationDidReceiveMemoryWarningNotification};
    for (const char* name : everything)
        Post(name);
    NotificationCenter::Default().Post(kVexelOnOpenURL, nullptr, std::string("vexel://race"));
    EXPECT_EQ((std::vector<std::string>{"active", "url vexel://race"}), heard);

    // Registering twice delivers twice; a listener that handles nothing is
    // not subscribed at all.
    VexelRegisterLifeCycleListener(&listener);
    heard.clear();
    Post(UIApplicationDidBecomeActiveNotification);
    // One post, two entries: the first registration went through the app delegate call and the
    // second through the life cycle call, and both subscribe the same handler.
    EXPECT_EQ(2u, heard.size());
    LifeCycleListener silent;
    // Compared before and after rather than with zero, because the listener above is still
    // subscribed twice.
    const int before = NotificationCenter::Default().ObserverCount(UIApplicationDidBecomeActiveNotification);
    VexelRegisterLifeCycleListener(&silent);
    EXPECT_EQ(before, NotificationCenter::Default().ObserverCount(UIApplicationDidBecomeActiveNotification));
}

TEST_F(PluginBaseTest, MainViewListenersCanUnregisterAndUnregisteringAStrangerChangesNothing)
{
    MainViewControllerListener listener;
    listener.viewDidAppear = [this](const Notification&) { heard.push_back("did appear"); };
    listener.viewWillDisappear = [this](const Notification&) { heard.push_back("will disappear"); };
    MainViewControllerListener stranger;
    // Runs while nothing is registered, so it must cope with an observer the centre has never
    // seen.
    VexelUnregisterMainViewControllerListener(&stranger);
    VexelRegisterMainViewControllerListener(&listener);
    Post(kVexelMainViewDidAppear);
    Post(kVexelMainViewWillDisappear);
    // The handler for viewDidAppear stays set on the listener. Only the subscription goes, which
    // is why the third post adds no entry.
    VexelUnregisterMainViewControllerListener(&listener);
    Post(kVexelMainViewDidAppear);
    EXPECT_EQ((std::vector<std::string>{"did appear", "will disappear"}), heard);
}

TEST_F(PluginBaseTest, AnObserverRemovedDuringADeliveryIsNotCalledAnyMore)
{
    NotificationCenter& center = NotificationCenter::Default();
    // Each int plays two parts: its address is the observer's key in the centre and its value
    // counts the deliveries.
    int second = 0;
    int first = 0;
    // The handler changes the observer list while the centre is delivering from it. It removes the
    // second observer before its turn, so that count stays 0, and adds another under its own key,
    // which must wait for the next post, so nothing is heard.
    center.AddObserver(&first, "tick", [&](const Notification&) {
        ++first;
        center.RemoveObserver(&second);
        center.AddObserver(&first, "tick", [&](const Notification&) { heard.push_back("added later"); });
    });
    center.AddObserver(&second, "tick", [&](const Notification&) { ++second; });
    center.Post("tick", nullptr);
    EXPECT_EQ(1, first);
    EXPECT_EQ(0, second);
    EXPECT_TRUE(heard.empty());
    // Removing by key and name takes both registrations made under &first, the original and the
    // one added during delivery. The second observer is already gone, so the count is 0.
    center.RemoveObserver(&first, "tick");
    EXPECT_EQ(0, center.ObserverCount("tick"));
}

namespace
{
// Keeps a reference to the caller's log, so the log must outlive the delegate. Several delegates
// can share one log, which then shows their calls in order.
class RecordingDelegate : public RenderPluginDelegate
{
public:
    RecordingDelegate(std::vector<std::string>& log, bool answersOrientation) : m_Log(log), m_Orientation(answersOrientation) {}
    void onOrientationChange(int orientation) override
    {
        if (m_Orientation)
            m_Log.push_back("orientation " + std::to_string(orientation));
    }
    void onFrameResolved() override { m_Log.push_back("resolved"); }

private:
    std::vector<std::string>& m_Log;
    bool m_Orientation;
};
}

TEST_F(PluginBaseTest, TheArrayDelegateForwardsEveryCallToItsElementsInOrder)
{
    RenderPluginArrayDelegate array;
    // The first element is built to stay silent on orientation changes, so one orientation call
    // gives one entry, while the resolved call gives two.
    array.delegateArray = {std::make_shared<RecordingDelegate>(heard, false),
                           std::make_shared<RecordingDelegate>(heard, true)};
    array.onOrientationChange(3);
    array.onFrameResolved();
    EXPECT_EQ((std::vector<std::string>{"orientation 3", "resolved", "resolved"}), heard);
    VexelDisplaySurfaceBase surface = {};
    // The array keeps the pointer for itself and hands it on to its elements. The checks compare
    // addresses, so a copy of the surface would fail them.
    array.mainDisplayInited(&surface);
    EXPECT_EQ(&surface, array.mainDisplaySurface);
    EXPECT_EQ(&surface, array.delegateArray[1]->mainDisplaySurface);
}
