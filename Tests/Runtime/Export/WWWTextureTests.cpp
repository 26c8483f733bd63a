// A picture downloaded from the loopback server into a new Texture2D
// through the script handle's native texture reader, and the placeholder
// for a download that is not finished or is not an image.
#include <gtest/gtest.h>

#include "Platform/Host/WebTransport.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Texture2D.h"
#include "ScriptAPI/VexelEngine/WWWBindings.h"
#include "Tests/Runtime/Graphics/ImageFileSupport.h"
#include "Tests/Runtime/Scripting/ScriptBridgeTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackHTTPServer.h"

namespace
{
// 2 by 2: red, green on the top row; blue, white below.
const std::vector<uint8_t> kPictureRgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

// A test starts a request through the script binding on a fresh owner object, pumps the transport
// itself where the download has to end, then unwraps the returned script object to reach the
// native Texture2D. The server answers with the PNG that SetUp encodes from kPictureRgba, so the
// expected colours can be read off that table.
class WWWTextureTest : public ScriptBridgeTest
{
protected:
    void SetUp() override
    {
        ScriptBridgeTest::SetUp();
        // The texture class comes up after the base fixture and, in TearDown, goes down before it.
        Texture2D::InitializeClass();
        png = imagefiles::WriteRgbaPng(2, 2, kPictureRgba);
    }
    void TearDown() override
    {
        Texture2D::CleanupClass();
        ScriptBridgeTest::TearDown();
    }

    // A script object holding a request for the target.
    vx::Ref<vx::NativeOwnedObject> Start(const std::string& target)
    {
        vx::Ref<vx::NativeOwnedObject> owner = vx::New<vx::NativeOwnedObject>();
        // The binding leaves the request in the owner's m_Ptr, where PumpUntilDone picks it up.
        // The two nulls stand for no post body and no extra headers.
        WWW_CUSTOM_InitWWW(ScriptWWW(ScriptingObjectPtr(owner)), vx::String(server.URL(target)).Object(), nullptr,
                           nullptr);
        return owner;
    }
    static bool PumpUntilDone(const vx::Ref<vx::NativeOwnedObject>& owner)
    {
        WWW* request = static_cast<WWW*>(owner->m_Ptr);
        // Bounded, so a transfer that hangs gives false and a failed assertion instead of a test
        // that does not end.
        for (int turn = 0; turn < 500 && !request->IsDone(); ++turn)
            PumpWebTransportWaiting(10);
        return request->IsDone();
    }
    static Texture2D* TextureOf(const ScriptingObjectPtr& wrapper)
    {
        // The cached pointer is taken as an Object first because dynamic_cast needs a class type
        // to start from; an object of another kind then comes out as null.
        return dynamic_cast<Texture2D*>(static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(wrapper)));
    }
    static ColorRGBA32 Pixel(Texture2D& texture, int x, int y)
    {
        return GetImagePixel(texture.GetRawImageData(), texture.GetDataWidth(), texture.GetDataHeight(),
                             texture.GetTextureFormat(), kTexWrapClamp, x, y);
    }

    // Declared before the server, so it is built first and destroyed last: the handler reads it
    // through the captured this.
    std::vector<uint8_t> png;
    LoopbackHTTPServer server{[this](const LoopbackRequest& request, const LoopbackHTTPServer::Writer& write) {
        if (request.target == "/picture.png")
            write(LoopbackHTTPServer::Response(200, "OK", {"Content-Type: image/png"},
                                               std::string(png.begin(), png.end())));
        else if (request.target == "/slow.png")
        {
            // The length goes out at once and the bytes 300 ms later, which leaves a download that
            // has begun but has no picture yet.
            write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(png.size()) + "\r\nConnection: close\r\n\r\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            write(std::string(png.begin(), png.end()));
        }
        else
            write(LoopbackHTTPServer::Response(200, "OK", {}, "not a picture"));
    }};
};
}

TEST_F(WWWTextureTest, ADownloadedPictureBecomesANewTextureOnEveryRead)
{
    vx::Ref<vx::NativeOwnedObject> owner = Start("/picture.png");
    ASSERT_TRUE(PumpUntilDone(owner));
    const ScriptWWW self{ScriptingObjectPtr(owner)};
    const ScriptingObjectPtr first = WWW_CUSTOM_GetTexture(self, false);
    const ScriptingObjectPtr second = WWW_CUSTOM_GetTexture(self, false);
    Texture2D* texture = TextureOf(first);
    ASSERT_NE(nullptr, texture);
    ASSERT_NE(nullptr, TextureOf(second));
    // Both wrappers are still held here, so different addresses mean two separate textures and not
    // one address used twice.
    EXPECT_NE(texture, TextureOf(second));
    ASSERT_EQ(2, texture->GetDataWidth());
    ASSERT_EQ(2, texture->GetDataHeight());
    // Rows are kept bottom first: the file's top row is y = 1.
    const ColorRGBA32 red = Pixel(*texture, 0, 1);
    // The lower row starts at byte 8 of kPictureRgba (2 pixels of 4 bytes above it): 0, 0, 255,
    // 255 is blue.
    const ColorRGBA32 blue = Pixel(*texture, 0, 0);
    EXPECT_EQ(255, red.r);
    EXPECT_EQ(0, red.b);
    EXPECT_EQ(255, blue.b);
    EXPECT_EQ(0, blue.r);
    WWW_CUSTOM_DestroyWWW(self, true);
}

TEST_F(WWWTextureTest, AnUnfinishedOrNonImageDownloadGivesThePlaceholder)
{
    for (const char* target : {"/slow.png", "/text"})
    {
        SCOPED_TRACE(target);
        vx::Ref<vx::NativeOwnedObject> owner = Start(target);
        // The slow picture is deliberately not pumped, so it is read while unfinished; the text
        // has to finish first to be refused for its content.
        if (std::string(target) == "/text")
        {
            ASSERT_TRUE(PumpUntilDone(owner));
        }
        const ScriptWWW self{ScriptingObjectPtr(owner)};
        ScopedLogCapture quiet;
        Texture2D* texture = TextureOf(WWW_CUSTOM_GetTexture(self, false));
        ASSERT_NE(nullptr, texture);
        // The served picture is 2 by 2, so a size of 8 by 8 cannot have come from it.
        EXPECT_EQ(8, texture->GetDataWidth());
        EXPECT_EQ(8, texture->GetDataHeight());
        WWW_CUSTOM_DestroyWWW(self, true);
    }
}
