// Type-tree copying and lookup, the type-tree visitor's node bookkeeping,
// the metadata string reader and the field-rename registry.
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

#include <cstdlib>

#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

TypeTree::TypeTree(const TypeTree& other)
    : m_Type(other.m_Type),
      m_Name(other.m_Name),
      m_ByteSize(other.m_ByteSize),
      m_Index(other.m_Index),
      m_IsArray(other.m_IsArray),
      m_Version(other.m_Version),
      m_MetaFlag(other.m_MetaFlag),
      m_ByteOffset(other.m_ByteOffset),
      m_DirectPtr(other.m_DirectPtr)
{
    CopyChildren(other);
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this == &other)
        return *this;
    m_Type = other.m_Type;
    m_Name = other.m_Name;
    m_ByteSize = other.m_ByteSize;
    m_Index = other.m_Index;
    m_IsArray = other.m_IsArray;
    m_Version = other.m_Version;
    m_MetaFlag = other.m_MetaFlag;
    CopyChildren(other);
    return *this;
}

void TypeTree::CopyChildren(const TypeTree& other)
{
    // Existing child nodes are reused, the rest added or erased.
    TypeTreeList::iterator mine = m_Children.begin();
    TypeTreeList::const_iterator theirs = other.m_Children.begin();
    for (; mine != m_Children.end() && theirs != other.m_Children.end(); ++mine, ++theirs)
        *mine = *theirs;
    m_Children.erase(mine, m_Children.end());
    for (; theirs != other.m_Children.end(); ++theirs)
        m_Children.push_back(*theirs);
    for (TypeTree& child : m_Children)
        child.m_Father = this;
}

const TypeTree* FindAttributeInTypeTreeNoArrays(const TypeTree& tree, const char* path)
{
    const TypeTree* node = &tree;
    while (true)
    {
        const char* dot = strchr(path, '.');
        const size_t length = dot != nullptr ? static_cast<size_t>(dot - path) : strlen(path);
        const TypeTree* found = nullptr;
        for (const TypeTree& child : node->m_Children)
        {
            if (child.m_Name.size() == length && memcmp(child.m_Name.data(), path, length) == 0)
            {
                found = &child;
                break;
            }
        }
        if (found == nullptr || dot == nullptr)
            return found;
        node = found;
        path = dot + 1;
    }
}

void GenerateTypeTree(Object& object, TypeTree* tree, TransferInstructionFlags flags)
{
    *tree = TypeTree();
    const Object::RTTI* rtti = Object::ClassIDToRTTI(object.GetClassIDVirtualInternal());
    ProxyTransfer proxy(*tree, flags, &object, rtti != nullptr ? rtti->size : 0);
    object.VirtualRedirectTransfer(proxy);
}

bool ReadString(std::string& out, const uint8_t*& cursor, const uint8_t* end)
{
    const uint8_t* stop = cursor;
    while (stop < end && *stop != 0)
        ++stop;
    out.assign(reinterpret_cast<const char*>(cursor), static_cast<size_t>(stop - cursor));
    cursor = stop + 1;
    return true;
}

// --- the type-tree visitor ---

ProxyTransfer::ProxyTransfer(TypeTree& root, TransferInstructionFlags flags, void* objectAddress, int objectSize)
    : TransferBase(flags), m_TypeTree(root), m_ObjectPtr(static_cast<char*>(objectAddress)), m_ObjectSize(objectSize)
{
}

void ProxyTransfer::BeginTransfer(const char* name, const char* typeName, char* data, TransferMetaFlags flags)
{
    TypeTree* node;
    if (m_ActiveFather != nullptr)
    {
        m_ActiveFather->m_Children.emplace_back();
        node = &m_ActiveFather->m_Children.back();
        node->m_Father = m_ActiveFather;
        node->m_MetaFlag = (flags | m_ActiveFather->m_MetaFlag) & ~static_cast<TransferMetaFlags>(kChildAligns);
    }
    else
    {
        node = &m_TypeTree;
        node->m_Father = nullptr;
        node->m_MetaFlag = flags;
    }
    node->m_Type = typeName;
    node->m_Name = name;
    node->m_ByteSize = 0;
    if ((node->m_MetaFlag & kNoTypeTreeIndexMeta) != 0 && (m_Flags & kNoTypeTreeIndexInstruction) != 0)
        node->m_Index = -1;
    else
        node->m_Index = m_Index++;
    m_ActiveFather = node;
    if (m_ObjectPtr != nullptr && data != nullptr)
    {
        const std::ptrdiff_t offset = data - m_ObjectPtr;
        if (offset >= 0 && offset < m_ObjectSize)
            node->m_ByteOffset = static_cast<int>(offset);
    }
    node->m_DirectPtr = data;
}

void ProxyTransfer::EndTransfer()
{
    TypeTree* node = m_ActiveFather;
    m_ActiveFather = node->m_Father;
    if (m_ActiveFather == nullptr)
        return;
    if (node->m_ByteSize == -1 || m_ActiveFather->m_ByteSize == -1)
        m_ActiveFather->m_ByteSize = -1;
    else
        m_ActiveFather->m_ByteSize += node->m_ByteSize;
    if ((node->m_MetaFlag & kChildAligns) != 0)
        m_ActiveFather->m_MetaFlag |= kChildAligns;
}

void ProxyTransfer::BeginArrayTransfer(const char* name, const char* typeName, int& size, TransferMetaFlags flags)
{
    BeginTransfer(name, typeName, nullptr, flags);
    m_ActiveFather->m_IsArray = 1;
    BeginTransfer("size", "int", reinterpret_cast<char*>(&size), 0);
    m_ActiveFather->m_ByteSize = 4;
    EndTransfer();
}

void ProxyTransfer::EndArrayTransfer()
{
    m_ActiveFather->m_ByteSize = -1;
    EndTransfer();
}

void ProxyTransfer::SetVersion(int version)
{
    if (m_ActiveFather != nullptr)
        m_ActiveFather->m_Version = version;
}

void ProxyTransfer::Align()
{
    if (m_ActiveFather == nullptr || m_ActiveFather->m_Children.empty())
        return;
    m_ActiveFather->m_Children.back().m_MetaFlag |= kAlignAfterField;
    m_ActiveFather->m_MetaFlag |= kChildAligns;
}

void ProxyTransfer::TransferTypeless(unsigned*, const char* name, TransferMetaFlags flags)
{
    int size = 0;
    BeginArrayTransfer(name, "TypelessData", size, flags);
    char element = 0;
    BeginTransfer("data", "UInt8", &element, flags);
    m_ActiveFather->m_ByteSize = 1;
    EndTransfer();
    m_ActiveFather->m_ByteSize = -1;
    EndTransfer();
    Align();
}

// --- field renames ---

namespace
{
AllowNameConversions* gAllowNameConversions = nullptr;

RegisterRuntimeInitializeAndCleanup gNameConversionRegistration(InitializeGlobalNameConversion,
                                                                CleanupGlobalNameConversion);
}

AllowNameConversions::~AllowNameConversions()
{
    if (!copyNames)
        return;
    for (auto& entry : entries)
        for (const char* name : entry.second)
            free(const_cast<char*>(name));
}

const AllowNameConversions::OldNames* AllowNameConversions::Find(const char* typeName, const char* newName) const
{
    auto it = entries.find({typeName, newName});
    return it == entries.end() ? nullptr : &it->second;
}

void RegisterAllowNameConversion(AllowNameConversions& registry, const char* typeName, const char* oldName,
                                 const char* newName)
{
    const char* name = registry.copyNames ? strdup(oldName) : oldName;
    const bool inserted = registry.entries[{typeName, newName}].insert(name).second;
    if (!inserted && registry.copyNames)
        free(const_cast<char*>(name));
}

void RegisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName)
{
    if (gAllowNameConversions != nullptr)
        RegisterAllowNameConversion(*gAllowNameConversions, typeName, oldName, newName);
}

AllowNameConversions* GetAllowNameConversions()
{
    return gAllowNameConversions;
}

void InitializeGlobalNameConversion()
{
    if (gAllowNameConversions == nullptr)
        gAllowNameConversions = new AllowNameConversions(false);
}

void CleanupGlobalNameConversion()
{
    delete gAllowNameConversions;
    gAllowNameConversions = nullptr;
}
