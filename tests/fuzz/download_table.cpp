// A damaged or hostile database file read at start-up: the first byte picks the version the last run left (none,
// this one, or an old one whose upgrade steps then run on the file), the other bytes are the app's database file.
// The store start-up runs on it, then the download table is read as the badge, the download centre and the queue
// read it. Opening may fail with an error and the file be set aside; nothing may crash.
#include "DownloadManager/NQDownloadCommand.h"
#include "DownloadManager/NQDownloadProcess.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/SqlDBHelper.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Log.h"
#include "service/VideoModel.h"
#include "tests/fuzz/FuzzSandbox.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void readRecords(const NQDownloadCommand::Records& records) {
    for (const auto& record : records) {
        if (record) {
            (void)NQDownloadCommand::searchByVID(record->videoModel ? record->videoModel->id().value_or("") : "");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::preferMemoryFolders();
    static ns::testing::TempSandbox sandbox;
    static const bool quiet = [] {
        ns::log::setSink([](ns::log::Level, const std::string&) {}); // every damaged file is logged as an error
        return true;
    }();
    (void)quiet;
    if (size == 0) {
        return 0;
    }
    SqlDBHelper::close();
    const std::string folder = FileManager::appQiroProtectedPath();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    const char* const versions[] = {nullptr, "", "2.1", "5.2.1"};
    if (const char* previous = versions[data[0] % 4]) {
        const std::string text = *previous ? previous : ns::Bundle::shared()->version();
        ns::KeyedArchiver::archiveToFile(ns::Value(text), folder + "/" + NQDownloadProcess::kVersionFileName);
    }
    std::ofstream(folder + "/" + SqlDBHelper::kDatabaseFileName, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));

    (void)NQDownloadProcess::prepareStore();
    readRecords(NQDownloadCommand::searchAll());
    readRecords(NQDownloadCommand::searchAllDownloading());
    const auto grid = NQDownloadCommand::searchAllForAId();
    for (const auto& id : grid.ids) {
        readRecords(NQDownloadCommand::searchAllForSubFolderAId(id).records);
        (void)NQDownloadCommand::totalSizeForSubFolder(id);
        (void)NQDownloadCommand::downloadedSizeForSubFolder(id);
    }
    for (const auto& fold : NQDownloadCommand::searchAllDownloadFold()) {
        readRecords(fold);
    }
    (void)NQDownloadCommand::countForStatus(NQDownloadCommand::kStatusDownloading);
    (void)NQDownloadCommand::searchAllDownloadedSize();
    (void)NQDownloadCommand::searchAllDownloadFileSize();
    SqlDBHelper::close();
    return 0;
}
