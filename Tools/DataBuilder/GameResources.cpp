// The game's pictures in the resources file (see GameResources.h).
#include "Tools/DataBuilder/GameResources.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Tools/DataBuilder/DataFileBuilder.h"
#include "Tools/DataBuilder/GUISkinAssets.h"
#include "Tools/DataBuilder/GameSounds.h"
#include "Tools/DataBuilder/GameTextures.h"

namespace
{
// Deletes each object between one lock and one unlock of object creation, so the lock covers the
// whole batch. The list keeps its pointers, now dangling, so it must not be used afterwards.
void FreeResourceObjects(const std::vector<Object*>& objects)
{
    LockObjectCreation();
    for (Object* object : objects)
        delete_object_internal(object);
    UnlockObjectCreation();
}
}  // namespace

int GameTextureFileID(size_t index) { return LanguageSkinFileID(kLanguageSkinCount - 1) + 1 + static_cast<int>(index); }

void AddGameTextures(DataFileBuilder& builder, std::vector<Object*>& made)
{
    const std::vector<GameTexture>& entries = GameTextures();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        MakeGameTexture(entries[i], *texture);
        made.push_back(texture);
        builder.AddObject(*texture, GameTextureFileID(i));
    }
}

// Passing the picture count gives the id just past the last picture. With picture 0 at 11 and 40
// pictures, sound 0 gets 51; adding a picture shifts every sound by one.
int GameSoundFileID(size_t index) { return GameTextureFileID(GameTextures().size()) + static_cast<int>(index); }

void AddGameSounds(DataFileBuilder& builder, std::vector<Object*>& made)
{
    const std::vector<GameSound>& sounds = GameSounds();
    for (size_t i = 0; i < sounds.size(); ++i)
    {
        auto* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        clip->Reset();
        clip->SetName(sounds[i].name.c_str());
        const std::vector<unsigned char> file = GameSoundFile(sounds[i]);
        // Played flat, decoded whole when loaded; the tool has no audio
        // output, so the clip only keeps the bytes here.
        clip->SetAudioData(file.data(), file.size(), false, false, AudioClip::kDecompressOnLoad,
                           AudioClip::GetFormatFromExtension("wav"), 0);
        made.push_back(clip);
        builder.AddObject(*clip, GameSoundFileID(i));
    }
}

GameTextureReferences::GameTextureReferences(DataFileBuilder& builder, int resourcesFile)
{
    const std::vector<GameTexture>& entries = GameTextures();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // Only class and name are set here, without the painting AddGameTextures does: the pixels
        // stay in the resources file, and the index picks the same id there.
        Object* standIn = Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        standIn->SetName(entries[i].name.c_str());
        builder.AddExternalObject(*standIn, resourcesFile, GameTextureFileID(i));
        m_StandIns.push_back(standIn);
    }
    // Sounds join the same list after the pictures, so a lookup has to tell the two apart by
    // class.
    const std::vector<GameSound>& sounds = GameSounds();
    for (size_t i = 0; i < sounds.size(); ++i)
    {
        Object* standIn = Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        standIn->SetName(sounds[i].name.c_str());
        builder.AddExternalObject(*standIn, resourcesFile, GameSoundFileID(i));
        m_StandIns.push_back(standIn);
    }
}

GameTextureReferences::~GameTextureReferences() { FreeResourceObjects(m_StandIns); }

void GameTextureReferences::List(ResourceManager& resources) const
{
    for (Object* standIn : m_StandIns)
        resources.AddResource(standIn->GetName(), PPtr<Object>(standIn));
}

// Compares names in list order, and the first match wins. The class test passes over a sound of
// the same name, so a name that only a sound has gives null.
Texture2D* GameTextureReferences::Find(const std::string& name) const
{
    for (Object* standIn : m_StandIns)
        if (name == standIn->GetName() && dynamic_cast<Texture2D*>(standIn) != nullptr)
            return static_cast<Texture2D*>(standIn);
    return nullptr;
}
