// velmora-devsite: the local stand-in of the photo site and of the storage
// service, for development and tests.

#include "tools/devsite/vlDevCertificates.h"
#include "tools/devsite/vlDevOptions.h"
#include "tools/devsite/vlHttpServer.h"
#include "tools/devsite/vlSiteRouter.h"
#include "tools/devsite/vlTermSignal.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

// Parses the options, picks a data folder, sets up the router and certificates, then serves the
// same handlers over plain HTTP and over TLS until a terminate signal quits the event loop; each
// setup failure prints to stderr and returns 1.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-devsite"));

    vlDevOptions options;
    QString error;
    if (!options.parse(QCoreApplication::arguments(), &error)) {
        // An error text starting with Usage is treated as help and printed to stdout with exit
        // code 0; any other parse failure goes to stderr with exit code 2.
        const bool help = error.startsWith(QLatin1String("Usage"));
        std::fprintf(help ? stdout : stderr, "%s\n", qPrintable(error));
        return help ? 0 : 2;
    }

    // Created only when no data folder was given; declared before the router and servers so it
    // outlives them, and QTemporaryDir removes the folder when main returns.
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
    vlDevCertificates certificates;
    if (!certificates.init(dataDir, options.tlsFault, &error)) {
        std::fprintf(stderr, "velmora-devsite: %s\n", qPrintable(error));
        return 1;
    }
    // The same site and storage service on both ports.
    const auto handler = [&router](vlHttpRequest &request) { return router.handle(request); };
    // Both servers ask the same router for a delay in milliseconds for a given byte count, and
    // both spill into the router's folder.
    const auto gate = [&router](qint64 bytes) { return router.linkDelayMs(bytes); };
    vlHttpServer server(handler, gate, router.spillDir());
    if (!server.listen(options.port)) {
        std::fprintf(stderr, "velmora-devsite: cannot listen on 127.0.0.1:%u: %s\n", unsigned(options.port),
                     qPrintable(server.errorString()));
        return 1;
    }
    vlHttpServer tlsServer(handler, gate, router.spillDir());
    tlsServer.setTls(certificates.serverConfiguration());
    if (!tlsServer.listen(options.tlsPort)) {
        std::fprintf(stderr, "velmora-devsite: cannot listen for TLS on 127.0.0.1:%u: %s\n",
                     unsigned(options.tlsPort), qPrintable(tlsServer.errorString()));
        return 1;
    }

    vlTermSignal term;
    QObject::connect(&term, &vlTermSignal::sig_terminate, &app, &QCoreApplication::quit);

    // Ports are read back from the servers rather than taken from the options; stdout is flushed
    // so a process reading it through a pipe sees these lines before the event loop starts.
    std::printf("listening on 127.0.0.1:%u\n", unsigned(server.port()));
    std::printf("listening with TLS on 127.0.0.1:%u\n", unsigned(tlsServer.port()));
    std::printf("certificate authority %s\n", qPrintable(certificates.authorityPath()));
    std::fflush(stdout);
    return app.exec();
}
