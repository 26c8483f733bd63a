// New_FacebookEventListener: its subscription to the plug-in's events, the
// eleven handlers and its script registration.
#include "Game/FBFEventListener.h"

#include <algorithm>

#include "Game/FBFResultLogger.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Turns the plug-in's social-network events into log lines and moves the job's shared log-in
// status, New_ResultLogger::gFBLoginStatus. Enabling puts the object's raw pointer in the
// plug-in's listener list; disabling or destroying it takes the pointer out. A success moves a
// waiting status on (1 to 2, 3 to 4) and a failed log-in turns either into -1, while in other
// states the event is just logged. Error texts pass through a helper that makes a null string
// empty, so a log line can be built without converting a null.
std::string ListenerText(const vx::String& text) { return text.IsNull() ? std::string() : text.ToUTF8(); }
}

// The plug-in holds a plain pointer that keeps nothing alive, so an object destroyed while still
// enabled must leave the list here or the next event would call into freed memory.
New_FacebookEventListener::~New_FacebookEventListener() { OnDisable(); }

void New_FacebookEventListener::OnEnable()
{
    auto& listeners = FBF::SocialPlugin().listeners;
    // Enabled twice, it still hears each event once.
    if (std::find(listeners.begin(), listeners.end(), this) == listeners.end())
        listeners.push_back(this);
}

void New_FacebookEventListener::OnDisable()
{
    auto& listeners = FBF::SocialPlugin().listeners;
    // Removing an absent pointer changes nothing, so disabling first and being destroyed later is
    // harmless.
    listeners.erase(std::remove(listeners.begin(), listeners.end(), this), listeners.end());
}

void New_FacebookEventListener::sessionOpenedEvent()
{
    int32_t& status = New_ResultLogger::gFBLoginStatus;
    // The two tests form one chain, so an event moves the status by one step at most; a repeated
    // event finds 2 or 4 and leaves it.
    if (status == 3)
        status = 4;
    else if (status == 1)
        status = 2;
    LogString("Successfully logged in to Facebook");
}

void New_FacebookEventListener::loginFailedEvent(const vx::String& error)
{
    int32_t& status = New_ResultLogger::gFBLoginStatus;
    // A failure that arrives once the status is 2 or 4 does not undo the success.
    if (status == 1 || status == 3)
        status = -1;
    LogString("Facebook login failed: " + ListenerText(error));
}

void New_FacebookEventListener::dialogCompletedWithUrlEvent(const vx::String& url)
{
    LogString("dialogCompletedWithUrlEvent: " + ListenerText(url));
}

void New_FacebookEventListener::dialogFailedEvent(const vx::String& error)
{
    LogString("dialogFailedEvent: " + ListenerText(error));
}

void New_FacebookEventListener::graphRequestCompletedEvent(const FBF::GraphValue& obj)
{
    LogString("graphRequestCompletedEvent");
    LogString(PrintObject(obj));
}

void New_FacebookEventListener::facebookCustomRequestFailed(const vx::String& error)
{
    LogString("facebookCustomRequestFailed failed: " + ListenerText(error));
}

void New_FacebookEventListener::facebookComposerCompletedEvent(bool didSucceed)
{
    LogString(std::string("facebookComposerCompletedEvent did succeed: ") + (didSucceed ? "True" : "False"));
}

void New_FacebookEventListener::reauthorizationFailedEvent(const vx::String& error)
{
    LogString("reauthorizationFailedEvent: " + ListenerText(error));
}

void New_FacebookEventListener::reauthorizationSucceededEvent()
{
    int32_t& status = New_ResultLogger::gFBLoginStatus;
    // If the session-opened event has already made this 4, nothing changes.
    if (status == 3)
        status = 4;
    LogString("reauthorizationSucceededEvent");
}

void New_FacebookEventListener::shareDialogFailedEvent(const vx::String& error)
{
    LogString("shareDialogFailedEvent: " + ListenerText(error));
}

void New_FacebookEventListener::shareDialogSucceededEvent(const FBF::GraphValue& dict)
{
    LogString("shareDialogSucceededEvent");
    LogString(PrintObject(dict));
}

// Recurses through nested values without quoting or escaping, so the result is for reading and
// cannot be parsed back. A map of id 7 and tags a and b prints as {id: 7, tags: [a, b]}; a null
// entry prints as nothing between its separators.
std::string New_FacebookEventListener::PrintObject(const FBF::GraphValue& value)
{
    using Kind = FBF::GraphValue::Kind;
    std::string out;
    if (value.kind == Kind::List)
    {
        out = "[";
        for (size_t i = 0; i < value.list.size(); ++i)
            out += (i ? ", " : "") + PrintObject(value.list[i]);
        return out + "]";
    }
    if (value.kind == Kind::Map)
    {
        out = "{";
        for (size_t i = 0; i < value.map.size(); ++i)
            out += (i ? ", " : "") + value.map[i].first + ": " + PrintObject(value.map[i].second);
        return out + "}";
    }
    return value.Text();
}

// The two handlers that take a GraphValue are not in this list, nor is the static PrintObject.
VX_REGISTER_CLASS(New_FacebookEventListener, "", "Assembly-CSharp.dll")
{
    VX_METHOD(OnEnable);
    VX_METHOD(OnDisable);
    VX_METHOD(sessionOpenedEvent);
    VX_METHOD(loginFailedEvent);
    VX_METHOD(dialogCompletedWithUrlEvent);
    VX_METHOD(dialogFailedEvent);
    VX_METHOD(facebookCustomRequestFailed);
    VX_METHOD(facebookComposerCompletedEvent);
    VX_METHOD(reauthorizationFailedEvent);
    VX_METHOD(reauthorizationSucceededEvent);
    VX_METHOD(shareDialogFailedEvent);
}
