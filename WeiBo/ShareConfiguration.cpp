/*
 * Builds the sharing settings and keeps the one instance that the sharing code reads.
 * forDemoService fills in the keys and derives the addresses from one base, shared() falls back on
 * it with an empty base, and exchangeShared swaps in another configuration and hands back the
 * result of the exchange.
 */
#include "WeiBo/ShareConfiguration.h"

#include "platform/foundation/SharedInstance.h"

std::shared_ptr<ShareConfiguration> ShareConfiguration::forDemoService(const std::string& serviceBaseURL) {
    auto config = std::make_shared<ShareConfiguration>();
    config->sinaAppKey = "1000000001";
    config->sinaAppSecret = "0123456789abcdef0123456789abcdef";
    config->sinaRedirectURI = "http://m.example.invalid/share/callback";
    config->renrenAppId = "100001";
    config->renrenApiKey = "00112233445566778899aabbccddeeff";
    config->renrenSecretKey = "ffeeddccbbaa99887766554433221100";
    config->qqAppIdPad = "100000001";
    config->qqAppIdPhone = "100000002";
    config->tencentRedirectURI = "m.example.invalid";
    config->weixinAppId = "wx0123456789abcdef";
    config->pumoAppKey = "0a46fc85654be9ab03e7805a8788162e";
    config->pumoAppSecret = "f96051c38ae460d3975ec8ddac6deefe";
    if (!serviceBaseURL.empty()) {
        config->pumoApiBase = serviceBaseURL + "/pumo/index.php?r=";
        config->pumoTokenURL = serviceBaseURL + "/pumo/user/login?";
        config->pumoStorePage = serviceBaseURL + "/pumo/app";
        config->appStorePage = serviceBaseURL + "/app";
        config->downloadSite = serviceBaseURL + "/download";
        config->sinaHost = serviceBaseURL + "/sina";
        config->tencentHost = serviceBaseURL + "/qq";
        config->renrenHost = serviceBaseURL + "/renren";
    }
    return config;
}

std::shared_ptr<ShareConfiguration> ShareConfiguration::shared() {
    return ns::sharedInstance<ShareConfiguration>().get([] { return forDemoService(""); });
}

std::shared_ptr<ShareConfiguration>
ShareConfiguration::exchangeShared(std::shared_ptr<ShareConfiguration> replacement) {
    return ns::sharedInstance<ShareConfiguration>().exchange(std::move(replacement));
}
