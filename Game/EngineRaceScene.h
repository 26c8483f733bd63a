// The race scene seam over the engine's script classes: the gate, the
// runners, their clips, the main camera, the finish photo and the race
// sounds of the loaded race scene "PlayGround_HK_SaiTin". A clip a model
// lacks is passed over, so the race runs on with whatever clips the data
// folder holds.
#pragma once

#include "Game/MainF.h"
#include "ScriptAPI/VexelEngine/Camera.h"

class EngineRaceScene : public RaceScene
{
public:
    // main owns this seam and outlives it.
    explicit EngineRaceScene(MainF& main) : m_Main(main) {}

    void SoundPlay(int32_t channel, const std::string& clip, float volume, bool continuous) override;
    void StopAllSound() override;
    void PlayGateAnimation(const std::string& clip) override;
    // The device's gyroscope as the engine reads it (on the desktop the
    // arrow keys and a controller's stick tilt it).
    bool SupportsGyroscope() override;
    void EnableGyroscope() override;
    float GravityX() override;
    int32_t ScreenOrientation() override;
    float DeltaTime() override;
    void PlaceGate(const VexelEngine::Vector3& position, float yawChange) override;
    void RemoveGate() override;
    void SetMainCameraPose(const VexelEngine::Vector3& position, const VexelEngine::Vector3& euler,
                           float fieldOfView) override;
    void SetMainCameraClipPlanes(float nearPlane, float farPlane) override;
    vx::Ref<VexelEngine::Camera> MainCamera() override;
    void PlaceMainCamera(const VexelEngine::Vector3& position, const VexelEngine::Vector3& lookAt,
                         float fieldOfView) override;
    void TakeFinishPhoto() override;
    void PlaceRunner(int32_t gate, const VexelEngine::Vector3& position, float yaw) override;
    void CrossFadeRunner(int32_t gate, bool rider, const std::string& clip, float fadeLength) override;
    void StopRunner(int32_t gate, bool rider) override;
    bool IsRunnerPlaying(int32_t gate, bool rider, const std::string& clip) override;
    void SetRunnerClipSpeed(int32_t gate, bool rider, const std::string& clip, float speed) override;
    float RandomValue() override;
    float ChannelClipLength(int32_t channel) override;
    // The finish is the race screen's to apply: handed to it. The result
    // screen belongs to the race screen too; the scene has nothing to show.
    void RacingResult_Start() override { m_Main.RacingResult_Start(); }
    void ShowResultScreen() override {}

private:
    vx::Ref<VexelEngine::GameObject> Runner(int32_t gate, bool rider) const;
    vx::Ref<VexelEngine::GameObject> Gate();

    MainF& m_Main;
};
