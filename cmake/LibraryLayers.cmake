# The engine's libraries in layers, from the bottom up. A library links
# only libraries of its own layer or of a layer below; the test
# LibraryLinksRunDownward reads the build's library graph (written at
# configure time by vexel_write_library_graph) and fails on any link that
# runs upward, on a library that no layer names, on a cycle of links, on
# a link multiplicity, and on a symbol a library's archive needs that only
# a library of a higher layer defines (Tests/Layers/LibraryNeeds.awk). A
# new area's library goes into the layer whose libraries it needs and no
# higher one.
set(VEXEL_LIBRARY_LAYERS
  "external: VexelMurmurHash VexelTess VexelTristripper VexelSubstanceKit VexelAudioKit VexelMediaKit VexelPhysicsKit VexelMetalShim VexelOcclusionKit VexelDataShaders"
  "core: VexelCore VexelScriptRuntime VexelWebStream"
  "platform: VexelHost VexelPrefs VexelKinetra VexelWebPage"
  "device: VexelGfxDevice VexelFacetry VexelShaders VexelGfxDeviceMetal"
  "assets: VexelGraphics VexelFilters VexelFonts VexelAudio VexelParticles"
  "scene: VexelCamera VexelIMGUI VexelDynamics VexelPhysics2D VexelTerrain VexelNavigation"
  "script bridge: VexelScripting VexelScriptAPI VexelGameKit VexelAnimation VexelUI VexelUILibrary"
  "engine: VexelEngine"
  "shell: VexelShell VexelPlayerLayer"
  "game: VexelGame"
  "tools: VexelDataBuilder VexelGameServer VexelRaceDriver VexelShaderCheck"
  "test support: VexelFakeNeighbours VexelGLESTestSupport VexelMediaTestSupport VexelBenchmarkSupport VexelBenchmarkFonts VexelGUIBenchReference")

# Links that still run against the order or close a cycle, each as
# "Library -> Linked", and libraries that still set a link multiplicity, as
# "Library [multiplicity]": the test accepts exactly these (an entry that is
# gone from the graph fails it too, so the list only shrinks). None are left.
set(VEXEL_LIBRARY_LINKS_TO_UNTANGLE)

# Symbols a library's archive needs that only a library of a higher layer
# defines, each as "Library -> Higher (symbol)" with the symbol as the
# archive names it (c++filt reads it): needs the links above do not
# declare, which a program linking both resolves only because it links the
# higher library too. The test accepts exactly these, and an entry that no
# archive needs any more fails it, so the list only shrinks. None are
# left.
set(VEXEL_LIBRARY_NEEDS_TO_UNTANGLE)

# Files of a library that include a file of a library of a higher layer,
# each as "file -> included file" (paths from the top of the tree): the
# test accepts exactly these, and an entry whose include is gone (or no
# longer runs upward) fails it, so the list only shrinks. A lower layer
# reaches a higher one through an interface of its own (as the audio
# library's script filters reach the script bridge through
# IAudioScriptFilterBridge); most of these are binding headers that name
# the script bridge's argument types, and headers of one folder built into
# two libraries.
set(VEXEL_LIBRARY_INCLUDES_TO_UNTANGLE
  "Runtime/Audio/AudioCustomFilter.h -> Runtime/Scripting/ScriptingTypes.h"
  "Runtime/Camera/CameraBindings.h -> Runtime/Scripting/ScriptingArgumentWrappers.h"
  "Runtime/Camera/GUILayerBindings.h -> Runtime/Scripting/ScriptingArgumentWrappers.h"
  "Runtime/Camera/GUITextureBindings.h -> Runtime/Scripting/ScriptingArgumentWrappers.h"
  "Runtime/Animation/AnimationClipCurves.h -> Runtime/Scripting/MonoScript.h"
  "Runtime/Graphics/BuiltinTextures.h -> Runtime/GfxDevice/GfxDeviceTypes.h"
  "Runtime/Graphics/Image.h -> Runtime/GfxDevice/GfxDeviceTypes.h"
  "Runtime/Graphics/TextureBindings.h -> Runtime/Scripting/ScriptingArgumentWrappers.h"
  "Runtime/Graphics/TextureBindings.h -> ScriptAPI/VexelEngine/Color.h"
  "Runtime/Misc/GraphicsSettings.h -> Runtime/Shaders/Shader.h"
  "Runtime/Misc/MeshWelding.h -> Runtime/GfxDevice/GPUSkinningInfo.h"
  "Runtime/Dynamics/PhysicsModule.cpp -> Runtime/Scripting/ScriptingTypes.h"
  "Runtime/Filters/RendererBindings.h -> Runtime/Scripting/ScriptingArgumentWrappers.h"
  "Runtime/Filters/Mesh/MeshIntermediateRenderer.cpp -> Runtime/Camera/Camera.h"
  "Runtime/Camera/IntermediateRenderers.h -> Runtime/Camera/SceneNode.h"
  "Runtime/Camera/Scene.cpp -> Runtime/Camera/CullingOutput.h"
  "Runtime/Camera/Scene.h -> Runtime/Camera/SceneNode.h"
  "Runtime/Fonts/UTF16String.h -> Runtime/Scripting/ScriptingTypes.h"
  "Runtime/Filters/Mesh/TransformVertex.h -> Runtime/Filters/Mesh/VertexData.h"
  "Runtime/Filters/Deformation/BlendShapes.cpp -> Runtime/Filters/Mesh/Mesh.h"
  "Runtime/Graphics/Sprite.h -> Runtime/Camera/IntermediateUsers.h"
  "Runtime/IMGUI/EventBindings.h -> Runtime/Scripting/ScriptingArgumentWrappers.h"
  "Runtime/IMGUI/GUIBindings.h -> Runtime/Scripting/ScriptingArgumentWrappers.h"
  "Runtime/IMGUI/GUIContent.h -> Runtime/Scripting/ScriptingTypes.h"
  "Runtime/IMGUI/GUIWindows.h -> Runtime/Scripting/ScriptingTypes.h"
  "Runtime/Shaders/Material.cpp -> Runtime/Graphics/Texture.h"
  "Runtime/Shaders/VexelPropertySheet.cpp -> Runtime/Graphics/Texture.h"
  "Runtime/Shaders/MaterialBindings.h -> Runtime/Scripting/ScriptingArgumentWrappers.h"
  "Runtime/Terrain/TerrainBindings.h -> Runtime/Scripting/ScriptingArgumentWrappers.h"
)
