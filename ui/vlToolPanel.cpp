#include "ui/vlToolPanel.h"

#include "app/vlServerSettings.h"
#include "ui/vlMainWnd.h"

#include <QAction>
#include <QActionGroup>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

vlToolPanel::vlToolPanel(QWidget *mainWindow)
    : QWidget(mainWindow)
    , mainWindow(mainWindow)
{
    ui.setupUi(this);
    // The greeting carries the member's e-mail and the configured domain.
    ui.lblLoginInfo->setTextFormat(Qt::PlainText);
    ui.lblLoginInfo->setText(tr("Welcome to ") + vlServerSettings::siteDomain());

    ui.btnSelectFile->setImages(QStringLiteral(":/Resources/addPhoto.png"),
                                QStringLiteral(":/Resources/addPhoto_hover.png"));
    ui.btnLogin->setImages(QStringLiteral(":/Resources/login.png"),
                           QStringLiteral(":/Resources/login_hover.png"));
    ui.btnMin->setImages(QStringLiteral(":/Resources/min.png"), QStringLiteral(":/Resources/min_hover.png"));
    ui.btnNormal->setImages(QStringLiteral(":/Resources/max.png"),
                            QStringLiteral(":/Resources/max_hover.png"));
    ui.btnClose->setImages(QStringLiteral(":/Resources/closeWnd.png"),
                           QStringLiteral(":/Resources/closeWnd_hover.png"));
    ui.btnRegister->setImages(QStringLiteral(":/Resources/register.png"),
                              QStringLiteral(":/Resources/register_hover.png"));
    ui.btnHelp->setImages(QStringLiteral(":/Resources/help.png"),
                          QStringLiteral(":/Resources/help_hover.png"));
    ui.btnUpload->setImages(QStringLiteral(":/Resources/upload.png"),
                            QStringLiteral(":/Resources/upload.png"));
    ui.btnView->setImages(QStringLiteral(":/Resources/view.png"),
                          QStringLiteral(":/Resources/view_hover.png"));

    for (QWidget *w : {static_cast<QWidget *>(ui.btnLogin), static_cast<QWidget *>(ui.btnUpload),
                       static_cast<QWidget *>(ui.btnSelectFile), static_cast<QWidget *>(ui.btnHelp),
                       static_cast<QWidget *>(ui.btnRegister), static_cast<QWidget *>(ui.comboBox),
                       static_cast<QWidget *>(ui.btnView)})
        w->setCursor(Qt::PointingHandCursor);

    connect(ui.btnMin, &vlPushButton::Clicked, this, &vlToolPanel::slot_min);
    connect(ui.btnNormal, &vlPushButton::Clicked, this, &vlToolPanel::slot_normal);

    viewMenu = new QMenu(this);
    actSmallIcon = new QAction(tr("Samll Icon mode"), this);
    actBigIcon = new QAction(tr("Big Icon mode"), this);
    actList = new QAction(tr("List mode"), this);
    actPlay = new QAction(tr("Play mode"), this);
    // One of the three list modes is always the checked one.
    auto *modes = new QActionGroup(this);
    modes->setExclusive(true);
    for (QAction *a : {actSmallIcon, actBigIcon, actList}) {
        a->setCheckable(true);
        modes->addAction(a);
    }
    actSmallIcon->setChecked(true);
    viewMenu->addAction(actSmallIcon);
    viewMenu->addAction(actBigIcon);
    viewMenu->addAction(actList);
    viewMenu->addAction(actPlay);

    // The view-mode menu opens from its own button beside "Select Files".
    connect(ui.btnView, &vlPushButton::Clicked, this, &vlToolPanel::slot_showViewMenu);

    ui.comboBox->setStyleSheet(QStringLiteral("QComboBox { font: bold; font-size: 14px }"));
}

void vlToolPanel::slot_min()
{
    if (mainWindow)
        mainWindow->showMinimized();
}

void vlToolPanel::slot_showViewMenu()
{
    viewMenu->popup(ui.btnView->mapToGlobal(QPoint(0, ui.btnView->height())));
}

void vlToolPanel::slot_normal()
{
    if (!maximizedState) {
        emit showMax(true);
        ui.btnNormal->setImages(QStringLiteral(":/Resources/normal.png"),
                                QStringLiteral(":/Resources/normal_hover.png"));
        maximizedState = true;
    } else {
        emit showMax(false);
        ui.btnNormal->setImages(QStringLiteral(":/Resources/max.png"),
                                QStringLiteral(":/Resources/max_hover.png"));
        maximizedState = false;
    }
}

void vlToolPanel::slot_loginStateChanged(bool loggedIn)
{
    if (loggedIn) {
        ui.btnLogin->setImages(QStringLiteral(":/Resources/logout.png"),
                               QStringLiteral(":/Resources/logout_hover.png"));
        const QString user = g_mainWnd ? g_mainWnd->userName() : QString();
        ui.lblLoginInfo->setText(tr("Hi,") + user + tr(" Welcome "));
    } else {
        ui.btnLogin->setImages(QStringLiteral(":/Resources/login.png"),
                               QStringLiteral(":/Resources/login_hover.png"));
        ui.comboBox->clear();
        ui.lblLoginInfo->setText(tr("Hi, Welcome "));
    }
}

void vlToolPanel::mousePressEvent(QMouseEvent *event)
{
    m_drag.press(mainWindow, event);
    QWidget::mousePressEvent(event);
}

void vlToolPanel::mouseDoubleClickEvent(QMouseEvent *event)
{
    slot_normal();
    event->accept();
}

void vlToolPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (!maximizedState)
        m_drag.move(mainWindow, event);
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
