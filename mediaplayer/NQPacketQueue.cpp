/*
 * Producer and taker meet on one locked deque of heap-allocated nodes. A put builds its node first
 * and then appends it under the lock, which wakes a waiting take; the take unlinks the front node
 * and moves its content into the caller's packet. Markers travel the same path, but by pointer
 * alone. Abort ends both directions, while nodes still queued stay until a flush or the destructor
 * frees them.
 */
#include "mediaplayer/NQPacketQueue.h"

extern "C" {
#include <libavcodec/packet.h>
}

namespace {
const char kFlushText[] = "FLUSH";
const char kEndText[] = "END";

// A marker node holds no buffer: freeing it leaves the marker's text alone.
void freeQueued(AVPacket* packet) {
    av_packet_free(&packet);
}
} // namespace

const std::uint8_t* const NQPacketQueue::kFlushData = reinterpret_cast<const std::uint8_t*>(kFlushText);
const std::uint8_t* const NQPacketQueue::kEndData = reinterpret_cast<const std::uint8_t*>(kEndText);

bool NQPacketQueue::isFlush(const AVPacket* packet) {
    return packet && packet->data == kFlushData;
}
bool NQPacketQueue::isEnd(const AVPacket* packet) {
    return packet && packet->data == kEndData;
}
bool NQPacketQueue::isMarker(const AVPacket* packet) {
    return isFlush(packet) || isEnd(packet);
}

void NQPacketQueue::makeFlush(AVPacket* packet) {
    // Drops any payload reference first; overwriting the data pointer alone would leave that
    // buffer attached to the marker.
    av_packet_unref(packet);
    packet->data = const_cast<std::uint8_t*>(kFlushData);
    packet->size = 0;
}

void NQPacketQueue::makeEnd(AVPacket* packet) {
    av_packet_unref(packet);
    packet->data = const_cast<std::uint8_t*>(kEndData);
    packet->size = 0;
}

NQPacketQueue::~NQPacketQueue() {
    flush();
}

int NQPacketQueue::put(const AVPacket* packet) {
    if (!packet) {
        return -1;
    }
    AVPacket* node = av_packet_alloc();
    if (!node) {
        return -1;
    }
    // Markers must bypass av_packet_ref: without a buffer behind them it would copy the data to a
    // new address, and isEnd() or isFlush() would no longer match.
    if (isMarker(packet)) {
        node->data = packet->data;
        node->size = 0;
    } else if (av_packet_ref(node, packet) < 0) {
        av_packet_free(&node);
        return -1;
    }
    std::lock_guard lock(mLock);
    if (mAbortRequest) {
        // Nobody takes from an aborted queue: refuse rather than hold the packet (and have it counted) for good.
        av_packet_free(&node);
        return -1;
    }
    mPackets.push_back(node);
    mCondition.notify_one();
    return 0;
}

int NQPacketQueue::get(AVPacket* packet, bool block) {
    std::unique_lock lock(mLock);
    for (;;) {
        // Tested before the deque, so an abort wins even while packets are queued.
        if (mAbortRequest) {
            return -1;
        }
        if (!mPackets.empty()) {
            AVPacket* node = mPackets.front();
            mPackets.pop_front();
            lock.unlock();
            av_packet_unref(packet);
            if (isMarker(node)) {
                packet->data = node->data;
                packet->size = 0;
                node->data = nullptr;
            } else {
                av_packet_move_ref(packet, node);
            }
            av_packet_free(&node);
            return 1;
        }
        if (!block) {
            return 0;
        }
        // Loops back after waking, since the wake may be spurious or a flush may have emptied the
        // deque.
        mCondition.wait(lock);
    }
}

int NQPacketQueue::size() const {
    std::lock_guard lock(mLock);
    return static_cast<int>(mPackets.size());
}

bool NQPacketQueue::flush() {
    std::deque<AVPacket*> dropped;
    {
        std::lock_guard lock(mLock);
        // Swapping under the lock lets the packets be freed outside it.
        dropped.swap(mPackets);
    }
    bool hadEnd = false;
    for (AVPacket* packet : dropped) {
        hadEnd = hadEnd || isEnd(packet);
        freeQueued(packet);
    }
    return hadEnd;
}

void NQPacketQueue::abort() {
    std::lock_guard lock(mLock);
    mAbortRequest = true;
    mCondition.notify_all();
}
