// Printing a serialized file for vexel-dump.
#include "Tools/DataBuilder/SerializedFileDump.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/DataBuilder/BehaviourFieldDump.h"
#include "Tools/DataBuilder/SerializedFileFormat.h"
#include "Tools/DataBuilder/FileBytes.h"

namespace
{
constexpr unsigned kDumpReadCacheSize = 7168;
constexpr unsigned kDumpReadCacheCount = 2;

// One line of output, however long (stored names have no length limit).
std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Line(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string line(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    vsnprintf(line.data(), line.size() + 1, format, again);
    va_end(again);
    return line + "\n";
}

// The first error the engine logs while an object is read: the player's
// reader reports damaged object data only through the log.
std::string gFirstReadError;

void RememberReadError(const std::string& message, const std::string&, LogType type)
{
    if (gFirstReadError.empty() && (type == LogType_Error || type == LogType_Assert || type == LogType_Exception))
        gFirstReadError = message.substr(0, message.find('\n'));
}

// A class the engine can make an object of.
bool IsReadable(int classID)
{
    const Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
    return rtti != nullptr && rtti->factory != nullptr && !rtti->isAbstract;
}

bool HasStoredName(int classID)
{
    return classID == Vexel::GameObject::kClassID || Object::IsDerivedFromClassID(classID, NamedObject::kClassID);
}

// Reads the object into a scratch object of its class with the player's
// reader; returns its stored name (when it has one) and sets error to the
// first error the read logged.
std::string ReadStoredObject(SerializedFile& file, int fileID, std::string& error)
{
    Object* object = nullptr;
    bool typeTreeChanged = false;
    gFirstReadError.clear();
    RegisterLogCallback(&RememberReadError, true);
    file.ReadObject(fileID, 0, kCreateObjectDefault, false, nullptr, &typeTreeChanged, object);
    RegisterLogCallback(nullptr, false);
    error = gFirstReadError;
    if (object == nullptr)
        return std::string();
    std::string name = object->GetName();
    LockObjectCreation();
    delete_object_internal(object);
    UnlockObjectCreation();
    return name;
}
}

bool DumpSerializedFile(const std::string& path, std::ostream& out, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes))
    {
        error = "cannot open the file";
        return false;
    }
    SerializedFileHeader header;
    SerializedFileMetadata metadata;
    if (!DecodeSerializedFile(bytes.data(), bytes.size(), header, metadata, error))
        return false;

    if (metadata.targetPlatform != kSerializedFileTargetPlatform)
    {
        error = "built for target platform " + std::to_string(metadata.targetPlatform) + ", the player takes " +
                std::to_string(kSerializedFileTargetPlatform);
        return false;
    }
    SerializedFile file;
    ResourceImageGroup images;
    if (!file.InitializeRead(path, images, kDumpReadCacheSize, kDumpReadCacheCount, 0))
    {
        error = "the player's reader refuses the file (the engine log says why)";
        return false;
    }

    std::string text;
    text += "header\n";
    text += Line("  metadata size   %u", header.metadataSize);
    text += Line("  file size       %u", header.fileSize);
    text += Line("  format version  %u", header.version);
    text += Line("  data offset     %u", header.dataOffset);
    text += Line("  endianness      %u (%s)", header.endianness, header.endianness == 0 ? "little-endian" : "big-endian");
    text += "metadata\n";
    text += Line("  engine version  \"%s\"", metadata.engineVersion.c_str());
    text += Line("  target platform %d", metadata.targetPlatform);
    text += Line("  type trees      %s (field %d)", metadata.typeTreeField == 0 ? "none" : "present, ignored",
                 metadata.typeTreeField);
    text += Line("  file ids        %s", metadata.wideFileIDs != 0 ? "8 bytes" : "4 bytes");
    text += Line("externals (%zu)", metadata.externals.size());
    for (size_t i = 0; i < metadata.externals.size(); ++i)
    {
        const FileIdentifier& external = metadata.externals[i];
        text += Line("  %zu  path \"%s\"  guid %s  type %d", i + 1, external.path.c_str(),
                     GUIDToString(external.guid).c_str(), external.type);
    }
    BehaviourFieldDumper behaviours(path, metadata, bytes, header.dataOffset);
    text += Line("objects (%zu)", metadata.objects.size());
    text += Line("  %-8s %-6s %-24s %-10s %-8s %s", "file id", "class", "class name", "offset", "size", "name");
    // Every object the engine can make is read, so damaged object data is
    // found, not only a damaged table.
    std::string corrupt;
    for (const SerializedObjectEntry& entry : metadata.objects)
    {
        const std::string& className = Object::ClassIDToString(entry.classID);
        std::string name;
        std::string fields;
        if (entry.destroyed != 0)
            name = "(destroyed)";
        else if (IsReadable(entry.classID))
        {
            std::string readError;
            const std::string stored = ReadStoredObject(file, entry.fileID, readError);
            if (HasStoredName(entry.classID))
                name = "\"" + stored + "\"";
            // A behaviour's script fields are read by its class, which the
            // player's reader finds through the script asset; when that lies
            // in another file it reads only the engine's fields and takes
            // the rest for a layout error. The whole class's type tree, read
            // below, decides then.
            if (entry.classID == MonoBehaviour::kClassID)
            {
                bool checked = false;
                std::string damage;
                fields = behaviours.Describe(entry, checked, damage);
                if (checked)
                    readError = damage;
            }
            if (!readError.empty() && corrupt.empty())
                corrupt = "corrupted object data: object " + std::to_string(entry.fileID) + " (" + className + "): " +
                          readError;
        }
        text += Line("  %-8d %-6d %-24s %-10lld %-8d %s", entry.fileID, entry.classID,
                     className.empty() ? "?" : className.c_str(),
                     static_cast<long long>(header.dataOffset) + entry.dataStart, entry.dataSize, name.c_str());
        text += fields;
    }
    out << text;
    if (!corrupt.empty())
    {
        error = corrupt;
        return false;
    }
    return true;
}
