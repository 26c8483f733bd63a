// Camera capture in the shell over cameras of recorded frames: the device
// list, the preset and rate a request picks, a camera that refuses; frames
// reaching the engine's capture record as textures at each refresh, their
// size, their CPU copy bottom row first, their flip; pause and stop; the
// rotation against the game view; the permission answers; and the engine's
// camera texture over the shell through the player layer: its frames, and
// a machine without cameras, which it says once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "Classes/Vexel/CameraCapture.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/HostView.h"
#include "Platform/Host/TouchInput.h"
#include "Platform/MediaKit/V4L2Capture.h"
#include "PlatformDependent/rEvudoVaveri/CameraCaptureEntryPoints.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Video/WebCamTexture.h"
#include "Tests/Classes/HeadlessShellFixture.h"
#include "Tests/Runtime/Graphics/TextureTestSupport.h"
#include "Tests/Support/Media/RecordedCamera.h"

namespace
{
using MediaKit::CaptureLayout::kRGB24;

// A frame whose top half is one colour and bottom half another.
MediaKit::RawFrame HalfAndHalf(uint8_t top, uint8_t bottom)
{
    MediaKit::RawFrame frame = recordedcamera::Frame(kRGB24, 32, 24, top, top, top);
    for (int y = 12; y < 24; ++y)
        for (int x = 0; x < 32 * 3; ++x)
            frame.bytes[size_t(y) * 32 * 3 + size_t(x)] = bottom;
    return frame;
}

class CameraCaptureTest : public HeadlessShellRunLoopTest
{
protected:
    void SetUp() override
    {
        HeadlessShellRunLoopTest::SetUp();
        if (HasFatalFailure())
            return;
        recordedcamera::Camera back;
        back.name = "Back Camera";
        back.modes = {{kRGB24, 352, 288, {{5, 30}}}, {kRGB24, 640, 480, {{2, 30}, {2, 60}}}, {kRGB24, 32, 24, {{1, 30}}}};
        back.frames = {HalfAndHalf(200, 40), HalfAndHalf(210, 50)};
        recordedcamera::Camera front;
        front.name = "Front Camera";
        front.frontFacing = true;
        front.modes = {{kRGB24, 320, 240, {{15, 15}}}, {kRGB24, 800, 600, {}}};
        front.frames = {HalfAndHalf(1, 2)};
        m_Source = std::make_unique<recordedcamera::Source>(std::vector<recordedcamera::Camera>{back, front});
        SetCameraCaptureSource(m_Source.get());
    }
    void TearDown() override
    {
        SetCameraCaptureSource(nullptr);
        VexelGetGLView()->SetContentOrientation(0);
        HeadlessShellRunLoopTest::TearDown();
    }

    // Refreshes until the record holds a new frame (the session's thread
    // converts it meanwhile).
    bool RefreshUntilFrame(CameraCaptureRecord& record)
    {
        for (int i = 0; i < 2000 && !record.newFrame; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            RefreshDisplayLinks();
        }
        return record.newFrame != 0;
    }

    std::unique_ptr<recordedcamera::Source> m_Source;
};

TEST_F(CameraCaptureTest, TheListAndWhatARequestPicks)
{
    std::vector<std::pair<std::string, int>> listed;
    VexelEnumVideoCaptureDevices(&listed, [](void* user, const char* name, int front) {
        static_cast<std::vector<std::pair<std::string, int>>*>(user)->emplace_back(name, front);
    });
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"Back Camera", 0}, {"Front Camera", 1}}), listed);
    EXPECT_EQ(nullptr, VexelInitCameraCapture(2, 640, 480, 30, nullptr));
    EXPECT_EQ(nullptr, VexelInitCameraCapture(-1, 640, 480, 30, nullptr));

    // 800 wide picks 640 x 480; 60 a second the range that holds it.
    auto* back = static_cast<CameraCaptureController*>(VexelInitCameraCapture(0, 800, 100, 60, nullptr));
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(640, back->activeFormat().width);
    EXPECT_EQ(60, back->activeFrameRate());
    EXPECT_EQ(640, m_Source->UseOf(0).mode.width);
    EXPECT_EQ(60, m_Source->UseOf(0).frameRate);
    EXPECT_FALSE(back->frontFacing);
    int width = -1, height = -1;
    VexelCameraCaptureExtents(back, &width, &height);
    EXPECT_EQ(0, width);
    EXPECT_EQ(0, height);
    EXPECT_FALSE(VexelCameraCaptureVerticallyMirrored(back));
    VexelStopCameraCapture(back);

    // No preset size: the largest mode, at the requested rate (it lists
    // no range for it, which is said).
    auto* front = static_cast<CameraCaptureController*>(VexelInitCameraCapture(1, 1280, 720, 24, nullptr));
    ASSERT_NE(nullptr, front);
    EXPECT_EQ(800, front->activeFormat().width);
    EXPECT_EQ(24, front->activeFrameRate());
    EXPECT_EQ(1, m_Log->Count("Cannot pick frame rate range"));
    EXPECT_TRUE(front->frontFacing);
    VexelStopCameraCapture(front);
}

TEST_F(CameraCaptureTest, ACameraThatRefusesItsModeOpensNothing)
{
    recordedcamera::Camera refusing;
    refusing.name = "Refusing";
    refusing.modes = recordedcamera::UsualModes(kRGB24);
    refusing.refuseModes = true;
    recordedcamera::Source source({refusing});
    SetCameraCaptureSource(&source);
    EXPECT_EQ(nullptr, VexelInitCameraCapture(0, 640, 480, 30, nullptr));
    SetCameraCaptureSource(m_Source.get());
}

TEST_F(CameraCaptureTest, FramesReachTheEnginesRecordAsTexturesAndACopyBottomRowFirst)
{
    CameraCaptureRecord record;
    void* capture = VexelInitCameraCapture(0, 30, 20, 30, &record);
    ASSERT_NE(nullptr, capture);
    record.capture = capture;
    VexelStartCameraCapture(capture);
    ASSERT_TRUE(RefreshUntilFrame(record));
    EXPECT_NE(0, record.frame);
    EXPECT_EQ(0, record.frameRead);
    int width = 0, height = 0;
    VexelCameraCaptureExtents(capture, &width, &height);
    EXPECT_EQ(32, width);
    EXPECT_EQ(24, height);
    EXPECT_TRUE(VexelCameraCaptureVerticallyMirrored(capture));

    std::vector<uint8_t> copy(32 * 24 * 4, 9);
    VexelCameraCaptureReadToMemory(capture, copy.data(), 32, 24);
    // The first row is the frame's bottom one (40 or 50), the last its top.
    EXPECT_TRUE(copy[0] == 40 || copy[0] == 50) << int(copy[0]);
    EXPECT_TRUE(copy[23 * 32 * 4] == 200 || copy[23 * 32 * 4] == 210) << int(copy[23 * 32 * 4]);
    EXPECT_EQ(255, copy[3]);
    // Another size is not copied at all.
    std::vector<uint8_t> wrong(16 * 16 * 4, 9);
    VexelCameraCaptureReadToMemory(capture, wrong.data(), 16, 16);
    EXPECT_EQ(9, wrong[0]);

    // Paused: the camera stops, the frame's size stays; started again it
    // goes on with the same mode.
    VexelPauseCameraCapture(capture);
    EXPECT_EQ(1, m_Source->UseOf(0).stops);
    VexelCameraCaptureExtents(capture, &width, &height);
    EXPECT_EQ(32, width);
    record.newFrame = 0;
    VexelStartCameraCapture(capture);
    EXPECT_TRUE(RefreshUntilFrame(record));
    EXPECT_EQ(1, m_Source->UseOf(0).configures);
    VexelStopCameraCapture(capture);
    EXPECT_EQ(0, LiveCVTextureCacheTextureCount());
}

TEST_F(CameraCaptureTest, RotationFollowsTheGameViewAndTheCamerasSide)
{
    void* back = VexelInitCameraCapture(0, 640, 480, 30, nullptr);
    void* front = VexelInitCameraCapture(1, 640, 480, 30, nullptr);
    ASSERT_NE(nullptr, back);
    ASSERT_NE(nullptr, front);
    const int table[][3] = {{1, 90, 90}, {2, 270, 270}, {3, 0, 180}, {4, 180, 0}, {0, 90, 90}};
    for (const auto& row : table)
    {
        SCOPED_TRACE(row[0]);
        VexelGetGLView()->SetContentOrientation(row[0]);
        EXPECT_EQ(row[1], VexelCameraCaptureVideoRotationDeg(back));
        EXPECT_EQ(row[2], VexelCameraCaptureVideoRotationDeg(front));
    }
    VexelStopCameraCapture(back);
    VexelStopCameraCapture(front);
}

TEST(CameraPermissionTest, VideoAndSoundAreGrantedAndOtherKindsAreNot)
{
    const int answers[][2] = {{1, 1}, {2, 1}, {0, 2}, {3, 2}, {-1, 2}};
    for (const auto& answer : answers)
        EXPECT_EQ(answer[1], VexelGetAVCapturePermission(answer[0])) << answer[0];
}

// An operation a coroutine waits on, counting its clean-ups and its end.
struct WaitingOperation : AsyncOperation
{
    explicit WaitingOperation(int& gone) : m_Gone(gone) {}
    ~WaitingOperation() override { ++m_Gone; }
    bool IsDone() override { return false; }
    float GetProgress() override { return 0; }
    int& m_Gone;
};

TEST(CaptureAuthorizationTest, TheAnswerResumesTheWaitingOperationOnceAndReleasesIt)
{
    int gone = 0, cleanups = 0;
    auto* operation = new WaitingOperation(gone);
    operation->SetCoroutineCallback([](Object*, void*) {}, nullptr, &cleanups,
                                    [](void* count) { ++*static_cast<int*>(count); });
    SetAVCaptureAuthWaitingOperation(operation);
    FireAVCaptureAuth();
    EXPECT_TRUE(WasAVCaptureAuthAnswered());
    EXPECT_EQ(1, cleanups);
    EXPECT_EQ(1, gone);
    FireAVCaptureAuth();
    EXPECT_EQ(1, cleanups);
}

// ---- the engine's camera texture over the shell -----------------------------------

class CameraTextureTest : public CameraCaptureTest
{
protected:
    void SetUp() override
    {
        CameraCaptureTest::SetUp();
        if (HasFatalFailure())
            return;
        objects.Up();
    }
    void TearDown() override
    {
        objects.Down();
        CameraCaptureTest::TearDown();
    }
    // The camera texture is in no list of used classes: the test
    // registers it.
    class CameraObjects : public ObjectModelHarness
    {
    protected:
        void RegisterTestClasses() override { RegisterClass_WebCamTexture(); }
    };
    CameraObjects objects;
};

TEST_F(CameraTextureTest, ItsFramesComeFromTheShellsCamera)
{
    WebCamTexture& texture = *objects.New<WebCamTexture>();
    texture.SetDevice("Back Camera");
    texture.SetRequestedWidth(640);
    texture.Play();
    ASSERT_TRUE(texture.IsRunning());
    CameraCaptureRecord& record = const_cast<CameraCaptureRecord&>(*texture.GetCaptureRecord());
    ASSERT_TRUE(RefreshUntilFrame(record));
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_TRUE(texture.IsUpdatedThisFrame());
    EXPECT_EQ(32, texture.GetVideoWidth());
    EXPECT_EQ(record.frame, GetGfxDevice().GetNativeTextureID(texture.GetTextureID()));
    const uint32_t* copy = texture.GetImageBuffer();
    ASSERT_NE(nullptr, copy);
    const uint8_t* bottom = reinterpret_cast<const uint8_t*>(copy);
    EXPECT_TRUE(bottom[0] == 40 || bottom[0] == 50) << int(bottom[0]);
    EXPECT_TRUE(texture.IsVideoVerticallyMirrored());
    texture.Stop();
    EXPECT_FALSE(texture.IsRunning());
    EXPECT_EQ(0, LiveCVTextureCacheTextureCount());
}

TEST_F(CameraTextureTest, WithoutACameraItListsNoneAndSaysSoOnce)
{
    MediaKit::V4L2Source none("/nonexistent/video%d");
    SetCameraCaptureSource(&none);
    EXPECT_TRUE(EnumerateWebCamDevices().empty());
    WebCamTexture& texture = *objects.New<WebCamTexture>();
    texture.Play();
    EXPECT_FALSE(texture.IsRunning());
    EXPECT_TRUE(texture.IsPlaying());
    EXPECT_EQ(1, m_Log->Count("No available webcams are found. Either there is no webcam connected, or they are all "
                              "in use by other applications (like Skype)."));
}
}  // namespace
