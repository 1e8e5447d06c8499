#pragma once

// Answers of the dispatch resolver (NQUrlParser), on the main thread. Both are optional (the default drops the
// answer). `url` is the play URL of a successful answer ("" when the body held no "location"), otherwise the
// requested URL; `liveUrls` likewise for a live answer.

#include <string>
#include <vector>

class NQUrlParser;

class NQUrlParserDelegate {
public:
    virtual ~NQUrlParserDelegate() = default;
    virtual void NQUrlParserIsSuccessIsExpiredUrl(NQUrlParser* /*parser*/, bool /*success*/, bool /*expired*/,
                                                  const std::string& /*url*/) {}
    virtual void NQUrlParserIsSuccessIsExpiredLiveUrls(NQUrlParser* /*parser*/, bool /*success*/, bool /*expired*/,
                                                       const std::vector<std::string>& /*liveUrls*/) {}
};
