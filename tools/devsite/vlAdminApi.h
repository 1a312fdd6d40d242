#pragma once

#include "tools/devsite/vlHttpRequest.h"
#include "tools/devsite/vlHttpResponse.h"

#include <QJsonObject>
#include <QStringList>

class vlDevDatabase;
class vlFaultInjector;
class vlRequestLog;

// The test facilities under "/_admin/": the request log, fault injection and
// a look at the stored data. Answers JSON; loopback peers only.
class vlAdminApi
{
public:
    vlAdminApi(vlRequestLog &log, vlFaultInjector &faults, vlDevDatabase &db, QStringList targets,
               QJsonObject info);

    vlHttpResponse handle(const vlHttpRequest &request);

private:
    vlRequestLog &m_log;
    vlFaultInjector &m_faults;
    vlDevDatabase &m_db;
    QStringList m_targets;
    QJsonObject m_info;
};
