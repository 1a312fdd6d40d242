// velmora-devsite: the local stand-in of the photo site and of the storage
// service, for development and tests.

#include "tools/devsite/vlDevOptions.h"
#include "tools/devsite/vlHttpServer.h"
#include "tools/devsite/vlSiteRouter.h"
#include "tools/devsite/vlTermSignal.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-devsite"));

    vlDevOptions options;
    QString error;
    if (!options.parse(QCoreApplication::arguments(), &error)) {
        const bool help = error.startsWith(QLatin1String("Usage"));
        std::fprintf(help ? stdout : stderr, "%s\n", qPrintable(error));
        return help ? 0 : 2;
    }

    std::unique_ptr<QTemporaryDir> tempDir;
    QString dataDir = options.dataDir;
    if (dataDir.isEmpty()) {
        tempDir = std::make_unique<QTemporaryDir>();
        if (!tempDir->isValid()) {
            std::fprintf(stderr, "velmora-devsite: cannot make a temporary data folder\n");
            return 1;
        }
        dataDir = tempDir->path();
    }

    vlSiteRouter router(options, dataDir);
    if (!router.init(&error)) {
        std::fprintf(stderr, "velmora-devsite: %s\n", qPrintable(error));
        return 1;
    }
    vlHttpServer server([&router](vlHttpRequest &request) { return router.handle(request); },
                        [&router](qint64 bytes) { return router.linkDelayMs(bytes); }, router.spillDir());
    if (!server.listen(options.port)) {
        std::fprintf(stderr, "velmora-devsite: cannot listen on 127.0.0.1:%u: %s\n", unsigned(options.port),
                     qPrintable(server.errorString()));
        return 1;
    }

    vlTermSignal term;
    QObject::connect(&term, &vlTermSignal::sig_terminate, &app, &QCoreApplication::quit);

    std::printf("listening on 127.0.0.1:%u\n", unsigned(server.port()));
    std::fflush(stdout);
    return app.exec();
}
