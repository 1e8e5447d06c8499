#pragma once

// What both download stacks share about a download's addresses: the record as the resolvers read it, the signed
// stream-file request, and the checks of a file address and of the stream-file path inside a stored address.
// Main thread.

#include <functional>
#include <memory>
#include <string>

class MovieInfo;
class NQDownloadCommand;
namespace ns {
class Value;
} // namespace ns

namespace download_addresses {

// The path of the stream file in a stored file address: after the first "/" that follows the host of an
// "http://" address, up to the first "?"; "" when the address has no such parts.
std::string storePathOfAddress(const std::string& address);
// An http or https address from its first character: a dispatch answer that merely holds one somewhere (a
// "file:" address with an http query) is no file address.
bool isFileAddress(const std::string& url);
// The resolvers' view of a download row: album, icon, description, title, stored address, album type, the
// episode's mms id and the video id `vid`.
std::shared_ptr<MovieInfo> movieInfoOfRow(const NQDownloadCommand& row, const std::string& vid);
// The signed stream-file request of `mmsid` (module 23), keyed with the estimated server time: `body` gets the
// answer's body; an empty, unchanged or failed answer calls `failed`, a token-expired one `expired`. Nothing is
// sent without a network.
void requestStreamFileList(const std::string& mmsid, std::function<void(const ns::Value&)> body,
                           std::function<void()> failed, std::function<void()> expired);

} // namespace download_addresses
