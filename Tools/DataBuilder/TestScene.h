// The scene the first level shows until the game brings its own: a camera
// over a ground plane with a few lit meshes, a directional light that casts
// their shadows on the ground, linear fog and a two-colour sky.
#pragma once

#include <string>
#include <vector>

class DataFileBuilder;
class Object;
class Shader;
namespace Vexel
{
class GameObject;
}

struct TestScene
{
    // The scene's roots (without the camera node when one was given); the
    // caller adds and destroys them with its own hierarchies.
    std::vector<Vexel::GameObject*> roots;
    // Its meshes, materials and render settings, written before the roots.
    std::vector<Object*> assets;
};

// Builds the scene from the data-folder shaders (found by their paths);
// the camera joins cameraNode when given. AddTestScene adds the assets
// (before the hierarchies), DestroyTestSceneAssets frees them.
TestScene BuildTestScene(const std::vector<Shader*>& shaders, Vexel::GameObject* cameraNode);
void AddTestScene(DataFileBuilder& builder, const TestScene& scene);
void DestroyTestSceneAssets(TestScene& scene);
