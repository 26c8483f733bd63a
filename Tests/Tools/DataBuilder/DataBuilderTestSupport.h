// Test support for the data builder: an object model with the game object
// messages, a temporary data folder as the current directory, and the
// path-name persistent manager that reads files back as the player does.
// Plus a named asset with a pointer, for references across files.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/ScopedTempFolder.h"
#include "Tools/DataBuilder/SceneObjects.h"

class LinkedTestAsset : public NamedObject
{
    VX_DECLARE_OBJECT(LinkedTestAsset, NamedObject, 219, false)
    VX_DECLARE_TRANSFER_REDIRECTS(LinkedTestAsset)
public:
    LinkedTestAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Value, "m_Value");
        transfer.Transfer(m_Link, "m_Link");
    }

    int m_Value = 0;
    PPtr<LinkedTestAsset> m_Link;
};

class DataBuilderTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { LinkedTestAsset::RegisterClass(); }

    void SetUp() override
    {
        ObjectModelTest::SetUp();
        Vexel::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Vexel::GameObject::InitializeMessageHandlers();
        // As in the tools: behaviours and the default skin are written with
        // their script fields, which need the script bridge.
        Scripting::InstallScriptingWrapperHooks();
        RegisterAllInternalCalls();
        m_OldDirectory = File::GetCurrentDirectory();
        File::SetCurrentDirectory(folder.Path());
    }

    void TearDown() override
    {
        ObjectModelTest::TearDown();
        Scripting::UninstallScriptingWrapperHooks();
        m_Manager.reset();
        File::SetCurrentDirectory(m_OldDirectory);
    }

    // From here on objects are read from the folder's files, as the player
    // reads them.
    PathNamePersistentManager& StartReading()
    {
        m_Manager = std::make_unique<PathNamePersistentManager>(0, 2);
        SetPersistentManagerHook(m_Manager.get());
        return *m_Manager;
    }

    template <class T>
    T* Load(const std::string& path, int fileID)
    {
        return PPtr<T>(m_Manager->GetInstanceIDFromPathAndFileID(path, fileID));
    }

    LinkedTestAsset& NewAsset(const char* name, int value)
    {
        LinkedTestAsset& asset = *NewObject<LinkedTestAsset>();
        asset.SetName(name);
        asset.m_Value = value;
        return asset;
    }

    ScopedTempFolder folder;

private:
    std::unique_ptr<PathNamePersistentManager> m_Manager;
    std::string m_OldDirectory;
};
