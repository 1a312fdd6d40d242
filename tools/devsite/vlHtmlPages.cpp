/*
 * Builds the site's HTML pages from the database and the storage service. handle routes each
 * request by exact path to one page method, and the pages pass their content through page, which
 * adds the shared head, header links and title. Registration is the only page that writes, through
 * registerMember; the rest only read albums, photos and members. Text from the database or the
 * request is escaped with esc before it goes into markup, while page and photoFigure insert their
 * content and caption arguments as given.
 */
#include "tools/devsite/vlHtmlPages.h"

#include "tools/devsite/vlDevDatabase.h"
#include "tools/devsite/vlQueryString.h"
#include "tools/devsite/vlStorageService.h"

namespace {

// One row of the print table. Sizes are listed in rising order of minimum, and printPage keeps the
// last size a photo meets, so where two sizes share a minimum the later name wins.
struct PrintSize
{
    const char *name;
    int longSide;
    int shortSide;
};

// Print sizes and the smallest photo that prints well at each.
constexpr PrintSize printSizes[] = {
    {"5S", 800, 600},    {"6S", 1024, 768},   {"Full 6S", 1024, 768}, {"7S", 1280, 960},
    {"8S", 1280, 960},   {"10S", 1600, 1200}, {"12S", 1600, 1200},    {"16S", 2048, 1953},
    {"18S", 2048, 1953}, {"20S", 2048, 1953}, {"24S", 3600, 2400},    {"30S", 3600, 2400},
    {"40S", 3600, 2400},
};

} // namespace

vlHtmlPages::vlHtmlPages(vlDevDatabase &db, vlStorageService &storage)
    : m_db(db)
    , m_storage(storage)
{
}

QString vlHtmlPages::esc(const QString &text)
{
    // Qt's toHtmlEscaped turns <, >, & and " into entities, enough for element text and
    // double-quoted attributes.
    return text.toHtmlEscaped();
}

QString vlHtmlPages::page(const QString &title, const QString &content)
{
    // The title is escaped here but the content goes in as given, so callers escape their own
    // text. The two-argument arg fills %1 and %2 in one pass, so a "%2" typed into a title is not
    // replaced by the content.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
               "<title>%1 - Velmora</title>\n<style>\n"
               "body{font-family:sans-serif;margin:0;color:#222;background:#ebf0f7}\n"
               "header{background:#19a4df;color:#fff;padding:12px 24px}\n"
               "header a{color:#fff;margin-right:16px;text-decoration:none}\n"
               "main{padding:16px 24px;max-width:1100px}\n"
               "table{border-collapse:collapse;background:#fff}\n"
               "td,th{border:1px solid #c8d3e0;padding:4px 8px;text-align:left}\n"
               "figure{display:inline-block;margin:8px;background:#fff;padding:6px;vertical-align:top}\n"
               "figure img{max-width:240px;max-height:240px;display:block}\n"
               "figcaption{font-size:12px;max-width:240px}\n"
               ".note{color:#555}\n.error{color:#c00}\n"
               "</style>\n</head>\n<body>\n<header><strong>Velmora</strong> &nbsp; "
               "<a href=\"/\">Home</a><a href=\"/reg.jsp\">Register</a><a "
               "href=\"/help/help.jsp\">Help</a>"
               "<a href=\"/photo/photo_note.jsp\">Prints</a></header>\n<main>\n<h1>%1</h1>\n%2</main>\n"
               "</body>\n</html>\n")
        .arg(esc(title), content);
}

vlHttpResponse vlHtmlPages::handle(const vlHttpRequest &request)
{
    // Paths are compared byte for byte; the query is kept apart in rawQuery, which albumPage
    // reads.
    const QByteArray &path = request.path;
    const bool get = request.method == "GET" || request.method == "HEAD";
    // Registration is checked before the method test because it is the only page that accepts
    // POST.
    if (path == "/reg.jsp" && (get || request.method == "POST"))
        return registration(request);
    // Any other method gets 405 before the path is looked at, so a POST to an unknown path gets
    // 405, not 404.
    if (!get) {
        vlHttpResponse r = vlHttpResponse::error(405, "method not allowed");
        r.setHeader("Allow", "GET, HEAD");
        return r;
    }
    if (path == "/" || path == "/index.jsp")
        return home();
    if (path == "/help/help.jsp")
        return help();
    if (path == "/foundPassword.jsp")
        return foundPassword();
    if (path == "/photo/photo_note.jsp")
        return printPage();
    if (path == "/album.jsp")
        return albumPage(request);
    // A bare error rather than the HTML not-found page.
    if (path == "/favicon.ico")
        return vlHttpResponse::error(404, "no icon");
    return notFound();
}

vlHttpResponse vlHtmlPages::home() const
{
    QString content = QStringLiteral(
        "<p>The photo site of the Velmora desktop uploader, running locally. Members sign in with the "
        "program, create albums and upload their photos; the albums are listed below.</p>\n");
    const QList<vlDevDatabase::Album> albums = m_db.allAlbums();
    // With no album the table is left out entirely.
    if (albums.isEmpty()) {
        content += QStringLiteral("<p class=\"note\">No album yet.</p>\n");
        return vlHttpResponse::html(page(QStringLiteral("Albums"), content));
    }
    content += QStringLiteral("<table>\n<tr><th>Album</th><th>Member</th><th>Photos</th><th>Date</th>"
                              "<th>Visibility</th></tr>\n");
    for (const vlDevDatabase::Album &a : albums) {
        // The Photos column counts the photos registered now through photosOf, not the album's
        // stored count. A permit of 2 shows as private and any other value as public.
        content += QStringLiteral("<tr><td><a href=\"/album.jsp?id=%1\">%2</a></td><td>%3</td><td>%4</td>"
                                  "<td>%5</td><td>%6</td></tr>\n")
                       .arg(a.id)
                       .arg(esc(a.name), esc(m_db.memberEmail(a.memberId)),
                            QString::number(m_db.photosOf(a.id).size()), esc(a.dateStr),
                            a.permit == 2 ? QStringLiteral("private") : QStringLiteral("public"));
    }
    content += QStringLiteral("</table>\n");
    return vlHttpResponse::html(page(QStringLiteral("Albums"), content));
}

vlHttpResponse vlHtmlPages::registration(const vlHttpRequest &request)
{
    QString message;
    QString email;
    if (request.method == "POST") {
        // Forms over 64 KiB are refused before they are parsed.
        if (request.body->size() > 64 * 1024)
            return vlHttpResponse::error(413, "form too large");
        const vlQueryString form(request.body->bytes());
        email = form.value(QStringLiteral("email")).trimmed();
        const QString password = form.value(QStringLiteral("password"));
        // The e-mail must have an '@' with something on both sides and must hold no colon, which
        // is the separator of the command-line e-mail:password form.
        const qsizetype at = email.indexOf(QLatin1Char('@'));
        // Checks run in order and only the first failure is reported. registerMember returns 0
        // both for a taken e-mail and for a database failure, and both show as already registered.
        if (at <= 0 || at == email.size() - 1 || email.contains(QLatin1Char(':')))
            message = QStringLiteral("<p class=\"error\">Please enter a valid e-mail address.</p>\n");
        else if (password.isEmpty())
            message = QStringLiteral("<p class=\"error\">Please choose a password.</p>\n");
        else if (password != form.value(QStringLiteral("password2")))
            message = QStringLiteral("<p class=\"error\">The two passwords differ.</p>\n");
        else if (m_db.registerMember(email, password) <= 0)
            message = QStringLiteral("<p class=\"error\">This e-mail address is already registered.</p>\n");
        else
            return vlHttpResponse::html(
                page(QStringLiteral("Welcome"),
                     QStringLiteral("<p>%1 is now a member. Sign in with the Velmora program to upload "
                                    "photos.</p>\n<p><a href=\"/\">Back to the albums</a></p>\n")
                         .arg(esc(email))));
    }
    // Shown for GET and after a failed POST, with the entered e-mail put back escaped; the
    // passwords are never put back.
    const QString form
        = QStringLiteral("<form method=\"post\" action=\"/reg.jsp\">\n<table>\n"
                         "<tr><td><label for=\"email\">E-mail</label></td><td><input id=\"email\" "
                         "name=\"email\" "
                         "type=\"email\" value=\"%1\" required></td></tr>\n"
                         "<tr><td><label for=\"password\">Password</label></td><td><input id=\"password\" "
                         "name=\"password\" type=\"password\" required></td></tr>\n"
                         "<tr><td><label for=\"password2\">Repeat password</label></td><td><input "
                         "id=\"password2\" name=\"password2\" type=\"password\" required></td></tr>\n"
                         "</table>\n<p><button type=\"submit\">Register</button></p>\n</form>\n")
              .arg(esc(email));
    return vlHttpResponse::html(page(QStringLiteral("Register"), message + form));
}

vlHttpResponse vlHtmlPages::help() const
{
    const QString content = QStringLiteral(
        "<h2>Signing in</h2>\n<p>Start the Velmora program and sign in with the e-mail address and "
        "password "
        "of your membership. Tick \"remember\" to be signed in automatically at the next start.</p>\n"
        "<h2>Gathering photos</h2>\n<p>Add JPEG photos with the selection dialog, by dropping files or "
        "folders on the list, or by pasting them. Up to 500 photos fit in the list.</p>\n"
        "<h2>Uploading</h2>\n<p>Choose an album, or create one with <em>Create Album</em>, then press "
        "the "
        "upload button. Photos larger than 1 MiB are re-encoded before they are sent. Photos that fail "
        "can "
        "be uploaded again from the dialog shown at the end.</p>\n"
        "<h2>Albums</h2>\n<p>An album holds at most 500 photos. Public albums can be seen by everybody, "
        "private albums only by their owner.</p>\n");
    return vlHttpResponse::html(page(QStringLiteral("Help"), content));
}

vlHttpResponse vlHtmlPages::foundPassword() const
{
    const QString content = QStringLiteral(
        "<p>This local site sends no e-mail, so a forgotten password cannot be mailed to you.</p>\n"
        "<p>Members named on the site's command line get their password from there: start the site again "
        "with <code>--member e-mail:new-password</code> to set a new one. Members who registered on the "
        "<a href=\"/reg.jsp\">registration page</a> can register again with another e-mail "
        "address.</p>\n");
    return vlHttpResponse::html(page(QStringLiteral("Forgotten password"), content));
}

QString vlHtmlPages::photoFigure(const QString &path, const QString &name, const QString &caption) const
{
    // A photo whose file is not stored gets a caption with a note instead of an image. The caption
    // is inserted as given because callers build it with markup and escape its text themselves.
    if (!m_storage.isStored(path))
        return QStringLiteral("<figure><figcaption>%1<br><span class=\"error\">file missing from "
                              "storage</span></figcaption></figure>\n")
            .arg(caption);
    // The escaped URL fills both the link and the image source, so a click opens the stored file.
    const QString url = esc(m_storage.urlPath(path));
    return QStringLiteral("<figure><a href=\"%1\"><img src=\"%1\" alt=\"%2\" loading=\"lazy\"></a>"
                          "<figcaption>%3</figcaption></figure>\n")
        .arg(url, esc(name), caption);
}

vlHttpResponse vlHtmlPages::printPage() const
{
    QString content = QStringLiteral(
        "<p>Photographs uploaded to the site can be printed in these sizes. A photo prints well when it "
        "is "
        "at least as large as the size's minimum (long side &times; short side, in pixels).</p>\n"
        "<table>\n<tr><th>Size</th><th>Minimum</th></tr>\n");
    for (const PrintSize &s : printSizes)
        content += QStringLiteral("<tr><td>%1</td><td>%2 &times; %3</td></tr>\n")
                       .arg(QString::fromLatin1(s.name))
                       .arg(s.longSide)
                       .arg(s.shortSide);
    content += QStringLiteral("</table>\n<h2>Recent uploads</h2>\n");
    const QList<vlDevDatabase::Photo> photos = m_db.recentPhotos(24);
    if (photos.isEmpty())
        content += QStringLiteral("<p class=\"note\">No photo uploaded yet.</p>\n");
    for (const vlDevDatabase::Photo &p : photos) {
        // Comparing long side with long side makes the photo's orientation irrelevant. A 2000 ×
        // 1500 photo meets 10S and 12S (1600 × 1200) but not 16S (2048), so it prints up to 12S. A
        // photo below 800 × 600 meets none of the sizes.
        const qint64 longSide = qMax(p.width, p.height);
        const qint64 shortSide = qMin(p.width, p.height);
        QString largest;
        for (const PrintSize &s : printSizes)
            if (longSide >= s.longSide && shortSide >= s.shortSide)
                largest = QString::fromLatin1(s.name);
        const QString caption = QStringLiteral("%1<br>%2 &times; %3 px; prints up to %4")
                                    .arg(esc(p.name), QString::number(p.width), QString::number(p.height),
                                         largest.isEmpty() ? QStringLiteral("none of the sizes") : largest);
        content += photoFigure(p.path, p.name, caption);
    }
    return vlHttpResponse::html(page(QStringLiteral("Photo prints"), content));
}

vlHttpResponse vlHtmlPages::albumPage(const vlHttpRequest &request) const
{
    bool ok = false;
    // A missing or non-numeric id leaves ok false and skips the lookup. An unknown id also gives
    // nullopt, and both cases end on the not-found page.
    const qint64 id = vlQueryString(request.rawQuery).value(QStringLiteral("id")).toLongLong(&ok);
    const auto album = ok ? m_db.album(id) : std::nullopt;
    if (!album)
        return notFound();
    QString content = QStringLiteral("<p>By %1, created %2; %3.</p>\n")
                          .arg(esc(m_db.memberEmail(album->memberId)), esc(album->dateStr),
                               album->permit == 2 ? QStringLiteral("private") : QStringLiteral("public"));
    if (!album->note.isEmpty())
        content += QStringLiteral("<p>%1</p>\n").arg(esc(album->note));
    // Both counts are shown because the registered photos are counted now, while album->count
    // holds the last recount, so the two can differ.
    const QList<vlDevDatabase::Photo> photos = m_db.photosOf(album->id);
    content += QStringLiteral("<p class=\"note\">%1 photos registered; album count %2 (as of the last "
                              "recount).</p>\n")
                   .arg(QString::number(photos.size()), QString::number(album->count));
    for (const vlDevDatabase::Photo &p : photos) {
        const QString caption = QStringLiteral("%1<br>%2 &times; %3 px, %4 KiB")
                                    .arg(esc(p.name), QString::number(p.width), QString::number(p.height),
                                         QString::number(p.sizeKib));
        content += photoFigure(p.path, p.name, caption);
    }
    // The album name becomes the title and is escaped by page.
    return vlHttpResponse::html(page(album->name, content));
}

vlHttpResponse vlHtmlPages::notFound() const
{
    // The not-found page keeps the normal layout, and its status is set to 404 after it is built.
    vlHttpResponse r = vlHttpResponse::html(
        page(QStringLiteral("Page not found"),
             QStringLiteral("<p>There is no such page. <a href=\"/\">Back to the albums</a></p>\n")));
    r.status = 404;
    return r;
}
