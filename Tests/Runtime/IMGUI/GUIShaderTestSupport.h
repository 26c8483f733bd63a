// The GUI's built-in shaders for tests that draw the GUI: each made from
// the data folder's source and entered in the built-in resources file of
// the test's loader under the file id the built-in resource table gives it.
#pragma once

#include <gtest/gtest.h>

#include "Runtime/Shaders/Shader.h"
#include "Tests/Support/FakeNeighbours/FakePersistentManager.h"
#include "Tools/DataBuilder/Shaders/DataFolderShaders.h"

// False (with a failure) when a shader cannot be made.
inline bool InstallGUIShaders(FakePersistentManager& loader)
{
    const struct
    {
        int fileID;
        const char* name;
    } shaders[] = {{9000, "Internal-GUITextureClip.shader"},
                   {9001, "Internal-GUITextureClipText.shader"},
                   {9002, "Internal-GUITexture.shader"},
                   {9003, "Internal-GUITextureBlit.shader"}};
    for (const auto& entry : shaders)
    {
        Shader* shader =
            PPtr<Shader>(loader.AddFileObject("Library/vexel default resources", entry.fileID, Shader::kClassID));
        if (shader == nullptr)
        {
            ADD_FAILURE() << entry.name;
            return false;
        }
        shader->SetScript(FindDataFolderShader(entry.name)->text);
    }
    return true;
}
