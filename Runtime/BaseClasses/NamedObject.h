// NamedObject: the base of every asset class that carries a name. The name
// is a ConstantString, shared with the constant table when it is one of its
// texts and otherwise copied under the object's memory label.
#pragma once

#include <string>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class NamedObject : public EditorExtension
{
    VX_DECLARE_OBJECT(NamedObject, EditorExtension, 130, true)
    VX_DECLARE_TRANSFER_REDIRECTS(NamedObject)
public:
    NamedObject(MemLabelId label, ObjectCreationMode mode);

    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    const ConstantString& GetNameString() const { return m_Name; }

    // m_Name: a string, then alignment to 4 bytes.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        std::string name = transfer.IsWriting() ? std::string(m_Name.c_str()) : std::string();
        transfer.Transfer(name, "m_Name", 1);
        transfer.Align();
        if (transfer.IsReading())
            m_Name.assign(name.c_str(), static_cast<ConstantString::LabelIdentifier>(GetMemoryLabel().label));
    }

private:
    ConstantString m_Name;
};
