// A fixture with player settings in the object model whose colour space a
// test switches between gamma and linear (linear needs the sRGB service).
#pragma once

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Tests/Runtime/Misc/RecordingSettingsServices.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

class ColorSpaceTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        services.sRGB = true;
        settings = NewObject<PlayerSettings>();
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
        SetLinear(false);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
        ObjectModelTest::TearDown();
    }
    void SetLinear(bool linear)
    {
        settings->m_ActiveColorSpace = linear ? 1 : 0;
        ASSERT_EQ(GetActiveColorSpace(), linear ? 1 : 0);
    }

    RecordingSettingsServices services;
    PlayerSettings* settings = nullptr;
};
