// The game's two 3D scenes: the racecourse "PlayGround_HK_SaiTin" and
// the stable "HorseInfo". Each holds the objects the race and stable
// screens find by name and path (the runners' models, the gate, the
// scenery groups whose members share materials, the rails, the winning
// posts), a main camera, a light, the sky and the "AudioChannel" object
// the sound set-up adds its sources to. Scenery pictures that no screen
// looks up live in the scene's own file; the runners' pictures are the
// resources' (GameTextures.h).
#pragma once

#include <string>

extern const char kRaceSceneName[];
extern const char kStableSceneName[];
// A scene of its own for the engine's terrain: a generated valley between
// hills, painted with grass, rock and meadow layers, under a camera and
// the sun.
extern const char kTerrainSceneName[];
// A game settings form of the retained UI over a plain background: a panel
// with a volume slider, three level toggles of one group, two switches, a
// scrollbar and two buttons, laid out by layout groups on a scaled overlay
// canvas, with an event system driven by the touches.
extern const char kUIFormSceneName[];
// Two rooms joined by two doorways in a wall, with the occlusion data baked
// for them: the camera in the near room sees the far room's crates through
// the doorway whose portal is open; the one whose portal is shut shows the
// sky, and the crate behind the wall is culled.
extern const char kOcclusionSceneName[];

namespace Art
{
class Canvas;
}
// The valley's grass tuft: blades on a clear ground.
Art::Canvas ValleyGrassBladesPicture();

std::string WriteRaceSceneFile(const std::string& path);
std::string WriteStableSceneFile(const std::string& path);
std::string WriteTerrainSceneFile(const std::string& path);
std::string WriteUIFormSceneFile(const std::string& path);
std::string WriteOcclusionSceneFile(const std::string& path);
