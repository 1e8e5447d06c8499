/*
 * Checks the catalogue that maps a module number to a request URL, and the lookups that map a URL
 * back to its number. Expected rows are kept as patterns; the fixture fills in product code and
 * version, the manager builds the same path from positional values, and the two are compared.
 * Further tests cover blank values, escaping, numbers without a row and the choice of head. Heads,
 * switch, device and version come from shared settings that the fixture's environment provides, so
 * a test that changes one affects the calls after it.
 */
#include "service/NQRequestURLManager.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "service/ServiceConfiguration.h"
#include "tests/service/ServiceTestSupport.h"

#include <gtest/gtest.h>

namespace {

// One expected row of the catalogue. The values are positional: v1 is the first entry handed to
// the manager, v2 the second, and so on, whatever keys they end up under. In row 13, for example,
// v2 has no key of its own and stands as a bare part of the path after cg/v1.
struct ModuleCase {
    int module;
    // Compared with the manager's answer and nothing more. The heads expected below are chosen by
    // urlType, with index 0 of the static or dynamic base, and do not vary with this number.
    int domainType;
    // Decides the shape of the URL and the head in front of it. Type 1 is a query after
    // dynamic.php on the dynamic base, type 2 a slash-separated path ending in .mindex.html on the
    // static base, and type 3 has no head from the catalogue because the caller's first value is
    // the address.
    int urlType;
    // Row 24 counts 3 although its path shows just v2 and v3, since v1 is the address in front.
    // Text that merely looks like a placeholder is not counted: act=indexv1 in row 60 is fixed, so
    // its count is 0.
    int valueCount;   // placeholders of the row
    const char* path; // with the values v1, v2, ...; {P} product code, {V} build version
};

// Every row of the service's module table, written out from the table itself.
const ModuleCase kModules[] = {
    {2, 0, 2, 1, "mod/mob/ctl/index/act/index/markid/v1/pcode/{P}/version/{V}.mindex.html"},
    {3, 2, 2, 0, "mod/mob/ctl/home51/act/index/pcode/{P}/version/{V}.mindex.html"},
    {4, 0, 2, 1, "mod/mob/ctl/exchange/act/bottom/markid/v1/pcode/{P}/version/{V}.mindex.html"},
    {5, 0, 2, 1, "mod/minfo/ctl/top/act/index/cid/v1/pcode/{P}/version/{V}.mindex.html"},
    {6, 0, 2, 1, "mod/minfo/ctl/special/act/index/sid/v1/pcode/{P}/version/{V}.mindex.html"},
    {7, 0, 2, 0, "mod/minfo/ctl/speciallist/act/index/pcode/{P}/version/{V}.mindex.html"},
    {8, 0, 2, 1, "mod/minfo/ctl/specialdetail/sid/v1/act/index/pcode/{P}/version/{V}.mindex.html"},
    {9, 2, 2, 0, "mod/mob/ctl/channelinfo/act/index/pcode/{P}/version/{V}.mindex.html"},
    {10, 2, 2, 1, "mod/mob/ctl/channelindex/act/index/cid/v1/pcode/{P}/version/{V}.mindex.html"},
    {11, 2, 2, 0, "mod/mob/ctl/filter/act/index/pcode/{P}/version/{V}.mindex.html"},
    {12, 0, 2, 0, "mod/minfo/ctl/type/act/index/pcode/{P}/version/{V}.mindex.html"},
    {13, 2, 2, 4,
     "mod/mob/ctl/listalbum/act/index/src/1/cg/v1/v2/ph/420005,420006/pt/v3/pn/v4/ps/30/pcode/{P}/version/"
     "{V}.mindex.html"},
    {14, 2, 2, 4,
     "mod/mob/ctl/listvideo/act/index/src/1/cg/v1/v2/ph/420005,420006/pt/v3/pn/v4/ps/30/pcode/{P}/version/"
     "{V}.mindex.html"},
    {15, 0, 2, 7,
     "mod/minfo/ctl/list/act/index/cid/v1/itemid/v2/date/v3/areaid/v4/orderby/v5/sort/v6/start/v7/num/30/pcode/{P}/"
     "version/{V}.mindex.html"},
    {16, 0, 2, 8,
     "mod/minfo/ctl/videolist/act/index/cid/v1/itemid/v2/date/v3/areaid/v4/typeid/v5/orderby/v6/sort/v7/start/v8/num/"
     "30/pcode/{P}/version/{V}.mindex.html"},
    {17, 0, 2, 7,
     "mod/minfo/ctl/yuanxianlist/act/index/pf/4,7/cid/v1/itemid/v2/date/v3/areaid/v4/allowmonth/0,1,2/orderby/v5/sort/"
     "v6/start/v7/num/30/pcode/{P}/version/{V}.mindex.html"},
    {18, 2, 2, 1, "mod/mob/ctl/album/act/detail/id/v1/pcode/{P}/version/{V}.mindex.html"},
    {19, 2, 2, 1, "mod/mob/ctl/video/act/detail/id/v1/pcode/{P}/version/{V}.mindex.html"},
    {20, 2, 2, 1, "mod/mob/ctl/getalbumbyid/act/detail/id/v1/pcode/{P}/version/{V}.mindex.html"},
    {21, 2, 2, 5,
     "mod/mob/ctl/videolist/act/detail/id/v1/vid/v2/b/v3/s/60/o/v4/m/v5/pcode/{P}/version/{V}.mindex.html"},
    {22, 2, 2, 3, "mod/mob/ctl/albumvlist/act/detail/id/v1/vid/v2/b/v3/s/60/pcode/{P}/version/{V}.mindex.html"},
    {23, 2, 1, 5,
     "dynamic.php?mod=minfo&ctl=videofile&act=index&mmsid=v1&playid=v2&tss=v3&key=v4&tm=v5&pcode={P}&version={V}"},
    {24, 0, 3, 3, "format=1&expect=1&termid=2&pay=v2&iscpn=v3&ostype=macos&hwtype=zaze"},
    {25, 3, 1, 1, "dynamic.php?mod=mob&ctl=albumpay&act=detail&id=v1&pcode={P}&version={V}"},
    {26, 0, 2, 0, "mod/minfo/ctl/hotwords/act/index/pcode/{P}/version/{V}.mindex.html"},
    {27, 1, 1, 2, "dynamic.php?mod=minfo&ctl=suggest&act=index&keyword=v1&num=v2&pcode={P}&version={V}"},
    {28, 1, 2, 0, "mod/mob/ctl/searchinit/act/index/markid/0/pcode/{P}/version/{V}.mindex.html"},
    {29, 1, 1, 4,
     "dynamic.php?mod=mob&ctl=searchmix&act=index&anum=8&ver=v1&ph=420002,420005,420006,-131&wd=v2&cg=v3&pn=v4&ps=30&"
     "pcode={P}&version={V}"},
    {30, 1, 1, 1,
     "dynamic.php?mod=mob&ctl=searchstar&act=index&ph=420002,420005,420006,-131&sr=v1&pcode={P}&version={V}"},
    {31, 1, 1, 3,
     "dynamic.php?mod=mob&ctl=searchalbum&act=index&ph=420002,420005,420006,-131&sa=v1&cg=v2&pn=v3&ps=30&pcode={P}&"
     "version={V}"},
    {32, 1, 1, 3,
     "dynamic.php?mod=mob&ctl=searchvideo&act=index&ph=420002,420005,420006&wd=v1&cg=v2&pn=v3&ps=30&pcode={P}&version={"
     "V}"},
    {33, 1, 1, 2, "dynamic.php?mod=mob&ctl=searchsrc&act=srclist&dt=1&src=v1&id=v2&pcode={P}&version={V}"},
    {34, 1, 1, 2, "dynamic.php?mod=mob&ctl=searchsrc&act=videolist&dt=1&site=v1&id=v2&pcode={P}&version={V}"},
    {35, 1, 2, 3,
     "mod/minfo/ctl/recommend/act/index/num/10/devid/v1/uid/v2/history/v3/pcode/{P}/version/{V}.mindex.html"},
    {36, 0, 2, 0, "mod/minfo/ctl/livechannel/act/index/pcode/{P}/version/{V}.mindex.html"},
    {37, 6, 2, 0, "mod/mob/ctl/live/act/channel/ct/qiro/pcode/{P}/version/{V}.mindex.html"},
    {38, 6, 2, 0, "mod/mob/ctl/live/act/channel/ct/tv/pcode/{P}/version/{V}.mindex.html"},
    {39, 6, 1, 5, "dynamic.php?mod=mob&ctl=live&act=operation&ct=v1&d=v2&t=v3&home=v4&dev_id=v5&pcode={P}&version={V}"},
    {40, 6, 1, 3, "dynamic.php?mod=mob&ctl=live&act=channelInfo&ce=v1&d=v2&dev_id=v3&pcode={P}&version={V}"},
    {41, 0, 1, 2, "dynamic.php?mod=minfo&ctl=liveepg&act=index&c=v1&d=v2&pcode={P}&version={V}"},
    {42, 6, 2, 1, "mod/mob/ctl/livefocus/act/index/id/v1/pcode/{P}/version/{V}.mindex.html"},
    {43, 0, 1, 0, "dynamic.php?mod=minfo&ctl=currentliveepg&act=index&pcode={P}&version={V}"},
    {44, 0, 1, 1, "dynamic.php?mod=minfo&ctl=livechannel&act=channelInfo&c=v1&pcode={P}&version={V}"},
    {45, 6, 1, 0, "dynamic.php?mod=mob&ctl=booklive&act=getDate&pcode={P}&version={V}"},
    {46, 0, 1, 0, "dynamic.php?mod=mob&ctl=timeexpirestamp&act=timeExpireStamp&pcode={P}&version={V}"},
    {47, 6, 1, 1, "dynamic.php?mod=mob&ctl=live&act=canplay&streamId=v1&pcode={P}&version={V}"},
    {48, 6, 1, 6,
     "dynamic.php?mod=mob&ctl=booklive&act=add&dev_id=v1&dev_token=v2&play_time=v3&p_name=v4&channel_code=v5&channel_"
     "name=v6&pcode={P}&version={V}"},
    {49, 6, 1, 2, "dynamic.php?mod=mob&ctl=booklive&act=del&dev_id=v1&pid=v2&pcode={P}&version={V}"},
    {50, 6, 1, 1, "dynamic.php?mod=mob&ctl=booklive&act=close&dev_id=v1&pcode={P}&version={V}"},
    {51, 6, 1, 1, "dynamic.php?mod=mob&ctl=booklive&act=open&dev_id=v1&pcode={P}&version={V}"},
    {52, 6, 1, 1, "dynamic.php?mod=mob&ctl=booklive&act=clean&dev_id=v1&pcode={P}&version={V}"},
    {53, 0, 1, 2, "dynamic.php?mod=minfo&ctl=bookalbum&act=add&devid=v1&id=v2&pcode={P}&version={V}"},
    {54, 0, 1, 2, "dynamic.php?mod=minfo&ctl=bookalbum&act=del&devid=v1&id=v2&pcode={P}&version={V}"},
    {55, 0, 1, 1, "dynamic.php?mod=minfo&ctl=bookalbum&act=close&devid=v1&pcode={P}&version={V}"},
    {56, 0, 1, 1, "dynamic.php?mod=minfo&ctl=bookalbum&act=open&devid=v1&pcode={P}&version={V}"},
    {57, 0, 1, 1, "dynamic.php?mod=minfo&ctl=bookalbum&act=clean&devid=v1&pcode={P}&version={V}"},
    {58, 0, 1, 6,
     "dynamic.php?mod=minfo&ctl=apistatus&act=index&osversion=v1&accesstype=v2&resolution=v3&brand=v4&model=v5&devid="
     "v6&pcode={P}&version={V}"},
    {59, 0, 1, 10,
     "dynamic.php?mod=stat&ctl=iosdevice&act=add&ip=v1&devid=v2&name=v3&sysname=v4&sysver=v5&model=v6&lmodel=v7&app_"
     "type=v8&app_version=v9&dev_token=v10&pcode={P}&version={V}"},
    {60, 0, 1, 0, "dynamic.php?mod=audit&ctl=audit&act=indexv1&pcode={P}&version={V}"},
    {61, 0, 2, 0, "mod/version/ctl/about/act/ourinfo/pcode/{P}/version/{V}.mindex.html"},
    {62, 0, 2, 0, "mod/minfo/ctl/message/act/index/pcode/{P}/version/{V}.mindex.html"},
    {63, 0, 1, 0, "dynamic.php?mod=mob&ctl=feedback&act=index&pcode={P}&version={V}"},
    {64, 0, 1, 0, "dynamic.php?mod=minfo&ctl=apistatus&act=index&pcode={P}&version={V}"},
    {65, 0, 1, 0, "dynamic.php?mod=stat&ctl=videostat&act=add&pcode={P}&version={V}"},
    {66, 4, 1, 2, "dynamic.php?mod=passport&ctl=index&act=thirdUserLogin&tk=v1&devid=v2&pcode={P}&version={V}"},
    {67, 4, 1, 0, "dynamic.php?mod=passport&ctl=index&act=newLogin&pcode={P}&version={V}"},
    {68, 4, 1, 0, "dynamic.php?mod=passport&ctl=index&act=addUser&gender=0&registService=mapp&pcode={P}&version={V}"},
    {69, 3, 1, 3,
     "dynamic.php?mod=passport&ctl=index&act=getService&pid=v1&uname=v2&userid=v3&end=4&pcode={P}&version={V}"},
    {70, 0, 1, 0, "dynamic.php?mod=passport&ctl=index&act=getOrderId&pcode={P}&version={V}"},
    {71, 0, 1, 4,
     "dynamic.php?mod=passport&ctl=index&act=offline&deptno=130&username=v1&commodity=v2&price=v3&merOrder=v4&payType="
     "zozevu&service=consume&pcode={P}&version={V}"},
    {72, 0, 1, 1, "dynamic.php?mod=passport&ctl=index&act=getPayResult&merOrder=v1&pcode={P}&version={V}"},
    {73, 0, 1, 1,
     "dynamic.php?mod=passport&ctl=index&act=queryrecord&username=v1&query=02&day=0&pcode={P}&version={V}"},
    {74, 0, 1, 1, "dynamic.php?mod=passport&ctl=index&act=vip&uname=v1&pcode={P}&version={V}"},
    {75, 4, 1, 1, "dynamic.php?mod=passport&ctl=index&act=getUserByTk&tk=v1&pcode={P}&version={V}"},
    {76, 0, 1, 1, "dynamic.php?mod=passport&ctl=index&act=checkMobileExists&mobile=v1&pcode={P}&version={V}"},
    {77, 0, 1, 1, "dynamic.php?mod=passport&ctl=index&act=checkEmailExists&email=v1&pcode={P}&version={V}"},
    {78, 0, 1, 1, "dynamic.php?mod=passport&ctl=index&act=s_sendMobile&mobile=v1&pcode={P}&version={V}"},
    {79, 4, 1, 3, "dynamic.php?mod=passport&ctl=index&act=sendBindEmail&uid=v1&tk=v2&email=v3&pcode={P}&version={V}"},
    {80, 0, 1, 0, "dynamic.php?mod=passport&ctl=index&act=modifyMobile&pcode={P}&version={V}"},
    {81, 4, 1, 0, "dynamic.php?mod=passport&ctl=index&act=modifyPwd&pcode={P}&version={V}"},
    {82, 0, 1, 4,
     "dynamic.php?mod=passport&ctl=index&act=sale&status=v1&channel=v2&day=v3&uname=v4&pcode={P}&version={V}"},
    {83, 0, 1, 1, "dynamic.php?mod=passport&ctl=index&act=queryrecord&username=v1&query=00&pcode={P}&version={V}"},
    {84, 4, 1, 1, "dynamic.php?mod=passport&ctl=index&act=clientCheckTicket&tk=v1&pcode={P}&version={V}"},
    {85, 0, 1, 1, "dynamic.php?mod=passport&ctl=index&act=sendBackPwdEmail&email=v1&pcode={P}&version={V}"},
    {86, 3, 1, 1, "dynamic.php?mod=passport&ctl=index&act=queryServlet&uname=v1&pcode={P}&version={V}"},
    {87, 3, 1, 0, "dynamic.php?mod=passport&ctl=index&act=updTicketServlet&pcode={P}&version={V}"},
    {88, 3, 1, 3,
     "dynamic.php?mod=passport&ctl=index&act=queryServletList&userId=v1&page=v2&size=v3&pcode={P}&version={V}"},
    {90, 3, 1, 6,
     "dynamic.php?mod=iappay&ctl=index&act=newPay&ptype=v1&pid=v2&vid=v3&end=v4&subend=v5&uname=v6&channel=3&pcode={P}&"
     "version={V}"},
    {94, 4, 1, 2, "dynamic.php?mod=minfo&ctl=cloud&act=get&uid=v1&page=1&pagesize=200&sso_tk=v2&pcode={P}&version={V}"},
    {95, 4, 1, 2, "dynamic.php?mod=minfo&ctl=cloud&act=get&uid=v1&page=1&pagesize=1&sso_tk=v2&pcode={P}&version={V}"},
    {96, 4, 1, 8,
     "dynamic.php?mod=minfo&ctl=cloud&act=add&cid=v1&pid=v2&vid=v3&nvid=v4&uid=v5&vtype=1&from=v6&htime=v7&sso_tk=v8&"
     "pcode={P}&version={V}"},
    {97, 4, 1, 0, "dynamic.php?mod=minfo&ctl=cloud&act=import&pcode={P}&version={V}"},
    {98, 4, 1, 7,
     "dynamic.php?mod=minfo&ctl=cloud&act=del&pid=v1&vid=v2&uid=v3&flush=v4&idstr=v5&backdata=v6&sso_tk=v7&pcode={P}&"
     "version={V}"},
    {99, 4, 1, 3, "dynamic.php?mod=minfo&ctl=cloud&act=getPoint&vid=v1&uid=v2&sso_tk=v3&pcode={P}&version={V}"},
    {100, 0, 1, 3, "dynamic.php?mod=minfo&ctl=cloud&act=search&pids=v1&vids=v2&sso_tk=v3&pcode={P}&version={V}"},
    {101, 4, 1, 2, "dynamic.php?mod=minfo&ctl=cloud&act=get&uid=v1&sso_tk=v2&page=1&pagesize=@&pcode={P}&version={V}"},
    {102, 0, 1, 0, "dynamic.php?mod=minfo&ctl=advertisementnew&act=index&pcode={P}&version={V}"},
    {103, 0, 1, 4,
     "dynamic.php?mod=minfo&ctl=advertisementpin&act=index&ad_url=v1&video_url=v2&ip1=v3&ip2=v4&pcode={P}&version={V}"},
    {104, 0, 1, 3, "dynamic.php?mod=passport&ctl=index&act=submitQRCode&guid=v1&tk=v2&key=v3&pcode={P}&version={V}"},
    {105, 0, 1, 7,
     "dynamic.php?mod=minfo&ctl=shake&act=add&aid=v1&vid=v2&uuid=v3&playtime=v4&vtype=v5&longitude=v6&latitude=v7&"
     "pcode={P}&version={V}"},
    {106, 0, 1, 3, "dynamic.php?mod=minfo&ctl=shake&act=get&uuid=v1&longitude=v2&latitude=v3&pcode={P}&version={V}"},
    {107, 5, 2, 2, "mod/minfo/ctl/recommend/act/index/devid/v1/uid/v2/pcode/{P}/version/{V}.mindex.html"},
    {108, 5, 2, 5,
     "mod/minfo/ctl/recommend/act/video/devid/v1/cid/v2/pid/v3/vid/v4/uid/v5/pcode/{P}/version/{V}.mindex.html"},
    {109, 0, 2, 0, "mod/minfo/ctl/linkshare/act/index/pcode/{P}/version/{V}.mindex.html"},
    {110, 0, 2, 2, "mod/mob/ctl/exchange/act/index/exchid/v1/page/v2/pagesize/30/pcode/{P}/version/{V}.mindex.html"},
    {111, 0, 1, 2, "dynamic.php?mod=mob&ctl=iosidfa&act=index&idfa=v1&key=v2&pcode={P}&version={V}"},
    {112, 0, 1, 0, "dynamic.php?mod=mob&ctl=timestamp&act=timestamp&pcode={P}&version={V}"},
    {113, 0, 2, 0, "mod/mob/ctl/spread/act/index/pcode/{P}/version/{V}.mindex.html"},
    {114, 2, 2, 2, "mod/mob/ctl/channelindexvip/act/index/cid/v1/markid/v2/pcode/{P}/version/{V}.mindex.html"},
    {115, 0, 2, 2, "mod/minfo/ctl/vipproduct/act/index/up/v1/svip/v2/pcode/{P}/version/{V}.mindex.html"},
};

// GoogleTest builds a new fixture object for each test, so env is set up again before each one.
// The helpers turn a row into the expected path and the values that should produce it.
class NQRequestURLManagerTest : public ::testing::Test {
protected:
    // Fills both marks wherever they occur. Row 3, for example, becomes
    // mod/mob/ctl/home51/act/index/pcode/ followed by the product code, /version/ and the build
    // version, with .mindex.html attached directly. The v1, v2 marks are left alone because the
    // values handed to the manager are those same texts.
    std::string expand(const char* pattern) const {
        return ns::replaceAll(ns::replaceAll(pattern, "{P}", kProductCode), "{V}", kVersion);
    }
    // The numbering starts at 1 to match the patterns: a count of 3 gives v1, v2, v3, and a count
    // of 0 gives an empty list. Since each value names its own position, two values put under each
    // other's keys would make the path differ.
    static std::vector<std::string> valuesFor(int count) {
        std::vector<std::string> values;
        for (int i = 1; i <= count; ++i) {
            values.push_back("v" + std::to_string(i));
        }
        return values;
    }
    // Writes the switch into the defaults the manager reads. The value stays until it is written
    // again, which is why the tests that turn it on turn it off before they end.
    void setTestSwitch(bool on) { env.defaults->setBool(on, "kApiTestStatusKey"); }

    // Holds the defaults and configuration used here. The expected heads are taken from env.config
    // rather than written out, so the tests follow whatever bases the environment sets.
    servicetest::CatalogueEnvironment env;
    const std::string kProductCode = servicetest::kProductCode;
    const std::string kVersion = servicetest::kVersion;
};

// Goes round the whole trip for each row: number to row data, row data to path, path to full URL,
// and URL back to number. A row added to the catalogue needs an entry in kModules to be covered
// here.
TEST_F(NQRequestURLManagerTest, EveryRowBuildsItsPathAndFullURLAndIsFoundAgain) {
    const std::string staticHead = env.config->staticBase(0);
    const std::string dynamicHead = env.config->dynamicBase(0);
    for (const ModuleCase& row : kModules) {
        SCOPED_TRACE("module " + std::to_string(row.module));
        // The row data is asked for as a whole and again through the single getters, so the two
        // ways of reading a row cannot drift apart unnoticed.
        URLInfo info = NQRequestURLManager::getURLInfoByType(row.module);
        EXPECT_EQ(info.domainType, row.domainType);
        EXPECT_EQ(info.urlType, row.urlType);
        EXPECT_EQ(NQRequestURLManager::getRequestURLDomainTypeByModule(row.module), row.domainType);
        EXPECT_EQ(NQRequestURLManager::getRequestURLTypeByModule(row.module), row.urlType);

        const std::string path = expand(row.path);
        std::vector<std::string> values = valuesFor(row.valueCount);
        std::string url;
        if (row.urlType == 3) {
            // This address already has a query, so the fixed pairs must be joined to it with "&"
            // and not a second "?". Replacing the first value needs a non-empty list, which holds
            // because the one type 3 row, 24, takes three values.
            values.front() = "http://dispatch.test/d/1?k=v";
            url = NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(row.module, values);
            EXPECT_EQ(url, values.front() + "&" + path);
            EXPECT_EQ(NQRequestURLManager::getUrlHeadByUrlModule(row.module), "");
            EXPECT_EQ(NQRequestURLManager::getUrlModuleByUrl(url), 0) << "URL type 3 has no catalogue head";
        } else {
            // The path is checked by itself before the full URL, so a failure shows whether the
            // pairs or the head went wrong.
            EXPECT_EQ(NQRequestURLManager::getRequestPathByModuleAndDynamicValues(row.module, values), path);
            const std::string& head = row.urlType == 2 ? staticHead : dynamicHead;
            EXPECT_EQ(NQRequestURLManager::getUrlHeadByUrlModule(row.module), head);
            url = NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(row.module, values);
            EXPECT_EQ(url, head + path);
            // Whole pairs: 7 and 8 are not 6, 21 not 19, 22 not 18, 88 not 86, 114 not 10. Only 64 shares every
            // fixed pair with 58.
            EXPECT_EQ(NQRequestURLManager::getUrlModuleByUrl(url), row.module == 64 ? 58 : row.module);
        }
        // This lookup goes by the pairs and does not need a head from the catalogue. That is why
        // module 24 is found here behind a foreign address, and why 64 comes back as 64, while the
        // lookup by URL gives 0 and 58 for them.
        EXPECT_EQ(NQRequestURLManager::getUrlModuleByPairs(url), row.module);
    }
}

// The configuration (58) and the upgrade check (64) share one endpoint; the demo service tells them apart by the
// configuration's own keys.
TEST_F(NQRequestURLManagerTest, PairLookupTellsTheUpgradeCheckFromTheConfiguration) {
    // Each URL is built for 58, and the values alone decide which number comes back. One
    // configuration key that survives is enough: with just "17.0" the query still holds
    // osversion=17.0 and gives 58. With no values the query is the same as that of 64, and 64 is
    // the answer.
    const struct {
        std::vector<std::string> values;
        int module;
    } cases[] = {
        {{"17.0", "wifi", "2048*1536", "apple", "iPad", "dev-1"}, 58},
        {{"17.0", "", "", "", "", ""}, 58},
        {{"", "none", "", "", "", "dev-1"}, 58},
        {{}, 64}, // no value at all: the wire shows nothing of the configuration
    };
    for (const auto& c : cases) {
        const std::string url = NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(58, c.values);
        EXPECT_EQ(NQRequestURLManager::getUrlModuleByPairs(url), c.module) << url;
    }
    const std::string upgrade = NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(64, {});
    EXPECT_EQ(NQRequestURLManager::getUrlModuleByPairs(upgrade), 64);
    // A key that belongs to neither module must not turn the upgrade check into the configuration.
    EXPECT_EQ(NQRequestURLManager::getUrlModuleByPairs(upgrade + "&extra=1"), 64);
}

TEST_F(NQRequestURLManagerTest, NumbersWithoutARowAreEmptyEverywhere) {
    // These are gaps in the table and numbers beyond both its ends. 91 is left out on purpose of
    // the list: it has no row of its own in kModules, but it builds a URL from the row of 90.
    for (int module : {-3, 0, 1, 89, 92, 93, 116, 200}) {
        SCOPED_TRACE(module);
        EXPECT_EQ(NQRequestURLManager::getURLInfoByType(module), URLInfo{});
        EXPECT_EQ(NQRequestURLManager::getRequestURLTypeByModule(module), 0);
        EXPECT_EQ(NQRequestURLManager::getUrlHeadByUrlModule(module), "");
        // Values are supplied so that the empty result is due to the unknown number and not to a
        // lack of input. The full URL must be empty as well; a bare head would look like an
        // address that can be requested.
        EXPECT_EQ(NQRequestURLManager::getRequestPathByModuleAndDynamicValues(module, {"a", "b"}), "");
        EXPECT_EQ(NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(module, {"a", "b"}), "");
    }
    // The pairs are those of module 19, but the host is none of the configured heads. The lookup
    // by URL must therefore give 0 and not match on the pairs alone.
    EXPECT_EQ(NQRequestURLManager::getUrlModuleByUrl("http://elsewhere.test/android/mod/mob/ctl/video/act/detail/id/1/"
                                                     "pcode/" +
                                                     kProductCode + "/version/" + kVersion + ".mindex.html"),
              0);
    EXPECT_EQ(NQRequestURLManager::getUrlModuleByUrl(""), 0);
}

// A dropped value takes its key along but keeps its position. For {"", "10"} the keyword pair goes
// and 10 still lands under num; closing the gap would have made it the keyword. White space and
// the text "(null)" count as blank, a list that is too short is treated as blank at its end, and
// surplus values are ignored.
TEST_F(NQRequestURLManagerTest, MissingAndBlankValuesDropTheirPairs) {
    // The closing pairs of a query. They stay even when each value before them is dropped, and
    // this form does not fit the path rows, which spell out the slash version.
    const std::string tail = "pcode=" + kProductCode + "&version=" + kVersion;
    struct Case {
        int module;
        std::vector<std::string> values;
        std::string path;
    } cases[] = {
        {27, {"abc", "10"}, "dynamic.php?mod=minfo&ctl=suggest&act=index&keyword=abc&num=10&" + tail},
        {27, {"abc"}, "dynamic.php?mod=minfo&ctl=suggest&act=index&keyword=abc&" + tail},
        {27, {"", "10"}, "dynamic.php?mod=minfo&ctl=suggest&act=index&num=10&" + tail},
        {27, {" \n", "(null)"}, "dynamic.php?mod=minfo&ctl=suggest&act=index&" + tail},
        {27, {"abc", "10", "ignored"}, "dynamic.php?mod=minfo&ctl=suggest&act=index&keyword=abc&num=10&" + tail},
        {19,
         {"12345"},
         "mod/mob/ctl/video/act/detail/id/12345/pcode/" + kProductCode + "/version/" + kVersion + ".mindex.html"},
        {13,
         {"5", "area/2", "1", "2"},
         "mod/mob/ctl/listalbum/act/index/src/1/cg/5/area/2/ph/420005,420006/pt/1/pn/2/ps/30/pcode/" + kProductCode +
             "/version/" + kVersion + ".mindex.html"},
        {13,
         {"5", "", "1", "2"},
         "mod/mob/ctl/listalbum/act/index/src/1/cg/5/ph/420005,420006/pt/1/pn/2/ps/30/pcode/" + kProductCode +
             "/version/" + kVersion + ".mindex.html"},
        {24, {"A", "1", "0"}, "A&format=1&expect=1&termid=2&pay=1&iscpn=0&ostype=macos&hwtype=zaze"},
        {24, {"A", "1", ""}, "A&format=1&expect=1&termid=2&pay=1&ostype=macos&hwtype=zaze"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        // The first value of module 24 is the address, so its row can be compared only as a full
        // URL. The other rows are compared as paths, which keeps the heads out of this test.
        if (c.module == 24) {
            EXPECT_EQ(NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(c.module, c.values), c.path);
        } else {
            EXPECT_EQ(NQRequestURLManager::getRequestPathByModuleAndDynamicValues(c.module, c.values), c.path);
        }
    }
}

// A value is escaped as a whole or not at all. "50%&x" holds an "&", so its "%" is escaped too and
// the result is 50%25%26x, while "%E4%B8%AD a/b" holds nothing that could split a query and goes
// in unchanged. Which characters matter depends on the place: "/" alone is left in a query but
// escaped after a key in a path. The keyless second value of module 13 differs: "area/2" keeps its
// slash, as the test above shows.
TEST_F(NQRequestURLManagerTest, ValuesThatWouldAddOrShiftPairsAreEscaped) {
    const std::string tail = "pcode=" + kProductCode + "&version=" + kVersion;
    struct Case {
        int module;
        std::vector<std::string> values;
        std::string path;
    } cases[] = {
        // A search word holding the pair characters cannot add a pair.
        {27, {"a&num=99", "10"}, "dynamic.php?mod=minfo&ctl=suggest&act=index&keyword=a%26num%3D99&num=10&" + tail},
        {27, {"who?#x", "10"}, "dynamic.php?mod=minfo&ctl=suggest&act=index&keyword=who%3F%23x&num=10&" + tail},
        // Its own "%" is escaped with it, so the server reads the value back as it was.
        {27, {"50%&x", "10"}, "dynamic.php?mod=minfo&ctl=suggest&act=index&keyword=50%25%26x&num=10&" + tail},
        // Ordinary, already escaped and non-ASCII values go in as given ("/" is harmless in a query).
        {27,
         {"%E4%B8%AD a/b", "10"},
         "dynamic.php?mod=minfo&ctl=suggest&act=index&keyword=%E4%B8%AD a/b&num=10&" + tail},
        {27, {"电影", "10"}, "dynamic.php?mod=minfo&ctl=suggest&act=index&keyword=电影&num=10&" + tail},
        {103,
         {"http://ad.test/a?x=1&y=2", "http://v.test/v", "1.2.3.4", ""},
         "dynamic.php?mod=minfo&ctl=advertisementpin&act=index&ad_url=http%3A%2F%2Fad.test%2Fa%3Fx%3D1%26y%3D2&video_"
         "url=http://v.test/v&ip1=1.2.3.4&" +
             tail},
        // In a path of pairs a "/" would shift every later pair.
        {19,
         {"12/act/x"},
         "mod/mob/ctl/video/act/detail/id/12%2Fact%2Fx/pcode/" + kProductCode + "/version/" + kVersion +
             ".mindex.html"},
        // A segment "." or ".." would be resolved away with its key.
        {19,
         {"."},
         "mod/mob/ctl/video/act/detail/id/%2E/pcode/" + kProductCode + "/version/" + kVersion + ".mindex.html"},
        {19,
         {".."},
         "mod/mob/ctl/video/act/detail/id/%2E%2E/pcode/" + kProductCode + "/version/" + kVersion + ".mindex.html"},
        // The head of the dispatch module is an address and stays as it is.
        {24,
         {"http://d.test/x?a=1&b=2", "1", "n3977"},
         "http://d.test/x?a=1&b=2&format=1&expect=1&termid=2&pay=1&iscpn=n3977&ostype=macos&hwtype=zaze"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        std::string url = NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(c.module, c.values);
        // Empty for module 24, whose expected text already starts with the address, so the same
        // comparison serves both kinds of row.
        std::string head = NQRequestURLManager::getUrlHeadByUrlModule(c.module);
        EXPECT_EQ(url, head + c.path);
        // Finding the number again shows that the escaped value did not disturb the pairs around
        // it. Module 24 is left out because its address is not a head of the catalogue, so this
        // lookup would give 0.
        if (c.module != 24) {
            EXPECT_EQ(NQRequestURLManager::getUrlModuleByUrl(url), c.module);
        }
    }
}

// With the switch on, static and dynamic rows share one test head, so the URL type no longer
// decides the host. Module 58 keeps its dynamic head, and a type 3 row still has none.
TEST_F(NQRequestURLManagerTest, TestSwitchMovesEveryHeadButTheConfigurationModule) {
    setTestSwitch(true);
    const std::string testHead = env.config->testBase();
    for (const ModuleCase& row : kModules) {
        SCOPED_TRACE(row.module);
        std::string head = NQRequestURLManager::getUrlHeadByUrlModule(row.module);
        if (row.urlType == 3) {
            EXPECT_EQ(head, "");
        } else if (row.module == 58) {
            EXPECT_EQ(head, env.config->dynamicBase(0));
        } else {
            EXPECT_EQ(head, testHead);
        }
    }
    // Built while the switch is on and kept for the end of the test, where the same string is
    // looked up again with the switch off.
    std::string url = NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(19, {"7"});
    EXPECT_TRUE(ns::hasPrefix(url, testHead));
    EXPECT_EQ(NQRequestURLManager::getUrlModuleByUrl(url), 19);
    // The switch does not touch an address given by the caller. The third value is absent here, so
    // iscpn is missing from the result.
    EXPECT_EQ(NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(24, {"A", "0"}),
              "A&format=1&expect=1&termid=2&pay=0&ostype=macos&hwtype=zaze");
    // The known heads depend on the switch at the moment of the lookup. The URL that gave 19 a few
    // steps earlier now gives 0, so a URL has to be looked up under the setting it was built with.
    setTestSwitch(false);
    EXPECT_EQ(NQRequestURLManager::getUrlModuleByUrl(url), 0) << "the test head is no head with the switch off";
}

// The order number outside review (91) shares the review row (90) but is always asked of the test service; a
// blank end stays out of the query.
TEST_F(NQRequestURLManagerTest, OrderNumberOutsideReviewAlwaysUsesTheTestService) {
    // The fourth value is blank, so the end pair is dropped and "41" still goes to subend. The
    // channel=3 in the expected path comes from the row and has no value in this list.
    const std::vector<std::string> values = {"1", "p", "v", "", "41", "u"};
    const std::string path = expand("dynamic.php?mod=iappay&ctl=index&act=newPay&ptype=1&pid=p&vid=v&subend=41&uname=u&"
                                    "channel=3&pcode={P}&version={V}");
    // Both settings are tried because the two numbers differ in just one of them. With the switch
    // off, 90 goes to the dynamic base and 91 to the test base; with it on, both go to the test
    // base. The path is the same in all these cases.
    for (bool testSwitch : {false, true}) {
        SCOPED_TRACE(testSwitch);
        setTestSwitch(testSwitch);
        EXPECT_EQ(NQRequestURLManager::getRequestPathByModuleAndDynamicValues(91, values), path);
        EXPECT_EQ(NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(91, values),
                  env.config->testBase() + path);
        EXPECT_EQ(NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(90, values),
                  (testSwitch ? env.config->testBase() : env.config->dynamicBase(0)) + path);
    }
    setTestSwitch(false);
}

TEST_F(NQRequestURLManagerTest, EntriesFollowTheDeviceAndTheBuildVersion) {
    // Idiom 0 gives hwtype=iphone, where the tests that leave the idiom alone expect zaze. The
    // rest of the row does not change with the device.
    ns::DeviceFacts::shared()->setIdiom(0);
    EXPECT_EQ(NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(24, {"A", "0", "1"}),
              "A&format=1&expect=1&termid=2&pay=0&iscpn=1&ostype=macos&hwtype=iphone");
    // The device facts are a shared object, so the idiom is moved off 0 again as soon as the check
    // is done.
    ns::DeviceFacts::shared()->setIdiom(1);

    // The version is changed after the environment was set up, and the next path already carries
    // it. A version stored once by the manager would still show the old one here.
    ns::Bundle::shared()->setVersion("7.7.7");
    EXPECT_EQ(NQRequestURLManager::getRequestPathByModuleAndDynamicValues(3, {}),
              "mod/mob/ctl/home51/act/index/pcode/" + kProductCode + "/version/7.7.7.mindex.html");
}

// Both occurrences of the static base are replaced, at the start and at the end of the text, while
// the dynamic base between them stays. The new base comes from the configuration: the arguments
// "x" and "y" leave no trace in the expected text.
TEST_F(NQRequestURLManagerTest, ReplaceHeaderSwapsTheStaticBaseOnly) {
    const std::string staticHead = env.config->staticBase(0);
    std::string text = staticHead + "a.mindex.html " + env.config->dynamicBase(0) + "b " + staticHead;
    EXPECT_EQ(NQRequestURLManager::replaceHeaderOriginalHeaderNewHeader(text, "x", "y"),
              env.config->recommendationReplacementBase() + "a.mindex.html " + env.config->dynamicBase(0) + "b " +
                  env.config->recommendationReplacementBase());
}

} // namespace
