// DataFileBuilder collects the objects of one serialized file and writes it
// in format 9. Every object is written by the engine's binary writer
// (StreamedBinaryWrite over a CachedWriter, with the serialized-file flag),
// so the bytes are exactly what the class's own Transfer reads back.
//
// What the file promises its reader: file ids ascending and, unless a
// caller asks for fixed ones, dense (1, 2, 3 ... in table order); every
// object's data starts at a 16-aligned file position; external references
// keep the exact spelling they were given, which must be the on-disk case
// of the file they name.
//
// Persistent pointers in the objects are written as (local file index,
// file id): an object of this file is index 0, an object placed in another
// file with AddExternalObject is that file's external index. A pointer to
// an object that is in neither makes WriteFile fail rather than write a
// null reference.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

class DataFileBuilder
{
public:
    typedef std::function<void(StreamedBinaryWrite<false>&)> WriteFunction;

    // Asks for the next dense file id: one above the highest so far.
    static constexpr int kNextFileID = 0;

    // Adds an engine object and returns its file id. The object must live
    // until the file is written.
    int AddObject(Object& object, int fileID = kNextFileID);
    // Adds an entry whose bytes the function writes, for data that has no
    // engine object; returns its file id.
    int AddEntry(int classID, WriteFunction write, int fileID = kNextFileID);

    // Adds an external reference and returns its local file index (1, 2, ...).
    int AddExternal(const FileIdentifier& file);
    int AddExternal(const std::string& path);
    // Tells where an object that another file stores lives, so that
    // pointers to it are written as (externalIndex, fileID).
    void AddExternalObject(const Object& object, int externalIndex, int fileID);

    // The file id of an added object, 0 when it is not in this file.
    int GetFileID(const Object& object) const;

    // The whole file in memory; false with a one-line reason in error.
    bool Build(std::vector<uint8_t>& bytes, std::string& error) const;
    // Builds and writes the file at path; returns the reason of a failure,
    // empty on success.
    std::string WriteFile(const std::string& path) const;

private:
    struct Entry
    {
        int fileID;
        int classID;
        Object* object;
        WriteFunction write;
    };
    int TakeFileID(int requested);

    std::vector<Entry> m_Entries;
    std::vector<FileIdentifier> m_Externals;
    // Instance id -> (local file index, file id) of every object a pointer
    // may name.
    std::map<int, LocalSerializedObjectIdentifier> m_References;
    int m_HighestFileID = 0;
};
