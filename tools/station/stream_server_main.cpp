// Serves the generated test audio as two endless live streams on 127.0.0.1, for trying the
// player by hand and for the playback benchmark:
//   velmora_stream_server [PORT] [AUDIO_DIR]
// Mounts: /stream.mp3 (128 kbit/s MP3) and /stream.ogg (Ogg Vorbis), each a 10 s loop.
#include "stream_server.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const quint16 port = args.size() > 1 ? quint16(args[1].toUInt()) : 8766;
    const QString dir = args.size() > 2 ? args[2] : QStringLiteral(VELMORA_STREAM_AUDIO_DIR);

    StreamServer server;
    const QString mp3 = dir + QStringLiteral("/stream.mp3");
    const QString ogg = dir + QStringLiteral("/stream.ogg");
    if (!server.addMountFromFile("/stream.mp3", mp3, "audio/mpeg", 128000.0 / 8) ||
        !server.addMountFromFile("/stream.ogg", ogg, "audio/ogg",
                                 StreamServer::rateOf(QFileInfo(ogg).size(), 10.0), true)) {
        std::fprintf(stderr, "cannot read the stream audio in %s\n", qPrintable(dir));
        return 1;
    }
    if (!server.listen(port)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("%s\n%s\n", qPrintable(server.url("/stream.mp3")),
                qPrintable(server.url("/stream.ogg")));
    std::fflush(stdout);
    return app.exec();
}
