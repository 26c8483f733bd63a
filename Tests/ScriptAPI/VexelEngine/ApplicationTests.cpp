// Application, SystemInfo, iPhone and Screen as scripts call them: each
// member through its registered native function.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Host/MotionSensors.h"
#include "Platform/Host/ScreenManagerIPhone.h"
#include "Platform/Host/DeviceInfo.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Platform/Host/DeviceInfo.h"
#include "Platform/Host/OpenURL.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UserAuthorizationManager.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedTempFolder.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_ScriptAPI_VexelEngine_ApplicationTests
{
using namespace VexelEngine;

namespace
{
class ApplicationTest : public ::testing::Test
{
protected:
    // The script members go through native functions looked up in a registry, so it has to be
    // filled before the first test of the suite runs.
    static void SetUpTestSuite() { RegisterAllInternalCalls(); }
    void TearDown() override
    {
        // The log callback and the URL opener are static state. Left in place they would reach
        // into the next test, with references to locals that are gone.
        Application::RegisterLogCallback(nullptr);
        SetURLOpener(nullptr);
    }
};

// The message text of the script exception a call raises, or "".
template <class Call>
std::string RaisedMessage(Call call)
{
    try
    {
        call();
    }
    catch (const vx::VexelException& thrown)
    {
        return thrown.GetMessage().ToUTF8();
    }
    return "";
}

TEST_F(ApplicationTest, PlatformIsTheDevicePlayerAndNeverTheEditor)
{
    EXPECT_EQ(RuntimePlatform::REvudoVaveri, Application::platform());
    // The number is checked as well as the name, because scripts may have it stored or compiled
    // in.
    EXPECT_EQ(8, static_cast<int>(Application::platform()));
    EXPECT_FALSE(Application::isEditor());
    EXPECT_EQ(IsWorldPlaying(), Application::isPlaying());
}

// The device is read once per process: this is the only test that asks.
TEST_F(ApplicationTest, DeviceAnswersComeFromTheEmulatedDevice)
{
    ScopedTempFolder folder;
    // The environment is arranged before the first question, since the answers about the device
    // are kept for the rest of the process. The null model removes any override, leaving the
    // default device.
    ScopedEnvironment data("VEXEL_PERSISTENT_DATA_PATH", folder.Path().c_str());
    ScopedEnvironment model(kDeviceModelVariable, nullptr);
    // A list in order of preference: the first entry, pt-BR, decides, and its region is dropped to
    // give Portuguese.
    ScopedEnvironment language("LANGUAGE", "pt-BR:en");

    EXPECT_EQ(iPhoneGeneration::iPhone5, iPhone::generation());
    EXPECT_EQ(SystemLanguage::Portuguese, Application::systemLanguage());

    char host[256] = {};
    // One byte less than the array is offered, so the zero fill always leaves a terminator.
    ASSERT_EQ(0, gethostname(host, sizeof(host) - 1));
    EXPECT_EQ(host, SystemInfo::deviceName().ToUTF8());
    // The host's device has its gyroscope, known once the sensors have
    // started (with the engine's graphics).
    ResetMotionSensors();
    EXPECT_FALSE(SystemInfo::supportsGyroscope());
    VexelCoreMotionStart();
    EXPECT_TRUE(SystemInfo::supportsGyroscope());
    // The sensors' state is global, so it is put back to not started for the tests that follow.
    ResetMotionSensors();

    const std::string identifier = SystemInfo::deviceUniqueIdentifier().ToUTF8();
    // The identifier is made up on this side and so has no fixed value to compare with; its form
    // is checked, and then that the file and a second call agree with it.
    EXPECT_TRUE(IsWellFormedDeviceIdentifier(identifier)) << identifier;
    std::string stored;
    ASSERT_TRUE(ReadStringFromFile(&stored, folder / kDeviceIdentifierFileName));
    EXPECT_EQ(stored, identifier);
    EXPECT_EQ(identifier, SystemInfo::deviceUniqueIdentifier().ToUTF8());
}

TEST_F(ApplicationTest, PersistentDataPathIsCreatedOrEmpty)
{
    ScopedTempFolder folder;
    {
        // Three levels that do not exist yet, so asking for the path has to create the parents as
        // well.
        const std::string nested = folder / "a/b/Documents";
        ScopedEnvironment data("VEXEL_PERSISTENT_DATA_PATH", nested.c_str());
        EXPECT_EQ(nested, Application::persistentDataPath().ToUTF8());
        EXPECT_TRUE(IsDirectoryCreated(nested));
    }
    {
        // A folder that cannot be made: its parent is a file.
        ASSERT_TRUE(WriteBytesToFile("x", 1, folder / "file"));
        const std::string blocked = folder / "file/Documents";
        ScopedEnvironment data("VEXEL_PERSISTENT_DATA_PATH", blocked.c_str());
        const vx::String path = Application::persistentDataPath();
        // Failure gives an empty string, not a null one, so scripts can use the result without a
        // null check.
        EXPECT_FALSE(path.IsNull());
        EXPECT_EQ("", path.ToUTF8());
    }
}

std::vector<std::string> gOpened;
// A plain function with a global list, since it is handed to SetURLOpener by its address and
// cannot carry a reference to a local.
void RecordOpened(const std::string& url) { gOpened.push_back(url); }

TEST_F(ApplicationTest, OpenURLHandsOnOnlyWebAddresses)
{
    gOpened.clear();
    SetURLOpener(&RecordOpened);
    ScopedLogCapture log;
    Application::OpenURL(vx::String("https://example.com/store?id=1"));
    Application::OpenURL(vx::String("file:///etc/passwd"));
    Application::OpenURL(vx::String("--version"));
    Application::OpenURL(vx::String());
    EXPECT_EQ(std::vector<std::string>{"https://example.com/store?id=1"}, gOpened);
    // The three refusals are the file address, the text that looks like a command line option, and
    // the null string. None of them reaches the opener.
    EXPECT_EQ(3, log.Count("the address was refused"));
}

TEST_F(ApplicationTest, ScreenAnswersFromTheScreenManagerAndIsZeroWithoutOne)
{
    // Starts without a manager whatever ran before, and checks that the members answer zero
    // instead of failing.
    ReleaseScreenManager();
    EXPECT_EQ(0, Screen::width());
    EXPECT_EQ(0.0f, Screen::dpi());
    Screen::sleepTimeout(-1);  // nothing to tell

    ResetViewInfo();
    InitScreenManager();
    // Wider than high, so the orientation is expected to turn to landscape without any sensor
    // report.
    ViewInfo_OnViewResized(1136, 640, 1);
    EXPECT_EQ(1136, Screen::width());
    EXPECT_EQ(640, Screen::height());
    EXPECT_EQ(VexelEngine::ScreenOrientation(3), Screen::orientation());  // turned by its shape
    EXPECT_EQ(GetScreenManager().GetDPI(), Screen::dpi());
    // A timeout of -1 keeps the screen awake by switching the idle timer off; 0 switches it on
    // again.
    Screen::sleepTimeout(-1);
    EXPECT_FALSE(IsIdleTimerEnabled());
    Screen::sleepTimeout(0);
    EXPECT_TRUE(IsIdleTimerEnabled());
    ReleaseScreenManager();
    ResetViewInfo();
}

TEST_F(ApplicationTest, CaptureScreenshotQueuesThePathInThePersistentDataFolderWithAClampedFactor)
{
    ScopedTempFolder folder;
    ScopedEnvironment data("VEXEL_PERSISTENT_DATA_PATH", folder.Path().c_str());
    struct Case
    {
        int superSize;
        int queued;
    };
    // The factor is held between 0 and 16: 50 is queued as 16 and -3 as 0, while values inside the
    // range pass unchanged.
    const Case cases[] = {{0, 0}, {1, 1}, {3, 3}, {16, 16}, {50, 16}, {-3, 0}};
    for (const Case& c : cases)
    {
        Application::CaptureScreenshot(vx::String("shot.png"), c.superSize);
        EXPECT_TRUE(IsScreenshotQueued());
        EXPECT_EQ(c.queued, GetQueuedScreenshotSuperSize()) << c.superSize;
    }
    // Without a factor the request is queued with 0, and it replaces the earlier request, which
    // was never carried out.
    Application::CaptureScreenshot(vx::String("second.png"));
    EXPECT_EQ(0, GetQueuedScreenshotSuperSize());
    EXPECT_EQ(folder / "second.png", GetQueuedScreenshotPath());
    // Without a window rectangle nothing can be read: the request is used up.
    ScopedLogCapture log;
    UpdateCaptureScreenshot();
    EXPECT_FALSE(IsScreenshotQueued());
    EXPECT_EQ(1, log.Count("Failed to capture screen shot"));
}

// The sanitizers' allocators end the process on a size no process can have
// instead of failing the allocation.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VEXEL_APPLICATION_TESTS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VEXEL_APPLICATION_TESTS_SANITIZED 1
#endif
#endif

TEST_F(ApplicationTest, ASupersampledCaptureTooLargeForMemoryFailsTheCaptureOnly)
{
#ifdef VEXEL_APPLICATION_TESTS_SANITIZED
    // Ends the test here, so the allocation below is never tried under a sanitizer.
    GTEST_SKIP() << "the sanitizer's allocator aborts instead of failing";
#endif
    ScopedTempFolder folder;
    // 16 x 16 tiles of a million pixels square: about a petabyte.
    SetRenderManagerWindowRect(0.0f, 0.0f, 1.0e6f, 1.0e6f);
    // Queued directly with a full path, without going through the script member. 16 is the largest
    // factor that member would let through.
    QueueScreenshotPath(folder / "huge.png", 16);
    ScopedLogCapture log;
    // The failed allocation must stay inside the capture: it is logged and the request is dropped,
    // but no exception gets out to the frame loop.
    EXPECT_NO_THROW(UpdateCaptureScreenshot());
    // The window rectangle is global; emptied again, it is as other tests expect it.
    SetRenderManagerWindowRect(0.0f, 0.0f, 0.0f, 0.0f);
    FinishAllCaptureScreenshot();
    EXPECT_FALSE(IsScreenshotQueued());
    EXPECT_EQ(1, log.Count("Failed to capture screen shot"));
    EXPECT_FALSE(std::filesystem::exists(folder / "huge.png"));
}

TEST_F(ApplicationTest, UserAuthorizationReplyGrantsThePendingRights)
{
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    manager.SetPendingRequest(kUserAuthorizationWebCam | kUserAuthorizationMicrophone, nullptr);
    // The web cam and microphone bits together make 3. The reply moves them from pending to
    // granted, so the mode then reads 0.
    EXPECT_EQ(3, Application::GetUserAuthorizationRequestMode());
    Application::ReplyToUserAuthorizationRequest(true);
    EXPECT_EQ(0, Application::GetUserAuthorizationRequestMode());
    EXPECT_EQ(3, manager.GetGrantedRights());
}

// ---- The log handler --------------------------------------------------------

struct Received
{
    std::string condition;
    std::string stackTrace;
    VexelEngine::LogType type;
};

// The forwarder reaches the scripts only while the script manager exists,
// so each test has one.
class LogHandlerTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite() { RegisterAllInternalCalls(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // Made after the base SetUp, which has to prepare the object model before an object can be
        // created in it.
        manager = NewObject<MonoManager>();
    }
    void TearDown() override
    {
        // Unregistered before the base class tears the object model down, so messages logged on
        // the way are not forwarded to a handler whose vector is gone.
        Application::RegisterLogCallback(nullptr);
        ObjectModelTest::TearDown();
    }
    // The callback keeps a reference to the vector and not a copy, so the vector must outlive
    // every message logged while the callback is registered.
    vx::Ref<VexelEngine::LogCallback> Recorder(std::vector<Received>& into)
    {
        return vx::New<VexelEngine::LogCallback>([&into](const vx::String& condition, const vx::String& stackTrace, VexelEngine::LogType type) {
            into.push_back({condition.ToUTF8(), stackTrace.ToUTF8(), type});
        });
    }
    ScopedLogCapture console;  // keeps the test messages off the console
    MonoManager* manager = nullptr;
};

TEST_F(LogHandlerTest, NothingIsForwardedWhileThereIsNoScriptManager)
{
    std::vector<Received> received;
    Application::RegisterLogCallback(Recorder(received));
    LogString("with the manager");
    DestroySingleObject(manager);
    // Cleared at once, so the fixture does not keep a pointer to the destroyed manager.
    manager = nullptr;
    ASSERT_EQ(nullptr, GetMonoManagerPtr());
    LogString("without a manager");
    // The forwarder stays registered and speaks again once there is one.
    manager = NewObject<MonoManager>();
    // Arrives without a second RegisterLogCallback: the forwarder looks for the manager at each
    // message rather than once when it is registered.
    LogString("with a new manager");
    ASSERT_EQ(2u, received.size());
    EXPECT_EQ("with the manager", received[0].condition);
    EXPECT_EQ("with a new manager", received[1].condition);
    // The message itself still reached the log.
    EXPECT_EQ(1, console.Count("without a manager"));
}

TEST_F(LogHandlerTest, HandlerReceivesEachMainThreadMessageWithItsType)
{
    std::vector<Received> received;
    Application::RegisterLogCallback(Recorder(received));
    // The plain modes come first, then raw masks. In 0x4400, 0x4200 and 0x4100 the high bit is
    // shared, so the lower one decides between Log, Warning and Error. The two masks with 0x20000
    // give Exception, whatever their other bits say.
    const std::pair<int, VexelEngine::LogType> cases[] = {
        {kLogModeError, VexelEngine::LogType::Error},       {kLogModeAssert, VexelEngine::LogType::Assert},
        {kLogModeLog, VexelEngine::LogType::Log},           {kLogModeWarning, VexelEngine::LogType::Warning},
        {0x20104, VexelEngine::LogType::Exception},         {2052, VexelEngine::LogType::Error},
        {0x4400, VexelEngine::LogType::Log},                {0x4200, VexelEngine::LogType::Warning},
        {0x4100, VexelEngine::LogType::Error},              {0x1000, VexelEngine::LogType::Warning},
        {0x100000, VexelEngine::LogType::Error},            {0x20002, VexelEngine::LogType::Exception},
    };
    for (const auto& [mode, type] : cases)
    {
        // The mode is part of the text, so each message is unique and the last one received can be
        // matched to its case.
        const std::string message = "message " + std::to_string(mode);
        DebugStringToFile(message.c_str(), 0, "", 1, mode);
        ASSERT_FALSE(received.empty()) << mode;
        EXPECT_EQ(message, received.back().condition);
        EXPECT_EQ("", received.back().stackTrace);
        EXPECT_EQ(type, received.back().type) << mode;
    }
    // One call for each case: a message forwarded twice would pass the checks in the loop but not
    // this one.
    EXPECT_EQ(sizeof(cases) / sizeof(cases[0]), received.size());
}

TEST_F(LogHandlerTest, HandlerReceivesTheProcessedStackTrace)
{
    std::vector<Received> received;
    Application::RegisterLogCallback(Recorder(received));
    // Stands in for the step that produces the stack trace. It fills in two different texts, so
    // the check below shows that the handler is given the stripped one and not the full one.
    RegisterLogPreprocessor([](const std::string&, std::string& stripped, std::string& full, int, std::string&, int*,
                               int, int) {
        stripped = "Horse:Run () (at Horse.cs:12)\n";
        full = "full trace\n";
    });
    LogString("with a trace");
    // Removed before the first check, as a failing ASSERT would leave the test with the
    // preprocessor still installed.
    RegisterLogPreprocessor(nullptr);
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ("with a trace", received[0].condition);
    EXPECT_EQ("Horse:Run () (at Horse.cs:12)\n", received[0].stackTrace);
}

TEST_F(LogHandlerTest, MessageLoggedInsideTheHandlerDoesNotReachItAgain)
{
    std::vector<std::string> conditions;
    Application::RegisterLogCallback(
        vx::New<VexelEngine::LogCallback>([&conditions](const vx::String& condition, const vx::String&, VexelEngine::LogType) {
            conditions.push_back(condition.ToUTF8());
            // If this were forwarded, the handler would call itself without end.
            LogString("from inside the handler");
        }));
    LogString("first");
    LogString("second");
    // That "second" arrives shows the guard is lifted again once the handler returns, and does not
    // silence it after the first nested message.
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), conditions);
}

TEST_F(LogHandlerTest, MessagesFromOtherThreadsAreNotForwarded)
{
    std::vector<Received> received;
    Application::RegisterLogCallback(Recorder(received));
    std::thread worker([] { LogString("from a worker"); });
    // Joined before the main thread logs, so the worker's message has been handled in full and its
    // absence is no matter of timing.
    worker.join();
    LogString("from the main thread");
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ("from the main thread", received[0].condition);
}

TEST_F(LogHandlerTest, RegisteringNullUnregisters)
{
    std::vector<Received> received;
    Application::RegisterLogCallback(Recorder(received));
    LogString("heard");
    Application::RegisterLogCallback(nullptr);
    EXPECT_FALSE(Application::s_LogCallback);
    LogString("not heard");
    // The engine log has no forwarder left either.
    Application::s_LogCallback = Recorder(received);
    // The callback was put back by hand, without registering. Silence here shows that registering
    // null also removed the forwarder from the engine log, and did not merely empty the field.
    LogString("still not heard");
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ("heard", received[0].condition);
}

TEST_F(LogHandlerTest, CombinedHandlersRunInTheOrderCombined)
{
    std::vector<std::string> order;
    auto named = [&order](const char* name) {
        return vx::New<VexelEngine::LogCallback>(
            [&order, name](const vx::String&, const vx::String&, VexelEngine::LogType) { order.push_back(name); });
    };
    vx::Ref<VexelEngine::LogCallback> combined = VexelEngine::LogCallback::Combine(VexelEngine::LogCallback::Combine(named("a"), named("b")), named("c"));
    // Combining with null gives back the very same object, not a copy, so the first handler can be
    // added to an empty field.
    EXPECT_EQ(combined.Get(), VexelEngine::LogCallback::Combine(nullptr, combined).Get());
    Application::RegisterLogCallback(combined);
    LogString("once");
    // Nested combining keeps the order: (a, b) combined with c runs a, b, c, each once per
    // message.
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), order);
}

TEST_F(LogHandlerTest, CallLogCallbackPassesItsArgumentsUnchanged)
{
    std::vector<Received> received;
    // Set directly and not through RegisterLogCallback, so only CallLogCallback is tested and no
    // log message can add entries.
    Application::s_LogCallback = Recorder(received);
    Application::CallLogCallback(vx::String("cond"), vx::String("trace"), 4);
    Application::s_LogCallback = nullptr;
    // With no callback set the call does nothing, which is why only one entry is expected.
    Application::CallLogCallback(vx::String("ignored"), vx::String(""), 3);
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ("cond", received[0].condition);
    EXPECT_EQ("trace", received[0].stackTrace);
    // The plain number 4 passed above arrives as the enum value Exception.
    EXPECT_EQ(VexelEngine::LogType::Exception, received[0].type);
}

}
}  // namespace file_ScriptAPI_VexelEngine_ApplicationTests
