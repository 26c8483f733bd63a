// The curve bindings of renderers: which material sits in a renderer's
// slot (binding type 21 on Renderer), a property of its materials through
// the renderer's own property block (type 22), and the weight of a
// blend-shape channel of a skinned mesh renderer (type 20 on
// SkinnedMeshRenderer). Animated material values never touch the shared
// materials.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Animation/GenericAnimationBindingCache.h"

// Binding types in the animation system's registry.
enum
{
    kBindBlendShapeWeight = 20,
    kBindRendererMaterialSlot = 21,
    kBindRendererMaterialProperty = 22,
};

// Kinds of material property attribute (bits 31..30).
enum MaterialPropertyKind
{
    kMaterialPropertyVector = 0,
    kMaterialPropertyColor = 1,
    kMaterialPropertyFloat = 2,
};

void InitializeRendererAnimationBindingInterface();
void CleanupRendererAnimationBindingInterface();
void InitializeBlendShapeAnimationBindingInterface();
void CleanupBlendShapeAnimationBindingInterface();

// The handlers, for tests and for the animation system's own lookups.
VexelEngine::Animation::IAnimationBinding* GetRendererAnimationBinding();
VexelEngine::Animation::IAnimationBinding* GetRendererMaterialAnimationBinding();
VexelEngine::Animation::IAnimationBinding* GetBlendshapePropertyBinding();

// The standard CRC-32 of the bytes of text: the name hash of a blend-shape
// channel.
uint32_t BlendShapeNameHash(const std::string& text);
