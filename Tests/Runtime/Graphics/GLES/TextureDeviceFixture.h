// A texture test on a device over a real OpenGL ES context, inside a frame,
// with the object model up: texture objects made here upload to the
// device, and every test fails on a GL error.
#pragma once

#include "Tests/Runtime/Graphics/TextureTestSupport.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"

template <class Base>
class WithTextureObjects : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (::testing::Test::HasFatalFailure())
            return;
        objects.Up();
    }
    void TearDown() override
    {
        objects.Down();
        Base::TearDown();
    }

    // The back buffer after the texture is drawn nearest (alpha as it is)
    // over the rectangle (0, 0) to (x1, y1) of the unit square.
    std::vector<PixelRGBA> DrawAndRead(TextureID texture, float x1 = 1.0f, float y1 = 1.0f)
    {
        const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        this->Device().Clear(kGfxClearColor, black, 1.0f, 0);
        using namespace Facetry::combiner;
        this->SetTextureStage(texture, CombinerDescriptor(kOpReplace, kSrcTexture, kSrcTexture),
                              CombinerDescriptor(kOpReplace, kSrcTexture, kSrcTexture), black);
        this->DrawTexturedQuad(0.0f, 0.0f, x1, y1, white);
        return this->ReadBackBuffer(0, 0, GLESDeviceFixture::kBackBufferSize, GLESDeviceFixture::kBackBufferSize);
    }

    ObjectModelHarness objects;
};

class TextureDeviceTest : public WithTextureObjects<InFrame<GLESDeviceTest>>
{
};
class TextureES3Test : public WithTextureObjects<InFrame<GLES3DeviceTest>>
{
};
