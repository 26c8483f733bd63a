// The areas' side of the engine's start-up and tear-down (IEngineAreas).
#include <vector>

#include "External/facetry/Library/ShaderPass.h"
#include "Platform/Host/DeviceInfo.h"
#include "Platform/Host/KeyboardDelegate.h"
#include "Platform/Host/PlatformEvents.h"
#include "Platform/Host/TouchInput.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraPlayerLoop.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Engine/EngineRegistration.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "Runtime/Filters/MeshRegistration.h"
#include "Runtime/Filters/Particles/ParticleCamera.h"
#include "Runtime/Fonts/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRegistration.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Interfaces/IEngineAreas.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SettingsServices.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/UserAuthorizationManager.h"
#include "ScriptAPI/VexelEngine/SendMouseEvents.h"

namespace
{
// The preload manager's view of the persistent manager and the script
// bridge.
class EnginePreloadManagerHook : public PreloadManagerHook
{
public:
    void IntegrateThreadedObjects(float timeBudgetSeconds) override
    {
        GetPersistentManager().IntegrateThreadedObjects(timeBudgetSeconds);
    }
    bool HasThreadedObjectsToIntegrate() override
    {
        return GetPersistentManager().HasThreadedObjectsToIntegrate();
    }
    ScriptingDomainPtr GetScriptDomain() override { return scripting_domain_get(); }
    void AttachThreadToScriptDomain(ScriptingDomainPtr domain) override { AttachScriptingThread(domain); }
    void IntegrateLoadedTextures() override { Texture2D::IntegrateLoadedImmediately(); }
    void UpdateProceduralMaterials(bool forceIntegration) override
    {
        // There may be no substance system, and then nothing happens. With empty queues the update
        // is skipped even when integration is forced.
        SubstanceSystem* system = GetSubstanceSystemPtr();
        if (system != nullptr && !system->AreIntegratingQueuesEmpty())
            system->Update(forceIntegration);
    }
    int GetDeviceGeneration() override { return iphone::GetDeviceGeneration(); }
    void BeginProceduralMaterialLoad() override
    {
        // Moves the tag on by one, from 4 to 5 for example, so that a load that begins now has a
        // number different from the one before.
        if (SubstanceSystem* system = GetSubstanceSystemPtr())
            system->SetIntegrationTag(system->GetIntegrationTag() + 1);
    }
    void WaitForProceduralMaterials(LoadProgress* progress) override
    {
        // Without a substance system this returns at once and leaves the progress untouched.
        if (SubstanceSystem* system = GetSubstanceSystemPtr())
            system->WaitFinished(progress);
    }
};

// The player and quality settings reach the device's capabilities, the
// textures' limits, the level-of-detail groups and the screen through this.
class EngineSettingsServices : public SettingsServicesHook
{
public:
    // The leading colons matter: without them the name would find this method itself and the call
    // would never end.
    bool IsGfxDevice() override { return ::IsGfxDevice(); }
    bool HasSRGBReadWrite() override { return gGraphicsCaps.hasSRGBReadWrite; }
    void SetAnisoLimit(int mode) override { Texture::SetAnisoLimit(mode); }
    void SetMasterTextureLimit(int mipmapLevelsToSkip, bool reloadTextures) override
    {
        Texture::SetMasterTextureLimit(mipmapLevelsToSkip, reloadTextures);
    }
    // The two setters below take the manager by reference and do not check for it, so callers have
    // to ask this first. HasScreenManager plays the same part for the three resolution methods.
    bool HasLODGroupManager() override { return GetLODGroupManagerPtr() != nullptr; }
    void SetLODBias(float bias) override { GetLODGroupManager().SetLODBias(bias); }
    void SetMaximumLODLevel(int level) override { GetLODGroupManager().SetMaximumLODLevel(level); }
    bool HasScreenManager() override { return GetScreenManagerPtr() != nullptr; }
    ScreenResolutionRequest GetRequestedResolution() override
    {
        const ScreenManager& screen = GetScreenManager();
        // The full-screen value is handed on as the screen manager holds it, whereas
        // GetCurrentResolution turns a bool into 1 or 0.
        return {screen.GetRequestedWidth(), screen.GetRequestedHeight(), screen.GetRequestedFullScreen(),
                screen.GetRequestedRefreshRate()};
    }
    ScreenResolutionRequest GetCurrentResolution() override
    {
        const ScreenManager& screen = GetScreenManager();
        return {screen.GetWidth(), screen.GetHeight(), screen.IsFullScreen() ? 1 : 0,
                screen.GetCurrentResolution().refreshRate};
    }
    void RequestResolution(int width, int height, bool fullScreen, int refreshRate) override
    {
        GetScreenManager().RequestResolution(width, height, fullScreen, refreshRate);
    }
};

// Particle renderers size and stretch particles by the camera that draws.
void ReadParticleCameraValues(ParticleCameraValues& out)
{
    // With no current camera the output is not touched, so the caller's own starting values stay
    // in force and must be usable. The same holds for the forward direction alone when the camera
    // has no transform.
    const Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return;
    out.velocity = camera->GetVelocity();
    if (camera->GetGameObjectPtr() != nullptr)
        if (const Transform* transform = camera->GetGameObject().QueryComponent<Transform>())
            out.forward = RotateVectorByQuat(transform->GetRotation(), Vector3f(0, 0, 1));
    out.farPlaneWidth = camera->CalculateFarPlaneWorldSpaceLength();
    out.farClip = camera->GetFar();
    out.orthographic = camera->GetOrthographic();
}

// The dialog and the skin it makes by name run the engine's own script
// classes. The data's built-in script assets of those names are no run-time
// scripts the script manager lists, so an asset is made for each class on
// first need, as adding a script component by type does.
void EnsureAuthorizationDialogScripts()
{
    for (const char* name : {"UserAuthorizationDialog", "GUISkin"})
    {
        // AuthorizationDialogClient comes through here each time it is asked while a request is
        // pending. This lookup keeps later calls from making a second asset for the same class.
        if (MonoScriptManager::FindRuntimeScript(std::string(name)) != nullptr)
            continue;
        // A class the scripting backend does not find is skipped, and the loop goes on to the next
        // name.
        if (ScriptingClassPtr klass = scripting_class_from_fullname(vx::kEngineAssemblyName, "VexelEngine", name))
            CreateMonoScriptFromScriptingType(klass);
    }
}

// While a camera or microphone request is pending, the GUI's events go to
// the authorisation dialog alone.
bool AuthorizationDialogClient(GUIManager::GUIObjectWrapper& client)
{
    // The script assets have to exist before the dialog is asked for, because the dialog is built
    // from those classes. Without a pending request they are not made, but the dialog is still
    // looked up.
    UserAuthorizationManager& authorization = GetUserAuthorizationManager();
    if (authorization.GetPendingRequest() != 0)
        EnsureAuthorizationDialogScripts();
    Vexel::Component* dialog = authorization.GetAuthorizationDialog();
    // False tells the GUI manager that there is no dialog to send events to, and the client is
    // left as it was.
    if (dialog == nullptr)
        return false;
    // The cast is unchecked and holds only as long as the dialog is a script component.
    client = static_cast<MonoBehaviour*>(dialog)->GetGUIClient();
    return true;
}

// Start puts hooks and function pointers into other modules, and Cleanup takes most of them out
// again. Some point at the members below, so this object must outlive their use; a new hook needs
// its counterpart in Cleanup.
class EngineAreas : public IEngineAreas
{
public:
    void RegisterClasses() override { RegisterAllClasses(); }

    // False means the scripting backend did not start. By then only the GUI manager, the dialog
    // source and the internal call registration are set up; the steps after that have not run.
    bool Start() override
    {
        InitGUIManager();
        GUIManager::SetAuthorizationDialogSource(&AuthorizationDialogClient);
        // Handed over before the backend is initialised, so that the internal calls can be
        // registered as it comes up.
        Scripting::SetInternalCallRegistration(&RegisterAllInternalCalls);
        if (!InitializeScriptingBackend())
            return false;
        SetPreloadManagerHook(&m_PreloadManagerHook);
        VexelEngine::InstallSendMouseEventsService();
        InstallPlatformEventDelivery();
        GetLevelLoadingServices().HideOnScreenKeyboard = &KeyboardOnScreen::Hide;
        // The settings hook installed next answers resolution questions from the screen manager,
        // so the manager is made first.
        InitScreenManager();
        // One a test harness installed in its place is kept.
        if (GetSettingsServicesHook() == nullptr)
            SetSettingsServicesHook(&m_SettingsServices);
        InstallCameraPlayerLoopServices();
        InstallParticleSystemPlayerLoopServices();
        InstallSkinnedMeshPlayerLoopServices();
        SetParticleCameraValuesFunction(&ReadParticleCameraValues);
        // Runs last, when the GUI, scripting, screen and player loop services above are in place.
        StartJoinedEngineAreas();
        return true;
    }

    void ReleaseObjectCaches() override { TextMeshGenerator2::Release(); }

    void StartGraphics() override { Shader::LoadDefaultShaders(); }

    std::string CheckGPUSupported() override { return gGraphicsCaps.CheckGPUSupported(); }

    void FinishRendering() override
    {
        // The device is returned by reference, so its presence has to be tested first. With no
        // device there is no rendering to wait for.
        if (IsGfxDevice())
            GetGfxDevice().FinishRendering();
    }

    void ReleaseTemporaryRenderTextures() override
    {
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->Cleanup();
        // Called after the pool has let its textures go, and also when there is no pool.
        Facetry::DidClearAllTempRenderTextures();
    }

    void ClearMaterialProperties() override
    {
        // The materials are gathered into a list of their own before the first one is changed. The
        // cast in the loop relies on the search by class ID returning nothing but materials.
        std::vector<Object*> materials;
        Object::FindObjectsOfType(Vexel::Material::kClassID, &materials, false);
        for (Object* material : materials)
            static_cast<Vexel::Material*>(material)->ClearProperties();
    }

    void InvalidateDeviceState() override
    {
        if (IsGfxDevice())
            GetGfxDevice().InvalidateState();
    }

    void ReportScriptsWithoutClass() override { MonoScriptManager::ReportScriptsWithoutClass(); }

    // Passing null makes the GUI styles let go of the font they held as the default.
    void ResetDefaultFont() override { GUIStyle::SetDefaultFont(nullptr); }

    // As with IsGfxDevice, the colons reach the global function; a plain call would come back
    // here.
    void InputShutdown() override { ::InputShutdown(); }

    // Runs once the engine's objects are gone and leaves the same instance ready for another
    // Start. Work added here must not count on a live object.
    void Cleanup() override
    {
        // The error shader is gone with the objects; its run-time shader,
        // the fallback of shaders that fail, must not outlive it into a
        // restart.
        Shader::UnloadDefaultFacetryShader();
        // The camera passes' process-wide helpers hold references to
        // objects that are gone now; a restarted engine builds them afresh.
        FlareManager::CleanupClass();
        ImageFilters::CleanupClass();
        CleanupPrePassRenderLoop();
        // These three undo the matching installs in Start, so the player loop no longer calls into
        // the camera, particle and skinned mesh code.
        UninstallCameraPlayerLoopServices();
        UninstallParticleSystemPlayerLoopServices();
        UninstallSkinnedMeshPlayerLoopServices();
        // ReadParticleCameraValues uses the render manager without checking for it, so it must not
        // stay reachable after the engine has come down.
        SetParticleCameraValuesFunction(nullptr);
        CleanupJoinedEngineAreas();
        // The dialog source goes before the GUI manager it was set on. The authorisation manager
        // is also told to forget its dialog, whose object no longer exists.
        GUIManager::SetAuthorizationDialogSource(nullptr);
        GetUserAuthorizationManager().ForgetAuthorizationDialog();
        CleanupGUIManager();
        // Only this object's own hook is removed, which matches the test in Start: a hook put in
        // by someone else stays.
        if (GetSettingsServicesHook() == &m_SettingsServices)
            SetSettingsServicesHook(nullptr);
        // Released after the settings hook is out, since that hook reads the screen manager.
        ReleaseScreenManager();
    }

private:
    // Other modules keep the addresses of both hooks, so neither may be moved or replaced while
    // installed.
    EnginePreloadManagerHook m_PreloadManagerHook;
    EngineSettingsServices m_SettingsServices;
};
}  // namespace

void InstallEngineAreas()
{
    // Built on the first call and kept until the process ends, which keeps the hook addresses
    // valid across restarts. A second call hands over the same object. Nothing is started here;
    // that waits for Start.
    static EngineAreas areas;
    SetIEngineAreas(&areas);
}
