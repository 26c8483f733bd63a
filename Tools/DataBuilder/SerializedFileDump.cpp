// Printing a serialized file for vexel-dump.
#include "Tools/DataBuilder/SerializedFileDump.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/GUID.h"
#include "Tools/DataBuilder/BehaviourFieldDump.h"
#include "Tools/DataBuilder/SerializedFileFormat.h"

namespace
{
constexpr unsigned kReadCacheSize = 7168;
constexpr unsigned kReadCacheCount = 2;

std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Line(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return std::string(buffer) + "\n";
}

bool HasStoredName(int classID)
{
    const Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
    if (rtti == nullptr || rtti->factory == nullptr)
        return false;
    return classID == Vexel::GameObject::kClassID || Object::IsDerivedFromClassID(classID, NamedObject::kClassID);
}

// The object's stored name, read into a scratch object of its class.
std::string ReadStoredName(SerializedFile& file, int fileID)
{
    Object* object = nullptr;
    bool typeTreeChanged = false;
    file.ReadObject(fileID, 0, kCreateObjectDefault, false, nullptr, &typeTreeChanged, object);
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
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
    {
        error = "cannot open the file";
        return false;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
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
    if (!file.InitializeRead(path, images, kReadCacheSize, kReadCacheCount, 0))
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
    for (const SerializedObjectEntry& entry : metadata.objects)
    {
        const std::string& className = Object::ClassIDToString(entry.classID);
        std::string name;
        if (entry.destroyed != 0)
            name = "(destroyed)";
        else if (HasStoredName(entry.classID))
            name = "\"" + ReadStoredName(file, entry.fileID) + "\"";
        text += Line("  %-8d %-6d %-24s %-10lld %-8d %s", entry.fileID, entry.classID,
                     className.empty() ? "?" : className.c_str(),
                     static_cast<long long>(header.dataOffset) + entry.dataStart, entry.dataSize, name.c_str());
        if (entry.destroyed == 0 && entry.classID == MonoBehaviour::kClassID)
            text += behaviours.Describe(entry);
    }
    out << text;
    return true;
}
