// A damaged or hostile database file read at start-up: the first byte picks the version the last run left (none,
// this one, or an old one whose upgrade steps then run on the file), the other bytes are the app's database file.
// The store start-up runs on it, then the download table is read as the badge, the download centre and the queue
// read it. Opening may fail with an error and the file be set aside; nothing may crash. Each input is a whole
// start-up (most files are set aside and a new database built), so it runs slower than download_table, which fills
// the rows of a store made once.
#include "DownloadManager/NQDownloadProcess.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/SqlDBHelper.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/KeyedArchiver.h"
#include "tests/fuzz/DownloadTableReads.h"
#include "tests/fuzz/FuzzSandbox.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietMemorySandbox();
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
    fuzzsupport::readDownloadTable();
    SqlDBHelper::close();
    return 0;
}
