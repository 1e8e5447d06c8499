// A search answer: JSON bytes, the envelope and every search record read from the body, with the readings the
// result pages make of what maps (pictures, release years, detail lines, episode progress). Nothing may crash.
#include "Player/code/Search/SearchModel.h"
#include "Player/code/Search/SearchPageRecords.h"
#include "Player/code/Search/SearchResultRecords.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Strings.h"
#include "service/NQDataModel.h"

#include <cstdlib>
#include <span>

namespace {

// Gives null when the JSON does not map to M. Callers that drop the result still run the whole
// mapping, which is all they want of it.
template <class M> std::shared_ptr<M> read(const ns::Value& json) {
    return NQJSONModel::modelWithJSON<M>(json);
}

// An absent list is skipped, but an item is dereferenced unchecked, so a list that is present must
// hold no null entries.
template <class M, class F> void each(const modelfields::OptionalModels<M>& list, F&& f) {
    if (list) {
        for (const auto& item : *list) {
            f(*item);
        }
    }
}

// Shared by the mixed, album and star-works answers. The pictures are dereferenced with no test,
// so images() has to point to a model even for a record that brought none.
void readAlbums(const modelfields::OptionalModels<NQSearchAlbumData>& albums) {
    each(albums, [](const NQSearchAlbumData& album) {
        (void)album.images()->getWidthImg();
        (void)album.images()->getHeightImg();
        (void)album.getReleaseDate();
        (void)album.getIsUnfold();
        (void)album.isMainVideo();
    });
}

// The same value is tried as every record type in turn, independently: one that does not map
// leaves the later ones to be tried.
void readSearchRecords(const ns::Value& json) {
    read<SearchHotWordsModel>(json);
    read<SearchSuggestModel>(json);
    read<NQSearchInitDataModel>(json);
    read<NQSearchVideoDataModel>(json);
    read<NQSearchVideoSourceDataModel>(json);
    read<NQSearchOuterNetVideoListDataModel>(json);
    read<NQSearchRecommendModel>(json);
    if (auto mixed = read<NQSearchDataModel>(json)) {
        readAlbums(mixed->album_list());
        each(mixed->star_list(), [](const NQSearchStarInfoData& star) {
            (void)star.images()->getHeightImg();
            each(star.works(), [](const NQSearchStarWorksData& work) { (void)work.images()->getWidthImg(); });
        });
    }
    if (auto albums = read<NQSearchAlbumDataModel>(json)) {
        readAlbums(albums->album_list());
    }
    if (auto works = read<NQSearchStarWorksDataModel>(json)) {
        readAlbums(works->album_list());
        // A category without a count is read as empty text, so the number reader meets that case
        // too.
        each(works->category_count_list(),
             [](const NQSearchStarWorksCategory& category) { (void)ns::intValue(category.count().value_or("")); });
    }
    if (auto old = read<SearchModel>(json)) {
        // A missing array becomes an empty list, and the loop then runs zero times. The list is
        // held here because the update reader takes it together with the index.
        const auto items = old->dataArray().value_or(SearchModel::ItemList{});
        for (long i = 0; i < static_cast<long>(items.size()); ++i) {
            (void)old->getSpec(*items[static_cast<std::size_t>(i)]);
            (void)old->getUpdateInfoAtIndexIsNeedEndInfoDataArray(i, true, items);
        }
        (void)old->subNavModel(0);
        (void)old->totalValueExist();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto json = ns::JSONSerialization::parse(std::span<const std::uint8_t>(data, size), true);
    if (!json) {
        return 0;
    }
    if (auto envelope = NQJSONModel::modelWithJSON<NQDataModel>(*json)) {
        readSearchRecords(envelope->body());
    }
    // Read again as it stands, so records with no envelope around them reach the same readers.
    readSearchRecords(*json);
    return 0;
}
