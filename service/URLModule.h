#pragma once

// The service API's URL modules the code names, by what each asks for: the numbers of NQRequestURLManager's
// table (service/NQRequestURLManager.cpp), which holds each one's path, pairs and hosts. A request names its
// module from here; a module not listed yet gets its line here when code first sends it. A struct, so the
// numbers read URLModule::kHome and stay plain ints for the request functions.
struct URLModule {
    enum Number : int {
        kNone = 0,               // no module: a plain URL
        kHome = 2,               // the home page
        kChart = 5,              // a chart (top list)
        kTopic = 6,              // a topic
        kChannelList = 9,        // the channel buttons of the root tab bar
        kChannelIndex = 10,      // a channel's page
        kFilter = 11,            // a channel's filters
        kAlbumList = 13,         // a filtered list of albums
        kVideoList = 14,         // a filtered list of videos
        kAlbumDetail = 18,       // an album's detail
        kVideoDetail = 19,       // a video's detail
        kAlbumVideoPage = 21,    // a page of an album's episodes
        kAlbumVideoList = 22,    // an album's episodes
        kStreamFile = 23,        // a video's stream files
        kDispatch = 24,          // the play dispatch
        kAlbumPay = 25,          // an album's payment terms
        kSearchHotWords = 26,    // the search page's hot words
        kSearchSuggest = 27,     // suggestions for a typed text
        kSearchInitData = 28,    // the result page's channels and source sites
        kSearchMixed = 29,       // the mixed search result
        kSearchStarWorks = 30,   // a star's work categories and hot albums
        kSearchStarAlbums = 31,  // a page of a star's albums of one category
        kSearchStarVideos = 32,  // a page of a star's videos of one category
        kSearchSources = 33,     // an album's other sources
        kSearchOuterVideos = 34, // an album's episodes on another site
        kSearchRecommend = 35,   // recommendations when a search finds nothing
        kLiveChannels = 36,      // the live channel list
        kLiveBill = 41,          // a live channel's programme bill of one day
        kLiveChannelInfo = 44,   // a live channel's fresh record and current programme
        kLiveExpiry = 46,        // the live stream's expiry stamp
        kLiveBookClose = 50,     // booking pushes off for the device
        kLiveBookOpen = 51,      // booking pushes on for the device
        kConfiguration = 58,     // the app configuration: its answer sets the test switch, so never to the test host
        kDeviceReport = 59,      // the push device report
        kAudit = 60,             // the audit switch
        kAbout = 61,             // the about page's bulletin
        kAlertMessage = 62,      // the server's alert texts
        kFeedback = 63,          // a feedback message (a form)
        kUpgrade = 64,           // the upgrade check
        kVideoError = 65,        // a play error's statistics record (a form)
        kThirdPartyLogin = 66,   // this device logged in through an external account
        kLogin = 67,             // the password login (a signed form)
        kRegister = 68,          // a new user (a form)
        kEntitlement = 69,       // the user's services
        kPayOrder = 71,          // paying an order with points
        kPayResult = 72,         // whether an order was paid
        kPointBalance = 73,      // the points balance
        kVipCancelTime = 74,     // the end of the membership
        kUserByToken = 75,       // the user by login ticket
        kCheckMobile = 76,       // whether a mobile number is registered
        kCheckEmail = 77,        // whether an e-mail address is registered
        kSendSMSCode = 78,       // the SMS code of a phone registration
        kBindEmail = 79,         // binding an e-mail address
        kChangeMobile = 80,      // a new mobile number (a form)
        kChangePassword = 81,    // a new password (a form)
        kConsumeRecords = 82,    // the user's orders
        kCheckTicket = 84,       // whether a login ticket is still valid
        kVoucherCount = 86,      // the user's vouchers left
        kVoucher = 87,           // using a voucher
        kVoucherList = 88,       // a page of the user's voucher batches
        kOrderIdAudit = 90,      // a new order number while the version is in review
        kOrderId = 91,           // a new order number, always from the test service
        kCloudHistoryPull = 94,  // the cloud play history
        kCloudHistorySubmit = 96,
        kCloudHistoryUpload = 97,
        kCloudHistoryDelete = 98,
        kCloudRecord = 100,   // the cloud play records of videos
        kAdParseConfig = 102, // where the fields of an ad answer are found
        kScanLogin = 104,     // a QR-code login
        kShakeShare = 105,    // shake: share what plays
        kShakeReceive = 106,  // shake: receive what was shared
        kRelated = 108,       // a video's recommendations
        kSharePlayUrl = 109,  // the share play-page templates
        kExchangeApps = 110,  // the recommended apps
        kASIdentifier = 111,  // the advertising identifier's report
        kServerTime = 112,    // the server time
        kVipVideoList = 114,  // the member films in blocks
        kVipProduct = 115,    // a membership package's promotion
    };
};
