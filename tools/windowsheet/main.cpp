// windowsheet: the program's windows that show skin pictures with words, as
// they are drawn on this screen, side by side in one picture, to look the
// skin over in its places. Run at QT_SCALE_FACTOR=2 it shows what a 2x screen
// shows.
//
//   windowsheet <sheet.png> [--translation <file.qm>]
//   windowsheet --join <sheet.png> <part.png>...      (one below the other)
//
// With --translation the windows are in that language, texts and pictures, as
// the program shows them when it loads the translation. Works in a scratch
// working directory with its own home folder; no site or server is needed.

#include "editor/vlAddText.h"
#include "editor/vlCavas.h"
#include "editor/vlRazorDialog.h"
#include "elements/vlAddElement.h"
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "photos/vlSelectFiles.h"
#include "site/vlLogin.h"
#include "site/vlNewAlbums.h"
#include "ui/vlMainWnd.h"
#include "ui/vlProgram.h"
#include "ui/vlToolPanel.h"
#include "update/vlUpdate.h"
#include "upload/vlUploadAgainBox.h"
#include "upload/vlUploadComplete.h"
#include "upload/vlUploadFailed.h"
#include "viewer/vlPhotoInfo.h"
#include "viewer/vlPlayer.h"
#include "widgets/vlMessageBox.h"
#include "widgets/vlSkinPicture.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTranslator>

#include <functional>
#include <memory>

namespace {

// One grabbed window and the label written above it on the sheet.
struct Shot
{
    QString title;
    // writeSheet() resets its device pixel ratio to 1 so it is drawn pixel for pixel.
    QImage image; // device pixels
};

// Runs the event loop for `ms` milliseconds so a shown window can lay out, load and paint before
// it is grabbed.
void settle(int ms = 150)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Shows a window without running its own event loop, grabs it and closes it.
Shot grab(const QString &title, QWidget *w)
{
    // The window has to be shown for grab() to capture what it paints; close() afterwards means
    // the caller must show it again to keep it open.
    w->show();
    settle();
    Shot s {title, w->grab().toImage()};
    w->close();
    return s;
}

QString translated(const char *context, const char *text)
{
    // With no translator installed this returns `text` itself, so the English run shows the source
    // strings.
    return QCoreApplication::translate(context, text);
}

// Lays shots out left to right in rows of 1700 logical pixels, all sizes in device pixels: at
// ratio 2 the margin is 24, the label strip 36 and the width 3400.
bool writeSheet(const QList<Shot> &shots, const QString &file, qreal ratio)
{
    const int margin = int(12 * ratio), label = int(18 * ratio), width = int(1700 * ratio);
    QList<QRect> places;
    int x = margin, y = margin, rowHeight = 0;
    for (const Shot &s : shots) {
        const QSize size = s.image.size();
        // A shot that would overflow starts a new row unless it is the first in its row, so one
        // wider than the sheet gets a row of its own and is cut at the right edge. Example: x 1000
        // plus 800 wide is over 1700, so it wraps.
        if (x + size.width() > width && x > margin) {
            x = margin;
            y += rowHeight + margin;
            rowHeight = 0;
        }
        // Each place includes the label strip above the image, which is why rows grow by the label
        // height too.
        places << QRect(QPoint(x, y), size + QSize(0, label));
        x += size.width() + margin;
        rowHeight = std::max(rowHeight, size.height() + label);
    }
    // The height ends one margin below the last row; with no shots it is just two margins.
    QImage sheet(width, y + rowHeight + margin, QImage::Format_RGB32);
    sheet.fill(QColor(60, 60, 64));
    QPainter p(&sheet);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(int(12 * ratio));
    p.setFont(f);
    p.setPen(Qt::white);
    for (int i = 0; i < shots.size(); ++i) {
        QImage image = shots[i].image;
        // Left at the grabbed ratio, drawImage would draw it at its logical size, smaller than the
        // place reserved for it in device pixels.
        image.setDevicePixelRatio(1);
        // The baseline sits 13 logical pixels into the 18 pixel label strip.
        p.drawText(places[i].topLeft() + QPoint(0, int(13 * ratio)), shots[i].title);
        p.drawImage(places[i].topLeft() + QPoint(0, label), image);
    }
    p.end();
    return sheet.save(file);
}

int join(const QStringList &args)
{
    QList<QImage> parts;
    int w = 0, h = 0;
    for (const QString &a : args.mid(1)) {
        QImage part(a);
        // Any unreadable part ends the run before anything is written.
        if (part.isNull()) {
            QTextStream(stderr) << "windowsheet: cannot read " << a << "\n";
            return 1;
        }
        w = std::max(w, part.width());
        h += part.height();
        parts << part;
    }
    QImage sheet(w, h, QImage::Format_RGB32);
    sheet.fill(QColor(60, 60, 64));
    QPainter p(&sheet);
    int y = 0;
    for (const QImage &part : std::as_const(parts)) {
        p.drawImage(0, y, part);
        y += part.height();
    }
    p.end();
    return sheet.save(args.first()) ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // A scratch home and working directory: the program keeps its files there.
    QTemporaryDir scratch;
    // Set before QApplication exists so the program's home and configuration paths point into the
    // scratch folder.
    qputenv("HOME", QFile::encodeName(scratch.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.path() + QStringLiteral("/config")));
    // Offscreen unless the caller chose a platform, so the tool runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setPalette(QPalette(QColor(147, 203, 233)));
    QStringList args = app.arguments().mid(1);
    // --join needs an output and at least one part, and is checked before --translation is looked
    // for.
    if (args.size() >= 3 && args.first() == QLatin1String("--join"))
        return join(args.mid(1));

    QString qm;
    // --translation may stand anywhere; it and its file are removed so only the sheet path is
    // left. A trailing --translation without a file stays in args and fails the usage check.
    const int t = int(args.indexOf(QStringLiteral("--translation")));
    if (t >= 0 && t + 1 < args.size()) {
        // Made absolute before the working directory changes to the scratch folder.
        qm = QFileInfo(args[t + 1]).absoluteFilePath();
        args.remove(t, 2);
    }
    if (args.size() != 1) {
        QTextStream(stderr) << "usage: windowsheet <sheet.png> [--translation <file.qm>]\n"
                               "       windowsheet --join <sheet.png> <part.png>...\n";
        return 2;
    }
    // Absolute for the same reason; a relative path would land in the scratch folder, which is
    // removed at exit.
    const QString sheetFile = QFileInfo(args.first()).absoluteFilePath();
    QDir::setCurrent(scratch.path());
    QDir().mkpath(QStringLiteral("data"));
    QDir().mkpath(QStringLiteral("Desktop/Holiday"));
    QDir().mkpath(QStringLiteral("Elements/Stars"));

    // Loaded the program's own way, from tr/ of the working directory.
    QTranslator translator, qtTranslator;
    // The translators live in main's scope so they stay alive while the windows use them.
    if (!qm.isEmpty()) {
        QDir().mkpath(QStringLiteral("tr"));
        // A failed copy and a failed install are both reported as an unreadable file and end the
        // run with 1.
        if (!QFile::copy(qm, QStringLiteral("tr/velmora_zh.qm"))
            || !vlProgram::installTranslation(translator, qtTranslator)) {
            QTextStream(stderr) << "windowsheet: cannot read " << qm << "\n";
            return 1;
        }
    }

    // A photo to edit, look at and ask about.
    QImage photo(1200, 800, QImage::Format_RGB32);
    {
        QPainter p(&photo);
        // Vertical gradient over the photo's full 800 pixel height.
        QLinearGradient sky(0, 0, 0, 800);
        sky.setColorAt(0, QColor(90, 150, 220));
        sky.setColorAt(0.6, QColor(230, 200, 150));
        sky.setColorAt(1, QColor(60, 110, 60));
        p.fillRect(photo.rect(), sky);
    }
    const QString photoPath = QDir::current().filePath(QStringLiteral("Lavender fields at dawn.jpg"));
    photo.save(photoPath, "JPEG", 90);

    // 2 under QT_SCALE_FACTOR=2; writeSheet() scales its margins and width by it.
    const qreal ratio = app.devicePixelRatio();
    QList<Shot> shots;

    auto *window = new vlMainWnd;
    // Set while windows exist and reset to null before the window is deleted.
    g_mainWnd = window;
    shots << grab(QStringLiteral("main window"), window);
    // Shown again because grab() closed it.
    window->show();
    window->panel()->slot_loginStateChanged(true);
    window->photoList()->addFiles({QFileInfo(photoPath)}, false);
    vlFileNode *node = window->photoList()->node(0);
    QElapsedTimer wait;
    wait.start();
    // Waits up to five seconds for the thumbnail, then grabs whatever is there.
    while (node->thumbnail().isNull() && wait.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    shots << grab(QStringLiteral("main window, signed in, a photo"), window);
    // Shown again so the parent stays open under the dialogs that follow.
    window->show();

    {
        // Each dialog sits in its own block, so it is destroyed after its grab and before the next
        // one is built; its texts go through the program's translation contexts to match a loaded
        // translation.
        vlMessageBox box(vlMessageBox::OK | vlMessageBox::Cancel, translated("vlMessageBox", "Tips"),
                         translated("vlMainWnd", "Do you want clear all photo?"), window);
        shots << grab(QStringLiteral("message box"), &box);
    }
    {
        vlMessageBox box(vlMessageBox::OK | vlMessageBox::Cancel, translated("vlMainWnd", "Tips"),
                         translated("vlMainWnd", "Do you want upload photos next time?"), window);
        // These buttons get their pictures from resources in place of the box's own.
        box.setButtonImages(vlMessageBox::OK, QStringLiteral(":/Resources/autoLoad.png"),
                            QStringLiteral(":/Resources/autoLoad_hover.png"));
        box.setButtonImages(vlMessageBox::Cancel, QStringLiteral(":/Resources/noLoad.png"),
                            QStringLiteral(":/Resources/noLoad_hover.png"));
        shots << grab(QStringLiteral("close question"), &box);
    }
    {
        vlLogin login(window);
        shots << grab(QStringLiteral("login"), &login);
    }
    {
        vlNewAlbums albums(QStringLiteral("http://127.0.0.1:9/"), 1, window);
        shots << grab(QStringLiteral("create album"), &albums);
    }
    {
        vlUploadAgainBox again(node, window);
        again.setUploadedBefore(QStringLiteral("Provence"), QDate(2024, 7, 14));
        shots << grab(QStringLiteral("upload again"), &again);
    }
    {
        vlUploadFailed failed(window);
        failed.setCounts(3, 2);
        shots << grab(QStringLiteral("upload failed"), &failed);
    }
    {
        vlUploadComplete complete(3, QStringLiteral("Provence"), window);
        shots << grab(QStringLiteral("upload complete"), &complete);
    }
    {
        vlSelectFiles select(window);
        shots << grab(QStringLiteral("select files"), &select);
    }
    {
        vlPhotoInfo info(window);
        info.setPhoto(node);
        shots << grab(QStringLiteral("photo info"), &info);
    }
    {
        // The tool dialogs take the editor as parent; at the block's end they are destroyed in
        // reverse order, the editor last.
        vlCavas editor(node, window, QStringLiteral("demo@velmora.test"));
        shots << grab(QStringLiteral("editor"), &editor);
        vlAddText text(&editor);
        shots << grab(QStringLiteral("add text"), &text);
        // Sized like the generated photo, 1200 by 800.
        vlRazorDialog crop(1200, 800, &editor);
        shots << grab(QStringLiteral("crop"), &crop);
        vlAddElement elements(&editor);
        shots << grab(QStringLiteral("stickers"), &elements);
    }
    {
        vlUpdate update(QStringLiteral("element"), QStringLiteral("Elements/new"), window);
        shots << grab(QStringLiteral("update"), &update);
    }
    {
        vlPlayer player(window, {QPointer<vlFileNode>(node)});
        // Sized and set to no window state so the slideshow is grabbed as a 900 by 600 window.
        player.resize(900, 600);
        player.setWindowState(Qt::WindowNoState);
        shots << grab(QStringLiteral("slideshow"), &player);
    }

    g_mainWnd = nullptr;
    delete window;
    // The sheet is written only after every window is gone; a failed write ends with 1.
    if (!writeSheet(shots, sheetFile, ratio)) {
        QTextStream(stderr) << "windowsheet: cannot write " << sheetFile << "\n";
        return 1;
    }
    return 0;
}
