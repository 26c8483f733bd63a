// NetF: the transport of the game server client. One request at a time
// travels over a TCP connection of its own: a connect thread (one of ten
// slots) opens it, the per-frame step on the main thread writes the
// request and counts each phase's time-out in frame time, and a receive
// thread collects the reply up to its end character. The main thread
// learns the outcome by polling gNetStatus; gNetError and the received
// text are final before the status returns to 0.
//
// Workers never stop one another: a time-out only records the error and
// closes. A worker whose request is no longer the current one (a newer
// request replaced it, or it already ended) leaves the shared state alone
// and closes its own connection.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"

// The class is a behaviour so that a scene runs its per-frame step: every
// scene whose screens send requests holds one (the data builder puts it
// there); its state is class-level, so one running instance is enough.
class NetF : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(NetF, VexelEngine::MonoBehaviour)

    static constexpr int32_t kSlots = 10;
    // The longest reply kept: a reply that grows beyond it ends the request
    // as one without a complete reply.
    static constexpr size_t kMaxReplyBytes = 1 << 20;

    // Starts a request to lIPAddress:lPort: resets the state whatever it is
    // and starts a connect thread in the first free slot, adding 5 seconds
    // to the time-out for each busy slot before it; with all ten busy no
    // thread starts and the request times out. Main thread only.
    static void NetConnect(const vx::String& lIPAddress, int32_t lPort, const vx::String& lSendMsg,
                           float lTimeout);
    // The per-frame step, run by the engine once a frame on the main
    // thread: Step with the frame's Time.deltaTime.
    void Update();
    // The per-frame step for a frame of lDeltaTime seconds: counts the
    // phase's time-out, and once connected writes the request and starts
    // the receive thread. A time that is not a number, negative or infinite
    // counts as none (it would stop the time-out for good).
    static void Step(float lDeltaTime);
    // Ends the current request: closes its connection, sets gNetFinish and
    // gNetStatus 0. Any thread.
    static void NetClose();

    // Closes the transport and waits for every worker to end, a connect
    // still under way included (it is abandoned): at process exit and
    // between tests. The transport works again afterwards.
    static void Shutdown();

    // 0 no request open, 1 connecting, 2 connected, 3 request written.
    static inline std::atomic<int32_t> gNetStatus{0};
    // 0 success (or no outcome yet), 1 no connection, 2 request not
    // written, 3 no complete reply.
    static inline std::atomic<int32_t> gNetError{0};
    static inline std::atomic<bool> gNetFinish{false};
    // Everything received for the current or last request, each byte above
    // 127 read as "?".
    static vx::String gNetReceiveStr();

    // The request's settings and its phase clock (main thread).
    static inline vx::String gNetIP = "";
    static inline int32_t gNetPort = 0;
    static inline vx::String gNetSendMsg = "";
    static inline float gNetTimeout = 0;
    static inline float gNetTimeInterval = 0;
    // The slot of the current request's connect thread; -1 when none was
    // free.
    static inline std::atomic<int32_t> gThreadNo{0};

    // Whether the connect thread of slot i is still running.
    static bool SlotBusy(int32_t i);
};
