// The animation binding of script components: a value curve of binding
// type 24 on class 114 switches a script component on and off through its
// "m_Enabled", as the component's own SetEnabled does (joining or leaving
// its managers), not by writing the stored flag.
#pragma once

#include <cstdint>

#include "Runtime/Animation/GenericAnimationBindingCache.h"

enum
{
    kBindMonoBehaviourScalar = 24,
};

// The attribute of a bound "m_Enabled": the CRC-32 of the name, as the
// animation system hashes the names it binds.
constexpr uint32_t kMonoBehaviourEnabledAttribute = 0xC50BCE51u;

void InitializeMonoBehaviourAnimationBindingInterface();
void CleanupMonoBehaviourAnimationBindingInterface();
// The handler while it is registered; null otherwise.
VexelEngine::Animation::IAnimationBinding* GetMonoBehaviourAnimationBinding();
