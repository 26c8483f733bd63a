// The application's notification centre (see NotificationCenter.h).
#include "Platform/Host/NotificationCenter.h"

#include <algorithm>

// Keeps one list of subscriptions in the order they were added and delivers a posted notification
// by calling the matching handlers directly, before Post returns. Each subscription carries its
// own number, which lets a delivery in progress tell whether the one it is about to call still
// exists. Names are compared by their text, not by the address of these constants.
const char* const UIApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
const char* const UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const UIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
const char* const UIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
const char* const UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
const char* const UIApplicationDidReceiveMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";
const char* const UIApplicationSignificantTimeChangeNotification = "UIApplicationSignificantTimeChangeNotification";
const char* const UIApplicationWillChangeStatusBarFrameNotification = "UIApplicationWillChangeStatusBarFrameNotification";
const char* const UIApplicationWillChangeStatusBarOrientationNotification =
    "UIApplicationWillChangeStatusBarOrientationNotification";
const char* const AVAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";

NotificationCenter& NotificationCenter::Default()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::AddObserver(const void* observer, const std::string& name, Handler handler)
{
    // Nothing looks for an earlier entry: an observer added twice under one name has two
    // subscriptions and is called twice per post.
    m_Subscriptions.push_back({m_NextId++, observer, name, std::move(handler)});
}

void NotificationCenter::RemoveObserver(const void* observer, const std::string& name)
{
    m_Subscriptions.erase(std::remove_if(m_Subscriptions.begin(), m_Subscriptions.end(),
                                         [&](const Subscription& s) {
                                             // An empty name matches on the observer alone. The
                                             // observer pointer is only compared, never followed.
                                             return s.observer == observer && (name.empty() || s.name == name);
                                         }),
                          m_Subscriptions.end());
}

void NotificationCenter::Post(const std::string& name, const void* object, std::any userInfo)
{
    const Notification notification{name, object, std::move(userInfo)};
    // A copy: handlers may subscribe or unsubscribe while it is delivered.
    std::vector<Subscription> subscriptions;
    for (const Subscription& s : m_Subscriptions)
        if (s.name == name)
            subscriptions.push_back(s);
    // The copy keeps a handler alive while it runs, even if it removes its own subscription; the
    // check asks the live list. If A and B are subscribed and A removes B, B's number is gone and
    // B is skipped.
    for (const Subscription& s : subscriptions)
        if (IsSubscribed(s.id))
            s.handler(notification);
}

bool NotificationCenter::IsSubscribed(unsigned long long id) const
{
    return std::any_of(m_Subscriptions.begin(), m_Subscriptions.end(), [id](const Subscription& s) { return s.id == id; });
}

int NotificationCenter::ObserverCount(const std::string& name) const
{
    return int(std::count_if(m_Subscriptions.begin(), m_Subscriptions.end(),
                             [&](const Subscription& s) { return s.name == name; }));
}

// m_NextId keeps counting, so a Post still under way cannot take a subscription made after the
// clearing for one it copied before.
void NotificationCenter::Clear() { m_Subscriptions.clear(); }
