/*
 * Shows the works of one star on a single grid: hot albums on the first tab, then pages of albums
 * or videos for a chosen category. One request made after loading brings the tabs and the hot
 * albums. Hot albums go through the static source and adapter; a category goes through the dynamic
 * source, which asks back for pages via getPageDataPageSize and takes the answers in takePage.
 * currentCategory_ decides between the two modes, null meaning the hot tab, so it must be set
 * before an adapter is built or a page asked for. Pages carry a request number, by which late
 * answers are dropped.
 */
#include "Player/code/Search/SearchResultViewController.h"

#include "Player/code/PageBase/NQWebViewController.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/AlertTexts.h"
#include "Utility/ExtensionNSString/StringExtensions.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TextMeasurer.h"
#include "platform/uikit/Toolbar.h"
#include "service/NQDataModelEngine.h"
#include "service/URLModule.h"
#include "ui/NQDataAdapter.h"
#include "ui/NQDynamicDataSource.h"
#include "ui/NQFlickTabView.h"
#include "ui/NQGridView.h"
#include "ui/NQSectionInfo.h"
#include "ui/NQStaticDataSource.h"
#include "ui/NextPageFooterView.h"
#include "ui/Palette.h"
#include "ui/VideoItemView.h"

namespace {

constexpr double kPageWidth = 1024;
constexpr double kPageHeight = 768;
// These bound the sizes the poster template builds its views with, and must leave room on the
// 1024-wide page: six album cells or five video cells come to 1020.
constexpr ui::Size kAlbumCell{170, 260};
constexpr ui::Size kVideoCell{204, 200};

// The label's frame is fitted to one line of the text at 0,0. createNoDataView reads that frame as
// the text's size and then moves the label, so the font must be set before measuring.
std::shared_ptr<ui::Label> textLabel(const std::string& text, ui::Color colour, double size) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(size));
    label->setTextColor(colour);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setText(text);
    const auto measurer = ui::TextMeasurer::shared();
    label->setFrame({0, 0, measurer->sizeOfLine(text, label->font()).width, measurer->lineHeight(label->font())});
    return label;
}

// Wraps a model list for the data sources and the tab strip. A missing list becomes an empty array
// and null records are left out, so the result can be shorter than the list. The records are boxed
// as objects of type M, which is what lets the taps and the template tell albums from videos with
// as<>().
template <class M> ns::Value boxed(const modelfields::OptionalModels<M>& list) {
    ns::Value::Items items;
    if (list) {
        for (const auto& record : *list) {
            if (record) {
                items.push_back(ns::Value::object(record));
            }
        }
    }
    return ns::Value::arrayOf(std::move(items));
}

} // namespace

namespace search_pages {

void pushWebPage(ui::ViewController& from, const std::string& url, const std::string& title) {
    auto page = std::make_shared<NQWebViewController>(url, title);
    page->setIsShowImSinger(true);
    // Without a navigation controller the page is dropped and nothing happens.
    if (auto nav = from.navigationController()) {
        nav->pushViewController(page, true);
    }
}

void openAlbumDetail(const std::string& albumId, const std::string& title) {
    ViewControllerNavManager::enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlAlbumScoreAndPlayFrom(
        1, false, albumId, "1", title, "", "", SearchResultViewController::kPlayFromSearch);
}

} // namespace search_pages

// --- Poster templates ---

SearchStarMoreItemTemplate::SearchStarMoreItemTemplate(bool albums) : albums_(albums) {}

// Builds an empty cell whose look depends on the kind given at construction; the passed cell size
// is not used. The first size of the view stays inside the grid cell of the same kind, 170x255 in
// kAlbumCell's 170x260 and 192x184 in kVideoCell's 204x200, so the two places change together.
std::shared_ptr<ui::TableViewCell> SearchStarMoreItemTemplate::createItemWithCellSize(ui::Size /*cellSize*/) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, cellIdentifiers());
    auto item = albums_ ? std::make_shared<VideoItemView>(ui::Size{170, 255}, ui::Size{150, 200}, ui::Size{150, 60},
                                                          ui::Size{140, 40}, ui::Size{140, 0}, "default_load1.png")
                        : std::make_shared<VideoItemView>(ui::Size{192, 184}, ui::Size{184, 138}, ui::Size{184, 60},
                                                          ui::Size{174, 40}, ui::Size{174, 0}, "default_load.png");
    // initItemWithDataCellSize finds the view again by this tag; without it the cell would stay
    // blank.
    item->setTag(kItemTag);
    cell->contentView()->addSubview(item);
    return cell;
}

// Fills a cell made by createItemWithCellSize. The type of the boxed record, not albums_, chooses
// the picture: an album takes its poster picture, a video its landscape one. A record without
// images gives an empty picture address, and a missing name an empty title.
void SearchStarMoreItemTemplate::initItemWithDataCellSize(const std::shared_ptr<ui::TableViewCell>& cell,
                                                          const ns::Value& data, ui::Size /*cellSize*/) {
    auto item = std::dynamic_pointer_cast<VideoItemView>(cell->contentView()->viewWithTag(kItemTag));
    // A cell that lacks the tagged view is left as it is.
    if (!item) {
        return;
    }
    if (auto album = data.as<NQSearchAlbumData>()) {
        item->setDataWithUrlMainTitleSecondTitle(album->images() ? album->images()->getHeightImg() : "",
                                                 album->name().value_or(""), "");
    } else if (auto video = data.as<NQSearchVideoData>()) {
        item->setDataWithUrlMainTitleSecondTitle(video->images() ? video->images()->getWidthImg() : "",
                                                 video->name().value_or(""), "");
    }
}

// --- Building ---

SearchResultViewController::SearchResultViewController(std::shared_ptr<NQSearchStarInfoData> star)
    : starInfoData_(std::move(star)) {}

// Builds the whole page in code. The order matters: the sources and templates come before the
// grid, and the grid gets its frame before the no-data view and the footer, which are laid out
// from its size.
void SearchResultViewController::loadView() {
    CommonViewController::loadView();
    // The title: back button, the star's name and the red line under the bar.
    const auto bar = topBar();
    btnBack_ = std::make_shared<ui::Button>(ui::Rect{5, 0, 44, 44});
    btnBack_->setBackgroundImageForState(ui::Image::imageNamed("md_title_back.png"), ui::ControlStateNormal);
    btnBack_->setBackgroundImageForState(ui::Image::imageNamed("md_title_back_click.png"), ui::ControlStateHighlighted);
    btnBack_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { back(); }, ui::ControlEventTouchUpInside);
    bar->addSubview(btnBack_);
    // Centred on the page: 452 plus half of 120 is 512, half of 1024.
    lblTitle_ = std::make_shared<ui::Label>(ui::Rect{452, 2, 120, 40});
    lblTitle_->setText(starInfoData_ ? starInfoData_->name().value_or("") : "");
    lblTitle_->setTextColor(palette::darkText());
    lblTitle_->setFont(ui::Font::fontWithName("Helvetica-Bold", 20));
    lblTitle_->setTextAlignment(ui::TextAlignment::Center);
    lblTitle_->setBackgroundColor(ui::Color::clearColor());
    bar->addSubview(lblTitle_);
    // From system 7.0 the view also runs under the 20-point status bar, so the red line, and the
    // grid below it, sit 20 points lower than on earlier systems.
    const bool system7 = ns::DeviceFacts::shared()->systemVersionAtLeast("7.0");
    auto line = std::make_shared<ui::View>(ui::Rect{0, kTopBarHeight + (system7 ? 20 : 0), kPageWidth, 1});
    line->setBackgroundColor(palette::brandRed());
    view()->addSubview(line);
    imageLogo()->setHidden(true);

    // The sources and templates.
    portraitItemTemplate_ = std::make_shared<SearchStarMoreItemTemplate>(true);
    landscapeItemTemplate_ = std::make_shared<SearchStarMoreItemTemplate>(false);
    staticDataSource_ = std::make_shared<NQStaticDataSource>();
    // The source gets a weak handle to this controller: the controller owns the source, and an
    // owning pointer back would keep both alive.
    dynamicDataSource_ =
        std::make_shared<NQDynamicDataSource>(kPageSize, ns::weakSelf<NQDynamicDataSourceDelegate>(this));

    // The strip as the grid's section header, the grid and its footers.
    view()->setFrame({0, 0, kPageWidth, kPageHeight});
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, kPageWidth, kTabHeight});
    header->setBackgroundColor(palette::paleBackground());
    // The strip holds two kinds of entry, the plain text of the hot tab and category records, so
    // the title callback must handle both. A category without a name gives an empty title.
    categoryView_ = std::make_shared<NQFlickTabView>(palette::brandBlue(), 80, [](const ns::Value& item) {
        if (item.isText()) {
            return item.text();
        }
        auto category = item.as<NQSearchStarWorksCategory>();
        return category ? category->category_name().value_or("") : std::string();
    });
    // The header starts at 0,0, so its own frame also fits the strip placed inside it.
    categoryView_->setFrame(header->frame());
    categoryView_->setAdapterDelegate(ns::weakSelf<NQDataAdapterDelegate>(this));
    header->addSubview(categoryView_);
    const double top = system7 ? 65 : 45;
    dataView_ = std::make_shared<NQGridView>(kAlbumColumns);
    // The grid fills what is left under the bar less 56 points at the bottom: 768 - 65 - 56 = 647
    // high from system 7.0, 768 - 45 - 56 = 667 before.
    dataView_->setFrame({0, top, kPageWidth, kPageHeight - top - 56});
    view()->addSubview(dataView_);
    createNoDataView();
    const ui::Size grid = dataView_->frame().size;
    // The footer starts hidden just below the grid's visible part. loadStateChanged moves it under
    // the content once there are rows.
    footerLoadingView_ =
        std::make_shared<NextPageFooterView>(ui::Rect{0, grid.height, grid.width, NextPageFooterView::kHeight});
    footerLoadingView_->setHidden(true);
    dataView_->addSubview(footerLoadingView_);
    // Kept as a member because both adapters are given the same section, which keeps the tab strip
    // in place when the grid changes adapter.
    sectionInfos_ = {
        std::make_shared<NQSectionInfo>(header, ui::Size{kPageWidth, kTabHeight}, layout_margin{5, 5, 0, 0})};
}

// Centres a block made of a picture with the first text to its right and the second text
// underneath. With a picture of 100x80 and texts of 200x30 and 150x24, the row is 310x80 and the
// block 310x114; in a grid of 1024x647 the block goes to x 357, y 241.5. Inside it the first text
// sits at 110,25 and the second at 80,90. Needs dataView_ with its frame set.
void SearchResultViewController::createNoDataView() {
    const ui::Size grid = dataView_->frame().size;
    noDataView_ = std::make_shared<ui::View>(ui::Rect{0, 0, grid.width, grid.height - 50});
    noDataView_->setBackgroundColor(ui::Color::clearColor());
    const auto image = ui::Image::imageNamed("common_nodata_tips.png");
    // A picture that fails to load counts as 0x0, and the texts are still laid out.
    const ui::Size imageSize = image ? image->size() : ui::Size{0, 0};
    auto first = textLabel(AlertTexts::kNoVideosInCategoryText, palette::darkText(), 24);
    auto second = textLabel(AlertTexts::kSeeOtherVideosHint, palette::greyText(), 20);
    const ui::Size firstSize = first->frame().size;
    const ui::Size secondSize = second->frame().size;
    const double rowWidth = imageSize.width + 10 + firstSize.width;
    const double rowHeight = std::max(imageSize.height, firstSize.height);
    // The block is as wide as the first row. A wider second text gets a negative x below, which
    // keeps it centred.
    const double blockWidth = rowWidth;
    const double blockHeight = rowHeight + 10 + secondSize.height;
    auto block = std::make_shared<ui::View>(
        ui::Rect{(grid.width - blockWidth) / 2, (grid.height - 50 - blockHeight) / 2, blockWidth, blockHeight});
    auto picture = std::make_shared<ui::ImageView>(
        ui::Rect{0, (rowHeight - imageSize.height) / 2, imageSize.width, imageSize.height});
    picture->setImage(image);
    block->addSubview(picture);
    first->setFrame({imageSize.width + 10, (rowHeight - firstSize.height) / 2, firstSize.width, firstSize.height});
    block->addSubview(first);
    second->setFrame(
        {(blockWidth - secondSize.width) / 2, blockHeight - secondSize.height, secondSize.width, secondSize.height});
    block->addSubview(second);
    noDataView_->addSubview(block);
}

void SearchResultViewController::viewDidLoad() {
    CommonViewController::viewDidLoad();
    // Asked only after loading, since the answer writes to the strip, the grid and the static
    // source made in loadView.
    requestStarWorks();
}

void SearchResultViewController::viewWillAppear(bool animated) {
    CommonViewController::viewWillAppear(animated);
    // Applies the current orientation at once, with no animation time. The call names the base
    // class, so an override in this class would be bypassed.
    CommonViewController::willAnimateRotationToInterfaceOrientation(interfaceOrientation(), 0);
}

void SearchResultViewController::back() {
    if (auto nav = navigationController()) {
        nav->popViewControllerAnimated(true);
    }
}

// --- Adapters ---

void SearchResultViewController::setDataViewLayoutWithTypeIsAlbum(bool album) {
    dataView_->setRowMargin(album ? layout_margin{2, 2, 0, 0} : layout_margin{8, 7, 0, 0});
}

// Shows the static source in the grid. The sections are set before the grid receives the adapter,
// so the tab strip is there from the first layout.
void SearchResultViewController::useStaticAdapter() {
    staticDataAdapter_ = NQDataAdapter::makeWithStaticData(
        portraitItemTemplate_, staticDataSource_, ns::weakSelf<NQDataAdapterDelegate>(this), kAlbumCell, "hot_cell");
    staticDataAdapter_->setSectionInfos(sectionInfos_);
    dataView_->setAdapter(staticDataAdapter_);
}

// Shows the dynamic source in the grid. currentCategory_ must already be set, as it is used here
// without a check. Type 1 gets the poster template and cell; other values, unknown kinds included,
// get the landscape ones.
void SearchResultViewController::useDynamicAdapter(int dataType) {
    const bool albums = dataType == 1;
    dynamicDataAdapter_ =
        NQDataAdapter::makeWithDynamicData(albums ? portraitItemTemplate_ : landscapeItemTemplate_, dynamicDataSource_,
                                           ns::weakSelf<NQDataAdapterDelegate>(this), albums ? kAlbumCell : kVideoCell,
                                           currentCategory_->category_name().value_or(""));
    dynamicDataAdapter_->setSectionInfos(sectionInfos_);
    dataView_->setAdapter(dynamicDataAdapter_);
}

// --- Requests ---

std::vector<std::string> SearchResultViewController::requestParameterWithPageIndex(int pageIndex) const {
    // The order is fixed: star name, category code, page. Pages count from 0 here and from 1 in
    // the request, so index 0 is sent as "1".
    return {starInfoData_ ? starInfoData_->name().value_or("") : "",
            currentCategory_ ? currentCategory_->category().value_or("") : "", std::to_string(pageIndex + 1)};
}

// Asks for the star's categories and hot albums by the star's name. Success and failure both end
// the loading view and finish with checkNoData. An answer that yields no model leaves the strip
// without tabs and the grid without albums.
void SearchResultViewController::requestStarWorks() {
    addLoading();
    auto failed = ns::guard(this, [this] {
        removeLoading();
        checkNoData();
    });
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kSearchStarWorks, {starInfoData_ ? starInfoData_->name().value_or("") : ""}, true, "GET",
        ns::Value(),
        ns::guard(this,
                  [this](const ns::Value& body, const OptionalText&) {
                      removeLoading();
                      starWorksDataModel_ = NQJSONModel::modelWithJSON<NQSearchStarWorksDataModel>(body);
                      if (starWorksDataModel_) {
                          const auto& categories = starWorksDataModel_->category_count_list();
                          if (categories && !categories->empty()) {
                              // The hot tab is put in front of the categories, which is why
                              // selectTab takes one off the tab index to find a category. Its text
                              // is also what chooseTab recognises it by. With no categories the
                              // strip is left unfilled.
                              ns::Value::Items tabs{ns::Value(std::string(kHotTab))};
                              const ns::Value list = boxed(categories);
                              tabs.insert(tabs.end(), list.items().begin(), list.items().end());
                              categoryView_->setData(ns::Value::arrayOf(std::move(tabs)));
                              categoryView_->setSelectedIndex(0);
                          }
                          // Hot albums show only while no category is chosen.
                          const auto& albums = starWorksDataModel_->album_list();
                          if (albums && !albums->empty() && !currentCategory_) {
                              // The static source is filled before checkNoData runs below, since
                              // on the hot tab that check looks at this source.
                              staticDataSource_->setData(boxed(albums));
                              setDataViewLayoutWithTypeIsAlbum(true);
                              useStaticAdapter();
                          }
                      }
                      checkNoData();
                  }),
        {}, failed, failed, [failed](const std::optional<net::Error>&) mutable { failed(); });
}

namespace {

// Albums (1) and single videos (2) are the lists this client can ask for.
bool knownDataType(int dataType) {
    return dataType == 1 || dataType == 2;
}

// A missing category gives 0, which knownDataType refuses.
int dataTypeOf(const std::shared_ptr<NQSearchStarWorksCategory>& category) {
    return category ? ns::intValue(category->dataType().value_or("")) : 0;
}

} // namespace

// The dynamic source's call for a page. The category's type picks the request: 1 asks for albums,
// 2 for videos. The page size is not passed on.
void SearchResultViewController::getPageDataPageSize(int pageIndex, int /*pageSize*/) {
    const int dataType = dataTypeOf(currentCategory_);
    if (knownDataType(dataType)) {
        requestPage(dataType == 1 ? URLModule::kSearchStarAlbums : URLModule::kSearchStarVideos, pageIndex);
        return;
    }
    // A kind of list this client does not know: nothing to ask, so the wait ends at once.
    removeLoading();
    dynamicDataSource_->pageFailed(dynamicDataSource_->pendingRequest());
}

void SearchResultViewController::requestPage(int module, int pageIndex) {
    const bool albums = module == URLModule::kSearchStarAlbums;
    // Taken before the request goes out. When the answer comes the source may already be waiting
    // for a page of another category, and this number tells the two apart.
    const std::uint64_t request = dynamicDataSource_->pendingRequest();
    auto failed = ns::guard(this, [this, albums, request] {
        // Must come first: a late failure would otherwise remove the loading view and run the
        // no-data check for the category now shown.
        if (!dynamicDataSource_->pageFailed(request)) {
            return; // an answer of a category left
        }
        removeLoading();
        if (!albums) {
            dataView_->reloadData();
        }
        checkNoData();
    });
    NQDataModelEngine::refreshTaskWithUrlModule(
        module, requestParameterWithPageIndex(pageIndex), false, "GET", ns::Value(),
        ns::guard(this, [this, albums, request](const ns::Value& body,
                                                const OptionalText&) { takePage(body, albums, request); }),
        {}, failed, failed, [failed](const std::optional<net::Error>&) mutable { failed(); });
}

// Turns one page answer into boxed records and the total for the category, then hands both to the
// dynamic source. An answer that gives no model counts as an empty page with a total of 0, so the
// source still gets a reply to its request.
void SearchResultViewController::takePage(const ns::Value& body, bool albums, std::uint64_t request) {
    ns::Value items;
    int count = 0;
    if (albums) {
        auto page = NQJSONModel::modelWithJSON<NQSearchAlbumDataModel>(body);
        items = page ? boxed(page->album_list()) : ns::Value::emptyArray();
        count = page ? ns::intValue(page->album_count().value_or("")) : 0;
    } else {
        auto page = NQJSONModel::modelWithJSON<NQSearchVideoDataModel>(body);
        items = page ? boxed(page->video_list()) : ns::Value::emptyArray();
        count = page ? ns::intValue(page->video_count().value_or("")) : 0;
    }
    // The source is the judge of whether the request is still current. The grid is reloaded only
    // after the records are accepted, because it draws from this source.
    if (!dynamicDataSource_->appendDataCountRequest(items, count, request)) {
        return; // an answer of a category left
    }
    dataView_->reloadData();
    removeLoading();
    checkNoData();
}

void SearchResultViewController::loadStateChanged(bool loading) {
    if (!loading) {
        footerLoadingView_->setHidden(true);
        return;
    }
    // With no rows yet the footer is not touched here: for the first page chooseTab shows it
    // itself. For later pages it goes right under the rows, so a content height of 1300 puts it at
    // y 1300.
    if (!dynamicDataSource_->getData().empty()) {
        const ui::Size grid = dataView_->frame().size;
        footerLoadingView_->setFrame({0, dataView_->contentSize().height, grid.width, NextPageFooterView::kHeight});
        footerLoadingView_->setHidden(false);
    }
}

void SearchResultViewController::lastPageLoaded() {
    footerLoadingView_->setHidden(true);
    // Gives back the 50 points chooseTab reserved at the bottom for the footer.
    dataView_->setContentInset({});
}

// Decides whether the no-data view hangs under the grid. For a category it goes by the count sent
// with the tab, not by the loaded rows, so the answer is known before the first page arrives. On
// the hot tab it goes by the static source, which must therefore be filled first.
void SearchResultViewController::checkNoData() {
    bool noData = false;
    if (currentCategory_) {
        // A list of a kind this client cannot ask for shows nothing, whatever its count says.
        const std::string count = currentCategory_->count().value_or("");
        noData = count.empty() || ns::intValue(count) == 0 || !knownDataType(dataTypeOf(currentCategory_));
    } else {
        noData = staticDataSource_->getData().empty();
    }
    // Passing null takes the view away again when the new tab has something to show.
    dataView_->setTableFooterView(noData ? noDataView_ : nullptr);
}

// --- Tabs and taps ---

void SearchResultViewController::selectTab(int index) {
    ns::Value entry;
    // Tab 0 is the hot tab and tab n is category n - 1: with three categories, 1 to 3 are valid
    // and tab 3 reads element 2. The test for index > 0 comes before the cast, which would turn a
    // negative index into a huge one. Outside the range the entry stays empty and chooseTab
    // ignores it.
    if (index == 0) {
        entry = ns::Value(std::string(kHotTab));
    } else if (starWorksDataModel_ && starWorksDataModel_->category_count_list() && index > 0 &&
               static_cast<std::size_t>(index) <= starWorksDataModel_->category_count_list()->size()) {
        entry = ns::Value::object((*starWorksDataModel_->category_count_list())[static_cast<std::size_t>(index - 1)]);
    }
    categoryView_->setSelectedIndex(index);
    chooseTab(entry);
}

// Switches the page to the tab's entry, reached both from a tap on the strip and from selectTab.
// Choosing the tab already shown changes nothing, so its rows are not loaded again.
void SearchResultViewController::chooseTab(const ns::Value& entry) {
    // Empties both sources and redraws before the adapter and column count change, so rows of the
    // old tab are not laid out as the new kind.
    const auto clearData = [this] {
        staticDataSource_->setData(ns::Value::emptyArray());
        dynamicDataSource_->clear();
        dataView_->reloadData();
    };
    if (entry.isText() && entry.text() == kHotTab) {
        if (!currentCategory_) {
            return;
        }
        clearData();
        // Back to hot mode: checkNoData below now looks at the static source, which has been
        // refilled from the model kept since the first answer, without a new request.
        currentCategory_.reset();
        setDataViewLayoutWithTypeIsAlbum(true);
        if (starWorksDataModel_) {
            staticDataSource_->setData(boxed(starWorksDataModel_->album_list()));
        }
        dataView_->setColumnCount(kAlbumColumns);
        useStaticAdapter();
        dataView_->setContentInset({});
        footerLoadingView_->setHidden(true);
        checkNoData();
        return;
    }
    auto category = entry.as<NQSearchStarWorksCategory>();
    // Compares the record itself, not its code. An entry that is neither the hot text nor a
    // category ends here too.
    if (!category || category == currentCategory_) {
        return;
    }
    clearData();
    addLoading();
    // Set before the adapter is built and the first page asked for: useDynamicAdapter,
    // requestParameterWithPageIndex and checkNoData read it.
    currentCategory_ = category;
    const int dataType = ns::intValue(category->dataType().value_or(""));
    const bool album = dataType == 1;
    setDataViewLayoutWithTypeIsAlbum(album);
    dataView_->setColumnCount(album ? kAlbumColumns : kVideoColumns);
    useDynamicAdapter(dataType);
    checkNoData();
    if (!knownDataType(dataType)) {
        // Nothing to wait for: the no-data view shows, without the loading footer.
        removeLoading();
        dataView_->setContentInset({});
        footerLoadingView_->setHidden(true);
        return;
    }
    ui::EdgeInsets inset;
    // Room below the last row for the loading footer; lastPageLoaded and the return to the hot tab
    // remove it.
    inset.bottom = 50;
    dataView_->setContentInset(inset);
    footerLoadingView_->setHidden(false);
    // Comes last, when adapter, columns and footer are ready for the first page.
    dynamicDataSource_->beginGetNextPageData();
}

// The strip and the grid adapters share this delegate. The strip is told by its address; for the
// grid the type of the boxed record decides, and other data is ignored.
void SearchResultViewController::senderCmdDataArg(ui::View* sender, int /*cmd*/, const ns::Value& data,
                                                  const ns::Value& /*arg*/) {
    if (sender == categoryView_.get()) {
        chooseTab(data);
        return;
    }
    if (auto album = data.as<NQSearchAlbumData>()) {
        albumItemClick(*album);
    } else if (auto video = data.as<NQSearchVideoData>()) {
        videoItemClick(*video);
    }
}

void SearchResultViewController::albumItemClick(const NQSearchAlbumData& album) {
    // Only "1", the service's own site, opens the detail page. Other values, a missing one
    // included, open the album's web address.
    if (album.src().value_or("") == "1") {
        search_pages::openAlbumDetail(album.aid().value_or(""), album.name().value_or(""));
        return;
    }
    search_pages::pushWebPage(*this, album.url().value_or(""), album.name().value_or(""));
}

void SearchResultViewController::videoItemClick(const NQSearchVideoData& video) {
    const std::string vid = video.vid().value_or("");
    const std::string aid = video.aid().value_or("");
    // A video without an album id plays under its own id: aid "" and vid "55" give "55" and "55",
    // while aid "12" gives "12" and "55".
    ViewControllerNavManager::enterMoviePlayWithPidWithVid(aid.empty() ? vid : aid, vid);
}
