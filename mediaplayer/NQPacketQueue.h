#pragma once

// NQPacketQueue: FIFO of compressed packets between the cache thread and one decoder, with a blocking take.
//
// Markers: the FLUSH and END packets carry no payload; they are known by their data pointer, one of the two
// constant texts below, and are stored and handed out by that pointer only (never duplicated or freed).
// Ownership: put() makes the queue hold its own reference of the payload; a packet taken out belongs to the
// taker, who unreferences it (av_packet_unref).
//
// Thread: one producer and one consumer at a time; size, flush and abort from any thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

struct AVPacket;

class NQPacketQueue {
public:
    static const std::uint8_t* const kFlushData; // "FLUSH"
    static const std::uint8_t* const kEndData;   // "END"
    static bool isFlush(const AVPacket* packet);
    static bool isEnd(const AVPacket* packet);
    static bool isMarker(const AVPacket* packet);
    // Fills `packet` (a blank one) as the FLUSH or END marker.
    static void makeFlush(AVPacket* packet);
    static void makeEnd(AVPacket* packet);

    NQPacketQueue() = default;
    ~NQPacketQueue();
    NQPacketQueue(const NQPacketQueue&) = delete;
    NQPacketQueue& operator=(const NQPacketQueue&) = delete;

    // 0, or -1 when the payload cannot be referenced, no node can be allocated or the queue was aborted (the
    // caller keeps its packet).
    int put(const AVPacket* packet);
    // 1 a packet was moved into `packet`, 0 empty and not blocking, -1 aborted.
    int get(AVPacket* packet, bool block);
    int size() const;
    // Drops every queued packet; the abort flag stays. Answers whether an END marker was among them.
    bool flush();
    // From now on every take answers -1; a blocked take wakes.
    void abort();

private:
    mutable std::mutex mLock;
    std::condition_variable mCondition; // mLock; signalled by put and abort
    std::deque<AVPacket*> mPackets;     // mLock
    bool mAbortRequest = false;         // mLock
};
