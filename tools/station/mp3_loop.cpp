/*
 * Cuts a run of whole MP3 frames out of a file by stepping from header to header, since padding
 * makes frame lengths differ by a byte. Each header gives the length that leads to the next.
 */
#include "mp3_loop.h"

#include <array>
#include <stdexcept>

namespace station {
namespace {

struct FrameHeader {
    int bytes = 0;
    int bitrate = 0;
    int sampleRate = 0;
};

// Reads an MPEG-1 layer III frame header at `at`; bytes 0 when there is none.
FrameHeader readHeader(const QByteArray& file, qsizetype at) {
    // In kbit/s. Indexes 0 and 15 stand for no fixed rate, so their zeros make the header count as
    // unreadable.
    static constexpr std::array<int, 16> kBitrates = {0,   32,  40,  48,  56,  64,  80,  96,
                                                      112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr std::array<int, 4> kRates = {44100, 48000, 32000, 0};
    if (at + 4 > file.size())
        return {};
    // char may be signed; without the cast 0xFF could compare as -1.
    const auto b = [&](qsizetype i) { return quint8(file.at(at + i)); };
    // Sync, MPEG-1, layer III.
    if (b(0) != 0xFF || (b(1) & 0xFE) != 0xFA)
        return {};
    const int bitrate = kBitrates[std::size_t(b(2) >> 4)] * 1000;
    const int rate = kRates[std::size_t((b(2) >> 2) & 3)];
    if (bitrate == 0 || rate == 0)
        return {};
    const int padding = (b(2) >> 1) & 1;
    // At 128000 bit/s and 44100 Hz this is 417 bytes, or 418 with padding.
    return {144 * bitrate / rate + padding, bitrate, rate};
}

} // namespace

Mp3Loop Mp3Loop::cut(const QByteArray& file, int first, int frames) {
    qsizetype at = 0;
    qsizetype start = -1;
    int index = 0;
    FrameHeader header;
    while (index < first + frames) {
        header = readHeader(file, at);
        if (header.bytes == 0)
            throw std::runtime_error("not a plain MPEG-1 layer III file, or too short: frame " +
                                     std::to_string(index) + " at byte " + std::to_string(at));
        if (index == first)
            start = at;
        at += header.bytes;
        ++index;
    }
    Mp3Loop loop;
    loop.data = file.mid(start, at - start);
    // A frame holds 1152 samples: 1536 frames at 44100 Hz last about 40.1 s.
    loop.seconds = double(frames) * 1152.0 / header.sampleRate;
    loop.bitrate = header.bitrate;
    return loop;
}

} // namespace station
