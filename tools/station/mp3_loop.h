#pragma once

#include <QByteArray>
#include <QString>

namespace station {

// One loop of MP3 frames cut out of a file that holds several copies of the same audio, so that
// it can be sent round and round without a seam: sending `data` again after its end continues
// the sound where it began.
struct Mp3Loop {
    QByteArray data;
    double seconds = 0; // playing time of one loop
    int bitrate = 0;    // bits per second of the frames

    // Bytes per second at real-time pace.
    double bytesPerSecond() const { return seconds > 0 ? double(data.size()) / seconds : 0; }

    // Cuts `frames` frames starting at frame `first` out of `file` (MPEG-1 layer III, constant
    // bit rate, nothing but frames). Throws std::runtime_error when the file is not of that kind
    // or too short.
    static Mp3Loop cut(const QByteArray& file, int first, int frames);
};

} // namespace station
