// A data file of a generated data folder, decoded as the tools see it: its
// bytes and where each stored object lies, with the small reads and edits
// that damage one object the way a hostile folder would (its class in the
// object table, its stored size, a word of its data). Tests that damage a
// data folder go through this rather than through stored binaries.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "Tests/Support/ReadWholeFile.h"
#include "Tools/DataBuilder/SerializedFileFormat.h"

// Where one stored object lies in its file.
struct StoredObject
{
    int fileID = 0;
    int classID = 0;
    size_t start = 0;
    size_t size = 0;
    // The positions of its class id and of its data size in the object table.
    size_t classIDAt = 0;
    size_t sizeAt = 0;
};

struct StoredDataFile
{
    std::string name;
    std::vector<uint8_t> bytes;
    std::vector<StoredObject> objects;

    // Empty objects when the file is missing or not a data file with
    // 4-byte file ids.
    static StoredDataFile Read(const std::string& folder, const std::string& name)
    {
        StoredDataFile file;
        file.name = name;
        file.bytes = ReadWholeFile<std::vector<uint8_t>>(folder + "/" + name);
        file.Decode();
        return file;
    }

    bool Write(const std::string& folder) const
    {
        std::ofstream stream(folder + "/" + name, std::ios::binary | std::ios::trunc);
        stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(stream);
    }

    void Decode()
    {
        objects.clear();
        m_ByFileID.clear();
        SerializedFileHeader header;
        SerializedFileMetadata metadata;
        std::string error;
        if (!DecodeSerializedFile(bytes.data(), bytes.size(), header, metadata, error) || metadata.wideFileIDs != 0)
            return;
        // Header, engine version, platform, type-tree field, id-width flag
        // and object count come before the 20-byte entries.
        const size_t table = 20 + metadata.engineVersion.size() + 1 + 16;
        for (size_t i = 0; i < metadata.objects.size(); ++i)
        {
            const SerializedObjectEntry& entry = metadata.objects[i];
            StoredObject object;
            object.fileID = entry.fileID;
            object.classID = entry.classID;
            object.start = header.dataOffset + static_cast<size_t>(entry.dataStart);
            object.size = static_cast<size_t>(entry.dataSize);
            object.classIDAt = table + i * 20 + 16;
            object.sizeAt = table + i * 20 + 8;
            m_ByFileID[object.fileID] = objects.size();
            objects.push_back(object);
        }
    }

    const StoredObject* Find(int fileID) const
    {
        const auto found = m_ByFileID.find(fileID);
        return fileID > 0 && found != m_ByFileID.end() ? &objects[found->second] : nullptr;
    }

    std::vector<const StoredObject*> OfClass(int classID) const
    {
        std::vector<const StoredObject*> found;
        for (const StoredObject& object : objects)
            if (object.classID == classID)
                found.push_back(&object);
        return found;
    }

    uint32_t Word(size_t at) const
    {
        uint32_t word = 0;
        if (at + 4 <= bytes.size())
            std::memcpy(&word, &bytes[at], 4);
        return word;
    }

    void PutWord(size_t at, uint32_t word) { std::memcpy(&bytes[at], &word, 4); }

    // The object table's class of the object; its data stays as it was.
    void Retype(const StoredObject& object, int classID)
    {
        const int16_t stored = static_cast<int16_t>(classID);
        std::memcpy(&bytes[object.classIDAt], &stored, 2);
    }

    // The object table's size of the object's data.
    void Resize(const StoredObject& object, uint32_t size) { PutWord(object.sizeAt, size); }

    // A component's game object: its data starts with that reference (a
    // file index, 0 for its own file, then a file id).
    int GameObjectOf(const StoredObject& component) const { return static_cast<int>(Word(component.start + 4)); }

    // The component list of a game object: (class id, file id) pairs, each
    // pair a class id then a reference.
    std::vector<std::pair<int, int>> ComponentsOf(const StoredObject& gameObject) const
    {
        std::vector<std::pair<int, int>> components;
        const uint32_t count = Word(gameObject.start);
        for (uint32_t i = 0; i < count && 4 + (i + 1) * 12 <= gameObject.size; ++i)
        {
            const size_t pair = gameObject.start + 4 + i * 12;
            components.push_back({static_cast<int>(Word(pair)), static_cast<int>(Word(pair + 8))});
        }
        return components;
    }

    // The game object's name, stored after its component list and layer.
    std::string GameObjectName(const StoredObject& gameObject) const
    {
        const size_t at = gameObject.start + 4 + Word(gameObject.start) * 12 + 4;
        return StringAt(at, gameObject);
    }

    // A named asset's name, the first field of its data.
    std::string AssetName(const StoredObject& asset) const { return StringAt(asset.start, asset); }
    // Where a named asset's data goes on after its name (stored with its
    // length and aligned to 4 bytes).
    size_t AfterAssetName(const StoredObject& asset) const { return asset.start + 4 + ((Word(asset.start) + 3) & ~3u); }

    // Where a string of the object's data starts (its length), or 0.
    size_t FindString(const StoredObject& object, const std::string& text) const
    {
        for (size_t at = object.start; at + 4 + text.size() <= object.start + object.size; ++at)
            if (Word(at) == text.size() && std::memcmp(&bytes[at + 4], text.data(), text.size()) == 0)
                return at;
        return 0;
    }

    // The first game object of that name, or null.
    const StoredObject* FindGameObject(const std::string& gameObjectName) const
    {
        for (const StoredObject* object : OfClass(1))
            if (GameObjectName(*object) == gameObjectName)
                return object;
        return nullptr;
    }

    // The first component of the class on the game object of that name.
    const StoredObject* FindComponent(const std::string& gameObjectName, int classID) const
    {
        if (const StoredObject* gameObject = FindGameObject(gameObjectName))
            for (const auto& [componentClass, fileID] : ComponentsOf(*gameObject))
                if (componentClass == classID)
                    return Find(fileID);
        return nullptr;
    }

    // The first asset of the class with that name, or null.
    const StoredObject* FindAsset(int classID, const std::string& assetName) const
    {
        for (const StoredObject* object : OfClass(classID))
            if (AssetName(*object) == assetName)
                return object;
        return nullptr;
    }

private:
    // Where each file id's object lies in objects.
    std::unordered_map<int, size_t> m_ByFileID;

    std::string StringAt(size_t at, const StoredObject& within) const
    {
        const uint32_t length = Word(at);
        if (at + 4 + length > within.start + within.size)
            return std::string();
        return std::string(reinterpret_cast<const char*>(&bytes[at + 4]), length);
    }
};
