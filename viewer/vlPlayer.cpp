#include "viewer/vlPlayer.h"

#include "ui_vlPlayer.h"

#include "photos/vlFileNode.h"
#include "widgets/vlSkinPicture.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int kFirstTickMs = 1000;

} // namespace

vlPlayer::vlPlayer(QWidget *parent, const QList<QPointer<vlFileNode>> &nodes)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::vlPlayerClass>())
    , m_photos(nodes)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    m_ui->label->setText(tr("Speed:"));

    // Filled first, then connected: the filling itself is no speed change.
    for (int s = 1; s <= 5; ++s)
        m_ui->cbxSpeed->addItem(QString::number(s));
    m_ui->cbxSpeed->setCurrentIndex(2);
    connect(m_ui->cbxSpeed, &QComboBox::currentIndexChanged, this, &vlPlayer::on_cbxSpeed_textChanged);

    // The keys belong to the show: no control takes the focus from it (the
    // speed box would take the arrows, Home and End, a button Space).
    m_ui->cbxSpeed->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::StrongFocus);

    m_ui->lblLogo->setPixmap(
        vlSkinPicture::pixmap(QStringLiteral(":/Resources/logo.png"), devicePixelRatioF()));
    const struct
    {
        vlPushButton *button;
        const char *picture;
        void (vlPlayer::*slot)();
    } buttons[] = {
        {m_ui->btnPre, "pre", &vlPlayer::on_btnPre_clicked},
        {m_ui->btnPlay, "play", &vlPlayer::on_btnPlay_clicked},
        {m_ui->btnPause, "pause", &vlPlayer::on_btnPause_clicked},
        {m_ui->btnNext, "next", &vlPlayer::on_btnNext_clicked},
        {m_ui->btnExit, "exit", &vlPlayer::on_btnExit_clicked},
    };
    for (const auto &b : buttons) {
        const QString name = QLatin1String(b.picture);
        b.button->setImages(QStringLiteral(":/Resources/") + name + QStringLiteral(".png"),
                            QStringLiteral(":/Resources/") + name + QStringLiteral("_hover.png"));
        b.button->setCursor(Qt::PointingHandCursor);
        b.button->setFocusPolicy(Qt::NoFocus);
        connect(b.button, &vlPushButton::Clicked, this, b.slot);
    }

    // A photo removed from its list while it is on screen goes black at once.
    for (const QPointer<vlFileNode> &node : m_photos.nodes()) {
        if (node) {
            connect(node, &QObject::destroyed, this, [this] {
                const int i = m_photos.index();
                if (i >= 0 && i < m_photos.count() && !m_photos.nodes().at(i))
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

vlPlayer::~vlPlayer() = default;

void vlPlayer::showCurrent()
{
    const int count = m_photos.count();
    const int i = m_photos.index();
    if (count == 0 || i < 0)
        return;
    m_ui->lblNo->setText(QString::number(i + 1) + QLatin1Char('/') + QString::number(count));
    // A photo removed from its list, or whose file has gone, shows black
    // without a name.
    m_ui->lblName->setText(m_photos.name());
    m_ui->paintWnd->setImagePath(m_photos.path());
}

int vlPlayer::chosenInterval() const
{
    return m_ui->cbxSpeed->currentText().toInt() * 1000;
}

void vlPlayer::slot_timeOut()
{
    // After the first photo the pace is the one the speed box shows, chosen
    // before the first tick or not.
    if (m_firstTick) {
        if (chosenInterval() > 0)
            m_timer->setInterval(chosenInterval());
        m_firstTick = false;
    }
    on_btnNext_clicked();
}

void vlPlayer::on_btnPre_clicked()
{
    // Before the first photo, "previous" means the last one.
    m_photos.step(-1);
    showCurrent();
}

void vlPlayer::on_btnNext_clicked()
{
    m_photos.step(1);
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
    if (chosenInterval() > 0)
        m_timer->start(chosenInterval());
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

void vlPlayer::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        on_btnPre_clicked();
        break;
    case Qt::Key_Right:
        on_btnNext_clicked();
        break;
    case Qt::Key_Space:
        if (m_timer->isActive())
            on_btnPause_clicked();
        else
            on_btnPlay_clicked();
        break;
    case Qt::Key_Home:
        m_photos.moveTo(0);
        showCurrent();
        break;
    case Qt::Key_End:
        m_photos.moveTo(m_photos.count() - 1);
        showCurrent();
        break;
    case Qt::Key_Escape:
        on_btnExit_clicked();
        break;
    default:
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
}
