// The web-page plug-in's call and its two seams (see WebPagePlugin.h).
#include "Platform/Host/WebPagePlugin.h"

#include "Platform/Host/OpenURL.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
WebPagePresenter* gPresenter = nullptr;
WebPageFactory* gFactory = nullptr;
// Limits the warning about a missing view to one until a presenter is set or cleared again.
bool gToldNoPresenter = false;

const char kErrorPageBefore[] = "<html><center><font size=+5 color='red'>An error occurred:<br>";
const char kErrorPageAfter[] = "</font></center></html>";
}  // namespace

void ShowWebPage(const std::string& url, bool showControls)
{
    // Checked before the presenter, so a bad address is reported on every call, even in a program
    // without a web-page view.
    if (!IsOpenableURL(url))
    {
        WarningString("ShowWebPage: only http and https addresses are shown; the address was refused");
        return;
    }
    if (gPresenter == nullptr)
    {
        if (!gToldNoPresenter)
            WarningString("ShowWebPage: this program has no web-page view; the page is not shown");
        gToldNoPresenter = true;
        return;
    }
    gPresenter(url, showControls);
}

void SetWebPagePresenter(WebPagePresenter* presenter)
{
    gPresenter = presenter;
    // Once the presenter is removed again, the next call warns anew.
    gToldNoPresenter = false;
}

void SetWebPageFactory(WebPageFactory* factory) { gFactory = factory; }

std::unique_ptr<IWebPage> CreateWebPage(const WebPageOptions& options)
{
    // Callers must expect null, which is the result when no factory is installed.
    return gFactory != nullptr ? gFactory(options) : nullptr;
}

bool HasWebPageEngine() { return gFactory != nullptr; }

std::string WebPageErrorHTML(const std::string& description)
{
    std::string html = kErrorPageBefore;
    // Each character is replaced once, in a single pass, so the ampersands of inserted entities
    // are not escaped again. Bytes of multi-byte UTF-8 characters match no case and pass through
    // unchanged.
    for (char c : description)
    {
        switch (c)
        {
            case '<': html += "&lt;"; break;
            case '>': html += "&gt;"; break;
            case '&': html += "&amp;"; break;
            case '\'': html += "&#39;"; break;
            case '"': html += "&quot;"; break;
            default: html += c;
        }
    }
    return html + kErrorPageAfter;
}
