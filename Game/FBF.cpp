// FBF's session: starting a job, the per-frame steps of log-in, the
// publishing permission and the job's request with their time-outs, the
// completion handlers that store the results, the connecting bar, the
// plug-in stand-in, the initial state and the script registration.
#include "Game/FBF.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "Game/DataProcF.h"
#include "Game/FBFEventListener.h"
#include "Game/FBFResultLogger.h"
#include "Game/GameEngine.h"
#include "Game/PubF.h"
#include "Runtime/Utilities/LogAssert.h"
#include "ScriptAPI/VexelEngine/Texture.h"

namespace
{
using Status = int32_t;
// The session's one state, kept in New_ResultLogger and returned by reference so that every step
// writes the same value: 0 free, 1 waiting for the log-in, 2 checking the permission, 3 waiting
// for the permission, 4 running the job, -1 failed. FacebookLogin starts only from 0, so a failure
// has to be put back to 0 before the next job.
Status& LoginStatus() { return New_ResultLogger::gFBLoginStatus; }

void FBLog(const std::string& line) { LogString(line); }

// Null text becomes empty, so log lines and request fields can be built without a test.
std::string Utf8(const vx::String& text) { return text.IsNull() ? std::string() : text.ToUTF8(); }

vx::Ref<vx::ScriptObject> PaintedPicture(const std::string& url);

// Splits the buffer at its first "~": the token before it, the rest kept.
// The walk ends when no "~" is left.
bool NextToken(vx::String& buffer, vx::String& token)
{
    if (PubF::inStr(buffer, "~") < 1)
        return false;
    // With "id~42~name~" in the buffer the token is "id" and "42~name~" stays. Text after the last
    // "~" is never returned as a token.
    const vx::Ref<vx::Array<vx::String>> parts = PubF::getData(buffer, "~");
    token = (*parts)[0];
    buffer = (*parts)[1];
    return true;
}
}

// --- Graph values -----------------------------------------------------------------

FBF::GraphValue::GraphValue() = default;
// The copy, move and destructor are defined out of the class because its list and map hold further
// GraphValues, whose type must be complete by then.
FBF::GraphValue::GraphValue(const GraphValue&) = default;
FBF::GraphValue::GraphValue(GraphValue&&) noexcept = default;
FBF::GraphValue& FBF::GraphValue::operator=(const GraphValue&) = default;
FBF::GraphValue& FBF::GraphValue::operator=(GraphValue&&) noexcept = default;
FBF::GraphValue::~GraphValue() = default;

FBF::GraphValue FBF::GraphValue::Of(std::string text)
{
    GraphValue value;
    value.kind = Kind::Text;
    value.text = std::move(text);
    return value;
}

FBF::GraphValue FBF::GraphValue::Of(bool boolean)
{
    GraphValue value;
    value.kind = Kind::Boolean;
    value.boolean = boolean;
    return value;
}

FBF::GraphValue FBF::GraphValue::List(std::vector<GraphValue> items)
{
    GraphValue value;
    value.kind = Kind::List;
    value.list = std::move(items);
    return value;
}

FBF::GraphValue FBF::GraphValue::Map(std::vector<std::pair<std::string, GraphValue>> entries)
{
    GraphValue value;
    value.kind = Kind::Map;
    value.map = std::move(entries);
    return value;
}

// The entries are searched in order, so the first of two equal names wins. The pointer leads into
// this value and is good only as long as the value is neither changed nor destroyed.
const FBF::GraphValue* FBF::GraphValue::Find(const std::string& name) const
{
    if (kind != Kind::Map)
        return nullptr;
    for (const auto& [key, value] : map)
        if (key == name)
            return &value;
    return nullptr;
}

std::string FBF::GraphValue::Text() const
{
    switch (kind)
    {
        case Kind::Text: return text;
        // The capital letter matters: FBGetFriendHandler counts a friend as installed only when
        // the flag reads exactly "True".
        case Kind::Boolean: return boolean ? "True" : "False";
        default: return std::string();
    }
}

// --- Starting and stepping a job --------------------------------------------------

void FBF::FacebookInit(const vx::String& lAppID)
{
    SocialPlugin().calls.push_back("init");
    SocialPlugin().appID = Utf8(lAppID);
}

void FBF::FacebookLogin(int32_t lType, bool lDisplayMsgBox, bool lLogin)
{
    // A job in progress, or a failure not yet cleared, makes the call do nothing; the running
    // job's type and steps stay untouched.
    if (LoginStatus() != 0)
        return;
    gFBType = lType;
    gFBDisplayMsgBox = lDisplayMsgBox;
    gFBLoginBox = 0;
    gFBPostStatus = 0;
    // Both request steps start at 1, ready to send, but Update moves only the one that belongs to
    // gFBType. Posting starts at 0 and so sends one frame later.
    gFBGetIDStatus = 1;
    gFBGetFriendStatus = 1;
    if (lLogin)
    {
        LoginStatus() = 1;
        FBLog("FacebookAccess.login");
        SocialPlugin().Login();
        // These are milliseconds, and they start to run only after the second pause notice; see
        // the test in Update.
        gFBTimeoutInterval = 2500.0f;
    }
    else
    {
        // Without a log-in the job goes out at once on the session already held, and the
        // permission check of state 2 is skipped.
        LoginStatus() = 4;
    }
}

void FBF::FacebookLogout() { SocialPlugin().Logout(); }

void FBF::FBTimeoutLogout()
{
    // The wait shrinks by the frame's milliseconds and ends at 0 or below. From 2500 at 16 a
    // frame, 156 calls leave 4 and the next one logs out.
    gFBTimeoutInterval -= lTimeElapsed;
    if (gFBTimeoutInterval > 0)
        return;
    FacebookLogout();
    LoginStatus() = -1;
    FBLog("FBTimeoutLogout=" + std::to_string(LoginStatus()));
}

void FBF::Update()
{
    const auto& frameTime = GetGameEngine().deltaTime;
    // Seconds become milliseconds here, the unit of all the waits: a frame of 0.016 counts as 16.
    // Without a frame clock no time passes and no wait runs out.
    lTimeElapsed = (frameTime ? frameTime() : 0.0f) * 1000.0f;
    // A frame time that is no time at all must not end a wait at once (NaN
    // fails every "still above 0" test) nor lengthen it.
    if (!std::isfinite(lTimeElapsed) || lTimeElapsed < 0)
        lTimeElapsed = 0;
    Plugin& plugin = SocialPlugin();
    // Replies are handled before the state is read, so one that arrives in the very frame its wait
    // would end still counts as an answer.
    plugin.Pump();
    switch (LoginStatus())
    {
        case 1:
        case 3:
            // OnApplicationPause counts the notices. Up to the second one the log-in or permission
            // request waits without limit, so time spent on the log-in page does not end it.
            if (gFBLoginBox > 1)
                FBTimeoutLogout();
            return;
        case 2:
        {
            plugin.calls.push_back("permissions");
            bool canPublish = false;
            for (const std::string& name : plugin.sessionPermissions)
            {
                FBLog(name);
                canPublish = canPublish || name == "publish_actions";
            }
            // A session that already holds the permission moves straight to the job, which then
            // starts in the next frame.
            if (canPublish)
            {
                LoginStatus() = 4;
                return;
            }
            FBLog("Second Login2");
            // Scripts may have replaced the list; the request needs its one entry.
            if (!permissions || permissions->Length() < 1)
                permissions = vx::New<vx::Array<vx::String>>(1);
            (*permissions)[0] = "publish_actions";
            plugin.Reauthorize(Utf8((*permissions)[0]));
            LoginStatus() = 3;
            // The count and the wait start afresh, otherwise pauses from the first log-in would
            // set the clock running for this request at once.
            gFBLoginBox = 0;
            gFBTimeoutInterval = 2500.0f;
            return;
        }
        case 4: break;
        default: return;
    }

    // The job's own request, then its wait.
    auto request = [&](int32_t& step, const char* path, Completion handler) {
        // step refers to the job's own status field, which the completion handler writes too: 1
        // sends, 2 waits, 3 is done, 4 has failed.
        switch (step)
        {
            case 1:
                // The old id must go before the request: FBGetIDHandler takes a non-empty gFBMeID
                // as success, so an earlier one would hide a reply that carries no id.
                if (gFBType == 3)
                {
                    gFBMeID = "";
                    gFBMeName = "";
                }
                plugin.Request(path, handler);
                step = 2;
                gFBTimeoutInterval = 15000.0f;
                break;
            case 2:
                // No log-out here: the session may still serve a later job.
                gFBTimeoutInterval -= lTimeElapsed;
                // Written as a negated test so that an interval that is not a number ends the wait
                // instead of holding it for ever.
                if (!(gFBTimeoutInterval > 0))
                {
                    step = 4;
                    LoginStatus() = -1;
                }
                break;
            // The handlers and the time-out set the state together with the step, and this switch
            // runs only in state 4. These two cases therefore act only when the step alone was
            // changed, as a script can do through its field.
            case 3: LoginStatus() = 0; break;
            case 4: LoginStatus() = -1; break;
            default: break;
        }
    };
    // Type 2 posts to the feed, 3 asks for the player's id and name, 5 for the friends. Each keeps
    // its progress in a field of its own.
    switch (gFBType)
    {
        case 2:
            switch (gFBPostStatus)
            {
                case 0: gFBPostStatus = 1; break;
                case 1:
                    // Post builds its form from lastPost, so this is filled first, and its order
                    // must match the field names there: message, link, name, picture, caption.
                    plugin.lastPost = {Utf8(gFBPostMsg), Utf8(gFBPostLink), Utf8(gFBPostLinkName),
                                       Utf8(gFBPostLinkToImage), Utf8(gFBPostCaption)};
                    plugin.Post(&FBF::FBPostImageHandler);
                    gFBPostStatus = 2;
                    gFBTimeoutInterval = 20000.0f;
                    break;
                // Unlike the two requests, a post that runs out of time also ends the session.
                case 2: FBTimeoutLogout(); break;
                case 3: LoginStatus() = 0; break;
                case 4: LoginStatus() = -1; break;
                default: break;
            }
            break;
        case 3: request(gFBGetIDStatus, "me?fields=id,name", &FBF::FBGetIDHandler); break;
        case 5: request(gFBGetFriendStatus, "me/friends?fields=id,installed", &FBF::FBGetFriendHandler); break;
        default: break;
    }
}

void FBF::OnGUI()
{
    const Status status = LoginStatus();
    // The bar shows during log-in and permission, and in state 4 only once a post has been sent.
    // The id and friends jobs leave gFBPostStatus at 0, so their requests run without it.
    if (status != 0 && !(status == 4 && gFBPostStatus < 2) && gFBDisplayMsgBox && status != -1)
        DataProcF::Draw_ConnectBar2(lTimeElapsed);
    // The frame's time is handed to the bar once. If OnGUI runs again before the next Update, it
    // passes 0 and the bar does not advance twice.
    if (lTimeElapsed > 0)
        lTimeElapsed = 0;
}

void FBF::OnApplicationPause()
{
    FBLog("OnApplicationPause");
    // Pauses count only while an answer to log-in or permission is awaited; the job's own waits
    // ignore them.
    if (LoginStatus() == 1 || LoginStatus() == 3)
    {
        ++gFBLoginBox;
        FBLog("gFBLoginBox=true=" + std::to_string(gFBLoginBox));
    }
}

// --- Completions ------------------------------------------------------------------

void FBF::FBPostImageHandler(const vx::String& error, const GraphValue&)
{
    // Success is a null error, not an empty one: Pump passes a null string for a good reply, and
    // an empty text counts as a failure in all three handlers.
    if (error.IsNull())
    {
        gFBPostStatus = 3;
        FBLog("Post Image Success");
        LoginStatus() = 0;
    }
    else
    {
        gFBPostStatus = 4;
        FBLog("FBPostImageHandler=" + Utf8(error));
        LoginStatus() = -1;
    }
}

void FBF::FBGetIDHandler(const vx::String& error, const GraphValue& result)
{
    FBLog("FBGetIDHandler" + Utf8(error));
    if (error.IsNull())
    {
        FBLog("FBGetIDHandler no error");
        // logObject must run first, as it leaves the reply in gRLStr as the "~" separated text
        // read below.
        New_ResultLogger::logObject(result);
        // This is a reference: the walk uses up the shared text itself, and the log line after it
        // shows only what was left over.
        vx::String& buffer = New_ResultLogger::gRLStr;
        vx::String token;
        while (NextToken(buffer, token))
        {
            // From "id~42~name~Ann~" the walk stores 42 and Ann. Other tokens are passed over one
            // at a time, and a key without a value ends the walk with its field unchanged.
            vx::String* target = token == vx::String("id")     ? &gFBMeID
                                 : token == vx::String("name") ? &gFBMeName
                                                               : nullptr;
            if (target != nullptr)
            {
                vx::String value;
                if (!NextToken(buffer, value))
                    break;
                *target = value;
            }
        }
        FBLog("gRLStr=" + Utf8(buffer) + " / " + Utf8(gFBMeID) + " / " + Utf8(gFBMeName));
        // The id alone decides success; a missing name is accepted.
        if (gFBMeID.Length() > 0)
        {
            LoginStatus() = 0;
            gFBGetIDStatus = 3;
            return;
        }
    }
    else
    {
        FBLog("FBGetIDHandler error");
        if (error.Length() == 0)
            FBLog("error=empty");
    }
    // Both an error and a reply without an id end here, with state and step failing together.
    LoginStatus() = -1;
    gFBGetIDStatus = 4;
}

void FBF::FBGetFriendHandler(const vx::String& error, const GraphValue& result)
{
    FBLog("FBGetFriendHandler" + Utf8(error));
    if (!error.IsNull())
    {
        LoginStatus() = -1;
        gFBGetFriendStatus = 4;
        return;
    }
    New_ResultLogger::logObject(result);
    const int64_t count = New_ResultLogger::gRLCount;
    FBLog("gRLCount=" + std::to_string(count));
    FBLog("gRLStr=" + Utf8(New_ResultLogger::gRLStr));
    if (count > 0)
    {
        // Slots count from 1 and 0 stays unused, hence the extra element. The same holds for the
        // array handed to scripts.
        std::vector<vx::String> ids(size_t(count) + 1), flags(size_t(count) + 1);
        int64_t k = 0;
        vx::String& buffer = New_ResultLogger::gRLStr;
        vx::String token;
        while (NextToken(buffer, token))
        {
            const bool isId = token == vx::String("id");
            if (!isId && !(token == vx::String("installed")))
                continue;
            vx::String value;
            if (!NextToken(buffer, value))
                break;
            // A value holding "~" splits into more tokens than the count
            // promised; the extra ones are never stored past the end.
            if (isId)
            {
                if (k >= count)
                    break;
                ids[size_t(++k)] = value;
            }
            else if (k >= 1)
            {
                // A flag belongs to the id read last, so one that comes before any id is dropped.
                // A friend without a flag keeps an unset one and is not counted.
                flags[size_t(k)] = value;
            }
        }
        // The flagged friends are counted first because the array's length is fixed when it is
        // made.
        int32_t installed = 0;
        for (int64_t i = 1; i <= count; ++i)
            installed += flags[size_t(i)] == vx::String("True");
        // With flags True, none and True for three friends, installed is 2, the array has three
        // slots, and the first and third ids land in slots 1 and 2.
        gFBFriendID = vx::New<vx::Array<vx::String>>(installed + 1);
        int32_t c = 0;
        for (int64_t i = 1; i <= count; ++i)
            if (flags[size_t(i)] == vx::String("True"))
            {
                (*gFBFriendID)[++c] = ids[size_t(i)];
                FBLog("OK" + Utf8(ids[size_t(i)]));
            }
        gFBNoofFriend = c;
        FBLog("OK" + std::to_string(c));
    }
    // A reply that lists no friends is a success as well; only an error fails this job.
    LoginStatus() = 0;
    gFBGetFriendStatus = 3;
}

// --- The plug-in stand-in -----------------------------------------------------------

FBF::Plugin& FBF::SocialPlugin()
{
    // Built at the first call and kept for the whole run, so the plug-in's service address is read
    // from the environment just once.
    static Plugin plugin = [] {
        Plugin fresh;
        fresh.picture = PaintedPicture;
        fresh.serviceAddress = ServiceAddressSetting();
        return fresh;
    }();
    return plugin;
}

std::string FBF::ServiceAddressSetting()
{
    // An unset variable gives an empty address, on which the plug-in only records its calls and
    // sends nothing.
    const char* value = std::getenv(kServiceAddressVariable);
    std::string address = value != nullptr ? value : "";
    // Callers add their own "/" before the path, so trailing ones are removed here; a value made
    // of slashes alone counts as unset.
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    return address;
}

vx::String FBF::GraphAddressSetting()
{
    const std::string service = ServiceAddressSetting();
    // This address ends in "/", unlike ServiceAddressSetting's, so paths are joined to it
    // directly.
    return service.empty() ? vx::String("https://graph.social.invalid/") : vx::String(service + "/");
}

// --- The plug-in's requests to the social service --------------------------------------

namespace
{
std::string ServiceFormValue(const std::string& text)
{
    // Escaping keeps an "&" or "=" inside a value from being read as the start of another form
    // field.
    return Utf8(VexelEngine::WWW::EscapeURL(vx::String(text)));
}

vx::Ref<VexelEngine::WWW> ServicePost(const std::string& url, const std::string& form)
{
    vx::Ref<vx::Array<uint8_t>> body = vx::New<vx::Array<uint8_t>>(int32_t(form.size()));
    // The bytes are copied as they are, so the body's length matches the form's even when it holds
    // characters beyond ASCII.
    for (size_t i = 0; i < form.size(); ++i)
        (*body)[int32_t(i)] = uint8_t(form[i]);
    return vx::New<VexelEngine::WWW>(vx::String(url), body, nullptr);
}

// The reply's error, empty when the request succeeded with a JSON value
// (then in reply) that is not the service's error record.
std::string ServiceReply(const vx::Ref<VexelEngine::WWW>& request, FBF::GraphValue& reply)
{
    // Cleared first, so that a failed transfer leaves the caller an empty value and nothing from
    // an earlier reply.
    reply = FBF::GraphValue();
    const vx::String error = request->error();
    if (!error.IsNull() && error.Length() > 0)
        return Utf8(error);
    const vx::Ref<vx::Array<uint8_t>> bytes = request->bytes();
    std::string text;
    if (bytes)
        for (int32_t i = 0; i < bytes->Length(); ++i)
            text += char((*bytes)[i]);
    if (!FBF::GraphValue::Parse(text, reply))
        return "unreadable reply";
    // An error record whose message is "expired" returns that word. One that is plain text or has
    // no message returns "refused", since an empty result would mean success.
    if (reply.Find("error") != nullptr)
    {
        const FBF::GraphValue* message = reply.Find("error")->Find("message");
        // message points into reply, so its text must be copied before reply is cleared.
        const std::string said = message != nullptr ? message->Text() : std::string();
        reply = FBF::GraphValue();
        return said.empty() ? "refused" : said;
    }
    return std::string();
}
}

void FBF::Plugin::Login()
{
    calls.push_back("login");
    if (serviceAddress.empty())
        return;
    sessionToken.clear();
    // An empty permission is how Pump tells a log-in reply from a reauthorization reply.
    sessionRequestPermission.clear();
    // Only one session request is held at a time; a new log-in takes the place of one still
    // waiting, whose reply is then never handled.
    sessionRequest = ServicePost(serviceAddress + "/login", "app_id=" + ServiceFormValue(appID));
}

void FBF::Plugin::Reauthorize(const std::string& permission)
{
    calls.push_back("reauthorize " + permission + " 20");
    if (serviceAddress.empty())
        return;
    sessionRequestPermission = permission;
    sessionRequest = ServicePost(serviceAddress + "/me/permissions", "permission=" + ServiceFormValue(permission) +
                                                                         "&access_token=" +
                                                                         ServiceFormValue(sessionToken));
}

void FBF::Plugin::Request(const std::string& path, Completion handler)
{
    calls.push_back("graph " + path);
    // Without a service the entry has no request. Pump passes over it, and it stays in the list
    // until Complete answers it.
    Pending next{path, handler, nullptr};
    // The token joins an existing query with "&", as for "me?fields=id,name", and starts one with
    // "?" on a path that has none.
    if (!serviceAddress.empty())
        next.request = vx::New<VexelEngine::WWW>(vx::String(serviceAddress + "/" + path +
                                                            (path.find('?') == std::string::npos ? "?" : "&") +
                                                            "access_token=" + ServiceFormValue(sessionToken)));
    pending.push_back(next);
}

void FBF::Plugin::Post(Completion handler)
{
    calls.push_back("post");
    Pending next{"me/feed", handler, nullptr};
    if (!serviceAddress.empty())
    {
        // These names pair by position with the texts Update puts in lastPost; changing the order
        // of one list means changing the other.
        static const char* const kFields[] = {"message", "link", "name", "picture", "caption"};
        std::string form = "access_token=" + ServiceFormValue(sessionToken);
        for (size_t i = 0; i < lastPost.size() && i < std::size(kFields); ++i)
            form += std::string("&") + kFields[i] + "=" + ServiceFormValue(lastPost[i]);
        next.request = ServicePost(serviceAddress + "/me/feed", form);
    }
    pending.push_back(next);
}

void FBF::Plugin::Logout()
{
    calls.push_back("logout");
    if (serviceAddress.empty() || sessionToken.empty())
        return;
    // Nothing waits for the reply: the token is forgotten here at once.
    const vx::Ref<VexelEngine::WWW> request =
        ServicePost(serviceAddress + "/logout", "access_token=" + ServiceFormValue(sessionToken));
    (void)request;
    // The token is cleared only after the form above has been built from it. The permissions go
    // with it, as they belong to that session.
    sessionToken.clear();
    sessionPermissions.clear();
}

void FBF::Plugin::Pump()
{
    if (sessionRequest && sessionRequest->isDone())
    {
        // Taken first: an event handler may start the next log-in.
        const vx::Ref<VexelEngine::WWW> done = sessionRequest;
        const std::string permission = sessionRequestPermission;
        sessionRequest = nullptr;
        sessionRequestPermission.clear();
        GraphValue reply;
        std::string error = ServiceReply(done, reply);
        done->Dispose();
        if (permission.empty())
        {
            const GraphValue* token = reply.Find("access_token");
            // A reply without an error must still bring a non-empty text token; otherwise it
            // becomes a log-in failure. That is also why token can be used without a test further
            // down.
            if (error.empty() && (token == nullptr || token->kind != GraphValue::Kind::Text || token->text.empty()))
                error = "no session token";
            if (!error.empty())
            {
                RaiseLoginFailed(vx::String(error));
                // Finished graph requests then wait for the next Pump.
                return;
            }
            sessionToken = token->text;
            sessionPermissions.clear();
            if (const GraphValue* granted = reply.Find("permissions"))
                for (const GraphValue& name : granted->list)
                    if (name.kind == GraphValue::Kind::Text)
                        sessionPermissions.push_back(name.text);
            // Raised last, so that listeners already find the token and permissions of the new
            // session.
            RaiseSessionOpened();
        }
        else if (error.empty())
        {
            // Recorded before the event, so that a permission check made after it finds the name.
            sessionPermissions.push_back(permission);
            RaiseReauthorizationSucceeded();
        }
        else
            RaiseReauthorizationFailed(vx::String(error));
    }
    // The index moves on only past entries still waiting. After an erase the next entry has slid
    // into the same place.
    for (size_t i = 0; i < pending.size();)
    {
        if (!pending[i].request || !pending[i].request->isDone())
        {
            ++i;
            continue;
        }
        // The entry is copied and removed before its handler runs, because a handler may add
        // requests, and growing the list would invalidate a reference into it.
        const Pending done = pending[i];
        pending.erase(pending.begin() + std::ptrdiff_t(i));
        GraphValue reply;
        const std::string error = ServiceReply(done.request, reply);
        done.request->Dispose();
        done.handler(error.empty() ? vx::String() : vx::String(error), reply);
    }
}

bool FBF::Plugin::Complete(const vx::String& error, const GraphValue& result)
{
    // Answers the oldest waiting request with a given result, in the order they were made, and
    // returns false when none waits. The entry leaves the list first, for the same reason as in
    // Pump.
    if (pending.empty())
        return false;
    const Pending next = pending.front();
    pending.erase(pending.begin());
    next.handler(error, result);
    return true;
}

void FBF::Plugin::Raise(const std::function<void(New_FacebookEventListener&)>& event)
{
    // A handler may disable listeners (its own or another's): walk a copy
    // and skip those no longer subscribed.
    const std::vector<New_FacebookEventListener*> snapshot = listeners;
    // Pointers are compared with the live list before use, so a listener removed by an earlier one
    // is not called. One added during the event is not in the copy and hears only later events.
    for (New_FacebookEventListener* listener : snapshot)
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
            event(*listener);
}

void FBF::Plugin::RaiseSessionOpened()
{
    Raise([](New_FacebookEventListener& l) { l.sessionOpenedEvent(); });
}
void FBF::Plugin::RaiseLoginFailed(const vx::String& error)
{
    Raise([&](New_FacebookEventListener& l) { l.loginFailedEvent(error); });
}
void FBF::Plugin::RaiseReauthorizationSucceeded()
{
    Raise([](New_FacebookEventListener& l) { l.reauthorizationSucceededEvent(); });
}
void FBF::Plugin::RaiseReauthorizationFailed(const vx::String& error)
{
    Raise([&](New_FacebookEventListener& l) { l.reauthorizationFailedEvent(error); });
}

// --- Picture downloads ------------------------------------------------------------------

vx::Ref<FBFPictureDownload> FBFPictureDownload::Start(const vx::String& url, int32_t threadPriority)
{
    vx::Ref<FBFPictureDownload> download = vx::New<FBFPictureDownload>();
    download->url = url;
    download->threadPriority = threadPriority;
    FBF::SocialPlugin().downloads.push_back(Utf8(url));
    if (!FBF::SocialPlugin().serviceAddress.empty())
        download->m_Request = vx::New<VexelEngine::WWW>(url);
    return download;
}

void FBFPictureDownload::Answer()
{
    const FBF::Plugin& plugin = FBF::SocialPlugin();
    // The result is settled once and never changes afterwards. While holdDownloads is set, even a
    // finished request stays unanswered.
    if (m_Done || plugin.holdDownloads)
        return;
    if (m_Request)
    {
        if (!m_Request->isDone())
            return;
        m_Done = true;
        // The move leaves m_Request empty, so the finished request is released when this call
        // ends.
        const vx::Ref<VexelEngine::WWW> request = std::move(m_Request);
        const vx::String error = request->error();
        const vx::Ref<vx::Array<uint8_t>> bytes = request->bytes();
        static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        // The length is tested first, so a reply shorter than the signature is refused without
        // reading past its end.
        bool png = bytes && bytes->Length() >= 8;
        for (int32_t i = 0; png && i < 8; ++i)
            png = (*bytes)[i] == kPngSignature[i];
        // A transfer error outranks the signature test, so its own text is reported rather than
        // "not a picture".
        if (!error.IsNull() && error.Length() > 0)
            m_Error = error;
        else if (!png)
            m_Error = "not a picture";
        else
        {
            // A PNG that does not decode gives the small fallback picture,
            // which the friends page never shows in place of its own.
            m_Texture = request->texture();
            if (!m_Texture)
                m_Error = "no picture";
        }
        request->Dispose();
        return;
    }
    m_Done = true;
    // A set downloadError makes each download without a request fail with that text, before a
    // picture is painted.
    if (!plugin.downloadError.empty())
    {
        m_Error = plugin.downloadError;
        return;
    }
    m_Texture = plugin.picture ? plugin.picture(Utf8(url)) : vx::Ref<vx::ScriptObject>();
    if (!m_Texture)
        m_Error = "no picture";
}

bool FBFPictureDownload::isDone()
{
    // Nothing advances by itself: each poll does the work, and a caller that never asks isDone
    // never gets a picture or an error.
    Answer();
    return m_Done;
}

// Neither this nor texture() polls. Until isDone has returned true the error is still unset and
// the texture null, which says nothing about the outcome.
vx::String FBFPictureDownload::error() { return m_Error; }
vx::Ref<vx::ScriptObject> FBFPictureDownload::texture() { return m_Done ? m_Texture : vx::Ref<vx::ScriptObject>(); }

namespace
{
// The stand-in's picture: a square in a colour drawn from the address.
vx::Ref<vx::ScriptObject> PaintedPicture(const std::string& url)
{
    using VexelEngine::Texture2D;
    const size_t hash = std::hash<std::string>()(url);
    vx::Ref<Texture2D> picture = Texture2D::Create(50, 50, VexelEngine::TextureFormat_RGBA32, false);
    if (!picture)
        return nullptr;
    // The hash's three lowest bytes become red, green and blue: ff, 80 and 00 give 1.0, about 0.5
    // and 0. The same address gives the same colour throughout a run.
    const VexelEngine::Color colour(float(hash & 0xff) / 255.0f, float((hash >> 8) & 0xff) / 255.0f,
                                    float((hash >> 16) & 0xff) / 255.0f, 1.0f);
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 50; ++x)
            picture->SetPixel(x, y, colour);
    picture->Apply();
    return picture;
}
}

// --- Initial state and registration ---------------------------------------------------

void FBF::ClassInit()
{
    gFBMeID = "";
    // An empty array rather than null, so its length can be read before the first friends job.
    gFBFriendID = vx::New<vx::Array<vx::String>>(0);
    gFBNoofFriend = 0;
    gFBType = 0;
    gFBDisplayMsgBox = false;
    gFBPostStatus = 0;
    gFBGetIDStatus = 0;
    gFBGetFriendStatus = 0;
    gFBPostMsg = "";
    gFBPostLink = "";
    gFBPostLinkName = "";
    gFBPostLinkToImage = "";
    gFBPostCaption = "";
    gFBMeName = "";
    gFBLoginBox = 0;
    gFBTimeoutInterval = 2500.0f;
    // Its one entry stays unset until Update writes the permission's name just before asking for
    // it.
    permissions = vx::New<vx::Array<vx::String>>(1);
}

namespace
{
// The comma expression runs ClassInit while the program's statics are set up and yields true; the
// registration below names the constant so that it counts as used.
const bool kFBFClassInitialised = (FBF::ClassInit(), true);
}

VX_REGISTER_CLASS(FBF, "", "Assembly-CSharp.dll")
{
    (void)kFBFClassInitialised;
    VX_FIELD(gFBMeID);
    VX_FIELD(gFBFriendID);
    VX_FIELD(gFBNoofFriend);
    // The session's own members.
    VX_METHOD(FacebookInit);
    VX_METHOD(FacebookLogin);
    VX_METHOD(FacebookLogout);
    VX_METHOD(Update);
    VX_METHOD(OnGUI);
    VX_METHOD(OnApplicationPause);
    VX_METHOD(FBTimeoutLogout);
    // The job's steps are open to scripts, but the log-in state is not among these fields, as it
    // lives in New_ResultLogger.
    VX_FIELD(gFBType);
    VX_FIELD(gFBDisplayMsgBox);
    VX_FIELD(gFBPostStatus);
    VX_FIELD(gFBGetIDStatus);
    VX_FIELD(gFBGetFriendStatus);
    VX_FIELD(gFBPostMsg);
    VX_FIELD(gFBPostLink);
    VX_FIELD(gFBPostLinkName);
    VX_FIELD(gFBPostLinkToImage);
    VX_FIELD(gFBPostCaption);
    VX_FIELD(gFBMeName);
    VX_FIELD(gFBLoginBox);
    VX_FIELD(gFBTimeoutInterval);
    VX_FIELD(permissions);
    VX_FIELD(lTimeElapsed);
    VX_FIELD(gFBGraphAddress);
}

VX_REGISTER_CLASS(FBFPictureDownload, "", "Assembly-CSharp.dll")
{
    VX_METHOD(isDone);
    VX_METHOD(error);
    VX_METHOD(texture);
    VX_FIELD(url);
    VX_FIELD(threadPriority);
}
