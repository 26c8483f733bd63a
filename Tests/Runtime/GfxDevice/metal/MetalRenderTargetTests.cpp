// The Metal render encoder's life over the stand-in: when it opens, with
// which load and store actions, when it ends, and the mip chain made when
// a render texture asks for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/metal/RenderTargetsMetal.h"

namespace
{
// Compares the encoder calls that RenderTargetsMetal makes, written down as lines of text by the
// mtlshim device, with the lines expected. SetUp makes one queue and hands over one command
// buffer, which must happen before a pass can open. Surface builds and labels a surface, Target
// chooses it, and the pass opens later, at a clear or at PrepareRenderTargetIfNeeded. NewTrace
// empties the device's trace as it reads it, so a test calls it once to drop the setup and again
// to get the step under test.
class MetalRenderTargetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        queue = device.newCommandQueue();
        targets.SetCommandBuffer(queue->commandBuffer());
    }
    std::unique_ptr<RenderSurfaceMetal> Surface(bool color, int flags, int samples, int stencilFormat = 0)
    {
        RenderSurfaceDescMetal desc;
        desc.width = 64;
        desc.height = 32;
        desc.samples = samples;
        auto surface = CreateUpdateRenderSurfaceMetal(nullptr, color, 5, flags, desc);
        InitRenderSurfaceMetal(device, *surface, color ? 70 : 252, false, stencilFormat);
        // Labels appear in trace lines such as "generateMipmapsForTexture color", which is how a
        // test tells which texture was meant.
        surface->texture->label = color ? "color" : "depth";
        // A second texture exists just for some surfaces: a multisampled colour surface has one to
        // resolve into, and a depth surface has one when a stencil format is given.
        if (surface->secondTexture)
            surface->secondTexture->label = color ? "resolve" : "stencil";
        return surface;
    }
    void Target(RenderSurfaceMetal* color, RenderSurfaceMetal* depth)
    {
        targets.SetRenderTargets(RenderTargetsMetal::MakeAttachments(1, &color, depth, 0, 0));
    }
    std::vector<std::string> NewTrace()
    {
        std::vector<std::string> trace = device.Trace();
        device.ClearTrace();
        return trace;
    }

    mtlshim::Device device;
    std::shared_ptr<mtlshim::CommandQueue> queue;
    RenderTargetsMetal targets;
};
}  // namespace

TEST_F(MetalRenderTargetTest, LoadAndStoreActionsForATableOfSurfaces)
{
    struct Row
    {
        const char* name;
        int samples;
        uint8_t load, store;
        bool clear;
        const char* pass;
    };
    // The numbers in the trace are Metal's own: load 0 is don't care, 1 load, 2 clear; store 0 is
    // don't care, 1 store, 2 multisample resolve. The load and store fields of a row use the
    // surface's values instead, so load 2 in the row comes out as load0 and store 1 as store0.
    const Row rows[] = {
        {"loads what was drawn before", 1, 0, 0, false, "renderCommandEncoder color0 load1 store1 depth load1 store1"},
        {"clear before any draw", 1, 0, 0, true, "renderCommandEncoder color0 load2 store1 depth load2 store1"},
        {"discarded contents", 1, 2, 0, false, "renderCommandEncoder color0 load0 store1 depth load0 store1"},
        {"contents not needed after", 1, 0, 1, false, "renderCommandEncoder color0 load1 store0 depth load1 store0"},
        {"multisampled: resolve, depth never stored", 4, 0, 0, false,
         "renderCommandEncoder color0 load1 store2 depth load1 store0"},
    };
    for (const Row& row : rows)
    {
        auto color = Surface(true, 0, row.samples);
        auto depth = Surface(false, 0, row.samples);
        color->loadAction = depth->loadAction = row.load;
        color->storeAction = depth->storeAction = row.store;
        Target(color.get(), depth.get());
        // Drops what making and choosing the surfaces recorded, so that the three lines counted
        // below come from the opening of the pass alone.
        NewTrace();
        const float clearColor[4] = {0.5f, 0, 0, 1};
        if (row.clear)
        {
            // With no pass open yet, the clear becomes the load action of the pass it opens, and
            // true tells the caller that nothing is left to draw.
            EXPECT_TRUE(targets.ClearRenderTarget(RenderTargetsMetal::kClearColor | RenderTargetsMetal::kClearDepth,
                                                  clearColor, 1.0f, 0));
        }
        else
        {
            targets.PrepareRenderTargetIfNeeded();
        }
        const std::vector<std::string> trace = NewTrace();
        // An ASSERT, because the next lines index the trace and would read past its end if it were
        // shorter.
        ASSERT_EQ(trace.size(), 3u) << row.name;
        EXPECT_EQ(trace[0], row.pass) << row.name;
        EXPECT_EQ(trace[1], "setViewport 0 0 64 32 0.000000 1.000000") << row.name;
        EXPECT_EQ(trace[2], "setScissorRect 0 0 64 32") << row.name;
        if (row.samples > 1)
        {
            // The pass draws into the multisampled texture and resolves into the second one, the
            // single-sample image that is kept.
            EXPECT_EQ(targets.GetEncoder()->descriptor.colorAttachments[0].resolveTexture, color->secondTexture);
        }
        // The marks hold for one pass only.
        EXPECT_EQ(color->loadAction, 0) << row.name;
        EXPECT_EQ(depth->storeAction, 0) << row.name;
        if (row.clear)
        {
            EXPECT_EQ(targets.GetEncoder()->descriptor.colorAttachments[0].clearColor[0], 0.5f);
        }
        // Chooses an empty attachment set while this row's surfaces still exist; the unique_ptrs
        // free them at the end of the loop body.
        targets.SetRenderTarget(RenderTargetsMetal::MakeAttachments(0, nullptr, nullptr, 0, 0));
    }
}

TEST_F(MetalRenderTargetTest, TheEncoderOpensOnceAndEndsOnATargetSwitch)
{
    auto a = Surface(true, 0, 1);
    auto b = Surface(true, 0, 1);
    Target(a.get(), nullptr);
    targets.PrepareRenderTargetIfNeeded();
    EXPECT_EQ(targets.GetState(), RenderTargetsMetal::kEncoderOpen);
    targets.PrepareRenderTargetIfNeeded();
    // The same attachments again keep the pass.
    Target(a.get(), nullptr);
    EXPECT_EQ(targets.GetState(), RenderTargetsMetal::kEncoderOpen);
    // A clear once the pass has begun is drawn by the caller.
    const float black[4] = {0, 0, 0, 1};
    // False means the clear was not taken: a load action can no longer change once the encoder is
    // open.
    EXPECT_FALSE(targets.ClearRenderTarget(RenderTargetsMetal::kClearColor, black, 1.0f, 0));
    Target(b.get(), nullptr);
    EXPECT_EQ(targets.GetState(), RenderTargetsMetal::kTargetChosen);
    const std::vector<std::string> trace = NewTrace();
    int opened = 0;
    int ended = 0;
    for (const std::string& line : trace)
    {
        // rfind with position 0 can match only at the start of the line, so this is a prefix test
        // that leaves the attachments after the name out of account.
        opened += line.rfind("renderCommandEncoder", 0) == 0 ? 1 : 0;
        ended += line == "endEncoding" ? 1 : 0;
    }
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ended, 1);
    targets.FinishCurrentRenderTarget();  // nothing open: nothing ends
    EXPECT_TRUE(NewTrace().empty());
}

TEST_F(MetalRenderTargetTest, MipsAreGeneratedOnlyWithBothFlags)
{
    struct Row
    {
        int flags;
        bool generated;
    };
    // Flag 2 gives the texture a mip chain and flag 128 asks for it to be filled. With 128 alone
    // there is one level and nothing to generate.
    const Row rows[] = {{2 | 128, true}, {2, false}, {128, false}, {0, false}};
    for (const Row& row : rows)
    {
        auto color = Surface(true, row.flags, 1);
        // For 64 x 32 the levels are 64, 32, 16, 8, 4, 2 and 1 along the longer side, so 7.
        EXPECT_EQ(color->texture->descriptor.mipmapLevelCount, (row.flags & 2) ? 7 : 1);
        Target(color.get(), nullptr);
        targets.PrepareRenderTargetIfNeeded();
        NewTrace();
        // Generation belongs to the end of the pass, when the top level is complete; the trace was
        // emptied just before, so a match can come from nowhere else.
        targets.FinishCurrentRenderTarget();
        const std::vector<std::string> trace = NewTrace();
        const bool generated = std::find(trace.begin(), trace.end(), "generateMipmapsForTexture color") != trace.end();
        EXPECT_EQ(generated, row.generated) << row.flags;
        EXPECT_EQ(targets.GetState(), RenderTargetsMetal::kTargetFinished);
    }
}

TEST_F(MetalRenderTargetTest, SurfacesClampSamplesAndDummiesHaveNoTexture)
{
    // Requests below 1 are raised to 1 and a request of 8 is lowered to 4.
    const struct
    {
        int requested, samples;
    } rows[] = {{0, 1}, {-3, 1}, {1, 1}, {2, 2}, {8, 4}};
    for (const auto& row : rows)
    {
        RenderSurfaceDescMetal desc{16, 16, row.requested, false};
        EXPECT_EQ(CreateUpdateRenderSurfaceMetal(nullptr, true, 1, 0, desc)->samples, row.samples) << row.requested;
    }
    RenderSurfaceDescMetal desc{16, 16, 4, false};
    auto dummy = CreateUpdateRenderSurfaceMetal(nullptr, true, 9, RenderSurfaceMetal::kSurfaceDummy, desc);
    // The dummy was asked for with 4 samples and ID 9, yet ends with 1 sample, ID 0 and no
    // texture.
    InitRenderSurfaceMetal(device, *dummy, 70, false, 0);
    EXPECT_EQ(dummy->samples, 1);
    EXPECT_EQ(dummy->textureID, 0);
    EXPECT_EQ(dummy->texture, nullptr);
    // A dummy colour slot is left out of the pass.
    Target(dummy.get(), nullptr);
    NewTrace();
    targets.PrepareRenderTargetIfNeeded();
    // The line ends after the name: neither a colour slot nor a depth part follows it.
    EXPECT_EQ(NewTrace().front(), "renderCommandEncoder");
    auto depth = Surface(false, 0, 1, 253);
    ASSERT_NE(depth->secondTexture, nullptr);
    EXPECT_EQ(depth->secondTexture->descriptor.pixelFormat, 253);
    EXPECT_EQ(FullMipChainLengthMetal(1, 1), 1);
    // The longer side decides: 4096 halves 12 times to reach 1, and the top level makes 13.
    EXPECT_EQ(FullMipChainLengthMetal(4096, 3), 13);
}
