// The engine's thread wrapper and its packet and picture queues.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <iterator>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include "mediaplayer/NQPacketQueue.h"
#include "mediaplayer/NQPictureQueue.h"
#include "mediaplayer/NQThread.h"
#include "tests/mediaplayer/MediaTestSupport.h"

namespace {

// av_packet_free drops the payload reference and then frees the packet itself. It nulls the
// pointer whose address it is given, which here is the deleter's own parameter.
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;

// The payload is reference counted and exactly as long as the text, with no closing NUL: "abc"
// gives size 3. Readers must therefore build their string from data and size.
Packet payloadPacket(const std::string& text) {
    Packet packet(av_packet_alloc());
    av_new_packet(packet.get(), static_cast<int>(text.size()));
    std::memcpy(packet->data, text.data(), text.size());
    return packet;
}

} // namespace

// Either thread may get to the queue first; the answers must be the same. result starts at 99, an
// answer no check expects, and each join comes before the read, so a check sees what the thread
// got.
TEST(NQPacketQueueTest, BlockingTakeWaitsForPutAndEndsOnAbort) {
    NQPacketQueue queue;
    Packet out(av_packet_alloc());
    std::atomic<int> result{99};
    std::thread taker([&] { result = queue.get(out.get(), true); });
    // The temporary packet is freed at the end of this statement, perhaps before the taker has
    // read a byte, so the queue cannot lean on the caller's packet.
    queue.put(payloadPacket("abc").get());
    taker.join();
    ASSERT_EQ(result, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out->data), out->size), "abc");
    // Leaves out blank again, so that the same packet can serve the next takes.
    av_packet_unref(out.get());

    EXPECT_EQ(queue.get(out.get(), false), 0); // empty, not blocking
    std::thread blocked([&] { result = queue.get(out.get(), true); });
    // Works whether the other thread is already waiting or has yet to call get: both ways end in
    // -1. result still holds 1 from the first take, so the -1 is new.
    queue.abort();
    blocked.join();
    EXPECT_EQ(result, -1);
    // After an abort nothing is taken in, and every take answers -1.
    EXPECT_EQ(queue.put(payloadPacket("late").get()), -1);
    EXPECT_EQ(queue.size(), 0);
    EXPECT_EQ(queue.get(out.get(), false), -1);
}

// Order matters here: one payload, then the flush marker, then the end marker, taken back in that
// order. Markers are told apart by the address in data, so the comparison with kFlushData is of
// pointers, not of characters.
TEST(NQPacketQueueTest, KeepsMarkersByPointer) {
    NQPacketQueue queue;
    {
        // The scope frees the source packet before anything is taken, so the entry has to survive
        // its sender.
        Packet source = payloadPacket("payload");
        ASSERT_EQ(queue.put(source.get()), 0);
    }
    Packet flush(av_packet_alloc());
    NQPacketQueue::makeFlush(flush.get());
    Packet end(av_packet_alloc());
    NQPacketQueue::makeEnd(end.get());
    queue.put(flush.get());
    queue.put(end.get());
    EXPECT_EQ(queue.size(), 3);

    Packet out(av_packet_alloc());
    ASSERT_EQ(queue.get(out.get(), false), 1);
    EXPECT_FALSE(NQPacketQueue::isMarker(out.get()));
    av_packet_unref(out.get());
    ASSERT_EQ(queue.get(out.get(), false), 1);
    EXPECT_TRUE(NQPacketQueue::isFlush(out.get()));
    EXPECT_EQ(out->data, NQPacketQueue::kFlushData);
    av_packet_unref(out.get());
    ASSERT_EQ(queue.get(out.get(), false), 1);
    EXPECT_TRUE(NQPacketQueue::isEnd(out.get()));

    // A flush drops queued markers without touching their texts.
    queue.put(flush.get());
    // The end marker was taken above, so the flush below meets one marker and one real payload,
    // the two kinds of entry it has to drop.
    queue.put(payloadPacket("dropped").get());
    queue.flush();
    EXPECT_EQ(queue.size(), 0);
    // Reads the characters again after markers were queued, taken, unreferenced and flushed; a
    // write to the shared texts would show here.
    EXPECT_STREQ(reinterpret_cast<const char*>(NQPacketQueue::kFlushData), "FLUSH");
    EXPECT_STREQ(reinterpret_cast<const char*>(NQPacketQueue::kEndData), "END");
}

TEST(NQPacketQueueTest, HoldsItsOwnReferenceOfThePayload) {
    NQPacketQueue queue;
    Packet source = payloadPacket("shared");
    ASSERT_EQ(queue.put(source.get()), 0);
    av_packet_unref(source.get()); // the queue keeps its own reference alive
    Packet out(av_packet_alloc());
    ASSERT_EQ(queue.get(out.get(), false), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out->data), out->size), "shared");
}

TEST(NQPictureQueueTest, DeepCopiesOddSizedPicturesAndNeverWaits) {
    NQPictureQueue queue;
    NQPicture picture;
    // Asks for a blocking take on the only thread there is: if the queue waited, the test would
    // hang.
    EXPECT_EQ(queue.get(&picture, true), -1); // empty: no wait
    AVCodecContext* owner = avcodec_alloc_context3(nullptr);
    owner->width = 5;
    owner->height = 3;
    owner->pix_fmt = AV_PIX_FMT_YUV420P;
    NQPicture source;
    source.pts = 1.25;
    // The alignment of 16 makes the source rows longer than the 5 visible pixels, so a copy with
    // packed rows has to go row by row and leave the padding out.
    ASSERT_GE(av_image_alloc(source.data, source.linesize, 5, 3, AV_PIX_FMT_YUV420P, 16), 0);
    std::memset(source.data[0], 7, source.linesize[0] * 3);
    std::memset(source.data[1], 8, source.linesize[1] * 2); // ceil(3 / 2) chroma rows
    std::memset(source.data[2], 9, source.linesize[2] * 2);

    // In this test the size and pixel format are set on the codec context alone, not on the
    // picture. The same put succeeds once the context is known.
    EXPECT_EQ(queue.put(source), -1); // no owner yet
    queue.setCodecContext(owner);
    ASSERT_EQ(queue.put(source), 0);
    // Wipes the source luma after the put; the 7 read back below can then only come from a
    // separate copy.
    std::memset(source.data[0], 0, source.linesize[0] * 3);

    NQPicture out;
    ASSERT_EQ(queue.get(&out, false), 1);
    EXPECT_DOUBLE_EQ(out.pts, 1.25);
    EXPECT_EQ(out.linesize[0], 5); // packed rows
    EXPECT_EQ(out.linesize[1], 3); // ceil(5 / 2) chroma columns
    // Last byte of each packed plane: index 14 of 5 x 3 luma bytes, index 5 of 3 x 2 chroma bytes.
    // A copy that rounded the chroma size down would have only 2 x 1.
    EXPECT_EQ(out.data[0][5 * 3 - 1], 7);
    EXPECT_EQ(out.data[1][3 * 2 - 1], 8);
    EXPECT_EQ(out.data[2][3 * 2 - 1], 9);
    NQPictureQueue::freePicture(&out);

    queue.put(source);
    queue.put(source);
    EXPECT_EQ(queue.size(), 2);
    queue.flush();
    EXPECT_EQ(queue.size(), 0);
    queue.put(source);
    queue.abort();
    // A picture was still queued when the abort came, yet the take answers -1 and not 1.
    EXPECT_EQ(queue.get(&out, false), -1);
    // av_image_alloc puts all planes into one block that starts at data[0], so this one call frees
    // them all.
    av_freep(&source.data[0]);
    avcodec_free_context(&owner);
}

// A decoded frame is queued by reference: the planes are the frame's own, they outlive the decoder's unref, and
// the queue counts their bytes until they are taken or flushed.
TEST(NQPictureQueueTest, QueuesADecodedFrameByReferenceAndCountsItsBytes) {
    NQPictureQueue queue;
    AVCodecContext* owner = avcodec_alloc_context3(nullptr);
    queue.setCodecContext(owner);
    AVFrame* frame = av_frame_alloc();
    frame->width = 64;
    frame->height = 32;
    frame->format = AV_PIX_FMT_YUV420P;
    ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
    std::memset(frame->data[0], 5, static_cast<std::size_t>(frame->linesize[0]) * 32);
    const std::uint8_t* planes = frame->data[0];

    NQPicture source;
    std::copy(std::begin(frame->data), std::end(frame->data), std::begin(source.data));
    std::copy(std::begin(frame->linesize), std::end(frame->linesize), std::begin(source.linesize));
    source.width = 64;
    source.height = 32;
    source.format = AV_PIX_FMT_YUV420P;
    source.frame = frame;
    ASSERT_EQ(queue.put(source), 0);
    ASSERT_EQ(queue.put(source), 0);
    // A 4:2:0 picture takes 64 * 32 = 2048 luma bytes and two chroma planes of 512, so 3072. The
    // two entries share the same planes but count separately, 6144 in all.
    EXPECT_EQ(queue.bytes(), 2 * 64 * 32 * 3 / 2);
    av_frame_unref(frame); // as the decoder does once the callback returns

    NQPicture out;
    ASSERT_EQ(queue.get(&out, false), 1);
    EXPECT_EQ(out.data[0], planes) << "no copy";
    // Each row is at least 64 bytes long and all 32 were filled, so index 2047 holds a 5 whatever
    // row length FFmpeg chose.
    EXPECT_EQ(out.data[0][64 * 32 - 1], 5);
    EXPECT_EQ(queue.bytes(), 64 * 32 * 3 / 2);
    NQPictureQueue::freePicture(&out);
    EXPECT_EQ(out.frame, nullptr);
    queue.flush();
    EXPECT_EQ(queue.bytes(), 0);
    av_frame_free(&frame);
    avcodec_free_context(&owner);
}

namespace {
// The counter is atomic because handleRun counts on the started thread while the test reads from
// its own.
class CountingThread : public NQThread {
public:
    std::atomic<int> runs{0};
    void handleRun(void*) override { ++runs; }
};
} // namespace

TEST(NQThreadTest, WaitJoinsOnceAndAnswersZeroWithoutAThread) {
    CountingThread thread;
    EXPECT_EQ(thread.wait(), 0); // never started
    thread.startAsync();
    EXPECT_EQ(thread.wait(), 0);
    EXPECT_EQ(thread.runs, 1);
    EXPECT_FALSE(thread.isRunning());
    // A thread can be joined only once, so this wait has to answer without joining again.
    EXPECT_EQ(thread.wait(), 0); // a second wait
}
