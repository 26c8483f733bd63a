// The clean-up after a level load runs one particle frame: the modular
// systems' start and end, then the legacy emitters, in that order.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Misc/EngineSetup.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

namespace
{
std::string gAfterLoadSteps;

class AfterLoadParticleTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        saved = GetPlayerLoopServices();
        gAfterLoadSteps.clear();
    }
    void TearDown() override
    {
        GetPlayerLoopServices() = saved;
        ObjectModelTest::TearDown();
    }
    PlayerLoopServices saved;
};
}  // namespace

TEST_F(AfterLoadParticleTest, OneParticleFrameRunsInTheFrameOrder)
{
    PlayerLoopServices& services = GetPlayerLoopServices();
    services.BeginUpdateAllParticleSystems = [] { gAfterLoadSteps += "begin "; };
    services.EndUpdateAllParticleSystems = [] { gAfterLoadSteps += "end "; };
    services.UpdateAllLegacyParticleSystems = [] { gAfterLoadSteps += "legacy "; };
    CleanupAfterLoad();
    EXPECT_EQ("begin end legacy ", gAfterLoadSteps);

    // An area that installed none of the steps is skipped.
    services.BeginUpdateAllParticleSystems = nullptr;
    services.EndUpdateAllParticleSystems = nullptr;
    gAfterLoadSteps.clear();
    CleanupAfterLoad();
    EXPECT_EQ("legacy ", gAfterLoadSteps);
}
