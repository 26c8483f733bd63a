// Test helpers for stored engine objects: a write-then-read through the
// binary visitors reached only by the object's virtual redirects, and the
// type tree of an object together with anything logged while it was built.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "Tests/Support/LogCapture.h"

// Writes source, reads the bytes into target, and checks that the read took
// every byte and that target writes the same bytes again. Returns the
// bytes of source.
inline std::vector<uint8_t> WriteThenRead(Object& source, Object& target)
{
    const std::vector<uint8_t> bytes = WriteObject(source);
    const uint32_t consumed =
        ReadStream(bytes, [&](StreamedBinaryRead<false>& transfer) { target.VirtualRedirectTransfer(transfer); });
    EXPECT_EQ(bytes.size(), consumed);
    EXPECT_EQ(bytes, WriteObject(target)) << "the copy writes other bytes than its source";
    return bytes;
}

// Reads bytes into target through its read redirect; returns the bytes
// consumed.
inline uint32_t ReadObject(const std::vector<uint8_t>& bytes, Object& target)
{
    return ReadStream(bytes, [&](StreamedBinaryRead<false>& transfer) { target.VirtualRedirectTransfer(transfer); });
}

// The type tree of object, checking that building it logged nothing and
// that its root is the node "Base" of type className.
inline TypeTree GenerateRootedTypeTree(Object& object, const char* className)
{
    TypeTree tree;
    ScopedLogCapture capture;
    GenerateTypeTree(object, &tree);
    EXPECT_TRUE(capture.lines.empty()) << capture.lines.front().text;
    EXPECT_EQ("Base", tree.m_Name);
    EXPECT_EQ(className, tree.m_Type);
    return tree;
}

// The type name of the node at a dotted path, or "<missing>".
inline std::string TypeAt(const TypeTree& tree, const char* path)
{
    const TypeTree* node = FindAttributeInTypeTreeNoArrays(tree, path);
    return node != nullptr ? node->m_Type : std::string("<missing>");
}
