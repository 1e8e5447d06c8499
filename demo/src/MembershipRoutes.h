#pragma once

// The demo's membership answers on the dynamic API path (other requests pass on):
//
//   <api> mod=mob ctl=channelindexvip act=index cid=1     the member films in blocks (envelope): "会员独享" (channel
//                                                          1000, with filters, five films of which the paid albums),
//                                                          "会员热播剧" (channel 2, no filters) and "会员直播" (a live
//                                                          stream entry and a video played at once)
//   <api> mod=minfo ctl=vipproduct act=index up=1 svip=1|9 the promotion of the mobile (1) or TV (9) package
//   (envelope),
//                                                          its tablet picture drawn by the poster routes
//   <api> mod=passport act=queryServlet uname            the vouchers left: 12 for demo_member, 3 for demo_voucher,
//                                                          else 0 ({"values": {"size"}})
//   <api> mod=passport act=queryServletList userId page size  the user's voucher batches, a page at a time (flat:
//                                                          "code", "values" {"ticketShows", "totalSize"},
//                                                          "ServletInfo" {"content", "padPic"})
//
// Voucher batches by user id: 7001 (the senior member) 45 batches, the first expired, the second used up; 7003 one
// batch of 20 with 3 left; anyone else none, answered with the empty state's server texts. A user id starting
// with "bad" answers a body that is no JSON, "nocode" one without "code", "fail" code "1".
//
// Threads: any; the handlers run on the service's worker threads and share nothing.

#include "demo/src/DemoService.h"

namespace demo {

class MembershipRoutes {
public:
    static constexpr int kMemberBatches = 45;
    static constexpr const char* kEmptyStateFirstLine = "开通会员每月赠送20张观影券";

    static void install(DemoService& service);
};

} // namespace demo
