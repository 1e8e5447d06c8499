#pragma once

// The catalogue of the service API: every request names a URL module (2-115) and its dynamic values; from the
// module's row this builds the request path, the full URL and the URL head, and maps a URL back to its module.
//
// Reads the API bases and the product code from the shared ServiceConfiguration, the build version from the main
// bundle (each time an entry is made) and the test-server switch from the settings store.
//
// Dynamic values fill the placeholders in order; a missing or blank value drops its pair (its value is used up
// all the same). A value of a keyed pair holding "&", "=", "?" or "#" (in ".mindex.html" paths also "/") goes in
// as a URL parameter escape, so a search word or an address cannot add or shift pairs; every other value goes in
// unchanged. The head value of a URL type 3 module is never escaped.
//
// Threads: static functions, callable from any thread.

#include "service/URLInfo.h"

#include <string>
#include <vector>

class NQRequestURLManager {
public:
    using DynamicValues = std::vector<std::string>;

    // The module's row with its trailing "pcode" and "version" pairs; URL type 0 and no pairs for a number
    // without a row.
    static URLInfo getURLInfoByType(int urlModule);
    static int getRequestURLTypeByModule(int urlModule);
    static int getRequestURLDomainTypeByModule(int urlModule);
    // The one rule for the test host: a module of URL type 1 or 2 goes there while the settings' test switch is
    // on, unless it is the configuration request. Otherwise a request goes to the host of its module's domain
    // type (NQApiClient's shared clients), while the head of the full URL is always domain 0's (cache keys).
    static bool usesTestBase(int urlModule);
    // The static API base, the dynamic API base, the test base (usesTestBase) or "" (types 3 and 0).
    static std::string getUrlHeadByUrlModule(int urlModule);
    static std::string getRequestPathByModuleAndDynamicValues(int urlModule, const DynamicValues& values);
    static std::string formatRequestURLAndUrlModuleAndDynamicValues(const URLInfo& info, int urlModule,
                                                                    const DynamicValues& values);
    static std::string formatRequestURLByModuleAndDynamicValues(int urlModule, const DynamicValues& values);
    // The lowest module whose head begins the URL and all of whose fixed pairs the URL carries as whole pairs
    // (key and value equal after unescaping; not a substring); 0 when none. Modules 58 and 64 share their fixed
    // pairs, so a URL of 64 answers 58: cancellation goes by the module recorded at enqueue time, not by this.
    static int getUrlModuleByUrl(const std::string& url);
    // As getUrlModuleByUrl, whatever the URL's host and head (URL type 3 included): how the demo service tells
    // which module a request it received names. Of query modules whose fixed pairs the URL all carries, the one
    // whose keys fit the URL's keys best wins (so the upgrade check, 64, is not taken for the configuration, 58).
    static int getUrlModuleByPairs(const std::string& url);
    // `text` with every occurrence of the static API base replaced by the recommendation replacement base.
    static std::string replaceHeaderOriginalHeaderNewHeader(const std::string& text, const std::string& originalHeader,
                                                            const std::string& newHeader);
};
