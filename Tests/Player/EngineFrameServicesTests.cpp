// What the started engine joins to the player's frame and GUI on a
// generated data folder: failed shaders switched to the error shader at
// the end of a frame that draws nothing, and the modal authorisation
// dialog made and removed by the GUI's events.
#include "Tests/Player/PlayerTestSupport.h"

#include <vector>

#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Shaders/Shader.h"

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
}  // namespace
