// Printing a script behaviour's stored fields for vexel-dump.
#include "Tools/DataBuilder/BehaviourFieldDump.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

namespace
{
constexpr unsigned kReadCacheSize = 7168;
constexpr unsigned kReadCacheCount = 2;
// Elements that take no bytes cannot be bounded by the bytes left.
constexpr int32_t kMaxEmptyElements = 1 << 16;

std::string Text(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a fixed buffer, so a result longer than 511 characters is cut there, which long
// field names in an error can reach.
std::string Text(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

// Reads the nodes of a type tree from an object's bytes, never past them.
class TypeTreeReader
{
public:
    // Keeps the pointer without copying, so the bytes must outlive the reader.
    TypeTreeReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    // Every child of the root, in order; false when the bytes end inside one.
    bool ReadFields(const TypeTree& root, std::string& lines)
    {
        // Stops at the first child that fails and leaves the text of the earlier ones in lines.
        // Bytes left over after the last child are no failure here; the caller compares Position()
        // with the size.
        for (const TypeTree& child : root.m_Children)
            if (!Node(child, child.m_Name, 4, lines))
                return false;
        return true;
    }

    // The persistent pointer read for the root's child of that name.
    bool FindReference(const TypeTree& root, const char* name, int32_t& fileIndex, int32_t& fileID)
    {
        // Earlier fields can vary in length, so the pointer's offset is found only by reading all
        // that precedes it; the text this makes is dropped. Without a matching child the result is
        // still true and both outputs keep the caller's values.
        std::string ignored;
        for (const TypeTree& child : root.m_Children)
        {
            if (child.m_Name == name && child.m_Children.size() == 2)
            {
                const size_t at = m_Position;
                if (!Read(&fileIndex, 4, name) || !Read(&fileID, 4, name))
                    return false;
                // Goes back to the pointer's start so that Node reads the same eight bytes again
                // and applies the node's alignment.
                m_Position = at;
            }
            if (!Node(child, child.m_Name, 0, ignored))
                return false;
        }
        return true;
    }

    size_t Position() const { return m_Position; }
    const std::string& Error() const { return m_Error; }

private:
    bool Read(void* out, size_t count, const std::string& field)
    {
        // Compares with the bytes left instead of adding to the position, so a huge count cannot
        // overflow. A failed read moves nothing and leaves the output unwritten.
        if (count > m_Size - m_Position)
        {
            m_Error = "the data ends inside '" + field + "'";
            return false;
        }
        memcpy(out, m_Data + m_Position, count);
        m_Position += count;
        return true;
    }

    // Rounds up to a multiple of four from the object's start: 5 becomes 8 and 8 stays. The cap
    // keeps the position within the data, as with 6 bytes, where 5 becomes 6.
    void Align() { m_Position = std::min(m_Size, (m_Position + 3) & ~size_t(3)); }

    // An element count, bounded by the bytes left at the elements' size (a
    // size the tree does not fix counts as one byte at least; elements of
    // no bytes at all are trusted up to a limit).
    bool Count(const TypeTree& element, const std::string& field, int32_t& count)
    {
        if (!Read(&count, 4, field))
            return false;
        const size_t left = m_Size - m_Position;
        // The sign is tested before the cast to size_t, which would turn -1 into a huge number.
        // Dividing avoids an overflowing product: with 12 bytes left and elements of 4, a count of
        // 3 passes and 4 fails.
        bool fits = count >= 0;
        if (fits && element.m_ByteSize == 0)
            fits = count <= kMaxEmptyElements;
        else if (fits)
            fits = size_t(count) <= left / (element.m_ByteSize > 0 ? size_t(element.m_ByteSize) : 1);
        if (fits)
            return true;
        m_Error = Text("'%s' stores %d elements, more than its data can hold", field.c_str(), count);
        return false;
    }

    static std::string Leaf(const std::string& type, const uint8_t* bytes)
    {
        // The argument only selects the type; its value is overwritten by the copy. Types here
        // take at most 8 bytes, the size of Node's buffer.
        auto get = [bytes](auto value) {
            memcpy(&value, bytes, sizeof(value));
            return value;
        };
        if (type == "int")
            return Text("%d", get(int32_t()));
        if (type == "unsigned int")
            return Text("%u", get(uint32_t()));
        if (type == "SInt16")
            return Text("%d", get(int16_t()));
        if (type == "UInt16")
            return Text("%u", get(uint16_t()));
        if (type == "SInt8")
            return Text("%d", get(int8_t()));
        if (type == "UInt8" || type == "char")
            return Text("%u", get(uint8_t()));
        if (type == "bool")
            return get(uint8_t()) != 0 ? "true" : "false";
        if (type == "SInt64")
            return Text("%" PRId64, get(int64_t()));
        if (type == "UInt64")
            return Text("%" PRIu64, get(uint64_t()));
        // Nine significant digits tell any two floats apart, and seventeen do the same for
        // doubles.
        if (type == "float")
            return Text("%.9g", get(float()));
        if (type == "double")
            return Text("%.17g", get(double()));
        // Node has already consumed the bytes, so an unknown type does not shift the fields after
        // it.
        return "?";
    }

    // Picks a case by the node's shape, and the order matters: a string whose one child is an
    // array would also fit the general array case and be listed character by character.
    bool Node(const TypeTree& node, const std::string& label, int indent, std::string& lines)
    {
        const std::string pad(size_t(indent), ' ');
        if (node.m_Children.empty())
        {
            const size_t size = node.m_ByteSize > 0 ? size_t(node.m_ByteSize) : 0;
            uint8_t bytes[8] = {};
            // Refuses values that would overrun the buffer. Smaller ones leave its remaining bytes
            // zero.
            if (size > sizeof(bytes))
            {
                m_Error = "'" + label + "' is a value of " + std::to_string(size) + " bytes";
                return false;
            }
            if (!Read(bytes, size, label))
                return false;
            lines += pad + label + " = " + Leaf(node.m_Type, bytes) + "\n";
        }
        else if (node.m_Type == "string" && node.m_Children.front().m_IsArray)
        {
            const TypeTree& array = node.m_Children.front();
            int32_t length = 0;
            if (!Count(array.m_Children.back(), label, length))
                return false;
            // Count has already bounded the length, so a damaged one cannot ask for an enormous
            // string.
            std::string text(size_t(length), '\0');
            if (!Read(text.data(), text.size(), label))
                return false;
            lines += pad + label + " = \"" + text + "\"\n";
            // The array has its own alignment flag besides the string node's, tested at the end.
            // With both set, the second rounding changes nothing.
            if ((array.m_MetaFlag & kAlignAfterField) != 0)
                Align();
        }
        else if (node.m_Type.compare(0, 5, "PPtr<") == 0 && node.m_Children.size() == 2)
        {
            int32_t fileIndex = 0;
            int32_t fileID = 0;
            if (!Read(&fileIndex, 4, label) || !Read(&fileID, 4, label))
                return false;
            lines += pad + label + " = " + node.m_Type + Text(" (file %d, id %d)", fileIndex, fileID) + "\n";
        }
        else if (node.m_Children.size() == 1 && node.m_Children.front().m_IsArray)
        {
            const TypeTree& array = node.m_Children.front();
            if (array.m_Children.size() != 2)
            {
                m_Error = "'" + label + "' has no element type";
                return false;
            }
            // The array's last child is the element type. The first is not walked, because Count
            // reads the four-byte count itself.
            const TypeTree& element = array.m_Children.back();
            int32_t count = 0;
            if (!Count(element, label, count))
                return false;
            lines += pad + label + " (" + node.m_Type + ", " + std::to_string(count) + " elements)\n";
            for (int32_t i = 0; i < count; ++i)
                if (!Node(element, "[" + std::to_string(i) + "]", indent + 2, lines))
                    return false;
            if ((array.m_MetaFlag & kAlignAfterField) != 0)
                Align();
        }
        else
        {
            lines += pad + label + " (" + node.m_Type + ")\n";
            for (const TypeTree& child : node.m_Children)
                if (!Node(child, child.m_Name, indent + 2, lines))
                    return false;
        }
        // Applies to whichever case ran, after all of the node's children, so padding is skipped
        // once the whole value is read.
        if ((node.m_MetaFlag & kAlignAfterField) != 0)
            Align();
        return true;
    }

    const uint8_t* m_Data;
    size_t m_Size;
    // Never exceeds m_Size; the subtractions in Read and Count rely on this.
    size_t m_Position = 0;
    std::string m_Error;
};

MonoBehaviour* NewBehaviour()
{
    return static_cast<MonoBehaviour*>(
        Object::Produce(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

// Accepts null, so a failed read or a manager that was never made can be passed straight in.
void Free(Object* object)
{
    if (object == nullptr)
        return;
    LockObjectCreation();
    delete_object_internal(object);
    UnlockObjectCreation();
}
}  // namespace

bool DescribeBytesByTypeTree(const TypeTree& tree, const uint8_t* data, size_t size, std::string& lines,
                             std::string& error)
{
    TypeTreeReader reader(data, size);
    // Text is gathered apart and appended only on full success, so the caller's lines stay
    // unchanged when the bytes do not fit the tree.
    std::string read;
    if (!reader.ReadFields(tree, read))
    {
        error = reader.Error();
        return false;
    }
    // Overruns have already failed above, so this catches bytes left over, such as fields taking
    // 20 of 24 bytes, a sign that the tree describes another layout.
    if (reader.Position() != size)
    {
        error = Text("the fields take %zu of the object's %zu bytes", reader.Position(), size);
        return false;
    }
    lines += read;
    return true;
}

BehaviourFieldDumper::BehaviourFieldDumper(const std::string& path, const SerializedFileMetadata& metadata,
                                           const std::vector<uint8_t>& file, uint32_t dataOffset)
    : m_Metadata(metadata), m_File(file), m_DataOffset(dataOffset)
{
    // "a/b" gives folder "a" and name "b", while a bare "b" gives folder ".". For "/b" the folder
    // is empty, and joining with "/" later still yields "/b".
    const size_t slash = path.rfind('/');
    m_Folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    m_SelfName = slash == std::string::npos ? path : path.substr(slash + 1);
}

BehaviourFieldDumper::~BehaviourFieldDumper() { Free(m_Manager); }

// Returns text for the dump on every path. The early returns leave checked false and damage empty;
// checked turns true only once the class is found, and damage is filled only when the bytes do not
// match it.
std::string BehaviourFieldDumper::Describe(const SerializedObjectEntry& entry, bool& checked, std::string& damage)
{
    checked = false;
    damage.clear();
    // Made on the first call and kept for later ones; the destructor frees it.
    if (m_Manager == nullptr)
    {
        // Every assembly this program registers, so that the classes of
        // nested objects are found as the player finds them.
        MonoManager* manager = static_cast<MonoManager*>(
            Object::Produce(MonoManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        for (const vx::ScriptImage* image : vx::ClassRegistry::GetImages())
            if (image != vx::ClassRegistry::GetCoreLibrary())
                manager->m_AssemblyNames.push_back(image->name);
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Manager = manager;
    }
    SetManagerPtrInContext(ManagerContext::kMonoManager, m_Manager);
    const uint8_t* bytes = m_File.data() + m_DataOffset + entry.dataStart;
    const size_t size = size_t(entry.dataSize);

    // Where the script asset is: the engine fields come first.
    MonoBehaviour* blank = NewBehaviour();
    // This behaviour has no class set, so the tree stops at the engine's fields. The script's own
    // bytes after them stay unread, which FindReference does not treat as an error.
    TypeTree engineFields;
    GenerateTypeTree(*blank, &engineFields);
    Free(blank);
    int32_t fileIndex = 0;
    int32_t fileID = 0;
    TypeTreeReader engineReader(bytes, size);
    if (!engineReader.FindReference(engineFields, "m_Script", fileIndex, fileID))
        return "    (the behaviour's data is damaged: " + engineReader.Error() + ")\n";
    // Zero is a null reference, and also what remains when the tree has no m_Script pointer.
    if (fileID == 0)
        return "    (no script)\n";
    // Index 0 is the dumped file itself and externals count from 1, so with two externals 0 to 2
    // are valid and 3 is refused.
    if (fileIndex < 0 || size_t(fileIndex) > m_Metadata.externals.size())
        return Text("    (the script reference names file %d, which the file does not list)\n", fileIndex);
    const std::string name = fileIndex == 0 ? m_SelfName : m_Metadata.externals[size_t(fileIndex) - 1].path;
    if (name.find('/') != std::string::npos || name == "." || name == "..")
        return "    (the script asset's file \"" + name + "\" is outside the dumped file's folder)\n";
    SerializedFile file;
    ResourceImageGroup images;
    if (!file.InitializeRead(m_Folder + "/" + name, images, kReadCacheSize, kReadCacheCount, 0))
        return "    (cannot read the script asset's file \"" + name + "\")\n";
    // Stays null if nothing is read; the cast then gives null too, and Free accepts it.
    Object* read = nullptr;
    file.ReadObject(fileID, 0, kCreateObjectDefault, false, nullptr, nullptr, read);
    MonoScript* script = dynamic_cast<MonoScript*>(read);
    if (script == nullptr)
    {
        Free(read);
        return Text("    (the script reference (file %d, id %d) is not a script asset)\n", fileIndex, fileID);
    }
    // The names and the class are taken while the script object still exists, since it is freed
    // right after.
    const std::string className = script->GetAssemblyName() + ":" + script->GetScriptFullClassName();
    ScriptingClassPtr klass = static_cast<MonoManager*>(m_Manager)->GetScriptingClass(
        script->GetAssemblyName().c_str(), script->GetNameSpace().c_str(), script->GetScriptClassName().c_str());
    Free(script);
    if (klass == nullptr)
        return "    (script class " + className + " is not in this program; its fields are not shown)\n";

    MonoBehaviour* typed = NewBehaviour();
    // The class must be set before the tree is generated, so that the script's fields follow the
    // engine's. The bytes are then read again from the start.
    typed->SetClass(klass);
    TypeTree fields;
    GenerateTypeTree(*typed, &fields);
    Free(typed);
    std::string lines = "    script class " + className + "\n";
    std::string error;
    checked = true;
    if (!DescribeBytesByTypeTree(fields, bytes, size, lines, error))
    {
        // At this point lines holds only the class heading, because a failed description adds
        // nothing to it.
        damage = "the stored fields do not match the class " + className + ": " + error;
        return lines + "    (the stored fields do not match the class: " + error + ")\n";
    }
    return lines;
}
