// The threaded device's batching, sparse texture, compute, context, stereo
// and display commands, each called on a client whose worker replays it and
// on a client that calls the real device itself: the real device must be
// asked the same either way. Also the worker's answers that the client
// reads back (device state, capability values), the upload of a mapped
// stream that cannot be mapped on the render thread, and which dynamic
// chunks are sent at all.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <pthread.h>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDisplayList.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/Shaders/RecordingGfxDevice.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Puts one space between words and none before the first, so {"SetStereoTarget", "1"} gives
// "SetStereoTarget 1". The expected logs are compared as whole strings, so a changed separator
// breaks each case that has arguments.
std::string Words(std::initializer_list<std::string> words)
{
    std::string line;
    for (const std::string& word : words)
        line += (line.empty() ? "" : " ") + word;
    return line;
}

// Enumerators go through here as their numbers, which is why the expected lines show
// kPrimitiveLines as 3 and kTexFormatRGBA32 as 4.
template<class T> std::string N(T value)
{
    return std::to_string(value);
}

// Adds the bytes up: what a call was given, in one number.
std::string Sum(const void* data, size_t size)
{
    // The sum does not depend on the order of the bytes: 1 to 10 give 55 however they are
    // arranged. A null pointer reads "null", while a valid pointer with size 0 reads "0", so the
    // two stay apart in a log.
    const auto* bytes = static_cast<const uint8_t*>(data);
    return data == nullptr ? "null" : N(std::accumulate(bytes, bytes + size, 0u));
}

// The device's log: one line per call the commands reach.
using CallLog = std::vector<std::string>;

// A real buffer that logs what it is asked; stream 0 mappable unless told
// not to.
class LoggedVBO : public VBO
{
public:
    explicit LoggedVBO(CallLog& log) : m_Log(log) {}
    // Takes a copy of the bytes, so what the render thread received can still be looked at after
    // the caller's array has changed. Only the stride of stream 0 is kept, which is also the one
    // stream that can be mapped.
    void UpdateVertexData(const VertexBufferData& buffer) override
    {
        bytes.assign(buffer.buffer, buffer.buffer + buffer.bufferSize);
        stride = buffer.streams[0].stride;
        vertexCount = buffer.vertexCount;
    }
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const ChannelAssigns&, uint32_t, uint32_t, GfxPrimitiveType, uint32_t, uint32_t) override {}
    void DrawCustomIndexed(const ChannelAssigns&, void* indices, uint32_t indexCount, GfxPrimitiveType topology,
                           uint32_t begin, uint32_t end, uint32_t drawn) override
    {
        // The indices are 16 bits wide, hence two bytes each for the sum. With values below 256
        // the byte sum equals the sum of the indices: 0, 1, 2, 2, 1, 3 give 9.
        m_Log.push_back(Words({"DrawCustomIndexed", N(indexCount), Sum(indices, indexCount * 2), N(topology), N(begin),
                               N(end), N(drawn)}));
    }
    bool MapVertexStream(VertexStreamData& out, unsigned stream) override
    {
        // Counted before the refusal below, so a map that fails still leaves a trace. Zero maps
        // therefore means that nobody asked at all, which the lost-device test depends on.
        ++maps;
        if (!mappable || stream != 0)
            return false;
        // Lends the buffer's own storage: what the worker writes through this pointer is in bytes
        // at once, and unmapping has nothing left to copy. The pointer holds until the next
        // UpdateVertexData reassigns the vector.
        out.buffer = bytes.data();
        out.stride = stride;
        out.vertexCount = vertexCount;
        return true;
    }
    void UnmapVertexStream(unsigned) override { ++unmaps; }
    bool IsVertexBufferLost() const override { return false; }
    int GetRuntimeMemorySize() const override { return static_cast<int>(bytes.size()); }
    void UseAsStreamOutput() override { m_Log.push_back("UseAsStreamOutput"); }

    // Filled on the render thread when the client is threaded, so a test reads these fields only
    // after FinishRendering.
    std::vector<uint8_t> bytes;
    int stride = 0;
    int vertexCount = 0;
    bool mappable = true;
    int maps = 0;
    int unmaps = 0;

private:
    CallLog& m_Log;
};

// The real device's streamed buffer: lends chunks of its own memory (or
// refuses them) and logs what is released into them and drawn.
class LoggedDynamicVBO : public DynamicVBO
{
public:
    explicit LoggedDynamicVBO(CallLog& log) : m_Log(log) {}
    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode, void** vertices,
                  void** indices) override
    {
        // Logged before the refusal is looked at, so a refused request shows up as a GetChunk line
        // with no ReleaseChunk after it.
        m_Log.push_back(Words({"GetChunk", N(channelMask), N(maxVertices), N(maxIndices), N(mode),
                               indices != nullptr ? "indexed" : "plain"}));
        if (refuse)
            return false;
        // Sized by a fixed 64 bytes a vertex instead of the real stride. The sum in ReleaseChunk
        // runs over vertexCount * m_Stride bytes, so the stride of the channels a test asks for
        // must not exceed 64.
        m_Vertices.assign(static_cast<size_t>(maxVertices) * 64, 0);
        // At least one element, because data() of an empty vector may be null. A chunk without
        // indices then logs an index sum of "0", as in "ReleaseChunk 3 0 18 0", and not "null".
        m_Indices.assign(std::max<uint32_t>(maxIndices, 1), 0);
        *vertices = m_Vertices.data();
        if (indices != nullptr)
            *indices = m_Indices.data();
        // Adds up the default size of each channel in the mask. The position channel alone is mask
        // 1 and gives 12 bytes, so three vertices are summed over 36 bytes.
        m_Stride = 0;
        for (int channel = 0; channel < kShaderChannelCount; ++channel)
            if (channelMask & (1u << channel))
                m_Stride += VBO::GetDefaultChannelByteSize(channel);
        return true;
    }
    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override
    {
        // Sums only the part reported as used, not the whole chunk lent. Stray bytes beyond the
        // used vertices do not show, but a wrong vertex or index count does.
        m_Log.push_back(Words({"ReleaseChunk", N(vertexCount), N(indexCount),
                               Sum(m_Vertices.data(), static_cast<size_t>(vertexCount) * m_Stride),
                               Sum(m_Indices.data(), indexCount * 2u)}));
    }
    void DrawChunk(const ChannelAssigns&) override { m_Log.push_back("DrawChunk"); }

    bool refuse = false;

private:
    CallLog& m_Log;
    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_Indices;
    uint32_t m_Stride = 0;
};

// The recording device with the operations these commands reach logged,
// answering with values a test can recognise.
class CommandLogDevice : public RecordingGfxDevice
{
public:
    // The streamed buffer and each vertex buffer get the log by reference, so their lines and the
    // device's own land in one list in the order of the calls.
    CommandLogDevice() : dynamicVBO(log) {}
    ~CommandLogDevice() override
    {
        // Frees the buffers that were never passed to DeleteVBO. The log they refer to is a member
        // and still exists while this body runs.
        for (LoggedVBO* vbo : vbos)
            delete vbo;
    }

    VBO* CreateVBO() override
    {
        // The device owns the buffer until DeleteVBO or its own destructor. Creation and deletion
        // are not logged, so the cases can make buffers freely without extra expected lines.
        vbos.push_back(new LoggedVBO(log));
        return vbos.back();
    }
    void DeleteVBO(VBO* vbo) override
    {
        // Taken off the list before it is deleted; otherwise the destructor would delete it a
        // second time. A test's raw pointer to the buffer ends here too.
        vbos.erase(std::remove(vbos.begin(), vbos.end(), vbo), vbos.end());
        delete vbo;
    }
    DynamicVBO& GetDynamicVBO() override { return dynamicVBO; }
    // Not logged, so the worker may ask for the state as often as it likes without changing an
    // expected log.
    bool IsValidState() override { return valid; }
    bool HandleInvalidState() override
    {
        // Noted so that a test can tell that the question was answered on another thread than its
        // own.
        handledOnThread = pthread_self();
        return handleAnswer;
    }

    Vector2f CreateSparseTexture(TextureID texture, int width, int height, TextureFormat format, int mips,
                                 TextureColorSpace space) override
    {
        Add({"CreateSparseTexture", N(texture), N(width), N(height), N(format), N(mips), N(space)});
        // A fixed answer unrelated to the size asked for: the test that gets 128 by 64 back for a
        // 256 by 128 texture knows that the value came from this device.
        return Vector2f(128.0f, 64.0f);
    }
    void UploadSparseTextureTile(TextureID texture, int x, int y, int mip, const uint8_t* data, int size,
                                 int pitch) override
    {
        Add({"UploadSparseTextureTile", N(texture), N(x), N(y), N(mip), Sum(data, static_cast<size_t>(size)), N(size),
             N(pitch)});
    }
    // Compares with the marker's address and logs a word, since an address would differ from run
    // to run and between the two devices.
    void SetActiveContext(void* context) override { Add({"SetActiveContext", context == &contextMarker ? "ours" : "?"}); }
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) override
    {
        Add({"SetComputeBufferData", N(buffer), Sum(data, size), N(size)});
    }
    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size) override
    {
        Add({"GetComputeBufferData", N(buffer), N(size)});
        // Fills the whole destination with a byte the caller did not have there before, so the
        // caller can check that the answer reached both its first and its last byte.
        std::memset(destination, 0xAB, size);
    }
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset) override
    {
        Add({"CopyComputeBufferCount", N(source), N(destination), N(offset)});
    }
    void SetRandomWriteTargetTexture(int index, TextureID texture) override
    {
        Add({"SetRandomWriteTargetTexture", N(index), N(texture)});
    }
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override
    {
        Add({"SetRandomWriteTargetBuffer", N(index), N(buffer)});
    }
    void ClearRandomWriteTargets() override { Add({"ClearRandomWriteTargets"}); }
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size) override
    {
        Add({"CreateComputeProgram", Sum(code, size), N(size)});
        // The handle is just the address of a marker. Nothing reads through it; Name turns it back
        // into the word "program".
        return ComputeProgramHandle(&programMarker);
    }
    void DestroyComputeProgram(ComputeProgramHandle& program) override
    {
        Add({"DestroyComputeProgram", Name(program.object)});
        // The handle comes in by reference and is emptied here, after its name has been logged. In
        // the other order the line would read "null".
        program.Reset();
    }
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ConstantBufferHandle* out) override
    {
        std::string sizesText;
        for (unsigned i = 0; i < count; ++i)
        {
            sizesText += N(sizes[i]) + ",";
            // Handles start from the first marker on each call, so count may be at most 16 and a
            // second call hands out the same ones again.
            out[i] = ConstantBufferHandle(&bufferMarkers[i]);
        }
        Add({"CreateComputeConstantBuffers", N(count), sizesText});
    }
    void DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* handles) override
    {
        std::string names;
        // Only reads the handles and leaves them set. That they are invalid after the call, as the
        // constant buffer case checks, is therefore the client's doing.
        for (unsigned i = 0; i < count; ++i)
            names += Name(handles[i].object) + ",";
        Add({"DestroyComputeConstantBuffers", N(count), names});
    }
    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags) override
    {
        Add({"CreateComputeBuffer", N(buffer), N(count), N(stride), N(flags)});
    }
    void DestroyComputeBuffer(ComputeBufferID buffer) override { Add({"DestroyComputeBuffer", N(buffer)}); }
    void UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* handles, uint32_t dirty, size_t dataSize,
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int* bindPoints) override
    {
        std::string buffers;
        // One group per buffer: name, size, offset and bind point. "buffer1:32:16:4," is the
        // second buffer, 32 bytes, taken from offset 16 of the data and bound at 4.
        for (unsigned i = 0; i < count; ++i)
            buffers += Name(handles[i].object) + ":" + N(sizes[i]) + ":" + N(offsets[i]) + ":" + N(bindPoints[i]) + ",";
        Add({"UpdateComputeConstantBuffers", N(count), N(dirty), buffers, Sum(data, dataSize), N(dataSize)});
    }
    void UpdateComputeResources(unsigned textureCount, const TextureID* textures, const int* textureUnits,
                                unsigned samplerCount, const unsigned* samplers, unsigned inputCount,
                                const ComputeBufferID* inputs, const int* inputUnits, unsigned outputCount,
                                const ComputeBufferID* outputs, const TextureID* outputTextures,
                                const uint32_t* outputUnits) override
    {
        // The four lists are told apart by a letter: t for textures, s for samplers, i for inputs,
        // o for outputs. "o0/12@4," is an output with buffer 0 and texture 12 at unit 4, so a
        // mix-up between the parallel arrays changes the text.
        std::string text;
        for (unsigned i = 0; i < textureCount; ++i)
            text += "t" + N(textures[i]) + "@" + N(textureUnits[i]) + ",";
        for (unsigned i = 0; i < samplerCount; ++i)
            text += "s" + N(samplers[i]) + ",";
        for (unsigned i = 0; i < inputCount; ++i)
            text += "i" + N(inputs[i]) + "@" + N(inputUnits[i]) + ",";
        for (unsigned i = 0; i < outputCount; ++i)
            text += "o" + N(outputs[i]) + "/" + N(outputTextures[i]) + "@" + N(outputUnits[i]) + ",";
        Add({"UpdateComputeResources", text});
    }
    void DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y, unsigned z) override
    {
        Add({"DispatchComputeProgram", Name(program.object), N(x), N(y), N(z)});
    }
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override
    {
        Add({"DrawNullGeometry", N(topology), N(vertexCount), N(instanceCount)});
    }
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID buffer, uint32_t offset) override
    {
        Add({"DrawNullGeometryIndirect", N(topology), N(buffer), N(offset)});
    }
    void SetStereoTarget(StereoscopicEye eye) override { Add({"SetStereoTarget", N(eye)}); }
    int SetDisplayTarget(uint32_t display) override
    {
        Add({"SetDisplayTarget", N(display)});
        // Answers 0 on purpose of comparison: the case expects 1 from the client for display 1, in
        // both modes, so the client's result is not this value passed on.
        return 0;
    }
    void AddBatchingStats(int triangles, int vertices, int calls) override
    {
        Add({"AddBatchingStats", N(triangles), N(vertices), N(calls)});
    }

    // The real objects by name, so that logs compare across devices.
    std::string Name(const void* object) const
    {
        // Checked first, so an empty handle is named "null" and cannot be taken for an object that
        // this device does not know, which is "unknown".
        if (object == nullptr)
            return "null";
        if (object == &programMarker)
            return "program";
        for (int i = 0; i < 16; ++i)
            if (object == &bufferMarkers[i])
                return "buffer" + N(i);
        return "unknown";
    }
    void Add(std::initializer_list<std::string> words) { log.push_back(Words(words)); }

    // Written by whichever thread calls the device. With a threaded client a test reads it only
    // after a call that waited for the worker, such as FinishRendering.
    CallLog log;
    std::vector<LoggedVBO*> vbos;
    LoggedDynamicVBO dynamicVBO;
    bool valid = true;
    bool handleAnswer = true;
    pthread_t handledOnThread = {};
    int programMarker = 0;
    int bufferMarkers[16] = {};
    int contextMarker = 0;
};

// A client over a log device, threaded (its worker on a thread of its own)
// or not (the client calls the device).
struct ClientOverLog
{
    explicit ClientOverLog(bool threaded) : client(threaded, 1u << 16)
    {
        // EXPECT and not ASSERT, because the fatal form returns from the function and cannot be
        // used in a constructor. The worker is started on the device first, then the client is
        // told of it.
        EXPECT_EQ(client.StartWorker(&device, threaded), &device);
        client.SetRealGfxDevice(&device);
    }
    CallLog Replayed()
    {
        // Waits for the commands queued so far before copying the log. Without the wait the copy
        // could miss lines or be taken while the render thread appends to it.
        client.FinishRendering();
        return device.log;
    }

    // Declared before the client because members are destroyed in reverse: the client, and with it
    // the worker that uses the device, goes first.
    CommandLogDevice device;
    GfxDeviceClient client;
};

ChannelAssigns PositionChannels()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    return channels;
}

// Positions only, in stream 0.
VertexBufferData PositionData(std::vector<float>& positions)
{
    // The result points into the caller's vector, which must live and keep its size while the data
    // is in use. Twelve floats give 48 bytes and, at three floats or 12 bytes a vertex, four
    // vertices.
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    data.streams[0].channelMask = 1u << kShaderChannelVertex;
    data.streams[0].stride = 12;
    data.buffer = reinterpret_cast<uint8_t*>(positions.data());
    data.bufferSize = static_cast<int>(positions.size() * 4);
    data.vertexCount = static_cast<int>(positions.size() / 3);
    return data;
}

// A case makes its calls through the client and gets the device only for values it has to name,
// such as the context marker. The same expected log serves for both kinds of client.
struct CommandCase
{
    const char* what;
    std::function<void(GfxDeviceClient&, CommandLogDevice&)> call;
    CallLog expected;
};

std::vector<CommandCase> CommandCases()
{
    // Static, so that the lambdas can use the arrays without capturing them and still find them
    // after this function has returned.
    static const uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    static const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    return {
        {"sparse texture",
         [](GfxDeviceClient& client, CommandLogDevice&) {
             const Vector2f tile = client.CreateSparseTexture(41, 256, 128, kTexFormatRGBA32, 3, 0);
             EXPECT_EQ(tile.x, 128.0f);
             EXPECT_EQ(tile.y, 64.0f);
             client.UploadSparseTextureTile(41, 1, 2, 0, bytes, 10, 40);
             // A tile without data: the null pointer must arrive as null, not as a pointer to zero
             // bytes, which would log "0".
             client.UploadSparseTextureTile(41, 1, 3, 0, nullptr, 0, 40);
         },
         {"CreateSparseTexture 41 256 128 4 3 0", "UploadSparseTextureTile 41 1 2 0 55 10 40",
          "UploadSparseTextureTile 41 1 3 0 null 0 40"}},
        {"active context",
         [](GfxDeviceClient& client, CommandLogDevice& device) { client.SetActiveContext(&device.contextMarker); },
         {"SetActiveContext ours"}},
        {"compute buffers",
         [](GfxDeviceClient& client, CommandLogDevice&) {
             client.CreateComputeBuffer(5, 10, 4, 1);
             client.SetComputeBufferData(5, bytes, sizeof(bytes));
             uint8_t back[8] = {};
             client.GetComputeBufferData(5, back, sizeof(back));
             EXPECT_EQ(back[0], 0xAB);
             EXPECT_EQ(back[7], 0xAB);
             client.CopyComputeBufferCount(5, 6, 12);
             client.DestroyComputeBuffer(5);
             // Buffer 0 is no buffer: the expected log ends with the destruction of 5, so this
             // call must not reach the device.
             client.DestroyComputeBuffer(0);
         },
         {"CreateComputeBuffer 5 10 4 1", "SetComputeBufferData 5 55 10", "GetComputeBufferData 5 8",
          "CopyComputeBufferCount 5 6 12", "DestroyComputeBuffer 5"}},
        {"random-write targets",
         [](GfxDeviceClient& client, CommandLogDevice&) {
             client.SetRandomWriteTargetTexture(1, 22);
             client.SetRandomWriteTargetBuffer(2, 33);
             client.ClearRandomWriteTargets();
         },
         {"SetRandomWriteTargetTexture 1 22", "SetRandomWriteTargetBuffer 2 33", "ClearRandomWriteTargets"}},
        {"compute program",
         [](GfxDeviceClient& client, CommandLogDevice&) {
             ComputeProgramHandle program = client.CreateComputeProgram(bytes, 5);
             ASSERT_TRUE(program.IsValid());
             client.DispatchComputeProgram(program, 1, 2, 3);
             // An empty program handle must be dropped by the client, as must the second destroy
             // below, whose handle the first one emptied. Neither has a line in the expected log.
             client.DispatchComputeProgram(ComputeProgramHandle(), 4, 5, 6);
             client.DestroyComputeProgram(program);
             EXPECT_FALSE(program.IsValid());
             client.DestroyComputeProgram(program);
         },
         {"CreateComputeProgram 15 5", "DispatchComputeProgram program 1 2 3", "DestroyComputeProgram program"}},
        {"constant buffers",
         [](GfxDeviceClient& client, CommandLogDevice&) {
             const uint32_t sizes[2] = {16, 32};
             ConstantBufferHandle buffers[2];
             client.CreateComputeConstantBuffers(2, sizes, buffers);
             const uint32_t offsets[2] = {0, 16};
             const int bindPoints[2] = {3, 4};
             client.UpdateComputeConstantBuffers(2, buffers, 3, sizeof(bytes), bytes, sizes, offsets, bindPoints);
             // The same arguments with a count of 0: nothing to update, so only the call above
             // appears in the log.
             client.UpdateComputeConstantBuffers(0, buffers, 3, sizeof(bytes), bytes, sizes, offsets, bindPoints);
             client.DestroyComputeConstantBuffers(2, buffers);
             EXPECT_FALSE(buffers[0].IsValid());
             EXPECT_FALSE(buffers[1].IsValid());
         },
         {"CreateComputeConstantBuffers 2 16,32,",
          "UpdateComputeConstantBuffers 2 3 buffer0:16:0:3,buffer1:32:16:4, 55 10",
          "DestroyComputeConstantBuffers 2 buffer0,buffer1,"}},
        {"compute resources and draws",
         [](GfxDeviceClient& client, CommandLogDevice&) {
             const TextureID textures[2] = {7, 8};
             const int textureUnits[2] = {0, 1};
             const unsigned samplers[1] = {9};
             const ComputeBufferID inputs[1] = {10};
             const int inputUnits[1] = {2};
             const ComputeBufferID outputs[2] = {11, 0};
             const TextureID outputTextures[2] = {0, 12};
             const uint32_t outputUnits[2] = {3, 4};
             client.UpdateComputeResources(2, textures, textureUnits, 1, samplers, 1, inputs, inputUnits, 2, outputs,
                                           outputTextures, outputUnits);
             client.DrawNullGeometry(kPrimitiveLines, 6, 2);
             client.DrawNullGeometryIndirect(kPrimitivePoints, 13, 24);
         },
         {"UpdateComputeResources t7@0,t8@1,s9,i10@2,o11/0@3,o0/12@4,", "DrawNullGeometry 3 6 2",
          "DrawNullGeometryIndirect 5 13 24"}},
        {"stereo and display targets",
         [](GfxDeviceClient& client, CommandLogDevice&) {
             client.SetStereoTarget(kStereoscopicEyeRight);
             EXPECT_EQ(client.SetDisplayTarget(1), 1);
         },
         {"SetStereoTarget 1", "SetDisplayTarget 1"}},
        {"stream output",
         [](GfxDeviceClient& client, CommandLogDevice&) {
             VBO* vbo = client.CreateVBO();
             vbo->UseAsStreamOutput();
             client.DeleteVBO(vbo);
         },
         {"UseAsStreamOutput"}},
        {"static batch",
         [](GfxDeviceClient& client, CommandLogDevice&) {
             VBO* vbo = client.CreateVBO();
             IndexBufferData data;
             data.indices = const_cast<uint16_t*>(indices);
             data.count = 6;
             client.BeginStaticBatching(PositionChannels(), kPrimitiveTriangles);
             client.StaticBatchMesh(0, 3, data, 0, 3);
             // Starts 6 bytes into the indices, which is the fourth 16-bit index, and covers
             // vertices 1 to 3. Joined with the first mesh this gives indices 0, 1, 2 and 2, 1, 3,
             // a sum of 9 and a vertex range of 0 to 4: "DrawCustomIndexed 6 9 0 0 4 6".
             client.StaticBatchMesh(1, 3, data, 6, 3);
             client.EndStaticBatching(*vbo, Matrix4x4f::identity, kNoScaleTransform, 1);
             client.AddBatchingStats(2, 6, 1);
             client.DeleteVBO(vbo);
         },
         {"DrawCustomIndexed 6 9 0 0 4 6", "AddBatchingStats 2 6 1"}},
        {"dynamic batch",
         [](GfxDeviceClient& client, CommandLogDevice&) {
             std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
             const VertexBufferData vertices = PositionData(positions);
             IndexBufferData data;
             data.indices = const_cast<uint16_t*>(indices);
             data.count = 6;
             // Asks for room for 8 vertices and 12 indices, which are upper bounds. The batch uses
             // 4 + 3 vertices and 6 + 3 indices, and the release must report those 7 and 9.
             ASSERT_TRUE(client.BeginDynamicBatching(PositionChannels(), 1u << kShaderChannelVertex, 8, 12,
                                                     kPrimitiveTriangles));
             Matrix4x4f moved = Matrix4x4f::identity;
             // The move by 2 in x shows in the vertex sum. As floats, 1, 2 and 3 have byte sums of
             // 191, 64 and 128, so the moved mesh adds 766 and the moved sprite 447: 1213
             // together.
             moved.SetTranslate(Vector3f(2.0f, 0.0f, 0.0f));
             client.DynamicBatchMesh(moved, vertices, 0, 4, data, 0, 6);
             const SpriteVertex sprite[3] = {{{0, 0, 0}, {0, 0}}, {{1, 0, 0}, {1, 0}}, {{0, 1, 0}, {0, 1}}};
             // The sprite's own indices 0, 1, 2 have to be shifted past the mesh's four vertices
             // to 4, 5, 6. That makes the index sum 9 + 15 = 24; unshifted it would be 12. Only
             // the position channel was asked for, so texture coordinates and colour add no bytes.
             client.DynamicBatchSprite(&moved, sprite, 3, indices, 3, ColorRGBA32(255, 0, 0, 255));
             client.EndDynamicBatching(kNoScaleTransform);
         },
         {"GetChunk 1 8 12 0 indexed", "ReleaseChunk 7 9 1213 24", "DrawChunk"}},
    };
}

TEST(ThreadedCommandTable, EachCommandReachesTheRealDeviceAsACallMadeDirectly)
{
    for (const CommandCase& test : CommandCases())
    {
        // Each case gets a new device and client in both modes, so ids, handles and log lines
        // cannot carry over from one case to the next.
        ClientOverLog threaded(true);
        test.call(threaded.client, threaded.device);
        EXPECT_EQ(threaded.Replayed(), test.expected) << test.what << " through the worker";
        EXPECT_FALSE(threaded.client.GetWorker()->IsStopped()) << test.what;

        ClientOverLog direct(false);
        test.call(direct.client, direct.device);
        EXPECT_EQ(direct.Replayed(), test.expected) << test.what << " called directly";
    }
}

// Checks that EndStaticBatching does not return before the worker has finished with the index
// array, which the stream refers to instead of copying. The log is read without FinishRendering,
// because the wait inside the batch end is the thing under test.
TEST(ThreadedCommandTable, BatchEndsOnlyOnceTheRenderThreadReadTheCallersArrays)
{
    ClientOverLog threaded(true);
    std::vector<uint16_t> indices = {0, 1, 2};
    VBO* vbo = threaded.client.CreateVBO();
    IndexBufferData data;
    data.indices = indices.data();
    data.count = 3;
    threaded.client.BeginStaticBatching(PositionChannels(), kPrimitiveTriangles);
    threaded.client.StaticBatchMesh(0, 3, data, 0, 3);
    threaded.client.EndStaticBatching(*vbo, Matrix4x4f::identity, kNoScaleTransform, 1);
    // The caller may change its indices at once: the batch was built.
    indices.assign(3, 7);
    // Indices 0, 1, 2 sum to 3. Had the worker read the array after the assignment above, the sum
    // would be 21.
    EXPECT_EQ(threaded.device.log, CallLog{"DrawCustomIndexed 3 3 0 0 3 3"});
    threaded.client.DeleteVBO(vbo);
}

TEST(ThreadedCommandTable, RefusedDynamicChunkTakesTheBatchAndTheStreamGoesOn)
{
    ClientOverLog threaded(true);
    // Set before any batch command is queued, so the render thread is not reading the flag at the
    // same time.
    threaded.device.dynamicVBO.refuse = true;
    std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint16_t indices[3] = {0, 1, 2};
    IndexBufferData data;
    data.indices = const_cast<uint16_t*>(indices);
    data.count = 3;
    // Larger than the dynamic buffer ever lends: refused here, nothing sent.
    EXPECT_FALSE(threaded.client.BeginDynamicBatching(PositionChannels(), 1, 70000, 3, kPrimitiveTriangles));
    // Succeeds although the device will refuse: the client cannot know that yet. The mesh is still
    // written to the stream, and the worker has to consume it without drawing.
    ASSERT_TRUE(threaded.client.BeginDynamicBatching(PositionChannels(), 1, 3, 3, kPrimitiveTriangles));
    threaded.client.DynamicBatchMesh(Matrix4x4f::identity, PositionData(positions), 0, 3, data, 0, 3);
    threaded.client.EndDynamicBatching(kNoScaleTransform);
    // A marker behind the refused batch. If any of the batch's data were left unread, this command
    // would not be decoded as itself.
    threaded.client.SetStereoTarget(kStereoscopicEyeLeft);
    EXPECT_EQ(threaded.Replayed(), (CallLog{"GetChunk 1 3 3 0 indexed", "SetStereoTarget 0"}));
}

TEST(ThreadedCommandTable, BatchRecordedIntoAListIsBuiltOnTheClientSide)
{
    ClientOverLog threaded(true);
    std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint16_t indices[3] = {0, 1, 2};
    IndexBufferData data;
    data.indices = const_cast<uint16_t*>(indices);
    data.count = 3;
    ASSERT_TRUE(threaded.client.BeginRecording());
    // While a list is recorded the batch cannot point at the caller's arrays, since the list may
    // be replayed after they are gone. The finished vertices and indices have to be in the list
    // itself.
    ASSERT_TRUE(threaded.client.BeginDynamicBatching(PositionChannels(), 1, 3, 3, kPrimitiveTriangles));
    threaded.client.DynamicBatchMesh(Matrix4x4f::identity, PositionData(positions), 0, 3, data, 0, 3);
    threaded.client.EndDynamicBatching(kNoScaleTransform);
    GfxDisplayList* list = nullptr;
    threaded.client.EndRecording(&list);
    // The chunk's bytes travelled in the list: its one replay at the end of
    // the recording draws them.
    EXPECT_EQ(threaded.Replayed(), (CallLog{"GetChunk 1 3 3 0 indexed", "ReleaseChunk 3 3 382 3", "DrawChunk"}));
    if (list != nullptr)
        list->Release();
}

TEST(ThreadedCommandTable, VertexBufferCommandsKeepTheirNamesAndNumbers)
{
    // Display lists recorded by one build are replayed by the same build
    // only, but the numbers still have to stay put: the buffer objects and
    // the worker agree on them through this one enumeration.
    struct Row
    {
        GfxDeviceCommand command;
        uint32_t number;
    };
    // The numbers are written out by hand, so a command inserted into or removed from the middle
    // of the enumeration shows up here as a shift of those after it. They are not contiguous.
    const Row rows[] = {
        {kGfxCmd_UpdateVertexData, 10100u},
        {kGfxCmd_UpdateIndexData, 10101u},
        {kGfxCmd_DrawVBO, 10102u},
        {kGfxCmd_DrawCustomIndexed, 10103u},
        {kGfxCmd_Recreate, 10104u},
        {kGfxCmd_UnmapVertexStream, 10105u},
        {kGfxCmd_SetVertexStreamMode, 10107u},
        {kGfxCmd_SetIndicesDynamic, 10108u},
        {kGfxCmd_UseAsStreamOutput, 10115u},
        {kGfxCmd_DynamicVBOReleaseChunk, 10116u},
        {kGfxCmd_DynamicVBODrawChunk, 10117u},
    };
    for (const Row& row : rows)
        EXPECT_EQ(static_cast<uint32_t>(row.command), row.number);
}

TEST(ThreadedCommandTable, WorkerAnswersTheDeviceStateWithOneByte)
{
    ClientOverLog threaded(true);
    for (const bool answer : {true, false})
    {
        threaded.device.handleAnswer = answer;
        // Only the lowest byte starts at 0. A worker that wrote a whole int would clear the 0xFF
        // bytes above it, so 0xFFFFFF01 for true shows that a single byte was written.
        uint32_t result = 0xFFFFFF00u;
        ThreadedStreamBuffer& queue = threaded.client.GetCommandQueue();
        gfxstream::WriteCommand(queue, kGfxCmd_HandleInvalidState);
        // The worker writes through this pointer into a local variable, so the test has to wait
        // for the signal below before it reads the value or leaves the loop body.
        gfxstream::WritePointer(queue, &result);
        // Hands the command over to the worker. Without it the wait below could last for ever, as
        // nothing else submits these bytes.
        queue.WriteSubmitData();
        threaded.client.GetWorker()->WaitForSignal();
        EXPECT_EQ(result, answer ? 0xFFFFFF01u : 0xFFFFFF00u);
        EXPECT_FALSE(pthread_equal(threaded.device.handledOnThread, pthread_self()));
    }
}

TEST(ThreadedCommandTable, CapabilityValuesAreReadBackInBand)
{
    // Puts the global capabilities back at the end of the test, since the values set below would
    // otherwise leak into other tests.
    ScopedGraphicsCaps saved;
    gGraphicsCaps.maxTextureSize = 4321;
    gGraphicsCaps.gles.maxVaryings = 17;
    ClientOverLog threaded(true);
    ASSERT_TRUE(threaded.client.QueryGraphicsCaps());
    const std::vector<uint8_t>& reply = threaded.client.GetReadbackData();
    uint32_t size = 0;
    const uint8_t* values = GraphicsCapsValueBlock(gGraphicsCaps, &size);
    ASSERT_EQ(reply.size(), size);
    EXPECT_EQ(std::memcmp(reply.data(), values, size), 0);
    int maxTextureSize = 0;
    // The reply is a plain copy of the value block, so a field lies at the same distance from the
    // start of the reply as from the start of the block.
    std::memcpy(&maxTextureSize, reply.data() + (reinterpret_cast<uint8_t*>(&gGraphicsCaps.maxTextureSize) - values),
                sizeof(int));
    EXPECT_EQ(maxTextureSize, 4321);
    // The reply area is consumed whole: the next command is read in step.
    threaded.client.SetStereoTarget(kStereoscopicEyeRight);
    EXPECT_EQ(threaded.Replayed(), CallLog{"SetStereoTarget 1"});
}

// A mapped stream filled on the client and sent when it is unmapped.
class UnmappedStreamTest : public ::testing::Test
{
protected:
    // Sends two vertices, positions 1 to 6, and waits, so that the real buffer exists and holds
    // them before its pointer is fetched. Its first float is then 1, which the tests that drop the
    // stream expect to find unchanged.
    void SetUp() override
    {
        m_Vbo = m_Threaded.client.CreateVBO();
        m_Vbo->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
        m_Positions = {1, 2, 3, 4, 5, 6};
        m_Vbo->UpdateVertexData(PositionData(m_Positions));
        m_Threaded.client.FinishRendering();
        ASSERT_EQ(m_Threaded.device.vbos.size(), 1u);
        m_Real = m_Threaded.device.vbos[0];
    }
    // Deletes the buffer through the client; m_Real must not be used after this.
    void TearDown() override { m_Threaded.client.DeleteVBO(m_Vbo); }
    // Overwrites all six floats, 24 bytes, on the client side. The unmap is what queues them for
    // the worker, and the stereo command behind it shows whether the worker read exactly as many
    // bytes as were sent.
    void FillAndUnmap(float value)
    {
        VertexStreamData mapped;
        ASSERT_TRUE(m_Vbo->MapVertexStream(mapped, 0));
        for (int i = 0; i < 6; ++i)
            std::memcpy(mapped.buffer + 4 * i, &value, 4);
        m_Vbo->UnmapVertexStream(0);
        m_Threaded.client.SetStereoTarget(kStereoscopicEyeLeft);
        m_Threaded.client.FinishRendering();
    }
    float RealFirst() const
    {
        float value = 0;
        // Safe to read only because FillAndUnmap ended with FinishRendering, which leaves the
        // worker with nothing queued that writes to the buffer.
        std::memcpy(&value, m_Real->bytes.data(), 4);
        return value;
    }

    ClientOverLog m_Threaded{true};
    std::vector<float> m_Positions;
    VBO* m_Vbo = nullptr;
    LoggedVBO* m_Real = nullptr;
};

TEST_F(UnmappedStreamTest, ReachesTheRealBufferWhole)
{
    FillAndUnmap(9.0f);
    EXPECT_EQ(RealFirst(), 9.0f);
    EXPECT_EQ(m_Real->unmaps, 1);
    EXPECT_EQ(m_Threaded.device.log, CallLog{"SetStereoTarget 0"});
}

TEST_F(UnmappedStreamTest, StreamThatCannotBeMappedIsDroppedWithAnError)
{
    ScopedLogCapture log;
    // Refuses the map on the render thread only. The client's own map still succeeds, as it lends
    // client memory, so the failure cannot show until the bytes are already in the stream.
    m_Real->mappable = false;
    FillAndUnmap(9.0f);
    EXPECT_EQ(log.Count("Failed to map vertex stream!"), 1);
    EXPECT_EQ(RealFirst(), 1.0f);
    EXPECT_EQ(m_Real->unmaps, 0);
    // The bytes were consumed: the next command was read in step.
    EXPECT_EQ(m_Threaded.device.log, CallLog{"SetStereoTarget 0"});
}

TEST_F(UnmappedStreamTest, LostDeviceDropsTheStreamUnseen)
{
    ScopedLogCapture log;
    // With an invalid device the worker has to skip the stream before it asks for a map. That is
    // why no error is logged and maps stays 0, while a refused map would have been counted.
    m_Threaded.device.valid = false;
    FillAndUnmap(9.0f);
    EXPECT_EQ(log.Count("Failed to map vertex stream!"), 0);
    EXPECT_EQ(m_Real->maps, 0);
    EXPECT_EQ(RealFirst(), 1.0f);
    EXPECT_EQ(m_Threaded.device.log, CallLog{"SetStereoTarget 0"});
}

TEST(ThreadedDynamicChunks, OnlyChunksWithSomethingToDrawAreSentAndDrawn)
{
    struct Case
    {
        const char* what;
        bool askIndices;
        uint32_t vertices, indices;
        CallLog expected;
    };
    const Case cases[] = {
        {"no vertices", false, 0, 0, {}},
        {"indexed chunk without indices", true, 3, 0, {}},
        {"vertices only", false, 3, 0, {"GetChunk 1 3 0 1 plain", "ReleaseChunk 3 0 18 0", "DrawChunk"}},
        {"indexed", true, 3, 3, {"GetChunk 1 3 3 0 indexed", "ReleaseChunk 3 3 18 3", "DrawChunk"}},
    };
    for (const Case& test : cases)
    {
        ClientOverLog threaded(true);
        DynamicVBO& chunks = threaded.client.GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        // The client lends memory of its own and does not ask the device yet. The device's
        // GetChunk line comes only with a release that has something to draw, so the first two
        // cases expect an empty log.
        ASSERT_TRUE(chunks.GetChunk(1, 3, test.askIndices ? 3 : 0,
                                    test.askIndices ? DynamicVBO::kDrawIndexedTriangles : DynamicVBO::kDrawTriangleStrip,
                                    &vertices, test.askIndices ? &indices : nullptr));
        // Clears three vertices of 12 bytes and then sets one byte to 18, so the whole chunk sums
        // to 18 whatever the memory held before.
        std::memset(vertices, 0, 36);
        static_cast<uint8_t*>(vertices)[0] = 18;
        if (indices != nullptr)
        {
            const uint16_t written[3] = {0, 1, 2};
            std::memcpy(indices, written, sizeof(written));
        }
        chunks.ReleaseChunk(test.vertices, test.indices);
        // Called in each case, even after a release with nothing in it: such a draw must be
        // dropped on the client side, without a command.
        chunks.DrawChunk(PositionChannels());
        EXPECT_EQ(threaded.Replayed(), test.expected) << test.what;
    }
}
} // namespace
