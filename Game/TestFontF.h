// TestFontF: a developer's check of the fonts, listing computer horse
// names in the Japanese columns; TreeF: a behaviour with nothing to do,
// which the scenes' trees carry.
#pragma once

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"

class TestFontF : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(TestFontF, VexelEngine::MonoBehaviour)

    void Start();
    void OnGUI();
};

class TreeF : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(TreeF, VexelEngine::MonoBehaviour)
};
