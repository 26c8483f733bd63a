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

namespace Art
{
class Canvas;
}
// The valley's grass tuft: blades on a clear ground.
Art::Canvas ValleyGrassBladesPicture();

std::string WriteRaceSceneFile(const std::string& path);
std::string WriteStableSceneFile(const std::string& path);
std::string WriteTerrainSceneFile(const std::string& path);
