// The game's web pages as the local server serves them over its HTTP
// service (beside the social stand-in): the questions, news and
// tournament rules pages under "/pages/<language>/" with the query the
// game adds ("?mod=faq", "?mod=news", "?mod=rule&rule=1"), and the
// promotion page at "/pages/promotion" (or "/pages/<language>/promotion").
// Each is a small page of the game's look, generated here, in the game's
// languages: 1 English, 2 traditional Chinese, 3 Japanese, 4 simplified
// Chinese, 5 Korean (the promotion page without a language is English).
// Every page has a band of its own colour across its top, its heading
// below it; the questions page links to the rules page.
#pragma once

#include <string>

namespace gameserver
{
struct WebPageReply
{
    int status = 200;
    std::string body;
};

// True when the path is one of the pages' ("/pages/..."), with the reply
// (a page that does not exist is a 404 page); false for any other path.
bool AnswerWebPage(const std::string& path, const std::string& query, WebPageReply& reply);

// The band colour of a page by its mod ("faq", "news", "rule",
// "promotion"), as "#RRGGBB".
const char* WebPageBandColour(const std::string& mod);
}  // namespace gameserver
