#include "viewer/vlPlayer.h"

#include "photos/vlFileNode.h"
#include "photos/vlPhotoFormats.h"
#include "widgets/vlSkinPicture.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int kFirstTickMs = 1000;
constexpr int kDefaultIntervalMs = 3000;

} // namespace

vlPlayer::vlPlayer(QWidget *parent, const QList<QPointer<vlFileNode>> &nodes)
    : QDialog(parent)
    , m_nodes(nodes)
{
    m_ui.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    m_ui.label->setText(tr("Speed:"));

    // Filled first, then connected: the filling itself is no speed change.
    for (int s = 1; s <= 5; ++s)
        m_ui.cbxSpeed->addItem(QString::number(s));
    m_ui.cbxSpeed->setCurrentIndex(2);
    connect(m_ui.cbxSpeed, &QComboBox::currentIndexChanged, this, &vlPlayer::on_cbxSpeed_textChanged);

    m_ui.lblLogo->setPixmap(
        vlSkinPicture::pixmap(QStringLiteral(":/Resources/logo.png"), devicePixelRatioF()));
    const struct
    {
        vlPushButton *button;
        const char *picture;
        void (vlPlayer::*slot)();
    } buttons[] = {
        {m_ui.btnPre, "pre", &vlPlayer::on_btnPre_clicked},
        {m_ui.btnPlay, "play", &vlPlayer::on_btnPlay_clicked},
        {m_ui.btnPause, "pause", &vlPlayer::on_btnPause_clicked},
        {m_ui.btnNext, "next", &vlPlayer::on_btnNext_clicked},
        {m_ui.btnExit, "exit", &vlPlayer::on_btnExit_clicked},
    };
    for (const auto &b : buttons) {
        const QString name = QLatin1String(b.picture);
        b.button->setImages(QStringLiteral(":/Resources/") + name + QStringLiteral(".png"),
                            QStringLiteral(":/Resources/") + name + QStringLiteral("_hover.png"));
        b.button->setCursor(Qt::PointingHandCursor);
        connect(b.button, &vlPushButton::Clicked, this, b.slot);
    }

    // A photo removed from its list while it is on screen goes black at once.
    for (const QPointer<vlFileNode> &node : m_nodes) {
        if (node) {
            connect(node, &QObject::destroyed, this, [this] {
                if (m_index >= 0 && m_index < m_nodes.size() && !m_nodes.at(m_index))
                    showCurrent();
            });
        }
    }

    m_timer = new QTimer(this);
    m_timer->setInterval(kFirstTickMs);
    connect(m_timer, &QTimer::timeout, this, &vlPlayer::slot_timeOut);
    m_timer->start();
    // Maximized from its first showing. Shown by exec(), not here: Qt makes a
    // dialog modal only when exec() itself shows it. The screen's work area
    // too, for a desktop without a window manager to apply the state.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);
}

void vlPlayer::showCurrent()
{
    const qsizetype count = m_nodes.size();
    if (count == 0 || m_index < 0 || m_index >= count)
        return;
    m_ui.lblNo->setText(QString::number(m_index + 1) + QLatin1Char('/') + QString::number(count));
    // A photo removed from its list, or whose file has gone, shows black
    // without a name.
    const vlFileNode *node = m_nodes.at(m_index);
    const QString path = node ? node->absoluteFilePath() : QString();
    const bool there = !path.isEmpty() && QFileInfo::exists(path);
    m_ui.lblName->setText(there ? vlPhotoFormats::shownName(node->displayName()) : QString());
    m_ui.paintWnd->setImagePath(there ? path : QString());
}

void vlPlayer::slot_timeOut()
{
    if (m_firstTick) {
        m_timer->setInterval(kDefaultIntervalMs);
        m_firstTick = false;
    }
    on_btnNext_clicked();
}

void vlPlayer::on_btnPre_clicked()
{
    const int count = int(m_nodes.size());
    if (count == 0)
        return;
    // Before the first photo, "previous" means the last one.
    m_index = m_index < 0 ? count - 1 : (m_index - 1 + count) % count;
    showCurrent();
}

void vlPlayer::on_btnNext_clicked()
{
    const int count = int(m_nodes.size());
    if (count == 0)
        return;
    m_index = (m_index + 1) % count;
    showCurrent();
}

void vlPlayer::on_btnPlay_clicked()
{
    m_timer->start();
}

void vlPlayer::on_btnPause_clicked()
{
    m_timer->stop();
}

void vlPlayer::on_cbxSpeed_textChanged(int)
{
    const int seconds = m_ui.cbxSpeed->currentText().toInt();
    if (seconds > 0)
        m_timer->start(seconds * 1000);
}

void vlPlayer::on_btnExit_clicked()
{
    close();
}

void vlPlayer::mousePressEvent(QMouseEvent *event)
{
    // Presses on the buttons and the speed box stay with them; anything else,
    // the picture included, ends the show.
    event->accept();
    close();
}
