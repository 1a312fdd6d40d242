#pragma once

#include "tools/devsite/vlHttpRequest.h"
#include "tools/devsite/vlHttpResponse.h"

#include <QString>

class vlDevDatabase;
class vlStorageService;

// The site's plain HTML pages that the program opens in the browser, and the
// album pages that show what was uploaded. Always UTF-8.
class vlHtmlPages
{
public:
    vlHtmlPages(vlDevDatabase &db, vlStorageService &storage);

    vlHttpResponse handle(const vlHttpRequest &request);

private:
    vlHttpResponse home() const;
    vlHttpResponse registration(const vlHttpRequest &request);
    vlHttpResponse help() const;
    vlHttpResponse foundPassword() const;
    vlHttpResponse printPage() const;
    vlHttpResponse albumPage(const vlHttpRequest &request) const;
    vlHttpResponse notFound() const;

    static QString page(const QString &title, const QString &content);
    static QString esc(const QString &text);
    QString photoFigure(const QString &path, const QString &name, const QString &caption) const;

    vlDevDatabase &m_db;
    vlStorageService &m_storage;
};
