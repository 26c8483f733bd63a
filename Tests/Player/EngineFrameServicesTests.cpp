// What the started engine joins to the player's frame and GUI on a
// generated data folder: failed shaders switched to the error shader at
// the end of a frame that draws nothing, and the modal authorisation
// dialog made and removed by the GUI's events and drawn over the scene.
#include "Tests/Player/PlayerTestSupport.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Host/ScreenManagerIPhone.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/UserAuthorizationManager.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"

namespace EngineFrameServicesScripts
{
// Asks for the microphone in a given frame, as a script of content that
// records sound would.
class AuthorizationProbe : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(AuthorizationProbe, VexelEngine::MonoBehaviour)
    void Update()
    {
        if (++m_Frame == s_AskAt)
            GetUserAuthorizationManager().SetPendingRequest(kUserAuthorizationMicrophone, nullptr);
    }
    int m_Frame = 0;

public:
    static inline int s_AskAt = -1;
};
VX_REGISTER_CLASS(AuthorizationProbe, "Tests", "PlayerTests.dll")
{
    VX_METHOD(Update);
}
}  // namespace EngineFrameServicesScripts

namespace
{
// A loaded shader that still runs its own programs.
Shader* AnySupportedShader()
{
    std::vector<Object*> shaders;
    Object::FindObjectsOfType(Shader::kClassID, &shaders, false);
    for (Object* object : shaders)
    {
        Shader* shader = static_cast<Shader*>(object);
        if (shader->GetRuntimeShader() != nullptr && shader->GetRuntimeShader() != Shader::GetDefaultRuntimeShader())
            return shader;
    }
    return nullptr;
}

// A frame without rendering draws no camera, so only the end of the frame
// can hand the failed shader over.
TEST_F(PlayerTest, AShaderThatFailedUsesTheErrorShaderAfterAFrameThatDrawsNothing)
{
    WriteFullDataFolder();
    StartPlayer();
    ASSERT_NE(nullptr, Shader::GetDefault());
    Shader* shader = AnySupportedShader();
    ASSERT_NE(nullptr, shader);
    Shader::MarkShaderHasErrors(shader);
    EXPECT_TRUE(PlayerLoop(true, false, nullptr));
    EXPECT_EQ(Shader::GetDefaultRuntimeShader(), shader->GetRuntimeShader());
    EXPECT_FALSE(shader->IsSupported());
}

// Hidden game objects that carry a script behaviour running the script of
// that name.
std::vector<Vexel::GameObject*> HiddenObjectsRunning(const std::string& scriptName)
{
    std::vector<Object*> behaviours;
    Object::FindObjectsOfType(MonoBehaviour::kClassID, &behaviours, false);
    std::vector<Vexel::GameObject*> found;
    for (Object* object : behaviours)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
        const MonoScript* script = behaviour->GetScript();
        Vexel::GameObject* owner = behaviour->GetGameObjectPtr();
        if (script != nullptr && script->GetScriptClassName() == scriptName && owner != nullptr &&
            owner->GetHideFlags() == 1)
            found.push_back(owner);
    }
    return found;
}

// A pending camera or microphone request puts the dialog up on the next GUI
// event, the same one while it stays pending, and takes it down on the
// first event after the reply.
TEST_F(PlayerTest, APendingAuthorizationRequestShowsTheDialogUntilItIsAnswered)
{
    WriteFullDataFolder();
    StartPlayer();
    // A screen the dialog's window fits on (on a smaller one it refuses the
    // request itself).
    ViewInfo_OnViewResized(1024, 768, 1);
    void (*repaint)() = GetPlayerLoopServices().RepaintGUI;
    ASSERT_NE(nullptr, repaint);
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    EXPECT_EQ(3, manager.GetGrantedRights());
    repaint();
    EXPECT_TRUE(HiddenObjectsRunning("UserAuthorizationDialog").empty());

    manager.SetPendingRequest(kUserAuthorizationMicrophone, nullptr);
    repaint();
    const std::vector<Vexel::GameObject*> shown = HiddenObjectsRunning("UserAuthorizationDialog");
    ASSERT_EQ(1u, shown.size());
    EXPECT_STREQ("", shown[0]->GetName());
    EXPECT_NE(nullptr, shown[0]->QueryComponentTransform());
    const int dialogID = shown[0]->GetInstanceID();
    repaint();
    EXPECT_EQ(std::vector<Vexel::GameObject*>{shown[0]}, HiddenObjectsRunning("UserAuthorizationDialog"));

    manager.ReplyToUserAuthorizationRequest(false);
    EXPECT_NE(nullptr, Object::IDToPointerNoThreadCheck(dialogID));
    repaint();
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(dialogID));
    EXPECT_EQ(3, manager.GetGrantedRights());
    ResetViewInfo();
}

class AuthorizationDialogScreenshotTest : public ScreenshotTest
{
protected:
    void TearDown() override
    {
        EngineFrameServicesScripts::AuthorizationProbe::s_AskAt = -1;
        GetUserAuthorizationManager().ReplyToUserAuthorizationRequest(false);
        ScreenshotTest::TearDown();
    }

    std::vector<uint8_t> Shot(int askAt, const std::string& name)
    {
        EngineFrameServicesScripts::AuthorizationProbe::s_AskAt = askAt;
        PlayerRunOptions options;
        options.frames = 6;
        options.screenWidth = 640;
        options.screenHeight = 400;
        options.screenshot = m_Files.Path() + "/" + name;
        RunAndReadScreenshot(options, name);
        return m_Pixels;
    }
    ScopedTempFolder m_Files;
};

// The window of 385 x 155 pixels in the middle of the screen covers the
// scene while the request is pending; outside it the scene is as it was.
TEST_F(AuthorizationDialogScreenshotTest, APendingRequestDrawsTheDialogsWindowOverTheScene)
{
    WriteData([](const std::string& folder) {
        ASSERT_EQ("", WriteDataFolder(folder, {{"AuthorizationProbe", "AuthorizationProbe", "Tests", "PlayerTests.dll"}}));
    });
    const std::vector<uint8_t> plain = Shot(-1, "authorization-none.png");
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint8_t> asked = Shot(2, "authorization-dialog.png");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(plain.size(), asked.size());
    EXPECT_EQ(kUserAuthorizationMicrophone, GetUserAuthorizationManager().GetPendingRequest());
    int inside = 0, insideTotal = 0, outside = 0, outsideTotal = 0;
    const int left = 320 - 385 / 2, top = 200 - 155 / 2;
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
        {
            const size_t i = (size_t(y) * size_t(m_Width) + size_t(x)) * 4;
            const bool differs = std::abs(int(plain[i]) - int(asked[i])) + std::abs(int(plain[i + 1]) - int(asked[i + 1])) +
                                     std::abs(int(plain[i + 2]) - int(asked[i + 2])) >
                                 30;
            // The file's rows run bottom first.
            const int row = m_Height - 1 - y;
            const bool inWindow = x >= left + 2 && x < left + 385 - 2 && row >= top + 2 && row < top + 155 - 2;
            const bool farFromIt = x < left - 8 || x >= left + 385 + 8 || row < top - 8 || row >= top + 155 + 8;
            if (inWindow)
            {
                ++insideTotal;
                inside += differs ? 1 : 0;
            }
            else if (farFromIt)
            {
                ++outsideTotal;
                outside += differs ? 1 : 0;
            }
        }
    EXPECT_GT(inside, insideTotal * 9 / 10) << inside << " of " << insideTotal;
    EXPECT_LT(outside, outsideTotal / 100) << outside << " of " << outsideTotal;
}
}  // namespace
