// The devices reach the shell's context only through the installed
// IContextGLES: a stand-in put in its place receives every call, and with
// none installed the devices find no context.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/opengles/ContextGLES.h"

namespace
{
// Drives the context functions directly, with no device made, and checks what arrives at the
// installed interface. The recorder below appends one word per call to a string, so one comparison
// covers both which calls came and their order. The installed context is a single program-wide
// pointer, so the fixture saves it before each test and puts it back afterwards.
class RecordingContextGLES final : public IContextGLES
{
public:
    int GetSelectedGLESVersion() override
    {
        calls += "version ";
        return 3;
    }
    bool Create(int version) override
    {
        calls += "create" + std::to_string(version) + " ";
        return true;
    }
    bool IsValid() override
    {
        calls += "valid ";
        return true;
    }
    bool HandleInvalidState(bool* needsReload) override
    {
        calls += "restore ";
        // The flag is optional. Writing true lets a caller that starts with false see that its own
        // pointer was passed through.
        if (needsReload != nullptr)
            *needsReload = true;
        return true;
    }
    void Present() override { calls += "present "; }
    void AcquireGLES20Context() override { calls += "acquire2 "; }
    void ReleaseGLES20Context() override { calls += "release2 "; }
    void AcquireGLES30Context() override { calls += "acquire3 "; }
    void ReleaseGLES30Context() override { calls += "release3 "; }
    void ShutdownGLES30() override { calls += "shutdown3 "; }

    std::string calls;
};

class ContextGLESSeamTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Installed = GetIContextGLES(); }
    // The recorder is a local of the test body and is gone by now, so its pointer must be replaced
    // before anything else calls through it.
    void TearDown() override { SetIContextGLES(m_Installed); }

    IContextGLES* m_Installed = nullptr;
};
} // namespace

TEST_F(ContextGLESSeamTest, TheTestsShellIsInstalledWhenTheProgramStarts)
{
    EXPECT_NE(m_Installed, nullptr);
}

TEST_F(ContextGLESSeamTest, TheDeviceFunctionsGoToTheInstalledContext)
{
    RecordingContextGLES recording;
    SetIContextGLES(&recording);
    EXPECT_EQ(ContextGLES::GetSelectedVersion(), 3);
    // The version asked for differs from the selected 3, so "create2" in the record shows that the
    // argument is passed on.
    EXPECT_TRUE(ContextGLES::Create(2));
    EXPECT_TRUE(ContextGLES::IsValid());
    bool needsReload = false;
    EXPECT_TRUE(ContextGLES::HandleInvalidState(&needsReload));
    EXPECT_TRUE(needsReload);
    PresentContextGLES();
    AcquireGLES20Context();
    ReleaseGLES20Context();
    AcquireGLES30Context();
    ReleaseGLES30Context();
    ShutdownGLES30();
    EXPECT_EQ(recording.calls,
              "version create2 valid restore present acquire2 release2 acquire3 release3 shutdown3 ");
}

TEST_F(ContextGLESSeamTest, WithoutAnInstalledContextTheDevicesFindNone)
{
    SetIContextGLES(nullptr);
    EXPECT_EQ(ContextGLES::GetSelectedVersion(), 0);
    EXPECT_FALSE(ContextGLES::Create(2));
    EXPECT_FALSE(ContextGLES::IsValid());
    // Starts as true, so the false below shows that the flag is written even when the call fails.
    bool needsReload = true;
    EXPECT_FALSE(ContextGLES::HandleInvalidState(&needsReload));
    EXPECT_FALSE(needsReload);
    EXPECT_FALSE(ContextGLES::HandleInvalidState(nullptr));
    // Nothing to present or make current: the calls return.
    PresentContextGLES();
    AcquireGLES30Context();
    ReleaseGLES30Context();
    ShutdownGLES30();
    EXPECT_EQ(GetIContextGLES(), nullptr);
}
