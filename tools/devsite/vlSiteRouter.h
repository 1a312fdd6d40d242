#pragma once

#include "tools/devsite/vlDevOptions.h"
#include "tools/devsite/vlHttpRequest.h"
#include "tools/devsite/vlHttpResponse.h"

#include <QString>

#include <memory>

class vlAdminApi;
class vlDevDatabase;
class vlFaultInjector;
class vlHtmlPages;
class vlRequestLog;
class vlSiteEndpoints;
class vlStorageService;
struct vlFaultRule;

// Owns the parts of the stand-in and sends every request to the right one:
// "/_admin/" to the test facilities, "/uploadClient/" to the site interface,
// "/<bucket>/" to the storage service, everything else to the HTML pages.
// Faults planned for the target are applied here and each request is logged.
class vlSiteRouter
{
public:
    vlSiteRouter(const vlDevOptions &options, const QString &dataDir);
    ~vlSiteRouter();

    bool init(QString *error);
    vlHttpResponse handle(vlHttpRequest &request);

    QString spillDir() const;
    // A slow link (the admin throttle): how long a connection waits before
    // reading more after `bytes` came in.
    int linkDelayMs(qint64 bytes);

private:
    vlHttpResponse faultResponse(const vlFaultRule &rule, const QString &target) const;

    vlDevOptions m_options;
    QString m_dataDir;
    QString m_operatorPassword;
    std::unique_ptr<vlDevDatabase> m_db;
    std::unique_ptr<vlRequestLog> m_log;
    std::unique_ptr<vlFaultInjector> m_faults;
    std::unique_ptr<vlStorageService> m_storage;
    std::unique_ptr<vlSiteEndpoints> m_site;
    std::unique_ptr<vlHtmlPages> m_pages;
    std::unique_ptr<vlAdminApi> m_admin;
};
