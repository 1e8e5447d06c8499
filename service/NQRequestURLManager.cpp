/*
 * Turns a module number and its ordered values into a request path or full URL, and a URL back
 * into a module number. Both directions rest on one constant table: a row's notation is expanded
 * into a flat list of alternating keys and values, to which the product code and version are
 * added. Going out, buildPath walks that list and takes the values by position; coming back,
 * carriesFixedPairs looks for the list's fixed pairs in the unescaped URL. The URL type sets the
 * syntax both ways: 1 and 3 are query text, 2 is a slash-separated path. Nothing is cached here,
 * so a changed base, version or test switch shows in the next call.
 */
#include "service/NQRequestURLManager.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"
#include "service/ServiceConfiguration.h"
#include "service/URLModule.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

// Inclusive end of the number scan in getUrlModuleByUrl. It must not fall below the highest module
// in kRows, or that module could not be found by its URL. Numbers without a row, such as 89 or
// 116, have an empty head and are passed over.
constexpr int kLastLookupNumber = 116;
// Written by buildPath and cut off again by pathSegments, so both must use this same text;
// otherwise the last segment of a built path would no longer match.
constexpr std::string_view kStaticSuffix = ".mindex.html";
// Ends in "?", which is where queryPairs starts reading a URL built with it.
constexpr std::string_view kDynamicPrefix = "dynamic.php?";

// urlType decides how the pairs are written and read back. domainType plays no part in building a
// URL here; it is just handed to callers.
struct Row {
    int module;
    int domainType;
    int urlType;
    const char* pairs; // "key=value" fixed, "key={n}" filled by the n-th value, "{n}" the empty-key pair
};

// The service's module table. Fixed pairs whose value is empty are never sent, so they are not listed.
constexpr Row kRows[] = {
    {2, 0, 2, "mod=mob ctl=index act=index markid={1}"},
    {3, 2, 2, "mod=mob ctl=home51 act=index"},
    {4, 0, 2, "mod=mob ctl=exchange act=bottom markid={1}"},
    {5, 0, 2, "mod=minfo ctl=top act=index cid={1}"},
    {6, 0, 2, "mod=minfo ctl=special act=index sid={1}"},
    {7, 0, 2, "mod=minfo ctl=speciallist act=index"},
    {8, 0, 2, "mod=minfo ctl=specialdetail sid={1} act=index"},
    {9, 2, 2, "mod=mob ctl=channelinfo act=index"},
    {10, 2, 2, "mod=mob ctl=channelindex act=index cid={1}"},
    {11, 2, 2, "mod=mob ctl=filter act=index"},
    {12, 0, 2, "mod=minfo ctl=type act=index"},
    {13, 2, 2, "mod=mob ctl=listalbum act=index src=1 cg={1} {2} ph=420005,420006 pt={3} pn={4} ps=30"},
    {14, 2, 2, "mod=mob ctl=listvideo act=index src=1 cg={1} {2} ph=420005,420006 pt={3} pn={4} ps=30"},
    {15, 0, 2,
     "mod=minfo ctl=list act=index cid={1} itemid={2} date={3} areaid={4} orderby={5} sort={6} start={7} num=30"},
    {16, 0, 2,
     "mod=minfo ctl=videolist act=index cid={1} itemid={2} date={3} areaid={4} typeid={5} orderby={6} sort={7} "
     "start={8} num=30"},
    {17, 0, 2,
     "mod=minfo ctl=yuanxianlist act=index pf=4,7 cid={1} itemid={2} date={3} areaid={4} allowmonth=0,1,2 orderby={5} "
     "sort={6} start={7} num=30"},
    {18, 2, 2, "mod=mob ctl=album act=detail id={1}"},
    {19, 2, 2, "mod=mob ctl=video act=detail id={1}"},
    {20, 2, 2, "mod=mob ctl=getalbumbyid act=detail id={1}"},
    {21, 2, 2, "mod=mob ctl=videolist act=detail id={1} vid={2} b={3} s=60 o={4} m={5}"},
    {22, 2, 2, "mod=mob ctl=albumvlist act=detail id={1} vid={2} b={3} s=60"},
    {23, 2, 1, "mod=minfo ctl=videofile act=index mmsid={1} playid={2} tss={3} key={4} tm={5}"},
    {24, 0, 3, "format=1 expect=1 termid=2 pay={2} iscpn={3} ostype=macos hwtype=$hwtype"},
    {25, 3, 1, "mod=mob ctl=albumpay act=detail id={1}"},
    {26, 0, 2, "mod=minfo ctl=hotwords act=index"},
    {27, 1, 1, "mod=minfo ctl=suggest act=index keyword={1} num={2}"},
    {28, 1, 2, "mod=mob ctl=searchinit act=index markid=0"},
    {29, 1, 1,
     "mod=mob ctl=searchmix act=index anum=8 ver={1} ph=420002,420005,420006,-131 wd={2} cg={3} pn={4} ps=30"},
    {30, 1, 1, "mod=mob ctl=searchstar act=index ph=420002,420005,420006,-131 sr={1}"},
    {31, 1, 1, "mod=mob ctl=searchalbum act=index ph=420002,420005,420006,-131 sa={1} cg={2} pn={3} ps=30"},
    {32, 1, 1, "mod=mob ctl=searchvideo act=index ph=420002,420005,420006 wd={1} cg={2} pn={3} ps=30"},
    {33, 1, 1, "mod=mob ctl=searchsrc act=srclist dt=1 src={1} id={2}"},
    {34, 1, 1, "mod=mob ctl=searchsrc act=videolist dt=1 site={1} id={2}"},
    {35, 1, 2, "mod=minfo ctl=recommend act=index num=10 devid={1} uid={2} history={3}"},
    {36, 0, 2, "mod=minfo ctl=livechannel act=index"},
    {37, 6, 2, "mod=mob ctl=live act=channel ct=qiro"},
    {38, 6, 2, "mod=mob ctl=live act=channel ct=tv"},
    {39, 6, 1, "mod=mob ctl=live act=operation ct={1} d={2} t={3} home={4} dev_id={5}"},
    {40, 6, 1, "mod=mob ctl=live act=channelInfo ce={1} d={2} dev_id={3}"},
    {41, 0, 1, "mod=minfo ctl=liveepg act=index c={1} d={2}"},
    {42, 6, 2, "mod=mob ctl=livefocus act=index id={1}"},
    {43, 0, 1, "mod=minfo ctl=currentliveepg act=index"},
    {44, 0, 1, "mod=minfo ctl=livechannel act=channelInfo c={1}"},
    {45, 6, 1, "mod=mob ctl=booklive act=getDate"},
    {46, 0, 1, "mod=mob ctl=timeexpirestamp act=timeExpireStamp"},
    {47, 6, 1, "mod=mob ctl=live act=canplay streamId={1}"},
    {48, 6, 1,
     "mod=mob ctl=booklive act=add dev_id={1} dev_token={2} play_time={3} p_name={4} channel_code={5} "
     "channel_name={6}"},
    {49, 6, 1, "mod=mob ctl=booklive act=del dev_id={1} pid={2}"},
    {50, 6, 1, "mod=mob ctl=booklive act=close dev_id={1}"},
    {51, 6, 1, "mod=mob ctl=booklive act=open dev_id={1}"},
    {52, 6, 1, "mod=mob ctl=booklive act=clean dev_id={1}"},
    {53, 0, 1, "mod=minfo ctl=bookalbum act=add devid={1} id={2}"},
    {54, 0, 1, "mod=minfo ctl=bookalbum act=del devid={1} id={2}"},
    {55, 0, 1, "mod=minfo ctl=bookalbum act=close devid={1}"},
    {56, 0, 1, "mod=minfo ctl=bookalbum act=open devid={1}"},
    {57, 0, 1, "mod=minfo ctl=bookalbum act=clean devid={1}"},
    {58, 0, 1,
     "mod=minfo ctl=apistatus act=index osversion={1} accesstype={2} resolution={3} brand={4} model={5} devid={6}"},
    {59, 0, 1,
     "mod=stat ctl=iosdevice act=add ip={1} devid={2} name={3} sysname={4} sysver={5} model={6} lmodel={7} "
     "app_type={8} app_version={9} dev_token={10}"},
    {60, 0, 1, "mod=audit ctl=audit act=indexv1"},
    {61, 0, 2, "mod=version ctl=about act=ourinfo"},
    {62, 0, 2, "mod=minfo ctl=message act=index"},
    {63, 0, 1, "mod=mob ctl=feedback act=index"},
    {64, 0, 1, "mod=minfo ctl=apistatus act=index"},
    {65, 0, 1, "mod=stat ctl=videostat act=add"},
    {66, 4, 1, "mod=passport ctl=index act=thirdUserLogin tk={1} devid={2}"},
    {67, 4, 1, "mod=passport ctl=index act=newLogin"},
    {68, 4, 1, "mod=passport ctl=index act=addUser gender=0 registService=mapp"},
    {69, 3, 1, "mod=passport ctl=index act=getService pid={1} uname={2} userid={3} end=4"},
    {70, 0, 1, "mod=passport ctl=index act=getOrderId"},
    {71, 0, 1,
     "mod=passport ctl=index act=offline deptno=130 username={1} commodity={2} price={3} merOrder={4} payType=zozevu "
     "service=consume"},
    {72, 0, 1, "mod=passport ctl=index act=getPayResult merOrder={1}"},
    {73, 0, 1, "mod=passport ctl=index act=queryrecord username={1} query=02 day=0"},
    {74, 0, 1, "mod=passport ctl=index act=vip uname={1}"},
    {75, 4, 1, "mod=passport ctl=index act=getUserByTk tk={1}"},
    {76, 0, 1, "mod=passport ctl=index act=checkMobileExists mobile={1}"},
    {77, 0, 1, "mod=passport ctl=index act=checkEmailExists email={1}"},
    {78, 0, 1, "mod=passport ctl=index act=s_sendMobile mobile={1}"},
    {79, 4, 1, "mod=passport ctl=index act=sendBindEmail uid={1} tk={2} email={3}"},
    {80, 0, 1, "mod=passport ctl=index act=modifyMobile"},
    {81, 4, 1, "mod=passport ctl=index act=modifyPwd"},
    {82, 0, 1, "mod=passport ctl=index act=sale status={1} channel={2} day={3} uname={4}"},
    {83, 0, 1, "mod=passport ctl=index act=queryrecord username={1} query=00"},
    {84, 4, 1, "mod=passport ctl=index act=clientCheckTicket tk={1}"},
    {85, 0, 1, "mod=passport ctl=index act=sendBackPwdEmail email={1}"},
    {86, 3, 1, "mod=passport ctl=index act=queryServlet uname={1}"},
    {87, 3, 1, "mod=passport ctl=index act=updTicketServlet"},
    {88, 3, 1, "mod=passport ctl=index act=queryServletList userId={1} page={2} size={3}"},
    {90, 3, 1, "mod=iappay ctl=index act=newPay ptype={1} pid={2} vid={3} end={4} subend={5} uname={6} channel=3"},
    {91, 3, 1, "mod=iappay ctl=index act=newPay ptype={1} pid={2} vid={3} end={4} subend={5} uname={6} channel=3"},
    {94, 4, 1, "mod=minfo ctl=cloud act=get uid={1} page=1 pagesize=200 sso_tk={2}"},
    {95, 4, 1, "mod=minfo ctl=cloud act=get uid={1} page=1 pagesize=1 sso_tk={2}"},
    {96, 4, 1,
     "mod=minfo ctl=cloud act=add cid={1} pid={2} vid={3} nvid={4} uid={5} vtype=1 from={6} htime={7} sso_tk={8}"},
    {97, 4, 1, "mod=minfo ctl=cloud act=import"},
    {98, 4, 1, "mod=minfo ctl=cloud act=del pid={1} vid={2} uid={3} flush={4} idstr={5} backdata={6} sso_tk={7}"},
    {99, 4, 1, "mod=minfo ctl=cloud act=getPoint vid={1} uid={2} sso_tk={3}"},
    {100, 0, 1, "mod=minfo ctl=cloud act=search pids={1} vids={2} sso_tk={3}"},
    {101, 4, 1, "mod=minfo ctl=cloud act=get uid={1} sso_tk={2} page=1 pagesize=@"},
    {102, 0, 1, "mod=minfo ctl=advertisementnew act=index"},
    {103, 0, 1, "mod=minfo ctl=advertisementpin act=index ad_url={1} video_url={2} ip1={3} ip2={4}"},
    {104, 0, 1, "mod=passport ctl=index act=submitQRCode guid={1} tk={2} key={3}"},
    {105, 0, 1,
     "mod=minfo ctl=shake act=add aid={1} vid={2} uuid={3} playtime={4} vtype={5} longitude={6} latitude={7}"},
    {106, 0, 1, "mod=minfo ctl=shake act=get uuid={1} longitude={2} latitude={3}"},
    {107, 5, 2, "mod=minfo ctl=recommend act=index devid={1} uid={2}"},
    {108, 5, 2, "mod=minfo ctl=recommend act=video devid={1} cid={2} pid={3} vid={4} uid={5}"},
    {109, 0, 2, "mod=minfo ctl=linkshare act=index"},
    {110, 0, 2, "mod=mob ctl=exchange act=index exchid={1} page={2} pagesize=30"},
    {111, 0, 1, "mod=mob ctl=iosidfa act=index idfa={1} key={2}"},
    {112, 0, 1, "mod=mob ctl=timestamp act=timestamp"},
    {113, 0, 2, "mod=mob ctl=spread act=index"},
    {114, 2, 2, "mod=mob ctl=channelindexvip act=index cid={1} markid={2}"},
    {115, 0, 2, "mod=minfo ctl=vipproduct act=index up={1} svip={2}"},
};

// Gives nullptr for the gaps in the numbering (1, 89, 92, 93) and for numbers outside the table.
// The pointer refers to the constant table, so it stays valid and needs no owner.
const Row* findRow(int module) {
    for (const Row& row : kRows) {
        if (row.module == module) {
            return &row;
        }
    }
    return nullptr;
}

// Expands a row's notation into key, value, key, value. For example "act=index {2} pn={4}" becomes
// "act", "index", "", placeholder, "pn", placeholder. Two entries are pushed per token, so the
// length stays even, which the loops stepping by two rely on.
std::vector<std::string> parsePairs(std::string_view notation) {
    std::vector<std::string> keyValues;
    for (const std::string& token : ns::split(notation, " ")) {
        if (token.empty()) {
            continue;
        }
        // The first "=" splits the token, so a value may itself hold one. A token without "=" is
        // all value, under an empty key.
        std::size_t eq = token.find('=');
        std::string key = eq == std::string::npos ? std::string() : token.substr(0, eq);
        std::string value = eq == std::string::npos ? token : token.substr(eq + 1);
        // The number inside the braces is dropped: values are later taken in the order in which
        // the placeholders stand. Moving a pair within a row therefore changes which value it
        // receives, whatever its number says.
        if (value.size() > 2 && value.front() == '{' && value.back() == '}') {
            value = URLInfo::kPlaceholder;
        } else if (value == "$hwtype") {
            // Looked up at each expansion because the table is constant and the answer depends on
            // the running device.
            value = ns::DeviceFacts::shared()->idiom() == 1 ? "zaze" : "iphone";
        }
        keyValues.push_back(std::move(key));
        keyValues.push_back(std::move(value));
    }
    return keyValues;
}

// The separator stands between a key and its value, the joiner between pairs. The views refer to
// literals and constants, so a Shape may be copied and kept freely.
struct Shape {
    std::string_view separator, joiner, prefix, suffix;
};

// The pairs ctl=top and act=index become "ctl=top&act=index" for types 1 and 3, and
// "ctl/top/act/index" for type 2. Another type gets four empty texts, so a module without a row,
// having no pairs, builds an empty path.
Shape shapeOf(int urlType) {
    switch (urlType) {
    case 1:
        return {"=", "&", kDynamicPrefix, ""};
    case 2:
        return {"/", "/", "", kStaticSuffix};
    case 3:
        return {"=", "&", "", ""};
    default:
        return {};
    }
}

// A value that would add, end or shift pairs goes in as a parameter escape.
std::string substituted(const std::string& value, int urlType) {
    // A path segment "." or ".." would be removed when the URL is resolved, and its key with it.
    if (urlType == 2 && (value == "." || value == "..")) {
        return value == "." ? "%2E" : "%2E%2E";
    }
    // A "/" splits segments in a path but is plain text in a query, so "a/b" is escaped for type 2
    // and left alone for types 1 and 3.
    std::string_view breaking = urlType == 2 ? "&=?#/" : "&=?#";
    return value.find_first_of(breaking) == std::string::npos ? value : ns::encodedURLParameterString(value);
}

// Module 5 with the value "9" gives "mod/minfo/ctl/top/act/index/cid/9", then "/pcode/", the
// product code, "/version/", the version and ".mindex.html". Without a value the two segments
// "cid/9" are left out and the rest stays the same. Surplus values are ignored.
std::string buildPath(const URLInfo& info, const NQRequestURLManager::DynamicValues& values) {
    Shape shape = shapeOf(info.urlType);
    std::vector<std::string> parts;
    std::size_t next = 0;
    // Testing i + 1 keeps the value access in range even if a caller passes an info with an odd
    // number of entries; a last key without a value is then ignored.
    for (std::size_t i = 0; i + 1 < info.keyValues.size(); i += 2) {
        const std::string& key = info.keyValues[i];
        const std::string& fixed = info.keyValues[i + 1];
        std::string value;
        if (fixed == URLInfo::kPlaceholder) {
            // Skips this pair but goes on, because fixed pairs such as the product code and
            // version still follow the unfilled placeholders.
            if (next >= values.size()) {
                continue;
            }
            // The index moves on before the blank test, so a blank value keeps its place. Module
            // 114 with "" and "7" yields "markid/7" and no "cid"; advancing later would put
            // nothing under "markid" either.
            const std::string& taken = values[next++];
            if (isBlankString(taken)) {
                continue;
            }
            // The empty-key pair is a path fragment of its own ("area/2") and stays raw.
            value = isBlankString(key) ? taken : substituted(taken, info.urlType);
        } else {
            // A row's own values are not blank, but the appended product code or version, or a
            // caller's info, can be. Dropping the pair keeps a key from standing without its
            // value, which in a path would shift the segments after it.
            if (isBlankString(fixed)) {
                continue;
            }
            value = fixed;
        }
        // With an empty key the separator is left out too, so the fragment does not begin with a
        // stray "=" or "/".
        parts.push_back(isBlankString(key) ? value : key + std::string(shape.separator) + value);
    }
    // Prefix and suffix are added even when no pair survived.
    return std::string(shape.prefix) + ns::join(parts, shape.joiner) + std::string(shape.suffix);
}

// Text that cannot be unescaped is compared as it stands, so one malformed escape does not stop
// the lookup of the other pairs.
std::string decoded(std::string_view text) {
    auto plain = ns::unescape(text);
    return plain ? *plain : std::string(text);
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The query pairs of `text`: after its first "?" (or the whole text when it has none), up to any "#".
Pairs queryPairs(std::string_view text) {
    // The fragment goes first, so that a "?" behind a "#" is not taken for the start of the query.
    // Without a "#", find gives npos and the whole text is kept.
    text = text.substr(0, text.find('#'));
    std::size_t question = text.find('?');
    if (question != std::string_view::npos) {
        text = text.substr(question + 1);
    }
    Pairs pairs;
    // Splitting comes before unescaping: in "wd=a%26b" the escaped "&" belongs to the value and
    // yields the pair "wd", "a&b". The other order would cut it in two.
    for (const std::string& item : ns::split(text, "&")) {
        std::size_t eq = item.find('=');
        if (eq == std::string::npos) {
            // Mirrors buildPath, which writes an empty-key pair as its bare value.
            pairs.emplace_back(std::string(), decoded(item));
        } else {
            pairs.emplace_back(decoded(std::string_view(item).substr(0, eq)),
                               decoded(std::string_view(item).substr(eq + 1)));
        }
    }
    return pairs;
}

// The "/"-separated segments of `text` up to any "?" or "#", without the ".mindex.html" ending.
std::vector<std::string> pathSegments(std::string_view text) {
    // npos is the largest size value, so min picks whichever mark is present, the earlier one if
    // both are, and keeps the whole text if neither is.
    text = text.substr(0, std::min(text.find('?'), text.find('#')));
    // Must follow the cut above, since the ending is recognised only at the very end, and precede
    // the split, or the last segment would be the version with the ending still attached.
    if (ns::hasSuffix(text, kStaticSuffix)) {
        text.remove_suffix(kStaticSuffix.size());
    }
    std::vector<std::string> segments;
    // As in queryPairs, unescaping after the split leaves an escaped "/" inside its segment.
    for (const std::string& segment : ns::split(text, "/")) {
        segments.push_back(decoded(segment));
    }
    return segments;
}

// Whether `text` (a URL or the part after its head) carries every fixed, non-blank pair of `info`, each as a
// whole key and value: "ctl/special" is not carried by "ctl/speciallist".
bool carriesFixedPairs(const URLInfo& info, std::string_view text) {
    Pairs pairs;
    std::vector<std::string> segments;
    // The text is parsed once, before the loop; the container for the other syntax stays empty and
    // is not read.
    if (info.urlType == 2) {
        segments = pathSegments(text);
    } else {
        pairs = queryPairs(text);
    }
    for (std::size_t i = 0; i + 1 < info.keyValues.size(); i += 2) {
        const std::string& key = info.keyValues[i];
        const std::string& value = info.keyValues[i + 1];
        // A placeholder's content is not known from the table, and buildPath leaves blank pairs
        // out, so neither can be demanded of the URL. The appended product code and version are
        // fixed pairs, however: a URL made with another version does not match.
        if (value == URLInfo::kPlaceholder || isBlankString(value)) {
            continue;
        }
        bool found = false;
        if (info.urlType == 2) {
            // Adjacent segments anywhere: the raw empty-key fragment of the list modules may hold any number of
            // segments, so pairs are not assumed to start at even positions.
            if (isBlankString(key)) {
                found = std::find(segments.begin(), segments.end(), value) != segments.end();
            } else {
                // Written as s + 1 < size() because size() - 1 would wrap around for an empty
                // list. A one-segment fragment such as "x" moves the later pairs to odd positions,
                // hence the step of one.
                for (std::size_t s = 0; s + 1 < segments.size() && !found; ++s) {
                    found = segments[s] == key && segments[s + 1] == value;
                }
            }
        } else {
            // Order does not matter in a query, and a repeated key matches if one of its pairs has
            // the wanted value.
            std::string wantedKey = isBlankString(key) ? std::string() : key;
            found = std::find(pairs.begin(), pairs.end(), std::make_pair(wantedKey, value)) != pairs.end();
        }
        if (!found) {
            return false;
        }
    }
    // Also reached when info has no fixed pairs at all, so a module without a row would match any
    // text; callers have to rule such modules out first.
    return true;
}

// How far a query URL strays from a module's keys: keys the URL has and the module lacks, then keys of the
// module the URL leaves out. Two modules on one endpoint (the app configuration and the upgrade check, which
// sends none of the configuration's values) differ only here.
std::pair<std::size_t, std::size_t> queryMisfit(const URLInfo& info, std::string_view url) {
    // The smaller result is the better fit. A URL of module 64 scores {0, 0} against 64 but {0, 6}
    // against 58, whose six value keys it lacks. A URL of 58 with its six values scores {6, 0}
    // against 64 and {0, 0} against 58.
    std::vector<std::string> keys;
    for (std::size_t i = 0; i + 1 < info.keyValues.size(); i += 2) {
        keys.push_back(isBlankString(info.keyValues[i]) ? std::string() : info.keyValues[i]);
    }
    const Pairs pairs = queryPairs(url);
    std::size_t foreign = 0;
    for (const auto& pair : pairs) {
        // Counted per pair, so a foreign key that occurs twice in the URL weighs twice.
        foreign += std::find(keys.begin(), keys.end(), pair.first) == keys.end() ? 1 : 0;
    }
    std::size_t missing = 0;
    for (const std::string& key : keys) {
        auto sameKey = [&key](const auto& pair) { return pair.first == key; };
        // An empty key names nothing that could be missing, so fragments are left out of this
        // count.
        missing += !key.empty() && std::none_of(pairs.begin(), pairs.end(), sameKey) ? 1 : 0;
    }
    // std::pair compares the first member first: a single foreign key outweighs any number of
    // missing ones, which may just be values that were blank when the URL was built.
    return {foreign, missing};
}

} // namespace

URLInfo NQRequestURLManager::getURLInfoByType(int urlModule) {
    URLInfo info;
    const Row* row = findRow(urlModule);
    if (!row) {
        return info;
    }
    info.domainType = row->domainType;
    info.urlType = row->urlType;
    info.keyValues = parsePairs(row->pairs);
    // The two pairs come after the row's own and hold no placeholder, so they do not use up a
    // dynamic value. Type 3 goes without them: its request consists of the caller's head and the
    // row's pairs.
    if (row->urlType != 3) {
        info.keyValues.insert(info.keyValues.end(), {"pcode", ServiceConfiguration::shared()->productCode(), "version",
                                                     ns::Bundle::shared()->version()});
    }
    return info;
}

int NQRequestURLManager::getRequestURLTypeByModule(int urlModule) {
    // No row has URL type 0, so 0 reliably means that the module is unknown.
    const Row* row = findRow(urlModule);
    return row ? row->urlType : 0;
}

int NQRequestURLManager::getRequestURLDomainTypeByModule(int urlModule) {
    // Here 0 is also a real domain type, so this result cannot tell whether a module exists; the
    // URL type can.
    const Row* row = findRow(urlModule);
    return row ? row->domainType : 0;
}

bool NQRequestURLManager::usesTestBase(int urlModule) {
    const int urlType = getRequestURLTypeByModule(urlModule);
    if (urlModule == URLModule::kOrderId) {
        return true; // the order number of the released app is only made by the test service
    }
    // A module without a row has URL type 0 and so does not reach the settings switch.
    return (urlType == 1 || urlType == 2) && urlModule != URLModule::kConfiguration && SettingManager::isTestApi();
}

std::string NQRequestURLManager::getUrlHeadByUrlModule(int urlModule) {
    int urlType = getRequestURLTypeByModule(urlModule);
    // For type 3 the caller brings the head as its first value, so there is none to give here.
    // Lookup by URL relies on the empty text to skip these modules.
    if (urlType != 1 && urlType != 2) {
        return {};
    }
    auto config = ServiceConfiguration::shared();
    if (usesTestBase(urlModule)) {
        return config->testBase();
    }
    return urlType == 2 ? config->staticBase(0) : config->dynamicBase(0);
}

// Sets no value aside as a head: for a type 3 module the first value passed here fills the first
// placeholder, unlike in the full URL functions below.
std::string NQRequestURLManager::getRequestPathByModuleAndDynamicValues(int urlModule, const DynamicValues& values) {
    return buildPath(getURLInfoByType(urlModule), values);
}

// The syntax and pairs come from info, which a caller may have altered, while the number is used
// just to find the head. The two should describe the same module, or the head may not suit the
// path.
std::string NQRequestURLManager::formatRequestURLAndUrlModuleAndDynamicValues(const URLInfo& info, int urlModule,
                                                                              const DynamicValues& values) {
    switch (info.urlType) {
    case 3: {
        // front() and begin() + 1 need at least one element.
        if (values.empty()) {
            return buildPath(info, values);
        }
        // The head is taken off before the placeholders are filled. Module 24 with "H", "1", "0"
        // starts "H&format=1&expect=1&termid=2&pay=1&iscpn=0". As "&" joins the two, H must
        // already contain its "?".
        DynamicValues rest(values.begin() + 1, values.end());
        return values.front() + "&" + buildPath(info, rest);
    }
    case 1:
    case 2:
        // No slash is put between the two, so the configured base has to end with its own.
        return getUrlHeadByUrlModule(urlModule) + buildPath(info, values);
    default:
        return buildPath(info, values);
    }
}

// A number without a row gives an empty text.
std::string NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(int urlModule, const DynamicValues& values) {
    return formatRequestURLAndUrlModuleAndDynamicValues(getURLInfoByType(urlModule), urlModule, values);
}

// Scans upward and stops at the first match, so of modules with equal rows, such as 90 and 91, the
// lower is returned. The head depends on the test switch, so a URL built before the switch changed
// may no longer be found.
int NQRequestURLManager::getUrlModuleByUrl(const std::string& url) {
    for (int module = 1; module <= kLastLookupNumber; ++module) {
        std::string head = getUrlHeadByUrlModule(module);
        // Every text begins with the empty prefix, and a module without a row has no fixed pairs
        // to miss. Without the empty test, module 1 would match whatever URL came in.
        if (head.empty() || !ns::hasPrefix(url, head)) {
            continue;
        }
        // The head is cut off so that segments of the base address cannot pass for a pair.
        if (carriesFixedPairs(getURLInfoByType(module), std::string_view(url).substr(head.size()))) {
            return module;
        }
    }
    return 0;
}

int NQRequestURLManager::getUrlModuleByPairs(const std::string& url) {
    int best = 0;
    std::pair<std::size_t, std::size_t> bestMisfit;
    for (const Row& row : kRows) {
        URLInfo info = getURLInfoByType(row.module);
        // The ending is looked for before the "?", so a path URL with a query behind it still
        // qualifies.
        if (info.urlType == 2 && !ns::hasSuffix(std::string_view(url).substr(0, url.find('?')), kStaticSuffix)) {
            continue;
        }
        // Type 3 has no mark of its own to test for, so its fixed pairs alone decide.
        if (info.urlType == 1 && !ns::contains(url, kDynamicPrefix)) {
            continue;
        }
        if (!carriesFixedPairs(info, url)) {
            continue;
        }
        // Path modules are not ranked: the rows stand in ascending order, so the first match is
        // the lowest. If a query module was found earlier, it is kept and path rows are passed
        // over.
        if (info.urlType == 2) {
            if (best == 0) {
                return row.module;
            }
            continue;
        }
        // Query modules whose fixed pairs the URL all carries: the one whose keys fit the URL best, else the
        // lowest.
        const auto misfit = queryMisfit(info, url);
        // bestMisfit starts as {0, 0}, which nothing can beat, so the test for best must come
        // first. The strict comparison leaves a tie with the earlier row: 90 stays ahead of 91.
        if (best == 0 || misfit < bestMisfit) {
            best = row.module;
            bestMisfit = misfit;
        }
    }
    return best;
}

std::string NQRequestURLManager::replaceHeaderOriginalHeaderNewHeader(const std::string& text, const std::string&,
                                                                      const std::string&) {
    auto config = ServiceConfiguration::shared();
    // An empty base would be an empty search text, which marks no place to replace.
    if (config->staticBase(0).empty()) {
        return text;
    }
    return ns::replaceAll(text, config->staticBase(0), config->recommendationReplacementBase());
}
