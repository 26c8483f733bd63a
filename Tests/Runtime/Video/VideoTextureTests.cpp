// Video textures without a device: picture, texture and padded sizes,
// the edge column and row repeated into the padding after each frame, the
// refused sizes, the list that the player updates, pauses and stops
// (textures made and destroyed while it is walked), and the camera texture
// over a stand-in camera layer: device names, lookup errors, the capture's
// life with Play, Pause and Stop, frames and their one CPU copy.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/MetalTextureEntry.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Video/BaseVideoTexture.h"
#include "Runtime/Video/WebCamTexture.h"
#include "Tests/Runtime/Shaders/RecordingGfxDevice.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// A video texture whose frames are made here: frame n paints pixel (x, y)
// with (n << 24) | (y << 12) | x, so every pixel tells where and when it
// was made. Its update may run a hook (to make or destroy other textures).
class FrameTexture : public BaseVideoTexture
{
    VX_DECLARE_OBJECT(FrameTexture, BaseVideoTexture, 200, false)
public:
    FrameTexture(MemLabelId label, ObjectCreationMode mode) : BaseVideoTexture(label, mode) {}

    // The frame number goes up before painting, so the first update paints frame 1 and after n
    // updates `frame` is n. The upload has to follow the painting, because it hands on what the
    // buffer holds at that moment.
    void Update() override
    {
        ++updates;
        PaintFrame(++frame);
        UploadTextureData();
        // The hook runs last, once this texture's own frame is painted and uploaded, so whatever
        // it does to other textures cannot leave this frame half made.
        if (onUpdate)
            onUpdate(*this);
    }
    // Writes only the picture and leaves the padding alone, so whatever a test finds there was put
    // there by the base class. Rows are a padded width apart: at 100x60 the row step is 101, and
    // pixel (37, 21) is at 21 * 101 + 37 = 2158. Coordinates have 12 bits each and n has 8, so the
    // values stay distinct only for sizes up to 4096 and frames up to 255.
    void PaintFrame(uint32_t n)
    {
        uint32_t* buffer = GetImageBuffer();
        for (int y = 0; y < GetVideoHeight(); ++y)
            for (int x = 0; x < GetVideoWidth(); ++x)
                buffer[y * GetPaddedWidth() + x] = (n << 24) | (uint32_t(y) << 12) | uint32_t(x);
    }
    // Takes padded coordinates without a range check: x equal to the video width reads the
    // repeated column, and y equal to the video height the repeated row.
    uint32_t Pixel(int x, int y) { return GetImageBuffer()[y * GetPaddedWidth() + x]; }

    int updates = 0;
    // The last number that Update painted. A direct call of PaintFrame leaves it unchanged.
    uint32_t frame = 0;
    std::function<void(FrameTexture&)> onUpdate;
};

class VideoTextureTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterInitializeClassCallback(FrameTexture::kClassID, &FrameTexture::RegisterClass, nullptr, nullptr,
                                        nullptr);
        // In no list of used classes: registered by what makes one.
        RegisterClass_WebCamTexture();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The capability is a global shared by the whole process, so it is saved here and put back
        // in TearDown. Zero makes textures round up to powers of two unless a test asks otherwise.
        savedNPOT = gGraphicsCaps.npotSupport;
        gGraphicsCaps.npotSupport = 0;
    }
    void TearDown() override
    {
        ObjectModelTest::TearDown();
        gGraphicsCaps.npotSupport = savedNPOT;
        SetCameraCaptureFunctions(CameraCaptureFunctions());
    }

    template <class T>
    T& Make()
    {
        // The object belongs to the object model, not to the caller. A test that wants it gone
        // early calls DestroyObjectHighLevel and never deletes it.
        return *NewObject<T>();
    }

    int savedNPOT = 0;
};

TEST_F(VideoTextureTest, PictureSizesGivePaddedAndTextureSizes)
{
    struct Case
    {
        int npot, width, height;
        int textureWidth, textureHeight, paddedWidth, paddedHeight;
        float uvX, uvY;
    };
    // Without npot support each side rounds up to a power of two, and a side that grew gets one
    // padding pixel: 100x60 gives a 128x64 texture, 101x61 with padding, and scales 100/128 =
    // 0.78125 and 60/64 = 0.9375. A side that is already a power of two, such as 128, has no
    // padding and scale 1. With npot support the texture is exactly the picture's size.
    const Case cases[] = {
        {0, 100, 60, 128, 64, 101, 61, 0.78125f, 0.9375f},
        {0, 128, 64, 128, 64, 128, 64, 1, 1},
        {0, 1, 1, 1, 1, 1, 1, 1, 1},
        {0, 17, 3, 32, 4, 18, 4, 17.f / 32, 0.75f},
        {1, 100, 60, 100, 60, 100, 60, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " npot " + std::to_string(c.npot));
        // Set before InitVideoMemory, since the texture and padded sizes follow from the
        // capability at that call.
        gGraphicsCaps.npotSupport = c.npot;
        FrameTexture& texture = Make<FrameTexture>();
        texture.InitVideoMemory(c.width, c.height);
        EXPECT_EQ(texture.GetTextureWidth(), c.textureWidth);
        EXPECT_EQ(texture.GetTextureHeight(), c.textureHeight);
        EXPECT_EQ(texture.GetPaddedWidth(), c.paddedWidth);
        EXPECT_EQ(texture.GetPaddedHeight(), c.paddedHeight);
        EXPECT_FLOAT_EQ(texture.GetUVScaleX(), c.uvX);
        EXPECT_FLOAT_EQ(texture.GetUVScaleY(), c.uvY);
        // Four bytes per texture pixel, counted over the whole texture and not the picture: 128 *
        // 64 * 4 = 32768 for the first case.
        EXPECT_EQ(texture.GetRuntimeMemorySize(), c.textureWidth * c.textureHeight * 4);
        // Unset pixels, the padding included, hold the unset colour.
        EXPECT_EQ(texture.Pixel(c.paddedWidth - 1, c.paddedHeight - 1), BaseVideoTexture::kUnsetPixel);
        // No update has run yet, so it is InitVideoMemory itself that marks the texture as
        // updated.
        EXPECT_TRUE(texture.IsUpdatedThisFrame());
    }
}

TEST_F(VideoTextureTest, EachFramesLastColumnAndRowAreRepeatedIntoThePadding)
{
    FrameTexture& texture = Make<FrameTexture>();
    // Neither side is a power of two, so there is both a padding column (x = 100) and a padding
    // row (y = 60).
    texture.InitVideoMemory(100, 60);
    texture.Play();
    // Several frames are needed: padding filled only once would still carry the number of frame 1
    // in its top byte when frame 2 is compared.
    for (uint32_t n = 1; n <= 3; ++n)
    {
        BaseVideoTexture::UpdateVideoTextures();
        ASSERT_EQ(texture.frame, n);
        for (int y = 0; y < 60; ++y)
            ASSERT_EQ(texture.Pixel(100, y), texture.Pixel(99, y)) << "row " << y;
        // Runs to x = 100 inclusive, so the corner is covered too: it must equal the padding pixel
        // at the end of row 59.
        for (int x = 0; x <= 100; ++x)
            ASSERT_EQ(texture.Pixel(x, 60), texture.Pixel(x, 59)) << "column " << x;
        // The corner belongs to both the extra column and the extra row, so it ends up with the
        // picture's last pixel (99, 59).
        EXPECT_EQ(texture.Pixel(100, 60), (n << 24) | (59u << 12) | 99u);
        // A pixel well inside the picture shows that filling the padding did not shift or
        // overwrite the frame.
        EXPECT_EQ(texture.Pixel(37, 21), (n << 24) | (21u << 12) | 37u);
    }
}

TEST_F(VideoTextureTest, ExtractImageCopiesThePictureWithoutThePadding)
{
    FrameTexture& texture = Make<FrameTexture>();
    // 5x3 becomes an 8x4 texture with padded rows of 6 pixels, while the target's rows hold 5. A
    // copy that ignored the difference would be one pixel off in row 1 and two in row 2.
    texture.InitVideoMemory(5, 3);
    texture.PaintFrame(7);
    std::vector<uint32_t> copy(5 * 3, 0);
    // The image only wraps the vector's memory, with rows of 5 * 4 = 20 bytes, so ExtractImage
    // writes straight into `copy`.
    ImageReference image(5, 3, 5 * 4, kTexFormatARGB32, copy.data());
    ASSERT_TRUE(texture.ExtractImage(&image));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(copy[y * 5 + x], (7u << 24) | (uint32_t(y) << 12) | uint32_t(x));
    texture.ReleaseVideoMemory();
    // With the video memory released there is no picture to copy, and the call reports that by
    // returning false.
    EXPECT_FALSE(texture.ExtractImage(&image));
}

TEST_F(VideoTextureTest, SizesThatOverflowOrAreNotPositiveAreRefused)
{
    struct Case
    {
        int width, height;
        const char* message;
    };
    // 2^20 * 2^20 is 2^40 and 2147483647 * 2 is 4294967294, both beyond a signed 32-bit int. For
    // the very tall case only the common part of the overflow message is required, whichever step
    // reports it. Zero and negative sides get a message of their own.
    const Case cases[] = {
        {1 << 20, 1 << 20, "integer overflow in multiplication"},
        {2147483647, 2, "integer overflow in multiplication"},
        {2, 2147483647, "integer overflow"},
        {0, 10, "positive size"},
        {10, -3, "positive size"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Both settings are tried because the texture size is worked out differently: rounded up
        // without npot support, taken as it is with it.
        for (int npot : {0, 1})
        {
            gGraphicsCaps.npotSupport = npot;
            FrameTexture& texture = Make<FrameTexture>();
            // A valid picture comes first, so that the refused call has something it could damage.
            // The log capture starts after it and counts only the refusal.
            texture.InitVideoMemory(8, 8);
            ScopedLogCapture log;
            texture.InitVideoMemory(c.width, c.height);
            EXPECT_EQ(log.Count(c.message), 1);
            // The old picture stays whole.
            EXPECT_EQ(texture.GetVideoWidth(), 8);
            // Checked with ASSERT because PaintFrame writes through this pointer.
            ASSERT_NE(texture.GetImageBuffer(), nullptr);
            // Writes all 8x8 pixels, which works only if the refused call left both the buffer and
            // the sizes that go with it in place.
            texture.PaintFrame(1);
        }
    }
}

TEST_F(VideoTextureTest, TheListUpdatesPausesAndStopsEveryTextureInOrder)
{
    FrameTexture& a = Make<FrameTexture>();
    FrameTexture& b = Make<FrameTexture>();
    a.InitVideoMemory(4, 4);
    b.InitVideoMemory(4, 4);
    // A reference to the live list, not a copy, so the size checked at the end of the test shows
    // the removal of `a`.
    const std::vector<BaseVideoTexture*>& list = BaseVideoTexture::GetVideoTextures();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], &a);
    EXPECT_EQ(list[1], &b);

    a.Play();
    BaseVideoTexture::UpdateVideoTextures();
    // Every texture's flag is cleared; the playing one set it again.
    EXPECT_TRUE(a.IsUpdatedThisFrame());
    // InitVideoMemory had set this flag for `b`. The walk clears it even though `b` is not
    // playing, and nothing sets it again.
    EXPECT_FALSE(b.IsUpdatedThisFrame());
    EXPECT_EQ(a.updates, 1);
    EXPECT_EQ(b.updates, 0);

    b.Play();
    BaseVideoTexture::PauseVideoTextures();
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_FALSE(b.IsPlaying());
    // The pause stopped both from playing, so one is started again to give StopVideoTextures
    // something to stop.
    a.Play();
    BaseVideoTexture::StopVideoTextures();
    EXPECT_FALSE(a.IsPlaying());

    Vexel::DestroyObjectHighLevel(&a, false);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], &b);
}

// The first texture's update removes the next list entry and adds a new one at the same time. The
// walk must neither visit the destroyed texture, nor skip `third`, nor rely on the list's storage
// staying where it was.
TEST_F(VideoTextureTest, UpdateThatDestroysAndMakesTexturesDuringTheWalk)
{
    FrameTexture& first = Make<FrameTexture>();
    FrameTexture& second = Make<FrameTexture>();
    FrameTexture& third = Make<FrameTexture>();
    for (FrameTexture* t : {&first, &second, &third})
    {
        t->InitVideoMemory(4, 4);
        t->Play();
    }
    FrameTexture* made = nullptr;
    first.onUpdate = [&](FrameTexture&) {
        // `second` is a dangling reference from here on, so nothing below may touch it.
        Vexel::DestroyObjectHighLevel(&second, false);
        made = &Make<FrameTexture>();
        made->InitVideoMemory(4, 4);
        made->Play();
    };
    BaseVideoTexture::UpdateVideoTextures();
    // Exactly 1: the removal before it in the list neither skipped it nor made it run twice.
    EXPECT_EQ(third.updates, 1);
    // Made during the walk: its turn comes in the next one.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->updates, 0);
    // The hook is dropped before the next walk, as it would destroy `second` again through a
    // reference that is no longer valid.
    first.onUpdate = nullptr;
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_EQ(made->updates, 1);
    // What remains is `first`, `third` and the texture made by the hook.
    EXPECT_EQ(BaseVideoTexture::GetVideoTextures().size(), 3u);
}

// ---- the camera texture -----------------------------------------------------------

// A stand-in camera layer: listed cameras, captures it made and what was
// asked of them; frames of size width × height filled with the frame's
// number.
struct FakeCameras
{
    struct Capture
    {
        int device = 0, width = 0, height = 0, rate = 0;
        bool started = false, paused = false, stopped = false;
        // The record the texture passed in when the capture was made. It belongs to the texture's
        // side, and tests use it to deliver frames.
        CameraCaptureRecord* record = nullptr;
    };
    std::vector<std::pair<std::string, bool>> devices;
    // Owned here and freed only by the destructor. A stopped capture stays in the list, so tests
    // can still read its flags and count how many were made.
    std::vector<Capture*> captures;
    bool refuse = false;
    int frameWidth = 6, frameHeight = 4;
    uint32_t frameValue = 0;
    int reads = 0;
    bool textureCache = false;

    ~FakeCameras()
    {
        for (Capture* capture : captures)
            delete capture;
    }

    // The functions in the installed table capture nothing, so they find their cameras through
    // this one static pointer. It is returned by reference so that Install can set it; the latest
    // Install wins.
    static FakeCameras*& Current()
    {
        static FakeCameras* current = nullptr;
        return current;
    }

    void Install()
    {
        Current() = this;
        CameraCaptureFunctions f;
        f.enumerateDevices = [](void (*onDevice)(void*, const char*, bool), void* list) {
            for (const auto& [name, front] : Current()->devices)
                onDevice(list, name.c_str(), front);
        };
        f.initCapture = [](int device, int width, int height, int rate, CameraCaptureRecord* record) -> void* {
            // A null capture is how the layer says no. Nothing is added to `captures` in that
            // case.
            if (Current()->refuse)
                return nullptr;
            Capture* capture = new Capture{device, width, height, rate, false, false, false, record};
            Current()->captures.push_back(capture);
            return capture;
        };
        // Starting also clears the paused flag, as resuming after a pause goes through this same
        // function.
        f.startCapture = [](void* c) {
            static_cast<Capture*>(c)->started = true;
            static_cast<Capture*>(c)->paused = false;
        };
        f.pauseCapture = [](void* c) { static_cast<Capture*>(c)->paused = true; };
        // Only notes the stop. The capture itself lives on, so a test can check the flag
        // afterwards.
        f.stopCapture = [](void* c) { static_cast<Capture*>(c)->stopped = true; };
        f.captureExtents = [](void*, int* width, int* height) {
            *width = Current()->frameWidth;
            *height = Current()->frameHeight;
        };
        // Counts each read, which lets a test prove that a frame was copied just once, and fills
        // width * height pixels with no gap between rows.
        f.readToMemory = [](void*, void* pixels, int width, int height) {
            ++Current()->reads;
            uint32_t* out = static_cast<uint32_t*>(pixels);
            for (int i = 0; i < width * height; ++i)
                out[i] = Current()->frameValue;
        };
        f.rotationDegrees = [](void*) { return 90; };
        f.verticallyMirrored = [](void*) { return true; };
        f.canUseTextureCache = [] { return Current()->textureCache; };
        SetCameraCaptureFunctions(f);
    }
};

// A taken name is extended and tried again rather than numbered afresh. The third "Cam" clashes
// with the first entry and becomes "Cam 1", clashes with the second and becomes "Cam 1 2".
TEST_F(VideoTextureTest, CamerasOfOneNameGetAccumulatingSuffixes)
{
    FakeCameras cameras;
    cameras.devices = {{"Cam", false}, {"Cam", true}, {"Cam", false}, {"Other", true}};
    cameras.Install();
    const std::vector<WebCamDeviceEntry> listed = EnumerateWebCamDevices();
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[0].name, "Cam");
    EXPECT_EQ(listed[1].name, "Cam 1");
    EXPECT_EQ(listed[2].name, "Cam 1 2");
    EXPECT_EQ(listed[3].name, "Other");
    // Flag 1 marks a camera listed as front facing; the third was listed with false and has 0.
    EXPECT_EQ(listed[1].flags, 1);
    EXPECT_EQ(listed[2].flags, 0);
}

TEST_F(VideoTextureTest, CameraLookupFailuresAreLoggedAndLeaveTheTexturePlayingButNotRunning)
{
    struct Case
    {
        std::vector<std::pair<std::string, bool>> devices;
        const char* name;
        const char* message;
        int found;
    };
    // No devices and an unknown name both give -1, each with its own message. A known name gives
    // its position in the list, and an empty name takes the first camera, position 0.
    const Case cases[] = {
        {{}, "", "No available webcams are found. Either there is no webcam connected, or they are all in use by "
                 "other applications (like Skype).",
         -1},
        {{{"Front", true}}, "Back", "Cannot find webcam device Back.", -1},
        {{{"Front", true}, {"Back", false}}, "Back", nullptr, 1},
        {{{"Front", true}}, "", nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeCameras cameras;
        cameras.devices = c.devices;
        cameras.Install();
        WebCamTexture& texture = Make<WebCamTexture>();
        texture.SetDevice(c.name);
        ScopedLogCapture log;
        EXPECT_EQ(texture.GetDeviceIdFromDeviceList(), c.found);
        if (c.message != nullptr)
        {
            // Counted before Play, so the single message comes from the lookup above and not from
            // a second lookup.
            EXPECT_EQ(log.Count(c.message), 1);
            texture.Play();
            // Playing is what was asked for, running means that a capture exists, and here the two
            // differ.
            EXPECT_TRUE(texture.IsPlaying());
            EXPECT_FALSE(texture.IsRunning());
            // A frame that arrives without a record must be ignored. The walk after it finds no
            // capture and leaves the updated flag clear.
            VexelDidCaptureVideoFrame(1, nullptr);
            BaseVideoTexture::UpdateVideoTextures();
            EXPECT_FALSE(texture.IsUpdatedThisFrame());
        }
        // Destroyed while this case's cameras still exist, before the next case installs its own.
        Vexel::DestroyObjectHighLevel(&texture, false);
    }
}

TEST_F(VideoTextureTest, PauseKeepsTheCaptureAndStopEndsIt)
{
    FakeCameras cameras;
    cameras.devices = {{"Front", true}};
    cameras.Install();
    WebCamTexture& texture = Make<WebCamTexture>();
    texture.SetRequestedWidth(640);
    texture.SetRequestedHeight(480);
    // The rate reaches the capture as a whole number with the fraction cut off, so 29.97 becomes
    // 29 and not 30.
    texture.SetRequestedFPS(29.97f);
    texture.Play();
    ASSERT_EQ(cameras.captures.size(), 1u);
    // Stays valid when the second capture is added, since the vector holds pointers and the
    // captures themselves do not move.
    const FakeCameras::Capture& first = *cameras.captures[0];
    EXPECT_TRUE(texture.IsRunning());
    EXPECT_TRUE(first.started);
    EXPECT_EQ(first.width, 640);
    EXPECT_EQ(first.rate, 29);
    EXPECT_EQ(texture.GetVideoRotationAngle(), 90);
    EXPECT_TRUE(texture.IsVideoVerticallyMirrored());

    texture.Pause();
    EXPECT_TRUE(first.paused);
    EXPECT_FALSE(texture.IsPlaying());
    texture.Play();
    // Play after Pause starts the same capture again; a second entry here would mean that the
    // camera had been opened twice.
    EXPECT_EQ(cameras.captures.size(), 1u);
    EXPECT_FALSE(first.paused);

    texture.Stop();
    EXPECT_TRUE(first.stopped);
    EXPECT_FALSE(texture.IsRunning());
    // Stop drops the record, and with no capture left to ask, the rotation falls back to 0.
    EXPECT_EQ(texture.GetCaptureRecord(), nullptr);
    EXPECT_EQ(texture.GetVideoRotationAngle(), 0);
    texture.Play();
    // After Stop the old capture cannot be resumed, so Play makes a new one.
    ASSERT_EQ(cameras.captures.size(), 2u);
    EXPECT_TRUE(cameras.captures[1]->started);

    // Destroyed while capturing: the capture is stopped before its record
    // goes.
    Vexel::DestroyObjectHighLevel(&texture, false);
    EXPECT_TRUE(cameras.captures[1]->stopped);
}

TEST_F(VideoTextureTest, RefusedCaptureStopsTheTexture)
{
    FakeCameras cameras;
    cameras.devices = {{"Front", true}};
    cameras.refuse = true;
    cameras.Install();
    WebCamTexture& texture = Make<WebCamTexture>();
    texture.Play();
    EXPECT_FALSE(texture.IsRunning());
    // Despite the refusal the texture still counts as playing; only the running state and the
    // record show that there is no capture.
    EXPECT_TRUE(texture.IsPlaying());
    EXPECT_EQ(texture.GetCaptureRecord(), nullptr);
}

TEST_F(VideoTextureTest, CapturedFramesAreTakenOncePerFrameAndCopiedAtMostOnce)
{
    FakeCameras cameras;
    cameras.devices = {{"Front", true}};
    cameras.Install();
    WebCamTexture& texture = Make<WebCamTexture>();
    texture.Play();
    ASSERT_NE(texture.GetCaptureRecord(), nullptr);
    CameraCaptureRecord* record = cameras.captures[0]->record;
    ASSERT_EQ(record, texture.GetCaptureRecord());

    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_FALSE(texture.IsUpdatedThisFrame());  // no frame yet

    // The callback only stores the frame and raises newFrame. The texture takes it in the next
    // walk, which clears the mark so the same frame is not taken twice.
    VexelDidCaptureVideoFrame(1234, record);
    EXPECT_EQ(record->frame, 1234);
    EXPECT_EQ(record->newFrame, 1);
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_TRUE(texture.IsUpdatedThisFrame());
    EXPECT_EQ(record->newFrame, 0);
    // The picture size comes from the captured frame, 6x4, and not from a requested size.
    EXPECT_EQ(texture.GetVideoWidth(), 6);
    EXPECT_EQ(texture.GetVideoHeight(), 4);

    // Set after the walk has taken the frame, yet the copy shows it: pixels are read when
    // GetImageBuffer is called, not when the frame arrives.
    cameras.frameValue = 0xAABBCCDD;
    uint32_t* copy = texture.GetImageBuffer();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy[6 * 4 - 1], 0xAABBCCDDu);
    texture.GetImageBuffer();
    // The second call returned the copy already made for this frame.
    EXPECT_EQ(cameras.reads, 1);

    // The next frame is larger: a new copy of its size.
    cameras.frameWidth = 8;
    cameras.frameValue = 7;
    // There is no walk before the next GetImageBuffer, so that call has to notice the waiting
    // frame itself and make room for 8 * 4 = 32 pixels instead of 24.
    VexelDidCaptureVideoFrame(1235, record);
    copy = texture.GetImageBuffer();
    EXPECT_EQ(cameras.reads, 2);
    EXPECT_EQ(copy[8 * 4 - 1], 7u);
    EXPECT_EQ(texture.GetTextureWidth(), 8);
}

namespace
{
// A device that counts what a camera texture binds of its own.
class BindingCounter : public RecordingGfxDevice
{
public:
    // Records the unit and texture and passes nothing on, so the list holds one entry per call.
    void SetTexture(ShaderType, int unit, int, TextureID id, TextureDimension, float) override
    {
        bound.push_back({unit, id});
    }
    void SetTextureParams(TextureID id, TextureDimension, TextureFilterMode, TextureWrapMode, int, bool,
                          TextureColorSpace) override
    {
        parameters.push_back(id);
    }
    std::vector<std::pair<int, TextureID>> bound;
    std::vector<TextureID> parameters;
};

// Globals, because the two functions installed by the test below capture nothing and have no other
// way to reach the test's values.
int gRenderingAPI = 0;
std::vector<TextureID> gPlaceholders;
}  // namespace

// The rendering interface the shell chose decides how a captured frame is
// shown: under Metal the texture's id gets the Metal device's placeholder
// when the capture starts and the texture binds nothing; under OpenGL ES
// nothing is registered and each new frame binds the id on unit 0.
TEST_F(VideoTextureTest, UnderMetalTheCapturesPlaceholderIsRegisteredAndNothingIsBound)
{
    FakeCameras cameras;
    cameras.devices = {{"Back", false}};
    cameras.Install();
    CameraCaptureFunctions functions = GetCameraCaptureFunctions();
    functions.selectedRenderingAPI = [] { return gRenderingAPI; };
    SetCameraCaptureFunctions(functions);
    // What the Metal device installs while it exists.
    SetMetalDummyTextureRegistration([](TextureID id) { gPlaceholders.push_back(id); });
    BindingCounter device;
    // One Metal value and two others, which must both take the OpenGL ES path.
    for (int api : {kRenderingAPIMetal, 3, 2})
    {
        SCOPED_TRACE(api);
        gRenderingAPI = api;
        gPlaceholders.clear();
        device.bound.clear();
        device.parameters.clear();
        WebCamTexture& texture = Make<WebCamTexture>();
        texture.Play();
        ASSERT_TRUE(texture.IsRunning());
        const bool metal = api == kRenderingAPIMetal;
        EXPECT_EQ(gPlaceholders, metal ? std::vector<TextureID>{texture.GetTextureID()} : std::vector<TextureID>{});
        // Captures pile up over the three rounds, so the last one belongs to this round's texture.
        CameraCaptureRecord* record = cameras.captures.back()->record;
        VexelDidCaptureVideoFrame(99, record);
        BaseVideoTexture::UpdateVideoTextures();
        EXPECT_TRUE(texture.IsUpdatedThisFrame());
        EXPECT_EQ(texture.GetVideoWidth(), 6);
        if (metal)
        {
            EXPECT_TRUE(device.bound.empty());
            EXPECT_TRUE(device.parameters.empty());
        }
        else
        {
            // One new frame gives exactly one binding. ASSERT guards the access to the first
            // element below.
            ASSERT_EQ(device.bound.size(), 1u);
            EXPECT_EQ(device.bound[0], std::make_pair(0, texture.GetTextureID()));
            EXPECT_EQ(device.parameters, std::vector<TextureID>{texture.GetTextureID()});
        }
        // Pause and play again keep the capture: no second placeholder.
        texture.Pause();
        texture.Play();
        EXPECT_EQ(gPlaceholders.size(), metal ? 1u : 0u);
        Vexel::DestroyObjectHighLevel(&texture, false);
    }
    // The registration is global and would otherwise outlive the test.
    SetMetalDummyTextureRegistration(nullptr);
}

TEST_F(VideoTextureTest, ReadableStateChangesOnlyWhenStoppedAndSupported)
{
    FakeCameras cameras;
    cameras.devices = {{"Front", true}};
    cameras.Install();
    WebCamTexture& texture = Make<WebCamTexture>();
    ScopedLogCapture log;
    // Only turning readable off depends on the texture cache. Asking for true passes without it
    // and logs nothing, which the count of 1 below confirms.
    EXPECT_TRUE(texture.CanSetReadable(true));
    EXPECT_FALSE(texture.CanSetReadable(false));
    EXPECT_EQ(log.Count("Can't change readable state because CVOpenGLESTextureCache is not supported."), 1);
    cameras.textureCache = true;
    EXPECT_TRUE(texture.CanSetReadable(false));
    texture.Play();
    // While playing the change is refused even though the texture cache is now supported, and with
    // a different message.
    EXPECT_FALSE(texture.CanSetReadable(true));
    EXPECT_EQ(log.Count("Can't change readable state while already playing."), 1);
}
}  // namespace
