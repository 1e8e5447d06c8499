#pragma once

// Support of the software player's tests: small media files made with the ffmpeg CLI into a cached folder of
// the temporary directory, reference decodes by the CLI, a condition wait, and an audio sink that consumes as
// fast as it is fed.

#include "platform/media/AudioSink.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mptest {

inline std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

inline bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Waits (polling) until `done` holds, at most `seconds`; answers whether it held.
inline bool waitUntil(const std::function<bool()>& done, double seconds = 30) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The folder of test media, made once (per machine, reused across runs: every file is written under a temporary
// name and renamed, so a file that exists is whole).
inline const std::string& mediaDir() {
    static const std::string dir = [] {
        namespace fs = std::filesystem;
        fs::path folder = fs::temp_directory_path() / ("qiro-nqmedia-v2-" + std::to_string(getuid()));
        fs::create_directories(folder);
        // Made side by side (a first run makes them all, which one after the other took 20 s); `made` waits for
        // those asked so far, before files made from them.
        std::vector<std::future<void>> making;
        auto make = [&](const std::string& name, std::function<bool(const std::string&)> write) {
            fs::path target = folder / name;
            if (fs::exists(target)) {
                return;
            }
            making.push_back(std::async(std::launch::async, [target, write = std::move(write), &folder, name] {
                fs::path temp = folder / (".tmp-" + std::to_string(getpid()) + "-" + name);
                if (write(temp.string())) {
                    fs::rename(temp, target);
                } else {
                    fs::remove(temp);
                }
            }));
        };
        auto made = [&] {
            for (auto& file : making) {
                file.get();
            }
            making.clear();
        };
        const std::string ff = "ffmpeg -nostdin -v error -y ";
        const std::string x264 = " -c:v libx264 -preset veryfast -bf 2 -pix_fmt yuv420p ";
        // 25 pictures and 1 s of stereo AAC; moov first.
        make("av.mp4", [&](const std::string& out) {
            return run(ff +
                       "-f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 "
                       "-ac 2 -t 1" +
                       x264 + "-c:a aac -b:a 96k -movflags +faststart -f mp4 " + quoted(out));
        });
        make("video-only.mp4", [&](const std::string& out) {
            return run(ff + "-f lavfi -i testsrc=size=160x120:rate=25 -frames:v 12" + x264 + "-f mp4 " + quoted(out));
        });
        make("audio-only.m4a", [&](const std::string& out) {
            return run(ff + "-f lavfi -i sine=frequency=660:sample_rate=22050 -t 0.7 -c:a aac -f mp4 " + quoted(out));
        });
        // Already 16-bit interleaved: no converter.
        make("pcm.mkv", [&](const std::string& out) {
            return run(ff + "-f lavfi -i sine=frequency=300:sample_rate=8000 -t 0.5 -c:a pcm_s16le -f matroska " +
                       quoted(out));
        });
        // One 80000-byte chunk, more than a whole output buffer (64000 bytes at this bit rate).
        make("pcm-big.mkv", [&](const std::string& out) {
            return run(ff +
                       "-f lavfi -i sine=frequency=300:sample_rate=8000 -t 5 -af asetnsamples=n=40000 "
                       "-c:a pcm_s16le -f matroska " +
                       quoted(out));
        });
        make("odd.mkv", [&](const std::string& out) {
            return run(ff + "-f lavfi -i testsrc=size=161x121:rate=25 -frames:v 10 -c:v mpeg4 -f matroska " +
                       quoted(out));
        });
        make("yuv444.mp4", [&](const std::string& out) {
            return run(ff +
                       "-f lavfi -i testsrc=size=96x64:rate=25 -frames:v 5 -c:v libx264 -preset veryfast "
                       "-pix_fmt yuv444p -f mp4 " +
                       quoted(out));
        });
        make("huge.mkv", [&](const std::string& out) {
            return run(ff + "-f lavfi -i testsrc=size=9000x16:rate=1 -frames:v 1 -c:v png -f matroska " + quoted(out));
        });
        make("raw.h264", [&](const std::string& out) {
            return run(ff + "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 10" + x264 + "-f h264 " + quoted(out));
        });
        make("zero.mp4", [&](const std::string& out) { return std::ofstream(out).good(); });
        // Pictures with a known content: the top half's luma is base + 2 x the picture's number, the bottom half's
        // 200, chroma neutral.
        auto pattern = [&](const std::string& size, int base) {
            return " -f lavfi -i \"color=c=black:s=" + size + ":r=25,geq=lum='if(lt(Y,H/2)," + std::to_string(base) +
                   "+2*N,200)':cb=128:cr=128\" ";
        };
        make("pattern.mp4", [&](const std::string& out) {
            return run(ff + pattern("320x240", 40) + "-t 2" + x264 + "-f mp4 " + quoted(out));
        });
        // The same in 4:4:4 (the RGB picture path), with a red top half.
        make("pattern444.mkv", [&](const std::string& out) {
            return run(ff +
                       "-f lavfi -i \"color=c=black:s=64x48:r=25,"
                       "geq=lum='if(lt(Y,H/2),82,200)':cb='if(lt(Y,H/2),90,128)':cr='if(lt(Y,H/2),240,128)'\" "
                       "-frames:v 10 -c:v libx264 -preset veryfast -pix_fmt yuv444p -f matroska " +
                       quoted(out));
        });
        // A key picture every second (thumbnails land on one).
        make("pattern-gop.mp4", [&](const std::string& out) {
            return run(ff + pattern("320x240", 20) + "-t 4" + x264 + "-g 25 -keyint_min 25 -sc_threshold 0 -f mp4 " +
                       quoted(out));
        });
        // 10 s with one key picture at the start (a seek decodes up to its target) and sound.
        make("seek.mp4", [&](const std::string& out) {
            return run(ff + pattern("160x120", 0) +
                       "-f lavfi -i sine=frequency=440:sample_rate=44100 -ac 2 -t 10 -map 0:v -map 1:a" + x264 +
                       "-g 250 -keyint_min 250 -sc_threshold 0 -c:a aac -b:a 96k -f mp4 " + quoted(out));
        });
        // 3 s of sound alone, as a user's music files come.
        make("tone.mp3", [&](const std::string& out) {
            return run(ff + "-f lavfi -i sine=frequency=550:sample_rate=44100 -t 3 -c:a libmp3lame -f mp3 " +
                       quoted(out));
        });
        make("tone.flac", [&](const std::string& out) {
            return run(ff + "-f lavfi -i sine=frequency=550:sample_rate=44100 -t 3 -c:a flac -f flac " + quoted(out));
        });
        // 8 s of MPEG-TS (no index) with one key picture at the start, and sound.
        make("far-keys.mpg", [&](const std::string& out) {
            return run(ff +
                       "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 "
                       "-t 8 -c:v libx264 -preset ultrafast -g 250 -c:a aac -shortest -f mpegts " +
                       quoted(out));
        });
        // 1 s at several Mbit/s, as an ordinary desktop film is.
        make("high-rate.mkv", [&](const std::string& out) {
            return run(ff + "-f lavfi -i testsrc2=size=640x480:rate=25 -t 1 -c:v mjpeg -q:v 2 -f matroska " +
                       quoted(out));
        });
        // 4 s of pictures with sound that does not decode (every byte of its packets damaged).
        make("bad-audio.mp4", [&](const std::string& out) {
            return run(ff +
                       "-f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 "
                       "-t 4" +
                       x264 + "-c:a aac -bsf:a noise=amount=1 -f mp4 " + quoted(out));
        });
        // 20 s of sound alone: more packets than the engine buffers before it plays.
        make("sound-20s.m4a", [&](const std::string& out) {
            return run(ff + "-f lavfi -i sine=frequency=500:sample_rate=44100 -t 20 -c:a aac -b:a 32k -f mp4 " +
                       quoted(out));
        });
        // Three pictures 5 s apart, no sound.
        make("slow.mkv", [&](const std::string& out) {
            return run(ff + "-f lavfi -i testsrc=size=64x48:rate=0.2 -frames:v 3 -c:v mpeg4 -f matroska " +
                       quoted(out));
        });
        // Timing pattern: a white picture at every whole second and a 40 ms tone starting at the same time.
        make("sync.mp4", [&](const std::string& out) {
            return run(
                ff +
                "-f lavfi -i \"color=c=black:s=160x120:r=25,geq=lum='if(eq(mod(N,25),0),235,16)':cb=128:cr=128\" "
                "-f lavfi -i \"aevalsrc='if(lt(mod(t,1),0.04),0.8*sin(2*PI*1000*t),0)':s=44100:c=stereo\" "
                "-t 6 -map 0:v -map 1:a" +
                x264 + "-c:a aac -b:a 128k -f mp4 " + quoted(out));
        });
        // 200 pictures (8 s) in H.264 and in HEVC with stereo AAC, whose sound ends 0.76 s before the pictures.
        for (const char* codec : {"h264", "hevc"}) {
            const std::string video =
                std::string(codec) == "h264"
                    ? x264
                    : " -c:v libx265 -preset ultrafast -pix_fmt yuv420p -x265-params log-level=error ";
            make(std::string(codec) + "-aac-200.mp4", [&, video](const std::string& out) {
                return run(
                    ff + pattern("160x120", 0) +
                    "-f lavfi -i sine=frequency=440:sample_rate=44100 -ac 2 -frames:v 200 -t 8 -map 0:v -map 1:a" +
                    video + "-c:a aac -b:a 64k -movflags +faststart -f mp4 " + quoted(out));
            });
        }
        made();
        // The same film as Matroska, as a user's imported films often come.
        make("seek.mkv", [&](const std::string& out) {
            return run(ff + "-i " + quoted((folder / "seek.mp4").string()) + " -c copy -f matroska " + quoted(out));
        });
        // The first 60 % of av.mp4, and av.mp4 with 4 KiB of noise in its middle.
        auto source = (folder / "av.mp4").string();
        auto bytes = [&] {
            std::ifstream in(source, std::ios::binary);
            return std::vector<char>(std::istreambuf_iterator<char>(in), {});
        };
        make("truncated.mp4", [&](const std::string& out) {
            auto data = bytes();
            std::ofstream(out, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size() * 6 / 10));
            return !data.empty();
        });
        make("corrupt.mp4", [&](const std::string& out) {
            auto data = bytes();
            std::uint32_t seed = 12345;
            for (std::size_t i = data.size() / 2; i < data.size() / 2 + 4096 && i < data.size(); ++i) {
                seed = seed * 1103515245u + 12345u;
                data[i] = static_cast<char>(seed >> 16);
            }
            std::ofstream(out, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
            return !data.empty();
        });
        made();
        return folder.string();
    }();
    return dir;
}

inline std::string media(const std::string& name) {
    return mediaDir() + "/" + name;
}

// 16-bit interleaved PCM the ffmpeg CLI decodes from the first audio stream of `path` (empty on failure).
inline std::vector<std::uint8_t> referencePcm(const std::string& path) {
    std::string command =
        "ffmpeg -nostdin -v error -i " + quoted(path) + " -map 0:a:0 -f s16le -c:a pcm_s16le - 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::vector<std::uint8_t> pcm;
    if (!pipe) {
        return pcm;
    }
    std::uint8_t buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        pcm.insert(pcm.end(), buffer, buffer + n);
    }
    if (pclose(pipe) != 0) {
        pcm.clear();
    }
    return pcm;
}

// Bytes of 16-bit interleaved PCM the ffmpeg CLI decodes from the first audio stream of `path`.
inline long long referencePcmBytes(const std::string& path) {
    std::string command =
        "ffmpeg -nostdin -v error -i " + quoted(path) + " -map 0:a:0 -f s16le -c:a pcm_s16le - 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return -1;
    }
    long long total = 0;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        total += static_cast<long long>(n);
    }
    return pclose(pipe) == 0 ? total : -1;
}

// Pictures the ffmpeg CLI decodes from the first video stream of `path`.
inline int referenceFrames(const std::string& path) {
    std::string command = "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
                          "-of csv=p=0 " +
                          quoted(path) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return -1;
    }
    int frames = -1;
    if (std::fscanf(pipe, "%d", &frames) != 1) {
        frames = -1;
    }
    pclose(pipe);
    return frames;
}

// Consumes whatever the queue has, as fast as it comes, on its own thread; counts the bytes.
class FastSink : public media::AudioSink {
public:
    ~FastSink() override { close(); }
    bool open(int rate, int channels, Pull pull) override {
        rate_ = rate;
        channels_ = channels;
        pull_ = std::move(pull);
        thread_ = std::thread([this] {
            std::vector<std::uint8_t> buffer(4096);
            while (!quit_) {
                const long long limit = limit_;
                const std::size_t room = limit < 0 ? buffer.size()
                                                   : static_cast<std::size_t>(std::clamp<long long>(
                                                         limit - bytes_, 0, static_cast<long long>(buffer.size())));
                const bool pulls = running_ && !held_ && room > 0;
                std::size_t n = pulls ? pull_(buffer.data(), room) : 0;
                bytes_ += n;
                pulls_ += pulls ? 1 : 0;
                if (n > 0) {
                    std::lock_guard lock(mutex_);
                    played_.insert(played_.end(), buffer.begin(), buffer.begin() + static_cast<long>(n));
                }
                if (n == 0) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            }
        });
        return true;
    }
    void start() override { running_ = true; }
    // While held the sink takes nothing, as a device that has not started yet.
    void hold(bool value) { held_ = value; }
    // Takes no more than `bytes` in all (a device that took its first write and waits); -1: no limit.
    void limit(long long bytes) { limit_ = bytes; }
    // Pulls made so far (a pull that found nothing counts too).
    long long pulls() const { return pulls_; }
    void pause() override { running_ = false; }
    void close() override {
        quit_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    long long bytes() const { return bytes_; }
    // Everything played, in order.
    std::vector<std::uint8_t> played() const {
        std::lock_guard lock(mutex_);
        return played_;
    }
    int rate() const { return rate_; }
    int channels() const { return channels_; }

private:
    Pull pull_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> held_{false};
    std::atomic<bool> quit_{false};
    std::atomic<long long> bytes_{0};
    std::atomic<long long> limit_{-1};
    std::atomic<long long> pulls_{0};
    mutable std::mutex mutex_;
    std::vector<std::uint8_t> played_; // mutex_
    int rate_ = 0;
    int channels_ = 0;
};

} // namespace mptest
