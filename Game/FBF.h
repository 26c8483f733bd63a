// FBF: the game's social-network session. It runs one job at a time (a
// feed post, the player's own id and name, the friends who also play)
// over the social-network plug-in: log-in, the publishing permission,
// then the job's one request, each step with its frame-time time-out. The
// results stay in the class-level fields for the life of the process.
//
// The social network is not reachable from here, so the plug-in is a
// small one of ours (FBF::Plugin): it records what the game asked of it,
// keeps the session's permissions and the pending completions, and raises
// its events only when told to; nothing claims to reach a real network.
// When the social service's address is set (the local service of the game
// server tool), the plug-in sends log-in, permission, graph and feed
// requests and the picture downloads to it through web requests instead,
// and delivers their replies from the per-frame step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/WWW.h"

class New_FacebookEventListener;

// A profile picture's download through the social-network stand-in: it
// starts at once for its address; the stand-in answers when the download
// is first looked at (unless it holds its downloads), with a picture or an
// error text. A null error means success. With the social service set the
// download is a web request, done when the request is: an error reply or
// bytes that are no PNG fail it.
class FBFPictureDownload : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(FBFPictureDownload, vx::ScriptObject)

    static vx::Ref<FBFPictureDownload> Start(const vx::String& url, int32_t threadPriority);
    bool isDone();
    vx::String error();
    vx::Ref<vx::ScriptObject> texture();

    vx::String url;
    int32_t threadPriority = 2;

private:
    void Answer();
    bool m_Done = false;
    vx::Ref<VexelEngine::WWW> m_Request;
    vx::String m_Error;
    vx::Ref<vx::ScriptObject> m_Texture;
};

class FBF : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(FBF, VexelEngine::MonoBehaviour)

    // Every field back to its initial value.
    static void ClassInit();

    // The player's social-network id; empty until known.
    static inline vx::String gFBMeID = "";
    // The friends' ids in elements 1 to gFBNoofFriend (element 0 unused).
    static inline vx::Ref<vx::Array<vx::String>> gFBFriendID;
    static inline int64_t gFBNoofFriend = 0;

    // --- The session (one job at a time) ---------------------------------------
    // A parsed graph response as the plug-in hands it over: a map of names
    // to values, lists for arrays, texts and booleans.
    struct GraphValue
    {
        enum class Kind
        {
            Null,
            Text,
            Boolean,
            List,
            Map
        };
        Kind kind = Kind::Null;
        std::string text;
        bool boolean = false;
        std::vector<GraphValue> list;
        std::vector<std::pair<std::string, GraphValue>> map;

        // Made where the value is complete: a pair holding one needs that.
        GraphValue();
        GraphValue(const GraphValue&);
        GraphValue(GraphValue&&) noexcept;
        GraphValue& operator=(const GraphValue&);
        GraphValue& operator=(GraphValue&&) noexcept;
        ~GraphValue();

        static GraphValue Of(std::string text);
        static GraphValue Of(bool value);
        static GraphValue List(std::vector<GraphValue> items);
        static GraphValue Map(std::vector<std::pair<std::string, GraphValue>> entries);
        // The entry of a map under the name; null when absent or not a map.
        const GraphValue* Find(const std::string& name) const;
        // The ordinary text form: texts as they are, booleans "True" or
        // "False"; a list, a map or nothing reads as the empty text.
        std::string Text() const;
        // Reads a whole JSON text (numbers become texts as written); false,
        // with a null value, for anything else.
        static bool Parse(const std::string& json, GraphValue& out);
    };
    // A completion: the error (null on success) and the parsed result.
    using Completion = void (*)(const vx::String& error, const GraphValue& result);

    static void FacebookInit(const vx::String& lAppID);
    // Starts a job (2 post, 3 own id, 5 friends) unless one is running or a
    // failure has not been acknowledged (status not 0).
    static void FacebookLogin(int32_t lType, bool lDisplayMsgBox, bool lLogin);
    static void FacebookLogout();
    // Per frame: the frame time, then the step of the session's status.
    void Update();
    void OnGUI();
    void OnApplicationPause();
    void FBTimeoutLogout();
    static void FBPostImageHandler(const vx::String& error, const GraphValue& result);
    static void FBGetIDHandler(const vx::String& error, const GraphValue& result);
    static void FBGetFriendHandler(const vx::String& error, const GraphValue& result);

    static inline int32_t gFBType = 0;
    static inline bool gFBDisplayMsgBox = false;
    static inline int32_t gFBPostStatus = 0;
    static inline int32_t gFBGetIDStatus = 0;
    static inline int32_t gFBGetFriendStatus = 0;
    static inline vx::String gFBPostMsg = "";
    static inline vx::String gFBPostLink = "";
    static inline vx::String gFBPostLinkName = "";
    static inline vx::String gFBPostLinkToImage = "";
    static inline vx::String gFBPostCaption = "";
    static inline vx::String gFBMeName = "";
    static inline int32_t gFBLoginBox = 0;
    static inline float gFBTimeoutInterval = 2500.0f;
    static inline vx::Ref<vx::Array<vx::String>> permissions;
    // The social service's address is a deployment setting: the
    // environment variable VEXEL_SOCIAL_SERVICE_ADDRESS (./run points it at
    // the local service, "http://127.0.0.1:18031"); unset, the plug-in
    // answers in-process.
    static constexpr const char* kServiceAddressVariable = "VEXEL_SOCIAL_SERVICE_ADDRESS";
    static std::string ServiceAddressSetting();
    // The graph address before a friend's id and "/picture": the social
    // service's when it is set; else one the stand-in never reaches.
    static vx::String GraphAddressSetting();
    static inline vx::String gFBGraphAddress = GraphAddressSetting();

    // The frame's duration in milliseconds, consumed by the first GUI pass.
    float lTimeElapsed = 0.0f;

    // --- The plug-in --------------------------------------------------------------
    struct Plugin
    {
        // Every operation asked for, in order: "init", "login", "permissions",
        // "reauthorize publish_actions 20", "graph <path>", "post", "logout".
        std::vector<std::string> calls;
        // The permissions of the open session.
        std::vector<std::string> sessionPermissions;
        // The requests whose completion has not been delivered, in order.
        struct Pending
        {
            std::string path;  // "me/feed" for a post
            Completion handler = nullptr;
            // The request to the social service carrying it, when one is set.
            vx::Ref<VexelEngine::WWW> request;
        };
        std::vector<Pending> pending;
        // The last feed post's message, link, link name, picture and caption.
        std::vector<std::string> lastPost;
        // The enabled listeners, in subscription order.
        std::vector<New_FacebookEventListener*> listeners;
        // Picture downloads: the addresses asked for, in order; while held
        // none is answered; a non-empty error fails each answer; else the
        // picture for the address (the default paints one of 50 by 50
        // pixels in a colour of its own; none fails the download).
        std::vector<std::string> downloads;
        bool holdDownloads = false;
        std::string downloadError;
        std::function<vx::Ref<vx::ScriptObject>(const std::string& url)> picture;

        // The social service's address without a closing "/"; empty: the
        // plug-in answers in-process.
        std::string serviceAddress;
        std::string appID;
        // The service's session token; empty when logged out.
        std::string sessionToken;
        // The log-in or permission request in flight, and the permission it asks.
        vx::Ref<VexelEngine::WWW> sessionRequest;
        std::string sessionRequestPermission;

        // The operations; each is recorded and, with the service set, sent.
        void Login();
        void Reauthorize(const std::string& permission);
        void Request(const std::string& path, Completion handler);
        void Post(Completion handler);
        void Logout();
        // Delivers what the service has answered: the session's events, then
        // every finished request's completion (a reply that is an error or
        // no JSON completes with an error).
        void Pump();
        // Delivers the oldest pending completion; false when none waits.
        bool Complete(const vx::String& error, const GraphValue& result);
        // Raises an event at every enabled listener (a listener disabled by
        // an earlier one in the same pass hears nothing).
        void RaiseSessionOpened();
        void RaiseLoginFailed(const vx::String& error);
        void RaiseReauthorizationSucceeded();
        void RaiseReauthorizationFailed(const vx::String& error);
        void Raise(const std::function<void(New_FacebookEventListener&)>& event);
    };
    static Plugin& SocialPlugin();
};
