// What the video textures' device tests share: a frame on a real OpenGL ES
// device (both versions), the object model brought up inside it (Objects:
// the harness, with the test's own classes registered), and the
// non-power-of-two support put back after each test.
#pragma once

#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/Graphics/TextureTestSupport.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"

template <class Objects>
class VideoDeviceFixture : public InFrame<GLESDeviceTest>
{
protected:
    void SetUp() override
    {
        InFrame<GLESDeviceTest>::SetUp();
        if (HasFatalFailure())
            return;
        objects.Up();
        savedNPOT = gGraphicsCaps.npotSupport;
    }
    void TearDown() override
    {
        gGraphicsCaps.npotSupport = savedNPOT;
        objects.Down();
        InFrame<GLESDeviceTest>::TearDown();
    }

    Objects objects;
    int savedNPOT = 0;
};
