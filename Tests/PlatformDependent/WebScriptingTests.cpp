// The native-to-script message queue: delivery by object path and method
// in order of arrival, the log lines of the dropped messages, messages
// sent from several threads and during delivery, and argument conversion.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "PlatformDependent/CommonWebPlugin/WebScripting.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Runtime/Scripting/ScriptBridgeTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Built on first use and shared by all listeners. It has no lock, which holds because handlers run
// only inside ProcessSendMessages; sender threads merely queue and must not touch it.
std::vector<std::string>& Received()
{
    static std::vector<std::string> received;
    return received;
}

// Each handler records its tag with what it got, so one entry such as "child deep" proves both
// which component was reached and which text arrived.
class Listener : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Listener, vx::ScriptObject)
    void OnText(vx::String text) { Received().push_back(tag + " " + text.ToUTF8()); }
    // Takes no parameter, to show that a message with text still reaches such a method and the
    // text is discarded.
    void Silent() { Received().push_back(tag + " silent"); }
    // Answers synchronously through the queue, as a package may.
    void Answer(vx::String text)
    {
        // Recorded before the reply is sent, so the list would also show a reply delivered too
        // early, from inside the send.
        Received().push_back(tag + " answer " + text.ToUTF8());
        VexelSendMessage("Manager", "OnText", ("re: " + text.ToUTF8()).c_str());
    }
    // Waits for another thread that sends: must not block the queue.
    void WaitForWorker(vx::String)
    {
        Received().push_back(tag + " waits");
        // The join keeps this handler from returning until the worker's send has finished. If
        // delivery held a lock that sending needs, neither side could go on and the test would
        // hang.
        std::thread worker([] { VexelSendMessage("Manager", "OnText", "from worker"); });
        worker.join();
    }
    void DestroyOwner(vx::String)
    {
        Received().push_back(tag + " destroys");
        // Comes last because this listener sits on the object being destroyed; tag is read before,
        // and no member is used after.
        Vexel::DestroyObjectHighLevel(s_Owner);
    }

    std::string tag = "?";
    // A message carries only a string, so the object to destroy is passed here. Set it before
    // DestroyOwner is delivered.
    static inline Vexel::GameObject* s_Owner = nullptr;
};

VX_REGISTER_CLASS(Listener, "", "Assembly-CSharp.dll")
{
    VX_METHOD(OnText);
    VX_METHOD(Silent);
    VX_METHOD(Answer);
    VX_METHOD(WaitForWorker);
    VX_METHOD(DestroyOwner);
}

// Gives every test the same three objects, one tagged listener on each: Manager as an active root,
// Child beneath it, and Sleeping, which is inactive.
class WebScriptingTest : public ScriptBridgeTest
{
protected:
    void SetUp() override
    {
        ScriptBridgeTest::SetUp();
        Received().clear();
        // Runs before the nodes are made, so a leftover message addressed to "Manager" cannot
        // reach this test's listener.
        WebScripting::Get().ProcessSendMessages();  // nothing left from earlier tests
        Vexel::GameObject& manager = MakeNode("Manager");
        AddScript(manager, Make("manager"));
        Vexel::GameObject& child = MakeNode("Child", &manager);
        AddScript(child, Make("child"));
        Vexel::GameObject& sleeping = MakeNode("Sleeping", nullptr, false);
        AddScript(sleeping, Make("sleeping"));
    }
    void TearDown() override
    {
        // Drains while the test's objects still exist. The list is cleared afterwards because this
        // pass may itself add entries.
        WebScripting::Get().ProcessSendMessages();
        Received().clear();
        ScriptBridgeTest::TearDown();
    }
    static vx::Ref<Listener> Make(const std::string& tag)
    {
        vx::Ref<Listener> listener = vx::New<Listener>();
        listener->tag = tag;
        return listener;
    }
};
}

TEST_F(WebScriptingTest, MessagesReachTheNamedActiveObjectOrAreDroppedWithALine)
{
    struct Case
    {
        // Object and method may both be null; the rows expect null to act like an empty name, also
        // in the logged line.
        const char* object;
        const char* method;
        const char* message;
        std::vector<std::string> received;
        // Null means the row makes no check on the log, not that the log must be empty.
        const char* logged;
    };
    // A bare name matches at any depth, so "Child" is found under Manager, while a leading slash
    // anchors the path at the roots, so "/Child" is not. A null message arrives as empty text,
    // leaving just the tag and its space.
    const Case cases[] = {
        {"Manager", "OnText", "ad loaded", {"manager ad loaded"}, nullptr},
        {"Manager", "OnText", nullptr, {"manager "}, nullptr},
        {"Manager", "Silent", "ignored", {"manager silent"}, nullptr},
        {"Manager/Child", "OnText", "deep", {"child deep"}, nullptr},
        {"/Manager/Child", "OnText", "anchored", {"child anchored"}, nullptr},
        {"Child", "OnText", "by name", {"child by name"}, nullptr},
        {"/Child", "OnText", "not a root", {}, "SendMessage: object /Child not found!"},
        {"Sleeping", "OnText", "inactive", {}, "SendMessage: object Sleeping not found!"},
        {"Nobody", "OnText", "x", {}, "SendMessage: object Nobody not found!"},
        {"", "OnText", "x", {}, "SendMessage: object  not found!"},
        {nullptr, "OnText", "x", {}, "SendMessage: object  not found!"},
        {"Manager", "Missing", "x", {}, "SendMessage: object Manager does not have receiver for function Missing!"},
        {"Manager", nullptr, "x", {}, "SendMessage: object Manager does not have receiver for function !"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.object != nullptr ? c.object : "(null)");
        Received().clear();
        VexelSendMessage(c.object, c.method, c.message);
        // Holds for the failing rows too: names are resolved at delivery, not when the message is
        // sent.
        EXPECT_EQ(1, WebScripting::Get().QueuedMessageCount());
        EXPECT_TRUE(Received().empty());  // only queued
        ScopedLogCapture log;
        WebScripting::Get().ProcessSendMessages();
        EXPECT_EQ(c.received, Received());
        if (c.logged != nullptr)
        {
            EXPECT_EQ(1, log.Count(c.logged));
        }
        EXPECT_EQ(0, WebScripting::Get().QueuedMessageCount());
        // Never retried.
        WebScripting::Get().ProcessSendMessages();
        EXPECT_EQ(c.received, Received());
    }
}

TEST_F(WebScriptingTest, AnEmptyPassDoesNothingAndLogsNothing)
{
    ScopedLogCapture log;
    WebScripting::Get().ProcessSendMessages();
    EXPECT_TRUE(Received().empty());
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(WebScriptingTest, MessagesFromSeveralThreadsArriveOnceEachInTheOrderEachThreadSentThem)
{
    const int kThreads = 4;
    const int kPerThread = 250;
    // Holds the senders back until all of them exist, so that their sends overlap instead of
    // running one thread after another.
    std::atomic<bool> go{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([t, &go] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i)
                VexelSendMessage("Manager", "OnText", (std::to_string(t) + ":" + std::to_string(i)).c_str());
        });
    go.store(true);
    // Deliver while the senders run; every pass delivers whatever arrived.
    for (int pass = 0; pass < 50; ++pass)
        WebScripting::Get().ProcessSendMessages();
    for (std::thread& sender : senders)
        sender.join();
    // Must follow the joins: only then is everything queued, including what arrived after the last
    // of the 50 passes.
    WebScripting::Get().ProcessSendMessages();

    // 4 threads times 250 messages gives 1000 entries; a lost or doubled message changes the
    // total.
    ASSERT_EQ(size_t(kThreads * kPerThread), Received().size());
    std::vector<int> next(kThreads, 0);
    for (const std::string& line : Received())
    {
        const size_t colon = line.find(':');
        // For "manager 2:17" the text after the space starts with the thread number and stoi stops
        // at the colon, giving 2; the index below is 17.
        const int thread = std::stoi(line.substr(line.find(' ') + 1, colon));
        const int index = std::stoi(line.substr(colon + 1));
        EXPECT_EQ(next[thread], index) << line;
        // Continues from the index seen, so a single gap is reported once rather than for every
        // later line of that thread.
        next[thread] = index + 1;
    }
}

TEST_F(WebScriptingTest, AMainThreadAnswerDuringDeliveryArrivesInTheSamePassAfterTheCurrentMessage)
{
    VexelSendMessage("Manager", "Answer", "one");
    VexelSendMessage("Manager", "OnText", "two");
    WebScripting::Get().ProcessSendMessages();
    // The reply is queued while "one" is handled, behind the waiting "two", and the same pass goes
    // on until it is delivered as well.
    EXPECT_EQ((std::vector<std::string>{"manager answer one", "manager two", "manager re: one"}), Received());
    EXPECT_EQ(0, WebScripting::Get().QueuedMessageCount());
}

TEST_F(WebScriptingTest, AnotherThreadsMessageDuringDeliveryWaitsForTheNextPassWithoutBlocking)
{
    VexelSendMessage("Manager", "WaitForWorker", "");
    VexelSendMessage("Manager", "OnText", "after");
    WebScripting::Get().ProcessSendMessages();
    EXPECT_EQ((std::vector<std::string>{"manager waits", "manager after"}), Received());
    // The worker's message was accepted during the pass but left queued, unlike a reply sent from
    // the delivering thread.
    EXPECT_EQ(1, WebScripting::Get().QueuedMessageCount());
    WebScripting::Get().ProcessSendMessages();
    EXPECT_EQ("manager from worker", Received().back());
}

TEST_F(WebScriptingTest, EveryComponentWithTheMethodIsCalledUnlessTheFirstDestroysTheObject)
{
    Vexel::GameObject& pair = MakeNode("Pair");
    AddScript(pair, Make("first"));
    AddScript(pair, Make("second"));
    VexelSendMessage("Pair", "OnText", "hello");
    WebScripting::Get().ProcessSendMessages();
    EXPECT_EQ((std::vector<std::string>{"first hello", "second hello"}), Received());

    Received().clear();
    Listener::s_Owner = &pair;
    ScopedLogCapture log;
    VexelSendMessage("Pair", "DestroyOwner", "");
    WebScripting::Get().ProcessSendMessages();
    // The second listener has the method too, but its object is gone by its turn. The first call
    // still counts as a receiver, so no line is logged.
    EXPECT_EQ(std::vector<std::string>{"first destroys"}, Received());
    EXPECT_EQ(0, log.Count("does not have receiver"));
}

TEST_F(WebScriptingTest, ArgumentsConvertByKindAndArraysStopAtTheDepthBound)
{
    VariantValue number;
    number.kind = VariantValue::kInt;
    number.intValue = 7;
    const ScriptingObjectPtr boxedInt = WebScripting::ConvertArgument(number);
    ASSERT_TRUE(boxedInt);
    EXPECT_EQ(7, *static_cast<const int32_t*>(static_cast<vx::BoxedObject*>(boxedInt.Get())->Data()));
    VariantValue ratio;
    ratio.kind = VariantValue::kFloat;
    ratio.floatValue = 0.5f;
    const ScriptingObjectPtr boxedFloat = WebScripting::ConvertArgument(ratio);
    // 0.5 is exact in binary, so plain equality is enough.
    EXPECT_EQ(0.5f, *static_cast<const float*>(static_cast<vx::BoxedObject*>(boxedFloat.Get())->Data()));
    EXPECT_FALSE(WebScripting::ConvertArgument(VariantValue()));
    VariantValue unknown;
    // A kind the converter does not know gives a null object, the same as a default value.
    unknown.kind = 99;
    EXPECT_FALSE(WebScripting::ConvertArgument(unknown));

    // Eleven nested arrays: the innermost conversion is past the bound.
    VariantValue nested = VariantValue::Text("core");
    for (int depth = 0; depth < 10; ++depth)
    {
        VariantValue outer;
        outer.kind = VariantValue::kArray;
        // Copies the value built so far into a new one-element array; after ten rounds "core" lies
        // inside ten arrays, at the eleventh level.
        outer.arrayValue = {nested};
        nested = outer;
    }
    ScriptingObjectPtr level = WebScripting::ConvertArgument(nested);
    // Nine steps down from the outermost array reach the tenth, the innermost. Each level is
    // checked before it is dereferenced.
    for (int depth = 0; depth < 9; ++depth)
    {
        ASSERT_TRUE(level) << depth;
        level = (*static_cast<vx::Array<vx::Ref<vx::ScriptObject>>*>(level.Get()))[0];
    }
    ASSERT_TRUE(level);
    // The tenth array still has its element, but the text in it lay past the bound and became
    // null.
    EXPECT_FALSE((*static_cast<vx::Array<vx::Ref<vx::ScriptObject>>*>(level.Get()))[0]);
}
