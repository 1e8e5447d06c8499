#pragma once

// NQFSEpisodeRegionItem: one page region of the full-screen episode list: which page it stands for, which page
// is loaded (-1 once the user folded this region) and, in the loaded page's region only, that page's videos.
// A region is open when currPageIndex equals pageIndex. Plain data; main thread.

#include <memory>
#include <string>

class VideoListModel;

class NQFSEpisodeRegionItem {
public:
    int totalNum = 0;
    int pageIndex = 0;
    int currPageIndex = -1;
    std::shared_ptr<VideoListModel> videoList;
    std::string playingVid;

    bool isOpen() const { return currPageIndex == pageIndex; }
    // Videos shown under the header: the page's videos while open with a list, else none.
    int episodeCount() const;
};
