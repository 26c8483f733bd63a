// A coroutine that yields a web request from the loopback server: it is
// resumed in the first delayed-call pass after the script update of the
// frame after the request is done, never in the frame it yielded; its wait
// keeps the request alive after the script handle lets go, and a disposed
// (cancelled) request never resumes it. Another natively owned object is
// not taken for a request.
#include "Tests/Runtime/Scripting/MonoBehaviourTestSupport.h"

#include "Platform/Host/WebTransport.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/WWW.h"
#include "ScriptAPI/VexelEngine/WWWBindings.h"
#include "Tests/Support/LoopbackHTTPServer.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Scripting_WWWCoroutineTests
{
using namespace MonoBehaviourTest;

namespace
{
class WWWCoroutineTest : public MonoBehaviourFixture
{
protected:
    void SetUp() override
    {
        MonoBehaviourFixture::SetUp();
        ASSERT_TRUE(server.Reachable()) << "these tests need the loopback interface up: nothing connects to 127.0.0.1";
        mono_add_internal_call("VexelEngine.WWW::InitWWW", reinterpret_cast<const void*>(&WWW_CUSTOM_InitWWW));
        mono_add_internal_call("VexelEngine.WWW::DestroyWWW", reinterpret_cast<const void*>(&WWW_CUSTOM_DestroyWWW));
        mono_add_internal_call("VexelEngine.WWW::get_isDone",
                               reinterpret_cast<const void*>(&WWW_Get_Custom_PropIsDone));
        host = &AddScript(&Lifecycle::StaticScriptClass());
        host->SetEnabled(false);
        TakeTrace();
    }
    void TearDown() override
    {
        // Connections of requests still held end with the fixture.
        handle = nullptr;
        MonoBehaviourFixture::TearDown();
    }

    vx::Ref<VexelEngine::WWW> Request(const char* target)
    {
        return vx::New<VexelEngine::WWW>(vx::String(server.URL(target)));
    }
    static WWW& NativeOf(const vx::Ref<VexelEngine::WWW>& handle) { return *static_cast<WWW*>(handle->m_Ptr); }
    // Moves the transfer on until the request is done (bounded).
    static bool PumpUntilDone(WWW& request)
    {
        for (int turn = 0; turn < 500 && !request.IsDone(); ++turn)
            PumpWebTransportWaiting(10);
        return request.IsDone();
    }
    ScriptingObjectPtr StartWaitingFor(const vx::Ref<VexelEngine::WWW>& request)
    {
        vx::Ref<vx::ScriptObject> yielded = request;
        return Start(*host, Steps("c", 1, [yielded](int) { return yielded; }));
    }

    MonoBehaviour* host = nullptr;
    vx::Ref<VexelEngine::WWW> handle;
    LoopbackHTTPServer server{[](const LoopbackRequest& request, const LoopbackHTTPServer::Writer& write) {
        if (request.target == "/slow")
        {
            write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nab");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            write("cd");
        }
        else
            write(LoopbackHTTPServer::Response(200, "OK", {}, "done"));
    }};
};
}

TEST_F(WWWCoroutineTest, ARequestDoneBeforeTheYieldResumesInTheNextFrameAfterTheUpdate)
{
    handle = Request("/fast");
    ASSERT_TRUE(PumpUntilDone(NativeOf(handle)));
    ASSERT_TRUE(StartWaitingFor(handle));
    EXPECT_EQ("c0", TakeTrace());
    Frame();
    EXPECT_EQ("S| F| U| cend L| E|", TakeTrace());
    EXPECT_EQ(0u, host->GetActiveCoroutineCount());
    // The wait's reference is gone with the wait.
    EXPECT_EQ(1, NativeOf(handle).GetRefCount());
}

TEST_F(WWWCoroutineTest, TheCoroutineWaitsFramesUntilTheRequestIsDone)
{
    handle = Request("/slow");
    ASSERT_TRUE(StartWaitingFor(handle));
    EXPECT_EQ(2, NativeOf(handle).GetRefCount());
    Frame();
    Frame();
    EXPECT_EQ("c0 S| F| U| L| E| S| F| U| L| E|", TakeTrace());
    ASSERT_TRUE(PumpUntilDone(NativeOf(handle)));
    Frame();
    EXPECT_EQ("S| F| U| cend L| E|", TakeTrace());
    EXPECT_EQ(1, NativeOf(handle).GetRefCount());
}

TEST_F(WWWCoroutineTest, ANativelyOwnedObjectOfAnotherClassIsWaitedOutForOneFrame)
{
    // Natively owned like a request handle, with no native record: taken
    // for a request it would be a disposed one, and never resume.
    vx::Ref<vx::ScriptObject> other = vx::New<vx::NativeOwnedObject>();
    ASSERT_TRUE(Start(*host, Steps("c", 1, [other](int) { return other; })));
    EXPECT_EQ("c0", TakeTrace());
    Frame();
    EXPECT_EQ("S| F| U| cend L| E|", TakeTrace());
    EXPECT_EQ(0u, host->GetActiveCoroutineCount());
}

TEST_F(WWWCoroutineTest, TheWaitKeepsTheRequestAliveAfterTheHandleLetsGoWithoutCancelling)
{
    handle = Request("/slow");
    WWW* native = &NativeOf(handle);
    ASSERT_TRUE(StartWaitingFor(handle));
    // The finalizer's path: the handle's reference goes, nothing is cancelled.
    WWW_CUSTOM_DestroyWWW(ScriptWWW(ScriptingObjectPtr(handle)), false);
    EXPECT_EQ(nullptr, handle->m_Ptr);
    EXPECT_EQ(1, native->GetRefCount());
    ASSERT_TRUE(PumpUntilDone(*native));
    Frame();
    EXPECT_EQ("c0 S| F| U| cend L| E|", TakeTrace());
    EXPECT_EQ(0u, host->GetActiveCoroutineCount());
}

TEST_F(WWWCoroutineTest, ADisposedRequestNeverResumesItsWaiter)
{
    handle = Request("/slow");
    WWW* native = &NativeOf(handle);
    // The test's own reference: the request outlives whatever ends its
    // wait, a failed connection included.
    native->Retain();
    ASSERT_TRUE(StartWaitingFor(handle));
    handle->Dispose();
    EXPECT_EQ(2, native->GetRefCount());
    for (int turn = 0; turn < 40; ++turn)
    {
        PumpWebTransportWaiting(5);
        Frame();
    }
    EXPECT_FALSE(native->IsDone());
    EXPECT_EQ(std::string::npos, TakeTrace().find("cend"));
    // Stopping the coroutines ends the wait and lets go of its reference.
    host->StopAllCoroutines();
    EXPECT_EQ(0u, host->GetActiveCoroutineCount());
    EXPECT_EQ(1, native->GetRefCount());
    native->Release();
}
}
