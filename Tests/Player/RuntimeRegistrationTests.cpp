// The runtime's initialise-and-clean-up table of the player: every module
// whose process-wide state lives from the runtime's start to its end has
// its pair of functions in it, each pair as one entry.
#include <gtest/gtest.h>

#include "External/facetry/Library/Facetry.h"
#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/VexelWebStream.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/TerrainIndexGenerator.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

namespace
{
// One expected entry of the table: a module's two callbacks and the words that name it when the
// check fails. The rows below fill it by position, and both callbacks have the same type, so a row
// with them swapped still compiles and shows up only as a failed lookup.
struct Registration
{
    // Used only in the failure message; the lookup goes by the two function pointers alone.
    const char* owner;
    // Null for a module that has nothing to start and only cleans up.
    RegisterRuntimeInitializeAndCleanup::CallbackFunction* initialize;
    RegisterRuntimeInitializeAndCleanup::CallbackFunction* cleanup;
};

// Takes the address of each function and calls none of them, so the test needs neither a running
// engine nor the player fixture. The check goes one way: an entry of the table with no row here
// goes unnoticed, so a new module needs its own row to be covered.
TEST(RuntimeRegistrationTest, EveryModulePairIsOneEntryOfTheTable)
{
    // The order of the rows carries no meaning, as each is looked up by itself. The first row has
    // no initialise function, so its lookup is for the pair of null and CleanupLZMASharedBuffer.
    const Registration registrations[] = {
        {"compressed web streams' shared buffer", nullptr, CleanupLZMASharedBuffer},
        {"web streams", InitializeVexelWebStreams, CleanupVexelWebStreams},
        {"download buffers", CacheDownloadBuffers::StaticInitialize, CacheDownloadBuffers::StaticDestroy},
        {"object table", BaseObjectManager::StaticInitialize, BaseObjectManager::StaticDestroy},
        {"event manager", EventManager::StaticInitialize, EventManager::StaticDestroy},
        {"tags and layers", LayerTagManager::StaticInitialize, LayerTagManager::StaticDestroy},
        {"mesh intermediate renderers", MeshIntermediateRenderer::StaticInitialize,
         MeshIntermediateRenderer::StaticDestroy},
        {"distance-sorted mesh intermediate renderers",
         MeshIntermediateRendererWithDistanceSortingOrder::StaticInitialize,
         MeshIntermediateRendererWithDistanceSortingOrder::StaticDestroy},
        {"sprite intermediate renderers", SpriteIntermediateRenderer::StaticInitialize,
         SpriteIntermediateRenderer::StaticDestroy},
        {"level-of-detail groups", InitializeLODGroupManager, CleanupLODGroupManager},
        {"constant strings", ConstantStringManager::StaticInitialize, ConstantStringManager::StaticCleanup},
        {"GUI event queue", InitGUIEventManager, CleanupGUIEventManager},
        {"component requirements", ComponentRequirements::StaticInitialize, ComponentRequirements::StaticDestroy},
        {"built-in resources", BuiltinResourceManager::StaticInitialize, BuiltinResourceManager::StaticDestroy},
        {"field renames", InitializeGlobalNameConversion, CleanupGlobalNameConversion},
        {"shader statics", StaticInitializeShader, StaticDestroyShader},
        {"static memory pools", MemoryPool::StaticInitialize, MemoryPool::StaticDestroy},
        {"shader parser statics", Facetry::StaticInitializeFacetry, Facetry::StaticDestroyFacetry},
        {"terrain strips", InitializeCachedStrip, DestroyCachedStrip},
        {"terrain patch renderers", QuadTreeNodeRenderer::StaticInitialize, QuadTreeNodeRenderer::StaticDestroy},
        {"animation curve binder", AnimationBinder::StaticInitialize, AnimationBinder::StaticDestroy},
        {"generic animation binding cache", VexelEngine::Animation::InitializeGenericAnimationBindingCache,
         VexelEngine::Animation::CleanupGenericAnimationBindingCache},
    };
    // Both pointers go into one call, because two separate lookups would also pass if the
    // functions sat in different entries. EXPECT rather than ASSERT lets the loop go on after a
    // failure, so one run names every module whose pair is not found.
    for (const Registration& registration : registrations)
        EXPECT_TRUE(RegisterRuntimeInitializeAndCleanup::IsRegistered(registration.initialize, registration.cleanup))
            << registration.owner;
}
}  // namespace
