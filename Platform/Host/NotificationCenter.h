// The application's notification centre: named notifications posted with a
// sender and a payload, delivered at once to every observer of that name
// (any sender), in the order the observers subscribed. An observer added
// while a notification is delivered gets the next one; one removed while
// it is delivered is not called any more.
// Main thread only.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <vector>

struct Notification
{
    std::string name;
    const void* object = nullptr;
    std::any userInfo;
};

class NotificationCenter
{
public:
    typedef std::function<void(const Notification&)> Handler;

    static NotificationCenter& Default();

    // The observer identifies the subscription for removal.
    void AddObserver(const void* observer, const std::string& name, Handler handler);
    // Every subscription of the observer to that name (all names when
    // empty).
    void RemoveObserver(const void* observer, const std::string& name = std::string());
    void Post(const std::string& name, const void* object, std::any userInfo = std::any());
    int ObserverCount(const std::string& name) const;
    // Removes every subscription (tests and a restart after clean-up).
    void Clear();

private:
    struct Subscription
    {
        unsigned long long id;
        const void* observer;
        std::string name;
        Handler handler;
    };
    bool IsSubscribed(unsigned long long id) const;

    std::vector<Subscription> m_Subscriptions;
    unsigned long long m_NextId = 1;
};

// The system's application notifications.
extern const char* const UIApplicationDidFinishLaunchingNotification;
extern const char* const UIApplicationDidBecomeActiveNotification;
extern const char* const UIApplicationWillResignActiveNotification;
extern const char* const UIApplicationDidEnterBackgroundNotification;
extern const char* const UIApplicationWillEnterForegroundNotification;
extern const char* const UIApplicationWillTerminateNotification;
extern const char* const UIApplicationDidReceiveMemoryWarningNotification;
extern const char* const UIApplicationSignificantTimeChangeNotification;
extern const char* const UIApplicationWillChangeStatusBarFrameNotification;
extern const char* const UIApplicationWillChangeStatusBarOrientationNotification;
// The audio session's route changed: a sound device came or went. Posted
// by the window host when the sound system announces a device added or
// removed after its start.
extern const char* const AVAudioSessionRouteChangeNotification;
