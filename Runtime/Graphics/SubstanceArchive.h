// SubstanceArchive: a package of procedural-material graphs as stored,
// the state of one packing in progress, and the linked binaries of lone
// clones, cached by prototype name for the package's life.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class SubstanceSystem;

class SubstanceArchive : public NamedObject
{
    VX_DECLARE_OBJECT(SubstanceArchive, NamedObject, 184, false)
    VX_DECLARE_TRANSFER_REDIRECTS(SubstanceArchive)
public:
    SubstanceArchive(MemLabelId label, ObjectCreationMode mode);
    ~SubstanceArchive() override;

    const uint8_t* GetBufferData() const { return m_PackageData.data(); }
    size_t GetBufferSize() const { return m_PackageData.size(); }
    void SetBufferData(const uint8_t* bytes, size_t size) { m_PackageData.assign(bytes, bytes + size); }

    // A copy of the bytes under the prototype name; false (with a warning)
    // when the name is stored already or the copy cannot be made.
    bool SaveLinkedBinaryData(const std::string& prototypeName, const uint8_t* bytes, size_t size);
    bool IsCloneDataAvailable(const std::string& prototypeName) const;
    // The stored buffer; null when none (check IsCloneDataAvailable).
    uint8_t* GetLinkedBinaryData(const std::string& prototypeName) const;

    // The packing in progress.
    bool m_IsPushed = false;
    std::set<std::string> m_PushedPrototypes;

    // The process-wide substance system, null when none exists.
    static SubstanceSystem* g_SubstanceSystem;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_PackageData, "m_PackageData");
    }

private:
    std::vector<uint8_t> m_PackageData;
    std::map<std::string, uint8_t*> m_CloneBinaries;
};
