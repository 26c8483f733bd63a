// Facetry::FastPropertyName: a shader property name interned to a 32-bit
// id once, then compared and looked up by that id. Bits 31-30 of an id give
// its kind and bits 29-0 its index:
//   -1               not initialised ("<noninit>")
//   0x00000000 + n   an interned name, n its sequence number in this process
//   0x40000000 + i   built-in vector i of the graphics device
//   0x80000000 + i   built-in matrix i
//   0xC0000000 + i   built-in texture environment i
// Plain ids depend on the order of interning in the running process and are
// never stored: serialized names travel as text.
#pragma once

#include <cstdint>
#include <string>

namespace Facetry
{
struct FastPropertyName
{
    static constexpr uint32_t kKindMask = 0xC0000000u;
    static constexpr uint32_t kIndexMask = 0x3FFFFFFFu;
    static constexpr uint32_t kBuiltinVectorKind = 0x40000000u;
    static constexpr uint32_t kBuiltinMatrixKind = 0x80000000u;
    static constexpr uint32_t kBuiltinTexEnvKind = 0xC0000000u;

    int index = -1;

    FastPropertyName() = default;
    explicit FastPropertyName(const char* name) { Init(name); }
    // The name of an id already handed out.
    static FastPropertyName FromIndex(int id)
    {
        FastPropertyName name;
        name.index = id;
        return name;
    }

    // Sets the id of name, interning it when it is new. Works before any
    // other set-up (static initialisers intern their names) and from any
    // thread.
    void Init(const char* name);
    // Id -1 if no interned name hashes to hash (GenerateFastPropertyName28BitHash);
    // with several, the last in name order.
    void InitBy28BitHash(uint32_t hash);

    // The text of the id, valid until CleanupFastPropertyNames: the
    // canonical name of a built-in, "<noninit>" for -1 and for a plain id
    // that no name holds.
    const char* GetName() const;

    bool IsValid() const { return index != -1; }
    uint32_t Kind() const { return static_cast<uint32_t>(index) & kKindMask; }
    bool IsBuiltin() const { return index != -1 && Kind() != 0; }
    bool IsBuiltinVector() const { return index != -1 && Kind() == kBuiltinVectorKind; }
    bool IsBuiltinMatrix() const { return index != -1 && Kind() == kBuiltinMatrixKind; }
    bool IsBuiltinTexEnv() const { return index != -1 && Kind() == kBuiltinTexEnvKind; }
    int BuiltinIndex() const { return static_cast<int>(static_cast<uint32_t>(index) & kIndexMask); }

    // Stored as the name's text: a string field "name", then alignment to
    // 4 bytes. Reading interns the text.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        std::string text = transfer.IsWriting() ? std::string(GetName()) : std::string();
        transfer.Transfer(text, "name");
        transfer.Align();
        if (transfer.IsReading())
            Init(text.c_str());
    }
};

inline bool operator==(const FastPropertyName& a, const FastPropertyName& b) { return a.index == b.index; }
inline bool operator!=(const FastPropertyName& a, const FastPropertyName& b) { return a.index != b.index; }
inline bool operator<(const FastPropertyName& a, const FastPropertyName& b) { return a.index < b.index; }

// CRC-32 of the text's bytes (the zlib polynomial, reflected, initial value
// and final complement 0xFFFFFFFF) masked to its low 28 bits: the key under
// which animation curves refer to material properties.
uint32_t GenerateFastPropertyName28BitHash(const char* name);

// Frees the interned names and the device's built-in name lookups. Plain
// numbers handed out before are never handed out again in this process.
void CleanupFastPropertyNames();
} // namespace Facetry
