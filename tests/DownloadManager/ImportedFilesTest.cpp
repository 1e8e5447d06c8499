/*
 * Exercises the import of movie files dropped into the documents folder, from listing to playback.
 * A file is copied or written there, importedMoviePaths lists it, updateItunesList probes it and
 * stores its record and thumbnail, and the tests then read both back through the record commands
 * and the file system. Bit rate and height from that record, together with the host machine name,
 * decide whether the device may play the file. The fixture's tests share one process object and
 * one database, so both are torn down after each test.
 */
#include "DownloadManager/ItunesMovieCommand.h"
#include "DownloadManager/NQItunesMovieProcess.h"
#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/MovieInfoFormats.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/SqlDBHelper.h"
#include "mediaplayer/NQMediaPlayerController.h"
#include "mediaplayer/NQMoviePlayerManager.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/media/GLContext.h"
#include "platform/sqlite/Database.h"
#include "platform/uikit/Image.h"
#include "tests/mediaplayer/MediaTestSupport.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/utsname.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

namespace {

namespace fs = std::filesystem;
using Cmd = ItunesMovieCommand;

// Members are built before SetUp and destroyed after TearDown, so the temporary sandbox encloses
// the whole life of the process object and the open database.
class ImportedFilesTest : public ::testing::Test {
protected:
    // The documents path is read once the sandbox member exists, and an empty path ends the
    // set-up, because the helpers below would otherwise build paths from the file system's root.
    void SetUp() override {
        documents = FileManager::appDocumentPath();
        ASSERT_FALSE(documents.empty());
        process = NQItunesMovieProcess::sharedItunesMovieProcess();
    }
    // The fixture lets go of its own reference before the shared object is destroyed, so no owner
    // is left here to carry state into the next test. The database is closed last, while the
    // sandbox that holds it still stands.
    void TearDown() override {
        process.reset();
        NQItunesMovieProcess::destroySharedItunesMovieProcess();
        SqlDBHelper::close();
    }
    // Copies a sample from the media test folder under a name the test chooses, so the extension
    // and letter case can differ from the sample's. An existing file of that name is overwritten.
    std::string import(const std::string& media, const std::string& name) const {
        const std::string path = documents + "/" + name;
        fs::copy_file(mptest::media(media), path, fs::copy_options::overwrite_existing);
        return path;
    }
    // The stream is a temporary that closes at the end of its statement, so the bytes are in the
    // file before the path is returned. Empty bytes still create an empty file.
    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream(documents + "/" + name, std::ios::binary) << bytes;
        return documents + "/" + name;
    }
    static std::string thumbnail(const std::string& name) { return getThumbnailPathOfItunesMovie(name); }

    ns::testing::TempSandbox sandbox;
    std::string documents;
    std::shared_ptr<NQItunesMovieProcess> process;
};

} // namespace

// A blank title and a "(null)" thumbnail name are both refused before the good rows go in. The
// size of 5000000000 does not fit in 32 bits, so it also shows that the column and the field keep
// 64. The title with the quote and the DROP TABLE text must come back letter for letter, which it
// can only do if it is bound as a value and not pasted into the statement.
TEST_F(ImportedFilesTest, RecordsAreUpsertsKeyedByTheFileName) {
    EXPECT_FALSE(
        Cmd::insertWithMovieTitleAndThumbnailTitleAndMovieBitrateAndMovieWidthAndMovieHeightAndFileSizeAndDuration(
            " ", "a_mp4.png", 1, 1, 1, 1, 1));
    EXPECT_FALSE(
        Cmd::insertWithMovieTitleAndThumbnailTitleAndMovieBitrateAndMovieWidthAndMovieHeightAndFileSizeAndDuration(
            "a.mp4", "(null)", 1, 1, 1, 1, 1));
    ASSERT_TRUE(
        Cmd::insertWithMovieTitleAndThumbnailTitleAndMovieBitrateAndMovieWidthAndMovieHeightAndFileSizeAndDuration(
            "a.mp4", "a_mp4.png", 800000, 320, 240, 5000000000LL, 61));
    ASSERT_TRUE(
        Cmd::insertWithMovieTitleAndThumbnailTitleAndMovieBitrateAndMovieWidthAndMovieHeightAndFileSizeAndDuration(
            "b'; DROP TABLE itunesmovie; --.mkv", "b.png", 1, 2, 3, 4, 5));
    // The same name again rewrites its row and renews its time.
    ASSERT_TRUE(SqlDBHelper::setUp()->executeUpdate("UPDATE itunesmovie SET importtime = '2001-02-03 04:05:06'"));
    ASSERT_TRUE(
        Cmd::insertWithMovieTitleAndThumbnailTitleAndMovieBitrateAndMovieWidthAndMovieHeightAndFileSizeAndDuration(
            "a.mp4", "a_mp4.png", 900000, 640, 480, 6000000000LL, 62));
    const auto all = Cmd::searchAll();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->movietitle, "a.mp4");
    EXPECT_EQ(all[0]->movieBitrate, 900000);
    EXPECT_EQ(all[0]->movieWidth, 640);
    EXPECT_EQ(all[0]->movieHeight, 480);
    EXPECT_EQ(all[0]->fileSize, 6000000000LL);
    EXPECT_EQ(all[0]->duration, 62);
    ASSERT_TRUE(all[0]->importTime);
    // The rows were set back to 2001, about 0.98e9 seconds since 1970, so a value above 1.5e9 can
    // only come from the second insert renewing the time.
    EXPECT_GT(all[0]->importTime->timeIntervalSince1970(), 1.5e9);
    EXPECT_EQ(all[1]->movietitle, "b'; DROP TABLE itunesmovie; --.mkv");

    ASSERT_TRUE(Cmd::updateBitrateForMovieTitle(1234, "a.mp4"));
    EXPECT_EQ(Cmd::searchByMovieTitle("a.mp4")->movieBitrate, 1234);
    ASSERT_TRUE(Cmd::deleteByMovieTitle("a.mp4"));
    EXPECT_FALSE(Cmd::searchByMovieTitle("a.mp4"));
    EXPECT_EQ(Cmd::searchAll().size(), 1u);
}

// Two identities are kept apart: the host machine that sets the playing limits, and the pad name
// that DeviceManager goes on reporting. The same film passes with the host set to x86_64 and fails
// once the host itself is zAze4,1.
TEST_F(ImportedFilesTest, TheLimitsAreThoseOfTheComputerNotOfThePadTheServiceIsTold) {
    ns::ScopedOverride<ns::DeviceFacts> facts(std::make_shared<ns::DeviceFacts>());
    struct utsname names {};
    ASSERT_EQ(uname(&names), 0);
    // The default must be compared with uname before setHostMachine replaces it below.
    EXPECT_EQ(facts->hostMachine(), names.machine);
    facts->setHostMachine("x86_64");
    const std::string film = import("high-rate.mkv", "film.mkv");
    process->updateItunesList({film});
    const auto record = Cmd::searchByMovieTitle("film.mkv");
    ASSERT_TRUE(record);
    ASSERT_GT(record->movieBitrate, 4'000'000); // far above the pad's 1843.2 kbit/s
    EXPECT_TRUE(process->isSupportedByCurrentDevice(film));
    EXPECT_EQ(DeviceManager::getDevicePlatform(), 19);
    EXPECT_EQ(DeviceManager::getSysInfoByName("hw.machine"), "zAze4,1");
    facts->setHostMachine("zAze4,1");
    EXPECT_FALSE(process->isSupportedByCurrentDevice(film));
}

// A computer plays what its engine decoded whatever its architecture; a device, known or of a generation the
// table does not know, keeps its model's limit.
TEST_F(ImportedFilesTest, AComputerOfAnyArchitecturePlaysWhatItDecodesADeviceKeepsItsLimit) {
    ns::ScopedOverride<ns::DeviceFacts> facts(std::make_shared<ns::DeviceFacts>());
    struct Host {
        const char* machine;
        int bitrate;
        bool supported;
    };
    // 8'000'000 passes on two computer architectures, and arm64 passes at 1'500'000 where the
    // unlisted device zAze9,1 fails. That device still passes at 1'000'000, so its limit lies
    // between the two. zAze1,1 fails at the same 1'000'000 because its own limit is lower.
    const Host hosts[] = {
        {"x86_64", 8'000'000, true},   {"aarch64", 8'000'000, true}, {"arm64", 1'500'000, true},
        {"zAze9,1", 1'500'000, false}, {"zAze9,1", 1'000'000, true}, {"zAze1,1", 1'000'000, false},
    };
    const std::string file = write("hosts.mp4", "not media: the stored bit rate serves");
    for (const Host& c : hosts) {
        SCOPED_TRACE(std::string(c.machine) + " " + std::to_string(c.bitrate));
        facts->setHostMachine(c.machine);
        // Each round rewrites the one row for this title, so the case's bit rate is what the check
        // below reads.
        ASSERT_TRUE(
            Cmd::insertWithMovieTitleAndThumbnailTitleAndMovieBitrateAndMovieWidthAndMovieHeightAndFileSizeAndDuration(
                "hosts.mp4", "hosts_mp4.png", c.bitrate, 1920, 1080, 1, 1));
        EXPECT_EQ(process->isSupportedByCurrentDevice(file), c.supported);
    }
}

TEST_F(ImportedFilesTest, PlayersByExtensionAndTheDeviceLimits) {
    struct Ext {
        const char* path;
        bool own;
        bool system;
    };
    // The extension is compared without regard to case, and it needs a dot: "/d/mp4" has a last
    // component that only looks like one. The system player takes a smaller set, so mkv, rmvb and
    // mp3 play in the own player alone.
    for (const Ext& c : {Ext{"/d/MOVIE.MP4", true, true}, Ext{"/d/a.Mkv", true, false}, Ext{"/d/a.rmvb", true, false},
                         Ext{"/d/a.m4v", true, true}, Ext{"/d/a.mp3", true, false}, Ext{"/d/a.txt", false, false},
                         Ext{"/d/mp4", false, false}, Ext{"/d/a.m3u8", false, false}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(process->isSupportedByQiroLocalPlayer(c.path), c.own);
        EXPECT_EQ(process->isSupportedBySystemPlayer(c.path), c.system);
    }

    // The limits compare kbit/s as a float, each strict or inclusive as the device's row says.
    struct Limit {
        const char* machine;
        int bitrate;
        int height;
        bool supported;
    };
    ns::ScopedOverride<ns::DeviceFacts> facts(std::make_shared<ns::DeviceFacts>());
    // Pairs sit on either side of each limit. For zAze2,1, 1024000 is 1024.0 kbit/s and passes
    // while 1024100 is 1024.1 and fails, whatever the height. iPhone5,2 is strict, so exactly
    // 1536.0 fails. iPhone4,1 accepts height 576 and refuses 577 even at 0.1 kbit/s, while
    // iPhone3,1 already refuses 300 and accepts 299. iPod2,1 and iPhone1,2 refuse even 1 bit/s.
    const Limit limits[] = {
        {"zAze2,1", 1024000, 1080, true},  {"zAze2,1", 1024100, 100, false},    {"iPhone4,1", 100, 577, false},
        {"iPhone4,1", 1024000, 576, true}, {"iPhone3,1", 100, 300, false},      {"iPhone3,1", 299000, 299, true},
        {"zAze1,1", 300000, 300, true},    {"zAze1,1", 300001, 300, false},     {"zAze3,1", 1331200, 0, true},
        {"zAze3,1", 1331300, 0, false},    {"zAze4,1", 1843200, 2160, true},    {"zAze4,1", 1843300, 0, false},
        {"iPhone5,2", 1535000, 720, true}, {"iPhone5,2", 1536000, 720, false},  {"iPod2,1", 1, 1, false},
        {"iPhone1,2", 1, 1, false},        {"Mystery9,9", 1126400, 4000, true}, {"Mystery9,9", 1126500, 1, false},
    };
    const std::string file = write("limits.mp4", "not media: the stored bit rate serves");
    for (const Limit& c : limits) {
        SCOPED_TRACE(std::string(c.machine) + " " + std::to_string(c.bitrate) + " " + std::to_string(c.height));
        ns::DeviceFacts::shared()->setHostMachine(c.machine);
        ASSERT_TRUE(
            Cmd::insertWithMovieTitleAndThumbnailTitleAndMovieBitrateAndMovieWidthAndMovieHeightAndFileSizeAndDuration(
                "limits.mp4", "limits_mp4.png", c.bitrate, 1, c.height, 1, 1));
        EXPECT_EQ(process->isSupportedByCurrentDevice(file), c.supported);
    }
    // Without a record any supported extension plays; the file's own bit rate replaces the stored one.
    ns::DeviceFacts::shared()->setHostMachine("iPhone1,2");
    EXPECT_TRUE(process->isSupportedByCurrentDevice(documents + "/unknown.avi"));
    EXPECT_FALSE(process->isSupportedByCurrentDevice(documents + "/unknown.txt"));
    ns::DeviceFacts::shared()->setHostMachine("zAze4,1");
    const std::string movie = import("av.mp4", "rate.mp4");
    // The stored 99999999 is far above the 1843.2 kbit/s this machine allows. The file can pass
    // only if its measured rate is used, and the row must hold that measured rate afterwards.
    ASSERT_TRUE(
        Cmd::insertWithMovieTitleAndThumbnailTitleAndMovieBitrateAndMovieWidthAndMovieHeightAndFileSizeAndDuration(
            "rate.mp4", "rate_mp4.png", 99999999, 320, 240, 1, 1));
    EXPECT_TRUE(process->isSupportedByCurrentDevice(movie));
    EXPECT_EQ(Cmd::searchByMovieTitle("rate.mp4")->movieBitrate, NQMediaPlayerController::getBitrateOfMovie(movie));
}

namespace {

// Thumbnail notifications posted on this thread, counted.
struct Probes {
    int count = 0;
    // Runs inside the notification, before the poster goes on, so a test can change files between
    // one probe and the next.
    std::function<void(const std::string& movie)> during;
    ns::Subscription subscription = ns::NotificationCenter::shared()->addObserver(
        NQMediaPlayerController::kThumbnailImageRequestDidFinishNotification, nullptr,
        [this](const ns::Notification& n) {
            ++count;
            if (during) {
                during(n.userInfo.text("MovieTitle"));
            }
        });
};

// Reduces paths to bare file names in a set, so comparisons do not depend on the order in which
// the folder is listed. Equal names from different folders would merge.
std::set<std::string> names(const std::vector<std::string>& paths) {
    std::set<std::string> found;
    for (const auto& path : paths) {
        found.insert(fs::path(path).filename().string());
    }
    return found;
}

} // namespace

// Follows two files through listing, probing, disappearance and removal. The hidden file, the text
// file and the folder with a movie's extension are there to be left out of the listing.
TEST_F(ImportedFilesTest, DroppedFilesGetThumbnailsAndLeaveWithTheirRecords) {
    const std::string movie = import("pattern-gop.mp4", "Movie.MP4");
    const std::string song = import("audio-only.m4a", "song.m4a");
    write(".hidden.mp4", "");
    write("notes.txt", "");
    fs::create_directory(documents + "/folder.mp4");
    const auto listed = NQItunesMovieProcess::importedMoviePaths();
    EXPECT_EQ(names(listed), (std::set<std::string>{"Movie.MP4", "song.m4a"}));

    Probes probes;
    process->updateItunesList(listed);
    // The request for the sound file finishes with a notification too, although it yields no
    // picture, so both files count.
    EXPECT_EQ(probes.count, 2);
    const auto video = Cmd::searchByMovieTitle("Movie.MP4");
    ASSERT_TRUE(video);
    EXPECT_EQ(video->thumbnailtitle, "Movie_MP4.png");
    EXPECT_EQ(video->movieWidth, 320);
    EXPECT_EQ(video->movieHeight, 240);
    EXPECT_EQ(video->duration, 4);
    EXPECT_EQ(video->fileSize, static_cast<std::int64_t>(fs::file_size(movie)));
    EXPECT_EQ(video->movieBitrate, NQMediaPlayerController::getBitrateOfMovie(movie));
    // The picture at a third of 4 s (1.32 s, number 33, past the key picture at 1 s), 368 points wide.
    auto image = ui::Image::imageWithContentsOfFile(thumbnail("Movie.MP4"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 368);
    // The height follows the 320 by 240 shape: 368 * 240 / 320 = 276.
    EXPECT_EQ(image->pixelHeight(), 276);
    // The sample's brightness rises by 2 per picture from 20, so picture 33 has luma 86, and video
    // range widened to full range gives (86 - 16) * 255 / 219 = 81. The key picture at 1 s, number
    // 25, would give 62, outside the tolerance of 5, so stopping at the key picture fails here.
    EXPECT_NEAR(static_cast<int>(image->pixelAt(184, 40) & 0xff), (20 + 2 * 33 - 16) * 255 / 219, 5);
    // Sound alone: recorded without a size, its thumbnail name names no file.
    const auto sound = Cmd::searchByMovieTitle("song.m4a");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->movieWidth, 0);
    EXPECT_EQ(sound->movieHeight, 0);
    EXPECT_EQ(sound->thumbnailtitle, "song_m4a.png");
    EXPECT_FALSE(fs::exists(thumbnail("song.m4a")));

    // Recorded files are never decoded again.
    process->updateItunesList(listed);
    EXPECT_EQ(probes.count, 2);
    EXPECT_EQ(Cmd::searchAll().size(), 2u);

    // A listing that misses a file takes its record and thumbnail, never the file; the next listing brings it back.
    process->updateItunesList({song});
    EXPECT_FALSE(Cmd::searchByMovieTitle("Movie.MP4"));
    EXPECT_FALSE(fs::exists(thumbnail("Movie.MP4")));
    EXPECT_TRUE(fs::exists(movie));
    process->updateItunesList(NQItunesMovieProcess::importedMoviePaths());
    EXPECT_TRUE(Cmd::searchByMovieTitle("Movie.MP4"));
    EXPECT_TRUE(fs::exists(thumbnail("Movie.MP4")));

    // Deleted from outside: gone from the table at the next update.
    fs::remove(song);
    process->updateItunesList(NQItunesMovieProcess::importedMoviePaths());
    EXPECT_FALSE(Cmd::searchByMovieTitle("song.m4a"));

    // Removal by the user: file, thumbnail and record; a folder of that name is never removed.
    process->removeItunesMovie(movie);
    EXPECT_FALSE(fs::exists(movie));
    EXPECT_FALSE(fs::exists(thumbnail("Movie.MP4")));
    EXPECT_TRUE(Cmd::searchAll().empty());
    process->removeItunesMovie(documents + "/folder.mp4");
    EXPECT_TRUE(fs::is_directory(documents + "/folder.mp4"));
}

// Each bad path must leave no record and no thumbnail, and the movie outside the folder must not
// be opened on the way. The bad paths are an empty file, a cut one, noise, two playlists posing as
// movies, a pipe, a link and a path outside the folder.
TEST_F(ImportedFilesTest, BadFilesAreRefusedAndNothingElseIsRead) {
    // A movie outside the folder that crafted files name; every open of it is seen.
    testsupport::TempFolder outside;
    const std::string target = outside / "target.mp4";
    fs::copy_file(mptest::media("av.mp4"), target);
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // The watch is set after the copy above, whose own writing would otherwise count as an open.
    inotify_add_watch(watch, target.c_str(), IN_OPEN | IN_ACCESS);
    // The descriptor does not block, so with no event waiting read returns -1 and this gives
    // false. Reading also consumes the events, so a second call reports only what came since.
    const auto opened = [&] {
        alignas(inotify_event) char buffer[4096];
        return read(watch, buffer, sizeof buffer) > 0;
    };

    std::string truncated;
    {
        std::ifstream in(mptest::media("video-only.mp4"), std::ios::binary);
        truncated.assign(std::istreambuf_iterator<char>(in), {});
        truncated.resize(truncated.size() * 6 / 10); // its index was at the end
    }
    // A fixed seed gives the same noise in every run.
    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& c : noise) {
        c = static_cast<char>(random());
    }
    // The last two are text under movie extensions: an HLS playlist naming the target by absolute
    // and by relative path, and an ffmpeg concat script. A demuxer chosen by content instead of by
    // extension would follow them out of the folder.
    const std::vector<std::string> bad = {
        write("empty.mp4", ""),
        write("truncated.mp4", truncated),
        write("noise.mkv", noise),
        write("list.mp4", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + target + "\n#EXTINF:1,\n../" +
                              fs::path(target).filename().string() + "\n#EXT-X-ENDLIST\n"),
        write("list.mkv", "ffconcat version 1.0\nfile '" + target + "'\n"),
    };
    // Opening a pipe for reading waits for a writer, and none ever comes, so code that opened it
    // plainly would hang the test.
    const std::string pipe = documents + "/pipe.mp4";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string link = documents + "/link.mp4";
    fs::create_symlink(target, link);
    const std::string good = import("av.mp4", "good.mp4");
    const std::string late = import("av.mp4", "late.mp4");

    // Only regular files are listed.
    const auto listed = NQItunesMovieProcess::importedMoviePaths();
    EXPECT_EQ(names(listed), (std::set<std::string>{"empty.mp4", "truncated.mp4", "noise.mkv", "list.mp4", "list.mkv",
                                                    "good.mp4", "late.mp4"}));
    // While the first good file is probed, the next one is emptied and a new empty file appears.
    Probes probes;
    // Changes the folder in the middle of an update. The file late.mp4 was whole when it was
    // listed and is empty when its turn comes, since it follows good.mp4 in the list below.
    probes.during = [&](const std::string& movie) {
        if (movie == "good.mp4") {
            std::ofstream(late, std::ios::trunc).flush();
            std::ofstream(documents + "/new.mp4").flush();
        }
    };
    std::vector<std::string> everything = bad;
    // These are passed to the update directly, past the listing that would have dropped the pipe,
    // the link and the outside path, so the update has to refuse them itself.
    for (const std::string& path : {pipe, link, good, late, target}) {
        everything.push_back(path);
    }
    process->updateItunesList(everything);
    ASSERT_EQ(Cmd::searchAll().size(), 1u);
    EXPECT_EQ(Cmd::searchAll()[0]->movietitle, "good.mp4");
    for (const std::string& path : everything) {
        if (path != good) {
            SCOPED_TRACE(path);
            EXPECT_FALSE(process->requestThumbnailImageOfMovie(path, 64));
            EXPECT_FALSE(fs::exists(thumbnail(path)));
        }
    }
    // This listing also holds new.mp4, which was empty from the start, and the count must still be
    // one.
    process->updateItunesList(NQItunesMovieProcess::importedMoviePaths());
    EXPECT_EQ(Cmd::searchAll().size(), 1u);
    // Asked before the removals below, so it covers the listings, both updates and the thumbnail
    // requests.
    EXPECT_FALSE(opened());

    // Removing the link takes the link alone; a path outside the folder is never deleted.
    process->removeItunesMovie(link);
    // symlink_status looks at the link itself, while a plain exists would follow it to the target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    process->removeItunesMovie(target);
    EXPECT_TRUE(fs::exists(target));
    close(watch);
}

// A third of the files are empty and the others hold 512 bytes of seeded noise, with one real
// movie among them. One update must get through them all and still find the movie.
TEST_F(ImportedFilesTest, AThousandFilesAtOnce) {
    std::mt19937 random(11);
    for (int i = 0; i < 1000; ++i) {
        std::string bytes(static_cast<std::size_t>(i % 3 == 0 ? 0 : 512), '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random());
        }
        char name[32];
        std::snprintf(name, sizeof name, "clip%04d.%s", i, i % 2 ? "mp4" : "avi");
        write(name, bytes);
    }
    import("video-only.mp4", "clip0500.mkv");
    const auto listed = NQItunesMovieProcess::importedMoviePaths();
    // The 1000 clips and the movie are all listed, the empty ones too: the listing does not judge
    // content. The movie shares its stem with clip0500.avi, so its record has to be keyed by the
    // full name.
    EXPECT_EQ(listed.size(), 1001u);
    process->updateItunesList(listed);
    // Noise can pass for sound: such a file is listed as sound without a picture; only the movie has one.
    int movies = 0;
    // The number of records is left unchecked, because it depends on how much of the noise passes
    // for sound.
    for (const auto& record : Cmd::searchAll()) {
        SCOPED_TRACE(record->movietitle);
        if (record->movietitle == "clip0500.mkv") {
            ++movies;
            EXPECT_EQ(record->movieWidth, 160);
        } else {
            EXPECT_EQ(record->movieWidth, 0);
            EXPECT_EQ(record->movieHeight, 0);
        }
    }
    EXPECT_EQ(movies, 1);
    std::size_t thumbnails = 0;
    for (const auto& entry : fs::directory_iterator(FileManager::appMovieThumbnailCachePath())) {
        thumbnails += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(thumbnails, 1u);
}

// Takes an imported file through to the end of playback. The mkv extension is outside the system
// player's set, so the software player is the one that has to serve it.
TEST_F(ImportedFilesTest, AnImportedFilePlaysInTheSoftwarePlayer) {
    if (!media::GLContext::create()) {
        GTEST_SKIP() << "no EGL surfaceless display";
    }
    const std::string movie = import("odd.mkv", "holiday.mkv");
    process->updateItunesList(NQItunesMovieProcess::importedMoviePaths());
    ASSERT_TRUE(Cmd::searchByMovieTitle("holiday.mkv"));
    ASSERT_FALSE(process->isSupportedBySystemPlayer(movie));
    ASSERT_TRUE(process->isSupportedByCurrentDevice(movie));

    using Player = NQMoviePlayerManager::SoftwarePlayer;
    // The counters are raised on an engine thread and read on the main one, hence atomic. They are
    // declared before the subscriptions that refer to them, so they outlive them.
    std::atomic<int> prepared{0};
    std::atomic<int> finished{0};
    const auto count = [](std::atomic<int>& counter) {
        return [&counter](const ns::Notification&) {
            ++counter;
            // The block does nothing itself. Its arrival makes the main loop turn, and runUntil
            // then looks at its condition again.
            ns::dispatchAsyncMain([] {}); // posted on an engine thread: wake the main loop
        };
    };
    const auto center = ns::NotificationCenter::shared();
    // Both observers are in place before prepareToPlay, so neither notification can pass unseen.
    const auto onPrepared = center->addObserver(Player::kPreparedNotification, nullptr, count(prepared));
    const auto onFinished = center->addObserver(Player::kPlaybackDidFinishNotification, nullptr, count(finished));
    auto manager = NQMoviePlayerManager::create(movie, NQMoviePlayerManager::kPlayerTypeSoftware, 1, 0);
    ASSERT_TRUE(manager);
    ASSERT_TRUE(std::dynamic_pointer_cast<NQMediaPlayerController>(manager->softwarePlayer()));
    manager->prepareToPlay();
    ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return prepared > 0; }, 30));
    // The sample has an odd width, which must be reported as it is and not rounded to an even 160
    // or 162.
    EXPECT_NEAR(manager->softwarePlayer()->getVideoNaturalSize().width, 161, 0.5);
    manager->play();
    ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return finished > 0; }, 30));
    manager->releasePlayer();
    // Runs what is still queued for the main loop, such as the wake-up blocks above, before the
    // fixture is torn down.
    ns::RunLoop::main().runUntilIdle();
}
