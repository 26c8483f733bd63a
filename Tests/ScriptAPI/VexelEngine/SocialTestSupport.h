// The fixture of the social platform's tests that make script textures (the
// local player's picture, the profiles' images): the script bridge in
// place, the engine's textures registered, and the Game Center bridge
// forgotten before and after each test.
#pragma once

#include "External/GameKit/GameCenter.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Runtime/Scripting/ScriptBridgeTestSupport.h"

class SocialTextureTest : public ScriptBridgeTest
{
protected:
    void SetUp() override
    {
        ScriptBridgeTest::SetUp();
        ::Texture2D::InitializeClass();
        GameCenter::ResetGameCenter();
    }
    void TearDown() override
    {
        GameCenter::ResetGameCenter();
        ::Texture2D::CleanupClass();
        ScriptBridgeTest::TearDown();
    }
};
