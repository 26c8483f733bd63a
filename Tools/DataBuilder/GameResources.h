// The game's pictures and sounds in the resources file: written after the
// language skins (see GUISkinAssets.h), listed by name in the main data's
// resource table, and named from other files (the scenes' materials)
// through stand-ins that only carry their place.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class DataFileBuilder;
class Object;
class ResourceManager;
class Texture2D;

// The file id of GameTextures()[index] in the resources file.
int GameTextureFileID(size_t index);

// Paints every game picture into a new texture and adds it to the
// resources file's builder at its file id; the textures join made, which
// the caller frees after writing.
void AddGameTextures(DataFileBuilder& builder, std::vector<Object*>& made);

// The file id of GameSounds()[index] in the resources file: after the
// pictures.
int GameSoundFileID(size_t index);

// Synthesises every game sound into a new audio clip holding its WAV file
// and adds it to the resources file's builder at its file id; the clips
// join made.
void AddGameSounds(DataFileBuilder& builder, std::vector<Object*>& made);

// The pictures and sounds as objects of the resources file, for a file
// that points at them. Lives until the builder has written its file.
class GameTextureReferences
{
public:
    // resourcesFile: the builder's external index of the resources file.
    GameTextureReferences(DataFileBuilder& builder, int resourcesFile);
    ~GameTextureReferences();
    GameTextureReferences(const GameTextureReferences&) = delete;
    GameTextureReferences& operator=(const GameTextureReferences&) = delete;

    // Lists every picture and sound under its name.
    void List(ResourceManager& resources) const;
    // The stand-in of the picture of that name, or null.
    Texture2D* Find(const std::string& name) const;

private:
    std::vector<Object*> m_StandIns;
};
