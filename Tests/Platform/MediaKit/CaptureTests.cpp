// Camera capture in the media kit: frames of every layout it converts into
// BGRA (padded strides too) and the frames it refuses; a session over a
// camera of recorded frames (the newest frame waits, late ones are
// dropped, a damaged one is skipped, a failing camera ends it with its
// error, a pause keeps the mode); the kernel's interface with no devices,
// and a real camera when the machine has one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Platform/MediaKit/CaptureConversion.h"
#include "Platform/MediaKit/CaptureSession.h"
#include "Platform/MediaKit/V4L2Capture.h"
#include "Tests/Platform/MediaKit/PictureWidths.h"
#include "Tests/Support/Media/RecordedCamera.h"

namespace
{
using namespace MediaKit;

// Every pixel of the picture within tolerance of the colour.
testing::AssertionResult AllPixelsAre(const std::vector<uint8_t>& bgra, int width, int height, int r, int g, int b,
                                      int tolerance)
{
    // The size is checked first, so the loop below can read four bytes at each step without
    // running past the end.
    if (bgra.size() != size_t(width) * size_t(height) * 4)
        return testing::AssertionFailure() << "size " << bgra.size();
    // Bytes lie in the order B, G, R, A. The tolerance covers the three colours, while alpha must
    // be exactly 255. The first pixel that differs ends the check and is reported as R, G, B, A.
    for (size_t i = 0; i < bgra.size(); i += 4)
        if (std::abs(bgra[i] - b) > tolerance || std::abs(bgra[i + 1] - g) > tolerance ||
            std::abs(bgra[i + 2] - r) > tolerance || bgra[i + 3] != 255)
            return testing::AssertionFailure() << "pixel " << i / 4 << " is " << int(bgra[i + 2]) << " "
                                               << int(bgra[i + 1]) << " " << int(bgra[i]) << " " << int(bgra[i + 3]);
    return testing::AssertionSuccess();
}

TEST(CaptureConversionTest, FramesOfEveryLayoutBecomeTheirColourInBGRA)
{
    // A row of 64 pixels takes 128 bytes in YUYV, 64 in the NV12 brightness plane and 192 in
    // BGR24, so strides of 160, 96 and 200 leave 32, 32 and 8 bytes of padding that must not reach
    // the picture. RGB layouts are only reordered and must match exactly; YUV rounding and JPEG
    // loss get a small tolerance.
    struct Case
    {
        const char* name;
        uint32_t layout;
        int bytesPerLine;
        int tolerance;
    };
    const Case cases[] = {
        {"YUYV", CaptureLayout::kYUYV, 0, 3},         {"YUYV padded", CaptureLayout::kYUYV, 160, 3},
        {"UYVY", CaptureLayout::kUYVY, 0, 3},         {"NV12", CaptureLayout::kNV12, 0, 3},
        {"NV12 padded", CaptureLayout::kNV12, 96, 3}, {"YUV420", CaptureLayout::kYUV420, 0, 3},
        {"RGB24", CaptureLayout::kRGB24, 0, 0},       {"BGR24 padded", CaptureLayout::kBGR24, 200, 0},
        {"MJPEG", CaptureLayout::kMJPEG, 0, 4},
    };
    // One converter serves all the cases, so anything it keeps from one layout must not disturb
    // the next.
    CaptureConverter converter;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const RawFrame frame = recordedcamera::Frame(c.layout, 64, 48, 200, 120, 40, c.bytesPerLine);
        std::vector<uint8_t> bgra;
        std::string error;
        ASSERT_TRUE(converter.Convert(frame, bgra, error)) << error;
        EXPECT_TRUE(AllPixelsAre(bgra, 64, 48, 200, 120, 40, c.tolerance));
    }
}

// Each frame starts out well formed and has one property spoilt, so the reason in the error can be
// tied to that property.
TEST(CaptureConversionTest, FramesThatDoNotHoldTheirSizeAreRefusedBeforeAnythingIsRead)
{
    CaptureConverter converter;
    RawFrame shortFrame = recordedcamera::Frame(CaptureLayout::kYUYV, 64, 48, 1, 2, 3);
    // YUYV takes two bytes a pixel: 64 x 48 x 2 = 6144, and one byte less gives the 6143 in the
    // expected message.
    shortFrame.bytes.resize(shortFrame.bytes.size() - 1);
    RawFrame tooWide = recordedcamera::Frame(CaptureLayout::kRGB24, 8, 8, 1, 2, 3);
    tooWide.width = kMaxCaptureSide + 1;
    RawFrame negative = recordedcamera::Frame(CaptureLayout::kRGB24, 8, 8, 1, 2, 3);
    negative.height = -8;
    RawFrame narrowStride = recordedcamera::Frame(CaptureLayout::kRGB24, 8, 8, 1, 2, 3);
    // Eight RGB24 pixels need 24 bytes, so this stride is one byte too narrow.
    narrowStride.bytesPerLine = 23;
    // In YUYV two neighbouring pixels share one pair of colour samples, so a row of 7 pixels ends
    // in half a group.
    RawFrame oddYUYV = recordedcamera::Frame(CaptureLayout::kYUYV, 7, 4, 1, 2, 3);
    RawFrame hugeClaim = recordedcamera::Frame(CaptureLayout::kNV12, 16, 16, 1, 2, 3);
    // The bytes still hold 16 x 16 pixels, which is 384 in NV12, while 4096 x 4096 would need
    // 25165824. Both sides are within the allowed range, so the byte count has to catch this one.
    hugeClaim.width = hugeClaim.height = 4096;
    hugeClaim.bytesPerLine = 0;
    RawFrame damagedJPEG = recordedcamera::Frame(CaptureLayout::kMJPEG, 32, 32, 1, 2, 3);
    damagedJPEG.bytes.resize(20);
    RawFrame otherJPEGSize = recordedcamera::Frame(CaptureLayout::kMJPEG, 32, 32, 1, 2, 3);
    // The JPEG's own header still says 32 x 32, so the picture and the frame disagree about the
    // width.
    otherJPEGSize.width = 64;
    // A few bytes whose frame header states a picture of 30000 x 30000
    // pixels: refused before the decoder makes a picture of that size.
    RawFrame hugeJPEG = recordedcamera::Frame(CaptureLayout::kMJPEG, 32, 32, 1, 2, 3);
    // FF C0 starts a baseline frame header: two bytes of length, one of sample precision, then
    // height at i + 5 and width at i + 7, high byte first. 30000 is 0x7530, so 0x75 and 0x30 are
    // written. The search starts after the two-byte start marker, and the bound on i + 8 keeps the
    // writes inside the buffer.
    for (size_t i = 2; i + 8 < hugeJPEG.bytes.size(); ++i)
        if (hugeJPEG.bytes[i] == 0xFF && hugeJPEG.bytes[i + 1] == 0xC0)
        {
            hugeJPEG.bytes[i + 5] = hugeJPEG.bytes[i + 7] = 30000 >> 8;
            hugeJPEG.bytes[i + 6] = hugeJPEG.bytes[i + 8] = 30000 & 0xFF;
            break;
        }
    RawFrame unknown = recordedcamera::Frame(CaptureLayout::kRGB24, 8, 8, 1, 2, 3);
    unknown.layout = FourCC('H', '2', '6', '4');
    // No bytes at all: no buffer whose planes could be pointed at.
    RawFrame emptyYU12 = recordedcamera::Frame(CaptureLayout::kYUV420, 16, 16, 1, 2, 3);
    // A new vector is assigned because clear() would keep the old buffer, and data() would then
    // still point at memory.
    emptyYU12.bytes = std::vector<uint8_t>();
    RawFrame emptyNV12 = recordedcamera::Frame(CaptureLayout::kNV12, 16, 16, 1, 2, 3);
    emptyNV12.bytes = std::vector<uint8_t>();
    RawFrame emptyMJPEG = recordedcamera::Frame(CaptureLayout::kMJPEG, 16, 16, 1, 2, 3);
    emptyMJPEG.bytes = std::vector<uint8_t>();
    struct Case
    {
        const char* name;
        const RawFrame* frame;
        const char* reason;
    };
    // The reasons are parts of the full message, matched with find(). The 384 bytes of the two
    // empty frames are 16 x 16 pixels at one and a half bytes each.
    const Case cases[] = {
        {"one byte short", &shortFrame, "holds 6143 bytes where its size needs 6144"},
        {"too wide", &tooWide, "size of 4097 x 8 pixels is out of range"},
        {"negative height", &negative, "size of 8 x -8 pixels is out of range"},
        {"a stride narrower than a row", &narrowStride, "does not fit its pixel layout"},
        {"YUYV of an odd width", &oddYUYV, "does not fit its pixel layout"},
        {"a size the bytes do not hold", &hugeClaim, "where its size needs"},
        {"a damaged JPEG picture", &damagedJPEG, "JPEG picture is damaged"},
        {"a JPEG picture of another size", &otherJPEGSize, "not of the camera's size"},
        {"a JPEG header stating a huge picture", &hugeJPEG, "not of the camera's size"},
        {"a layout it does not convert", &unknown, "cannot be converted"},
        {"YU12 without bytes", &emptyYU12, "holds 0 bytes where its size needs 384"},
        {"NV12 without bytes", &emptyNV12, "holds 0 bytes where its size needs 384"},
        {"MJPEG without bytes", &emptyMJPEG, "holds no JPEG picture"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bgra;
        std::string error;
        EXPECT_FALSE(converter.Convert(*c.frame, bgra, error));
        EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
    }
    // The converter still works after them.
    std::vector<uint8_t> bgra;
    std::string error;
    EXPECT_TRUE(converter.Convert(recordedcamera::Frame(CaptureLayout::kMJPEG, 32, 32, 10, 200, 30), bgra, error))
        << error;
    EXPECT_TRUE(AllPixelsAre(bgra, 32, 32, 10, 200, 30, 4));
}

// The system's picture converter writes whole groups of pixels; a picture
// of any width must come back packed with nothing written past its end.
// The output keeps spare room after the picture, filled with a canary
// that must survive the conversion.
TEST(CaptureConversionTest, PicturesOfEveryWidthAreWrittenWithinTheirSize)
{
    // The two MJPEG rows share one layout value and differ only in name; the name decides below
    // how the JPEG is made. Layouts marked evenWidthOnly are expected to be refused at odd widths.
    struct Layout
    {
        const char* name;
        uint32_t layout;
        bool evenWidthOnly;
        int tolerance;
    };
    const Layout layouts[] = {
        {"YU12", CaptureLayout::kYUV420, true, 3}, {"NV12", CaptureLayout::kNV12, true, 3},
        {"YUYV", CaptureLayout::kYUYV, true, 3},   {"UYVY", CaptureLayout::kUYVY, true, 3},
        {"RGB24", CaptureLayout::kRGB24, false, 0}, {"BGR24", CaptureLayout::kBGR24, false, 0},
        {"MJPEG 4:2:2", CaptureLayout::kMJPEG, false, 4},
        {"MJPEG 4:2:0", CaptureLayout::kMJPEG, false, 4},
    };
    constexpr size_t kSpare = 256;
    constexpr uint8_t kCanary = 0xA5;
    const std::vector<int> widths = PictureWidthsOfEveryGroupRemainder();
    CaptureConverter converter;
    for (const Layout& l : layouts)
        for (int width : widths)
        {
            SCOPED_TRACE(std::string(l.name) + " " + std::to_string(width) + " pixels wide");
            const int height = 6;
            const RawFrame frame = std::string(l.name) == "MJPEG 4:2:0"
                                       ? recordedcamera::JPEGFrame(width, height, 200, 120, 40, true)
                                       : recordedcamera::Frame(l.layout, width, height, 200, 120, 40);
            const size_t size = size_t(width) * size_t(height) * 4;
            // Shrinking a vector keeps its buffer, so the canary bytes stay in place behind the
            // picture. At 5 pixels wide the picture takes 5 x 6 x 4 = 120 bytes, followed by 256
            // bytes of canary.
            std::vector<uint8_t> bgra(size + kSpare, kCanary);
            bgra.resize(size);
            std::string error;
            const bool converted = converter.Convert(frame, bgra, error);
            // A refused width leaves no picture to examine, so the loop goes on once the reason is
            // checked.
            if (l.evenWidthOnly && width % 2 != 0)
            {
                EXPECT_FALSE(converted);
                EXPECT_NE(std::string::npos, error.find("does not fit its pixel layout")) << error;
                continue;
            }
            ASSERT_TRUE(converted) << error;
            // Had the conversion moved the picture to a smaller buffer, the spare bytes would not
            // exist. This must stop the test before the pointer below reads them.
            ASSERT_GE(bgra.capacity(), size + kSpare);
            EXPECT_TRUE(AllPixelsAre(bgra, width, height, 200, 120, 40, l.tolerance));
            const uint8_t* spare = bgra.data() + size;
            EXPECT_EQ(size_t(kSpare), size_t(std::count(spare, spare + kSpare, kCanary)))
                << "bytes written past the picture";
        }
}

// The frames are 32 x 24 whatever mode is configured, which lets a test tell a frame's own size
// from the size of the mode.
recordedcamera::Camera ColourCamera(std::vector<std::array<uint8_t, 3>> colours)
{
    recordedcamera::Camera camera;
    camera.name = "Recorded";
    camera.modes = recordedcamera::UsualModes(CaptureLayout::kYUYV);
    for (const auto& colour : colours)
        camera.frames.push_back(recordedcamera::Frame(CaptureLayout::kYUYV, 32, 24, colour[0], colour[1], colour[2]));
    return camera;
}

TEST(CaptureSessionTest, TheNewestFrameWaitsForItsReaderAndDamagedOnesAreSkipped)
{
    recordedcamera::Camera camera = ColourCamera({{250, 10, 10}, {10, 250, 10}, {10, 10, 250}});
    // A 32 x 24 YUYV frame needs 1536 bytes.
    camera.frames[1].bytes.resize(100);  // damaged: too short for its size
    recordedcamera::Source source({camera});
    CaptureSession session(source.OpenDevice(0));
    ASSERT_TRUE(session.Configure(camera.modes[1], 30)) << session.Error();
    EXPECT_EQ(640, source.UseOf(0).mode.width);
    EXPECT_EQ(30, source.UseOf(0).frameRate);
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.WaitForFrame(5));
    // Frames keep coming while nobody takes them: only the newest waits.
    while (source.UseOf(0).FramesGivenNow() < 7)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Pausing first keeps the count of given frames still, so the expected colour and the number
    // of skipped frames can be worked out from it.
    session.Pause();
    const int given = source.UseOf(0).framesGiven;
    std::vector<uint8_t> bgra;
    int width = 0, height = 0;
    ASSERT_TRUE(session.TakeNewestFrame(bgra, width, height));
    // The size reported is the frame's own, not the 640 of the configured mode.
    EXPECT_EQ(32, width);
    EXPECT_EQ(24, height);
    // The last good frame given: frame 1 of every three is damaged.
    int last = given - 1;
    // With 8 frames given, the last index is 7, a damaged one, so frame 6 (red) is expected. With
    // 9 it is index 8, which is blue. Green belongs to the damaged frame and must never appear.
    if (last % 3 == 1)
        --last;
    const bool red = last % 3 == 0;
    EXPECT_TRUE(AllPixelsAre(bgra, 32, 24, red ? 250 : 10, 10, red ? 10 : 250, 4));
    // Taking the frame empties the place where it waited.
    EXPECT_FALSE(session.TakeNewestFrame(bgra, width, height));
    // Damaged frames have the indices 1, 4, 7 and so on: 7 frames given hold two of them, (7 + 1)
    // / 3 = 2, and 8 hold three. Skipping them sets no error.
    EXPECT_EQ((given + 1) / 3, session.SkippedFrames());
    EXPECT_EQ("", session.Error());

    // Paused: streaming stopped, the mode kept; a new start goes on.
    EXPECT_EQ(1, source.UseOf(0).stops);
    ASSERT_TRUE(session.Start());
    // The waiting frame was taken above, so this needs one that came after the second start.
    EXPECT_TRUE(session.WaitForFrame(5));
    EXPECT_EQ(1, source.UseOf(0).configures);
    EXPECT_EQ(2, source.UseOf(0).starts);
}

TEST(CaptureSessionTest, ACameraThatFailsEndsTheSessionWithItsError)
{
    recordedcamera::Camera camera = ColourCamera({{1, 2, 3}});
    camera.failAfter = 2;
    recordedcamera::Source source({camera});
    CaptureSession session(source.OpenDevice(0));
    ASSERT_TRUE(session.Configure(camera.modes[0], 15));
    ASSERT_TRUE(session.Start());
    // Start succeeds and the failure comes later, while frames are streaming, so the error is
    // polled for, for at least 2.5 seconds before giving up.
    for (int i = 0; i < 500 && session.Error().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ("The camera 'Recorded' fails: the camera is gone.", session.Error());
    std::vector<uint8_t> bgra;
    int width = 0, height = 0;
    // A frame that arrived before the failure can still be taken. After that the ended session has
    // nothing to wait for, and the wait reports false.
    EXPECT_TRUE(session.TakeNewestFrame(bgra, width, height));
    EXPECT_FALSE(session.WaitForFrame(0.05));

    camera.refuseModes = true;
    recordedcamera::Source refusing({camera});
    CaptureSession refused(refusing.OpenDevice(0));
    EXPECT_FALSE(refused.Configure(camera.modes[0], 15));
    // A refused mode is checked through the device's own error, which names the camera and the
    // cause.
    EXPECT_EQ("The camera 'Recorded' fails: the camera refuses the mode.", refused.Device().Error());
}

TEST(V4L2CaptureTest, AMachineWithoutDevicesListsNoneAndOpensNone)
{
    // Device paths under a folder that does not exist keep the result the same on machines that do
    // have a camera.
    V4L2Source source("/nonexistent/video%d");
    EXPECT_TRUE(source.ListDevices().empty());
    EXPECT_EQ(nullptr, source.OpenDevice(0));
    EXPECT_EQ("No camera is listed at 0.", source.Error());
}

TEST(V4L2CaptureTest, ARealCameraDeliversAFrameWhenTheMachineHasOne)
{
    V4L2Source source;
    const std::vector<CaptureDeviceInfo> devices = source.ListDevices();
    // Having no camera is no fault of the code, so the test is skipped instead of failed.
    if (devices.empty())
        GTEST_SKIP() << "this machine has no video capture device (/dev/video0 to /dev/video63)";
    std::unique_ptr<CaptureDevice> device = source.OpenDevice(0);
    ASSERT_NE(nullptr, device) << source.Error();
    const std::vector<CaptureMode> modes = device->Modes();
    ASSERT_FALSE(modes.empty()) << devices[0].name << " lists no mode the kit converts";
    // The smallest mode by area keeps the transfer light: 320 x 240 counts as 76800 against 307200
    // for 640 x 480. min_element is dereferenced at once, which needs the check above that the
    // list is not empty.
    const CaptureMode smallest = *std::min_element(modes.begin(), modes.end(), [](const auto& a, const auto& b) {
        return a.width * a.height < b.width * b.height;
    });
    // The session owns the device from here on and the local pointer is null, so later errors are
    // read through the session.
    CaptureSession session(std::move(device));
    ASSERT_TRUE(session.Configure(smallest, 15)) << session.Device().Error();
    ASSERT_TRUE(session.Start()) << session.Error();
    ASSERT_TRUE(session.WaitForFrame(10)) << session.Error();
    std::vector<uint8_t> bgra;
    int width = 0, height = 0;
    ASSERT_TRUE(session.TakeNewestFrame(bgra, width, height));
    // Unlike the recorded camera, a real one must deliver the size of the mode it accepted, packed
    // at four bytes a pixel. The colours depend on the scene and are not checked.
    EXPECT_EQ(smallest.width, width);
    EXPECT_EQ(smallest.height, height);
    EXPECT_EQ(size_t(width) * size_t(height) * 4, bgra.size());
}
}  // namespace
