// The pictures and 2D scenes of the game's screen kit and its lean
// screens: the screens' backdrop and back button, the race list's board,
// rows and buttons, the race card's board, rows, marks and run button, the
// settings' options, the ad strip placeholder; and the scenes of the logo,
// race list, race card, settings and system information screens (a camera
// that clears to the backdrop's colour, the "AudioChannel" object and the
// object that runs the screen's behaviour).
#pragma once

#include <string>
#include <vector>

#include "Tools/DataBuilder/GameTextures.h"

class DataFileBuilder;
class MonoScript;
namespace Vexel
{
class GameObject;
}

std::vector<GameTexture> ScreenKitTextures();

struct ScreenScene
{
    const char* sceneName;
    const char* behaviour;
};
// The screens' scenes in build order, after the game's 3D scenes.
extern const ScreenScene kScreenScenes[];
extern const size_t kScreenSceneCount;

// The objects of the scene of kScreenScenes[index] (with the game's
// services), made at construction
// (binding the behaviour needs a script manager in the context:
// ScopedScriptManager) and destroyed with this.
class ScreenSceneObjects
{
public:
    explicit ScreenSceneObjects(size_t index);
    ~ScreenSceneObjects();
    ScreenSceneObjects(const ScreenSceneObjects&) = delete;
    ScreenSceneObjects& operator=(const ScreenSceneObjects&) = delete;

    // The behaviours' script assets and every object of the scene.
    void AddTo(DataFileBuilder& builder) const;

private:
    std::vector<MonoScript*> m_Scripts;
    std::vector<Vexel::GameObject*> m_Roots;
};

// Writes the scene of kScreenScenes[index].
std::string WriteScreenSceneFile(const std::string& path, size_t index);
