// The game's web pages (see WebPages.h).
#include "Tools/GameServer/WebPages.h"

#include <algorithm>

namespace gameserver
{
namespace
{
// The texts of one language, in the order the pages use them.
struct PageTexts
{
    // The rows of kTexts fill these fields by position and all have one type, so a field moved
    // here must be moved in every row: the compiler does not notice a swap.
    const char* code;
    const char* questions;
    const char* q1;
    const char* a1;
    const char* q2;
    const char* a2;
    const char* rulesLink;
    const char* news;
    const char* newsText;
    const char* rules;
    const char* rulesText;
    const char* promotion;
    const char* promotionText;
};

// The order of the rows is the language number less one, as Language picks them: "4" gives the
// zh-Hans row. A new row needs the upper bound there raised too.
const PageTexts kTexts[] = {
    {"en", "Questions", "How do I train a horse?",
     "Choose TRAIN in the stable, then an item: the horse is busy until it is done.", "When do tournaments run?",
     "Register a horse before registration closes; its races follow on the server's schedule.", "Tournament rules",
     "News", "The local game server runs the events listed on the information screen.", "Tournament rules",
     "Register a horse whose distance matches the tournament's. The opening race, the semi-finals and the final "
     "follow on the schedule, and the jockeys ride each race.",
     "More games", "Thank you for playing. More games are coming soon."},
    {"zh-Hant", "常見問題", "如何訓練馬匹？", "在馬房選擇「TRAIN」，再選一個項目：馬匹完成前會一直忙碌。",
     "錦標賽何時舉行？", "在報名截止前為馬匹報名；賽事按伺服器的賽程進行。", "錦標賽規則", "最新消息",
     "本機遊戲伺服器舉行資訊畫面上列出的活動。", "錦標賽規則",
     "為距離相符的馬匹報名。首輪、準決賽和決賽按賽程進行，由騎師出賽。", "更多遊戲",
     "感謝遊玩，更多遊戲即將推出。"},
    {"ja", "よくある質問", "馬を調教するには？", "厩舎で「TRAIN」を選び、項目を選びます。終わるまで馬は忙しくなります。",
     "トーナメントはいつ開催されますか？", "締め切り前に馬を登録してください。レースはサーバーの日程で行われます。",
     "トーナメントのルール", "お知らせ", "ローカルのゲームサーバーは情報画面のイベントを開催します。",
     "トーナメントのルール", "距離が合う馬を登録します。1回戦、準決勝、決勝が日程どおりに行われ、騎手が騎乗します。",
     "ほかのゲーム", "遊んでいただきありがとうございます。新しいゲームをお楽しみに。"},
    {"zh-Hans", "常见问题", "如何训练马匹？", "在马房选择“TRAIN”，再选择一个项目：马匹完成前会一直忙碌。",
     "锦标赛何时举行？", "在报名截止前为马匹报名；赛事按服务器的赛程进行。", "锦标赛规则", "最新消息",
     "本地游戏服务器举办信息画面上列出的活动。", "锦标赛规则",
     "为距离相符的马匹报名。首轮、半决赛和决赛按赛程进行，由骑师出赛。", "更多游戏", "感谢游玩，更多游戏即将推出。"},
    {"ko", "자주 묻는 질문", "말을 훈련하려면?", "마구간에서 TRAIN을 고른 뒤 항목을 고르세요. 끝날 때까지 말은 바쁩니다.",
     "토너먼트는 언제 열리나요?", "접수 마감 전에 말을 등록하세요. 경기는 서버 일정에 따라 열립니다.", "토너먼트 규칙",
     "소식", "로컬 게임 서버가 정보 화면의 이벤트를 엽니다.", "토너먼트 규칙",
     "거리가 맞는 말을 등록하세요. 1회전, 준결승, 결승이 일정에 따라 열리고 기수가 경주합니다.", "다른 게임",
     "플레이해 주셔서 감사합니다. 새 게임을 기대해 주세요."},
};

// The game's navy and gold.
const char kNavy[] = "#1B2F57";
const char kGold[] = "#F5C242";

std::string Page(const PageTexts& texts, const std::string& mod, const char* heading, const std::string& content)
{
    // Nothing is escaped: heading and content come from kTexts or from literals, and mod only
    // chooses the band's colour. Text taken from a request would have to be escaped before it is
    // put in here.
    return std::string("<!DOCTYPE html><html lang=\"") + texts.code +
           "\"><head><meta charset=\"utf-8\"><title>" + heading +
           "</title><style>body{margin:0;background:#FFFFFF;color:" + kNavy +
           ";font-family:sans-serif}#band{height:40px;background:" + WebPageBandColour(mod) +
           "}h1{margin:12px 16px;font-size:28px}p{margin:8px 16px;font-size:16px}h2{margin:12px 16px 4px;"
           "font-size:18px}#rules{display:block;margin:16px;padding:12px;background:" +
           kGold + ";color:" + kNavy +
           ";font-weight:bold;text-decoration:none;font-size:18px}</style></head><body><div id=\"band\"></div><h1>" +
           heading + "</h1>" + content + "</body></html>";
}

// A field's value in a query ("mod=rule&rule=1"); empty when absent.
std::string QueryField(const std::string& query, const std::string& name)
{
    size_t at = 0;
    while (at <= query.size())
    {
        // Without a further "&" the end is the query's size, so at becomes size + 1 and the loop
        // ends. An empty query or a trailing "&" gives one empty pair, which matches nothing.
        const size_t end = std::min(query.find('&', at), query.size());
        const std::string pair = query.substr(at, end - at);
        // The "=" belongs to the match, so "mod" does not find "model=x". In "mod=rule&rule=1" the
        // name "rule" passes over the first pair and gives "1". The first match wins, and its
        // value is returned as sent, without percent-decoding.
        if (pair.rfind(name + "=", 0) == 0)
            return pair.substr(name.size() + 1);
        at = end + 1;
    }
    return "";
}

// The language of "1" to "5"; English for anything else.
const PageTexts& Language(const std::string& number)
{
    // Text that is not one character long counts as 0, and a letter falls outside 1 to 5, so "",
    // "12" and "x" all end at row 0.
    const int n = number.size() == 1 ? number[0] - '0' : 0;
    return kTexts[n >= 1 && n <= 5 ? n - 1 : 0];
}
}  // namespace

const char* WebPageBandColour(const std::string& mod)
{
    if (mod == "faq")
        return "#3A8EE6";
    if (mod == "news")
        return "#8A55D6";
    if (mod == "rule")
        return "#3DB54A";
    if (mod == "promotion")
        return "#F59E24";
    // The band of the 404 page, whose mod is empty or unknown.
    return "#8A94A6";
}

bool AnswerWebPage(const std::string& path, const std::string& query, WebPageReply& reply)
{
    const std::string prefix = "/pages/";
    // The reply is left untouched here, so the caller can try the path elsewhere.
    if (path.rfind(prefix, 0) != 0)
        return false;
    std::string rest = path.substr(prefix.size());
    std::string language = QueryField(query, "lang");
    const size_t slash = rest.find('/');
    if (slash != std::string::npos)
    {
        // A language in the path replaces the query's "lang": "2/promotion" splits into "2" and
        // "promotion", while "/pages/promotion?lang=3" has no slash left and keeps "3".
        language = rest.substr(0, slash);
        rest = rest.substr(slash + 1);
    }
    const PageTexts& texts = Language(language);
    std::string mod = QueryField(query, "mod");
    // The path decides before the query. "/pages/1/?mod=news" leaves rest empty, so the query's
    // mod stands; "/pages/1/other?mod=news" clears it and ends as a 404.
    if (rest == "promotion")
        mod = "promotion";
    else if (!rest.empty())
        mod = "";
    reply.status = 200;
    // The link to the rules is a query alone, so the browser keeps the page's path and the
    // language in it.
    if (mod == "faq")
        reply.body = Page(texts, mod, texts.questions,
                          std::string("<h2>") + texts.q1 + "</h2><p>" + texts.a1 + "</p><h2>" + texts.q2 + "</h2><p>" +
                              texts.a2 + "</p><a id=\"rules\" href=\"?mod=rule&amp;rule=1\">" + texts.rulesLink + "</a>");
    else if (mod == "news")
        reply.body = Page(texts, mod, texts.news, std::string("<p>") + texts.newsText + "</p>");
    else if (mod == "rule")
        reply.body = Page(texts, mod, texts.rules, std::string("<p>") + texts.rulesText + "</p>");
    else if (mod == "promotion")
        reply.body = Page(texts, mod, texts.promotion, std::string("<p>") + texts.promotionText + "</p>");
    else
    {
        reply.status = 404;
        reply.body = Page(texts, mod, "404", "<p>No such page.</p>");
    }
    // True for the 404 as well: the path was under "/pages/" and its reply is filled in.
    return true;
}
}  // namespace gameserver
