/*
 * Builds the main window's top band from its form, gives each button a normal and a hover picture,
 * and turns clicks into the panel's signals. The owner drives it back through setUploading, the
 * album setters, showViewMode and slot_loginStateChanged. A pop-up menu built once in makeViewMenu
 * holds the view modes, three of them in an exclusive group. Presses and moves on the band go to a
 * vlWindowDrag that moves the main window, except while the panel believes it is maximized.
 */
#include "ui/vlToolPanel.h"

#include "app/vlServerSettings.h"
#include "ui/vlMainWnd.h"
#include "ui_vlToolPanel.h"

#include <QAction>
#include <QActionGroup>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

vlToolPanel::vlToolPanel(QWidget *mainWindow)
    : QWidget(mainWindow)
    , m_ui(std::make_unique<Ui::vlToolPanelClass>())
    , m_mainWindow(mainWindow)
{
    // setupUi must run first, because every m_ui member used below is created by it.
    m_ui->setupUi(this);
    // The greeting carries the member's e-mail and the configured domain.
    m_ui->lblLoginInfo->setTextFormat(Qt::PlainText);
    // Plain text, so a domain or user name that holds markup is shown as written.
    m_ui->lblLoginInfo->setText(tr("Welcome to ") + vlServerSettings::siteDomain());

    m_ui->btnSelectFile->setImages(QStringLiteral(":/Resources/addPhoto.png"),
                                   QStringLiteral(":/Resources/addPhoto_hover.png"));
    m_ui->btnLogin->setImages(QStringLiteral(":/Resources/login.png"),
                              QStringLiteral(":/Resources/login_hover.png"));
    m_ui->btnMin->setImages(QStringLiteral(":/Resources/min.png"),
                            QStringLiteral(":/Resources/min_hover.png"));
    m_ui->btnNormal->setImages(QStringLiteral(":/Resources/max.png"),
                               QStringLiteral(":/Resources/max_hover.png"));
    m_ui->btnClose->setImages(QStringLiteral(":/Resources/closeWnd.png"),
                              QStringLiteral(":/Resources/closeWnd_hover.png"));
    m_ui->btnRegister->setImages(QStringLiteral(":/Resources/register.png"),
                                 QStringLiteral(":/Resources/register_hover.png"));
    m_ui->btnHelp->setImages(QStringLiteral(":/Resources/help.png"),
                             QStringLiteral(":/Resources/help_hover.png"));
    // The same picture for both states: the upload button has no hover look, and setUploading
    // swaps both pictures together.
    m_ui->btnUpload->setImages(QStringLiteral(":/Resources/upload.png"),
                               QStringLiteral(":/Resources/upload.png"));
    m_ui->btnView->setImages(QStringLiteral(":/Resources/view.png"),
                             QStringLiteral(":/Resources/view_hover.png"));

    for (QWidget *w : {static_cast<QWidget *>(m_ui->btnLogin), static_cast<QWidget *>(m_ui->btnUpload),
                       static_cast<QWidget *>(m_ui->btnSelectFile), static_cast<QWidget *>(m_ui->btnHelp),
                       static_cast<QWidget *>(m_ui->btnRegister), static_cast<QWidget *>(m_ui->comboBox),
                       static_cast<QWidget *>(m_ui->btnView)})
        w->setCursor(Qt::PointingHandCursor);

    connect(m_ui->btnMin, &vlPushButton::Clicked, this, &vlToolPanel::slot_min);
    connect(m_ui->btnNormal, &vlPushButton::Clicked, this, &vlToolPanel::slot_normal);
    connect(m_ui->btnSelectFile, &vlPushButton::Clicked, this, &vlToolPanel::sig_selectFiles);
    connect(m_ui->btnLogin, &vlPushButton::Clicked, this, &vlToolPanel::sig_login);
    connect(m_ui->btnUpload, &vlPushButton::Clicked, this, &vlToolPanel::sig_upload);
    connect(m_ui->btnRegister, &vlPushButton::Clicked, this, &vlToolPanel::sig_register);
    connect(m_ui->btnHelp, &vlPushButton::Clicked, this, &vlToolPanel::sig_help);
    connect(m_ui->btnClose, &vlPushButton::Clicked, this, &vlToolPanel::sig_close);
    connect(m_ui->lblCreate, &vlClickLabel::Clicked, this, &vlToolPanel::sig_createAlbum);
    // This fires on a user choice and also when clear() or an insertion moves the current entry.
    // So sig_albumChosen also follows setAlbums, addAlbum and logout.
    connect(m_ui->comboBox, &QComboBox::currentIndexChanged, this, &vlToolPanel::sig_albumChosen);

    makeViewMenu();
    // The view-mode menu opens from its own button beside "Select Files".
    connect(m_ui->btnView, &vlPushButton::Clicked, this, &vlToolPanel::slot_showViewMenu);

    m_ui->comboBox->setStyleSheet(QStringLiteral("QComboBox { font: bold; font-size: 14px }"));
}

vlToolPanel::~vlToolPanel() = default;

void vlToolPanel::makeViewMenu()
{
    // The menu and its actions are parented to the panel, so they are destroyed with it; the menu
    // is built once and reused by every popup.
    m_viewMenu = new QMenu(this);
    m_viewMenu->setObjectName(QStringLiteral("viewMenu"));
    m_actSmallIcon = new QAction(tr("Samll Icon mode"), this);
    m_actBigIcon = new QAction(tr("Big Icon mode"), this);
    m_actList = new QAction(tr("List mode"), this);
    m_actPlay = new QAction(tr("Play mode"), this);
    m_actSmallIcon->setObjectName(QStringLiteral("actSmallIcon"));
    m_actBigIcon->setObjectName(QStringLiteral("actBigIcon"));
    m_actList->setObjectName(QStringLiteral("actList"));
    m_actPlay->setObjectName(QStringLiteral("actPlay"));
    // One of the three list modes is always the checked one.
    auto *modes = new QActionGroup(this);
    modes->setExclusive(true);
    for (QAction *a : {m_actSmallIcon, m_actBigIcon, m_actList}) {
        a->setCheckable(true);
        modes->addAction(a);
    }
    // Small icons start out checked; showViewMode can move the check later.
    m_actSmallIcon->setChecked(true);
    m_viewMenu->addAction(m_actSmallIcon);
    m_viewMenu->addAction(m_actBigIcon);
    m_viewMenu->addAction(m_actList);
    m_viewMenu->addAction(m_actPlay);

    connect(m_actList, &QAction::triggered, this, [this] { emit sig_viewMode(vlViewMode::List); });
    connect(m_actSmallIcon, &QAction::triggered, this, [this] { emit sig_viewMode(vlViewMode::SmallIcons); });
    connect(m_actBigIcon, &QAction::triggered, this, [this] { emit sig_viewMode(vlViewMode::BigIcons); });
    // Play mode sits outside the group and is not checkable; it only emits sig_play.
    connect(m_actPlay, &QAction::triggered, this, &vlToolPanel::sig_play);
}

void vlToolPanel::setUploading(bool uploading)
{
    // The chosen picture replaces both the normal and the hover image, so the button keeps one
    // look during a run.
    const QString picture = uploading ? QStringLiteral(":/Resources/cancelUpload.png")
                                      : QStringLiteral(":/Resources/upload.png");
    m_ui->btnUpload->setImages(picture, picture);
    // btnUpload stays enabled so the run can be cancelled; btnView and the window buttons also
    // stay usable.
    for (QWidget *w : {static_cast<QWidget *>(m_ui->comboBox), static_cast<QWidget *>(m_ui->btnHelp),
                       static_cast<QWidget *>(m_ui->btnRegister), static_cast<QWidget *>(m_ui->btnSelectFile),
                       static_cast<QWidget *>(m_ui->btnLogin), static_cast<QWidget *>(m_ui->lblCreate)})
        w->setEnabled(!uploading);
}

void vlToolPanel::setAlbums(const QStringList &entries)
{
    // clear() emits sig_albumChosen(-1) first, and an empty list leaves the current index at -1.
    m_ui->comboBox->clear();
    m_ui->comboBox->addItems(entries);
    if (m_ui->comboBox->count() > 0)
        m_ui->comboBox->setCurrentIndex(0);
}

void vlToolPanel::addAlbum(const QString &entry)
{
    m_ui->comboBox->addItem(entry);
    // The new entry becomes current: with three entries it lands at index 3, and
    // sig_albumChosen(3) follows.
    m_ui->comboBox->setCurrentIndex(m_ui->comboBox->count() - 1);
}

void vlToolPanel::setAlbumEntry(int index, const QString &entry)
{
    // Indexes out of range, including -1, are ignored.
    if (index >= 0 && index < m_ui->comboBox->count())
        m_ui->comboBox->setItemText(index, entry);
}

void vlToolPanel::showViewMode(vlViewMode mode)
{
    // setChecked does not emit triggered, so showing a mode never sends sig_viewMode back.
    m_actSmallIcon->setChecked(mode == vlViewMode::SmallIcons);
    m_actBigIcon->setChecked(mode == vlViewMode::BigIcons);
    m_actList->setChecked(mode == vlViewMode::List);
}

void vlToolPanel::slot_min()
{
    // m_mainWindow is the constructor's parent and may be null, in which case nothing happens.
    if (m_mainWindow)
        m_mainWindow->showMinimized();
}

void vlToolPanel::slot_showViewMenu()
{
    // Maps the button's bottom-left corner to screen coordinates, so the menu opens just under the
    // button.
    m_viewMenu->popup(m_ui->btnView->mapToGlobal(QPoint(0, m_ui->btnView->height())));
}

void vlToolPanel::slot_normal()
{
    // The panel does not maximize anything itself; it asks through showMax. m_maximizedState
    // records only the requests made here, and it decides the next request and whether dragging is
    // allowed.
    if (!m_maximizedState) {
        emit showMax(true);
        m_ui->btnNormal->setImages(QStringLiteral(":/Resources/normal.png"),
                                   QStringLiteral(":/Resources/normal_hover.png"));
        m_maximizedState = true;
    } else {
        emit showMax(false);
        m_ui->btnNormal->setImages(QStringLiteral(":/Resources/max.png"),
                                   QStringLiteral(":/Resources/max_hover.png"));
        m_maximizedState = false;
    }
}

void vlToolPanel::slot_loginStateChanged(bool loggedIn)
{
    if (loggedIn) {
        m_ui->btnLogin->setImages(QStringLiteral(":/Resources/logout.png"),
                                  QStringLiteral(":/Resources/logout_hover.png"));
        // g_mainWnd may be null, and the greeting then has no name in it.
        const QString user = g_mainWnd ? g_mainWnd->userName() : QString();
        m_ui->lblLoginInfo->setText(tr("Hi,") + user + tr(" Welcome "));
    } else {
        m_ui->btnLogin->setImages(QStringLiteral(":/Resources/login.png"),
                                  QStringLiteral(":/Resources/login_hover.png"));
        // Logging out empties the album chooser, which emits sig_albumChosen(-1).
        m_ui->comboBox->clear();
        m_ui->lblLoginInfo->setText(tr("Hi, Welcome "));
    }
}

void vlToolPanel::mousePressEvent(QMouseEvent *event)
{
    // The drag start is recorded before the base handler runs.
    m_drag.press(m_mainWindow, event);
    QWidget::mousePressEvent(event);
}

void vlToolPanel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double-click anywhere on the band works like the maximize/restore button; accepting the
    // event keeps it from reaching the parent.
    slot_normal();
    event->accept();
}

void vlToolPanel::mouseMoveEvent(QMouseEvent *event)
{
    // No dragging while the panel believes the window is maximized.
    if (!m_maximizedState)
        m_drag.move(m_mainWindow, event);
    QWidget::mouseMoveEvent(event);
}

void vlToolPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(158, 219, 246));
    gradient.setColorAt(0.5, QColor(99, 195, 237));
    gradient.setColorAt(1, QColor(35, 168, 224));
    painter.fillRect(rect(), gradient);
}
