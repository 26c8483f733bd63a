// Which addresses are handed to the system's opener.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Host/OpenURL.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// The list is at file scope because Record is a free function with no object to store into. It
// outlives each fixture, so SetUp has to empty it.
std::vector<std::string> gOpened;
void Record(const std::string& url) { gOpened.push_back(url); }

class OpenURLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gOpened.clear();
        SetURLOpener(&Record);
    }
    void TearDown() override { SetURLOpener(nullptr); }
};

TEST_F(OpenURLTest, WebAddressesAreHandedOnUnchanged)
{
    // These cover a query with an escape, a scheme and host in capitals, and raw non-ASCII bytes;
    // each must arrive byte for byte, neither lowercased nor escaped again.
    const char* accepted[] = {"http://example.com/", "https://example.com/app?id=1&x=%20",
                              "HTTPS://EXAMPLE.COM", "https://example.com/\xE5\x9C\xB0"};
    for (const char* url : accepted)
    {
        ScopedLogCapture log;
        OpenURL(url);
        // This has to be an ASSERT: back() on an empty vector is undefined, so the test must stop
        // here if nothing was handed on.
        ASSERT_FALSE(gOpened.empty()) << url;
        EXPECT_EQ(url, gOpened.back());
        EXPECT_TRUE(log.lines.empty()) << url;
    }
    EXPECT_EQ(4u, gOpened.size());
}

TEST_F(OpenURLTest, OtherAddressesAreRefusedWithAWarning)
{
    // The list mixes other schemes, texts without a scheme, texts that start with a dash, a scheme
    // with nothing after it, and web addresses followed by a space or a line break.
    const char* refused[] = {"",
                             "file:///etc/passwd",
                             "javascript:alert(1)",
                             "--help",
                             "-e https://example.com",
                             "example.com",
                             "http://",
                             "https://example.com/ --new-window",
                             "https://example.com/\nrm",
                             "ftp://example.com/",
                             "itms-apps://itunes.example.com/app"};
    for (const char* url : refused)
    {
        // A new capture for each address keeps the count at one warning per call instead of a
        // running total.
        ScopedLogCapture log;
        OpenURL(url);
        ASSERT_EQ(1u, log.lines.size()) << url;
        EXPECT_EQ(LogType_Warning, log.lines[0].type);
        EXPECT_EQ(1, log.Count("the address was refused"));
        // The refused text itself stays out of the log.
        if (url[0] != '\0')
        {
            EXPECT_EQ(0, log.Count(url)) << url;
        }
    }
    // One check after the loop is enough, since any address handed on would have stayed in the
    // list.
    EXPECT_TRUE(gOpened.empty());
}
}
