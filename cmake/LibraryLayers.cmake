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
