// The data folder the player reads, written file by file. Each kind of
// file is one function that builds its objects, writes them with a
// DataFileBuilder and cleans up; the folder is the table of those
// functions (kDataFolderFiles).
#pragma once

#include <string>
#include <vector>

namespace vx
{
class ScriptObject;
}
namespace Vexel
{
class GameObject;
}

// A script asset and the game object of the first scene that runs it: the
// script class as the script runtime registers it (class name, namespace,
// empty for the global one, and assembly file name with its ".dll").
struct SceneScript
{
    std::string gameObjectName;
    std::string className;
    std::string nameSpace;
    std::string assemblyName;
    // Gives the script instance its field values before the scene is
    // written; sceneRoot is the scene's "GameRoot". Without it the stored
    // fields keep the class's defaults.
    void (*setFields)(vx::ScriptObject& instance, Vexel::GameObject& sceneRoot) = nullptr;
};

struct DataFolderFile
{
    // The file's name inside the folder, in its exact on-disk case.
    const char* name;
    // Writes the file at path for a first scene that runs the scripts;
    // returns the reason of a failure, else empty.
    std::string (*write)(const std::string& path, const std::vector<SceneScript>& scripts);
    // The game's content: the same bytes whatever the first scene runs, so
    // a process writes it once and copies it into later folders.
    bool sameForEveryFolder = false;
};

// A scene of game objects with transforms: a small hierarchy.
std::string WriteSampleLevelFile(const std::string& path);

// A level of gameObjectCount game objects with a transform each: a root
// and the others its children, in a row along x. Sized for measuring loads.
std::string WriteGameObjectRowFile(const std::string& path, int gameObjectCount);

// The script assemblies the script manager opens, in load order: the
// engine's script assembly, the game's, then the UI library's.
extern const char* const kScriptAssemblyNames[3];
// The file the first scene's assets are in, and the file id of the script
// asset of scripts[i] there.
extern const char* const kFirstSceneAssetsFile;
int ScriptAssetFileID(size_t index);

// The scripts of the data folder's first scene: the behaviour that holds
// a value in every kind of stored script field.
std::vector<SceneScript> FirstSceneScripts();

// The global managers of the given classes (one each, default settings)
// and the first scene. The player requires some of them; a folder written
// with one of those left out is one it must refuse. The script manager
// lists the scripts' assets (in the first scene's assets file) and opens
// the engine's, the game's, then any other assembly the scripts name; the
// scene has a root game object for each script, with an enabled script
// component running it. The build settings say whether any of those script
// classes answers a mouse message, as far as the script runtime of this
// tool knows the classes.
std::string WriteMainDataFile(const std::string& path, const std::vector<int>& managerClassIDs,
                              const std::vector<SceneScript>& scripts = {});
// Every global manager the player reads from the main data file.
std::string WriteMainDataFile(const std::string& path, const std::vector<SceneScript>& scripts = {});
// The shared assets of the first scene: an empty preload list (file id 1),
// then the scripts' assets.
std::string WriteSharedAssetsFile(const std::string& path, const std::vector<SceneScript>& scripts = {});
// The built-in resources the engine looks up by class and name, each at its
// fixed file id; entries of classes the engine does not have are left out.
// Each object has default settings and the entry's name.
std::string WriteBuiltinResourcesFile(const std::string& path);

extern const DataFolderFile kDataFolderFiles[];
extern const size_t kDataFolderFileCount;

// Creates the folder when needed and writes every file of the table into
// it, with a first scene that runs the scripts; returns the first failure,
// else empty.
std::string WriteDataFolder(const std::string& folder, const std::vector<SceneScript>& scripts = {});
// The game's own data folder: as WriteDataFolder, but the first scene is
// the game's first screen (its logo, which leads to the stable) instead of
// the engine's test scene.
std::string WriteGameDataFolder(const std::string& folder);
// Makes the next WriteDataFolder generate the game's content again rather
// than copy what this process wrote before.
void ForgetWrittenGameContent();
