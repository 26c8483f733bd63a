// The steps that end a scene replacement and that destroy every object, as
// the core asks the areas above it for them: in order, each once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Interfaces/IEngineAreas.h"
#include "Runtime/Misc/EngineSetup.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Tests/Runtime/Loading/StoredTestClass.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

namespace
{
std::vector<std::string>* gSetupSteps = nullptr;

void Note(const std::string& step)
{
    if (gSetupSteps != nullptr)
        gSetupSteps->push_back(step);
}

// An asset that notes when it is freed.
class NotedAsset : public NamedObject
{
    VX_DECLARE_OBJECT(NotedAsset, NamedObject, 234, false)
    VX_DECLARE_TRANSFER_REDIRECTS(NotedAsset)
public:
    NotedAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    ~NotedAsset() override { Note("asset freed"); }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};

class RecordingAreas : public IEngineAreas
{
public:
    void RegisterClasses() override {}
    bool Start() override { return true; }
    void ReleaseObjectCaches() override { Note("object caches"); }
    void StartGraphics() override { Note("graphics"); }
    std::string CheckGPUSupported() override { return std::string(); }
    void FinishRendering() override { Note("finish rendering"); }
    void ReleaseTemporaryRenderTextures() override { Note("temporary render textures"); }
    void ClearMaterialProperties() override { Note("material properties"); }
    void InvalidateDeviceState() override { Note("device state"); }
    void ReportScriptsWithoutClass() override {}
    void ResetDefaultFont() override {}
    void InputShutdown() override {}
    void Cleanup() override {}
};

class EngineSetupStepTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { NotedAsset::RegisterClass(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        m_SavedAreas = GetIEngineAreas();
        m_SavedServices = GetPlayerLoopServices();
        SetIEngineAreas(&m_Areas);
        gSetupSteps = &m_Steps;
    }
    void TearDown() override
    {
        gSetupSteps = nullptr;
        GetPlayerLoopServices() = m_SavedServices;
        SetIEngineAreas(m_SavedAreas);
        ObjectModelTest::TearDown();
    }

    RecordingAreas m_Areas;
    IEngineAreas* m_SavedAreas = nullptr;
    PlayerLoopServices m_SavedServices;
    std::vector<std::string> m_Steps;
};
}  // namespace

// After a scene replacement the idle temporary render textures go at once,
// the device forgets its cached state, and one particle frame and the
// renderers' update run before the scene's first frame.
TEST_F(EngineSetupStepTest, ASceneReplacementEndsWithRenderBuffersDeviceStateParticlesAndRenderers)
{
    PlayerLoopServices& services = GetPlayerLoopServices();
    services.GarbageCollectRenderBuffers = [](int frames) {
        Note("render buffers " + std::to_string(frames));
    };
    services.BeginUpdateAllParticleSystems = [] {
        Note("particles begin");
    };
    services.EndUpdateAllParticleSystems = [] {
        Note("particles end");
    };
    services.UpdateAllLegacyParticleSystems = [] {
        Note("legacy particles");
    };
    services.UpdateAllRenderers = [] {
        Note("renderers");
    };
    CleanupAfterLoad();
    EXPECT_EQ(m_Steps, (std::vector<std::string>{"object caches", "render buffers 0", "device state", "particles begin",
                                                 "particles end", "legacy particles", "renderers"}));
}

// Destroying every object lets the temporary render textures go before the
// assets are freed, and clears what materials are left at the end.
TEST_F(EngineSetupStepTest, DestroyingEveryObjectReleasesTemporaryRenderTexturesFirstAndMaterialPropertiesLast)
{
    NewObject<NotedAsset>();
    CleanupAllObjects(false);
    EXPECT_EQ(m_Steps, (std::vector<std::string>{"object caches", "temporary render textures", "asset freed",
                                                 "material properties"}));
}
