// The data folder the player reads, written file by file. Each kind of
// file is one function that builds its objects, writes them with a
// DataFileBuilder and cleans up; the folder is the table of those
// functions (kDataFolderFiles).
#pragma once

#include <string>
#include <vector>

struct DataFolderFile
{
    // The file's name inside the folder, in its exact on-disk case.
    const char* name;
    // Writes the file at path; returns the reason of a failure, else empty.
    std::string (*write)(const std::string& path);
};

// A scene of game objects with transforms: a small hierarchy.
std::string WriteSampleLevelFile(const std::string& path);

// A level of gameObjectCount game objects with a transform each: a root
// and the others its children, in a row along x. Sized for measuring loads.
std::string WriteGameObjectRowFile(const std::string& path, int gameObjectCount);

// The global managers of the given classes (one each, default settings)
// and the first scene. The player requires some of them; a folder written
// with one of those left out is one it must refuse.
std::string WriteMainDataFile(const std::string& path, const std::vector<int>& managerClassIDs);
// Every global manager the player reads from the main data file.
std::string WriteMainDataFile(const std::string& path);
// The shared assets of the first scene: an empty preload list.
std::string WriteSharedAssetsFile(const std::string& path);
// The built-in resources the engine looks up by class and name, each at its
// fixed file id; entries of classes the engine does not have are left out.
// Each object has default settings and the entry's name.
std::string WriteBuiltinResourcesFile(const std::string& path);

extern const DataFolderFile kDataFolderFiles[];
extern const size_t kDataFolderFileCount;

// Creates the folder when needed and writes every file of the table into
// it; returns the first failure, else empty.
std::string WriteDataFolder(const std::string& folder);
