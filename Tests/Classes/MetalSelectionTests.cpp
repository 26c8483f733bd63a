// The rendering-interface choice at launch with Metal: chosen where the
// system makes a Metal device, and where it does not (the stand-in's "no
// Metal" switch, or no Metal support in the program at all) the choice
// falls through to OpenGL ES.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/VexelAppController.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Host/ScreenManagerIPhone.h"
#include "Platform/MetalShim/MetalShim.h"
#include "PlatformDependent/rEvudoVaveri/LibEntryPoint.h"

namespace
{
bool StandInMetalSupported()
{
    return mtlshim::CreateSystemDefaultDevice() != nullptr;
}

class MetalSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        m_Host = HeadlessHost::Create(64, 32, error);
        ASSERT_TRUE(m_Host) << error;
        InitScreenManager();
        InitSystemVersionFlags();
        ASSERT_TRUE(GetSystemVersionFlags().ios80orNewer);
    }
    void TearDown() override
    {
        SetMetalSupportProbe(nullptr);
        mtlshim::SetMetalAvailable(true);
        ReleaseScreenManager();
        m_Host.reset();
    }
    int Select()
    {
        VexelAppController controller(*m_Host, "");
        controller.selectRenderingAPI();
        return controller.renderingAPI();
    }

    std::unique_ptr<HeadlessHost> m_Host;
};
}  // namespace

TEST_F(MetalSelectionTest, MetalIsChosenWhereTheSystemMakesAMetalDevice)
{
    SetMetalSupportProbe(&StandInMetalSupported);
    mtlshim::SetMetalAvailable(true);
    EXPECT_EQ(Select(), apiMetal);
}

TEST_F(MetalSelectionTest, WithoutMetalTheChoiceFallsBackToOpenGLES)
{
    SetMetalSupportProbe(&StandInMetalSupported);
    mtlshim::SetMetalAvailable(false);
    EXPECT_EQ(Select(), apiOpenGLES3);
    // A program without the Metal device (the player) never chooses it.
    SetMetalSupportProbe(nullptr);
    mtlshim::SetMetalAvailable(true);
    EXPECT_EQ(Select(), apiOpenGLES3);
}
