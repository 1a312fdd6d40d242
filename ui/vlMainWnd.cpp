#include "ui/vlMainWnd.h"

#include "app/vlServerSettings.h"
#include "photos/vlFileList.h"
#include "ui/vlStatusBar.h"
#include "ui/vlToolPanel.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

vlMainWnd *g_mainWnd = nullptr;

vlMainWnd::vlMainWnd(QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("vlMainWnd"));
    resize(800, 550);
    centralWidget = new QWidget(this);
    centralWidget->setObjectName(QStringLiteral("centralwidget"));

    setWindowFlags(flags | Qt::Window | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    setWindowTitle(vlServerSettings::siteDomain());

    auto *layout = new QVBoxLayout(centralWidget);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);
    toolPanel = new vlToolPanel(this);
    fileList = new vlFileList(centralWidget, true);
    statusBar = new vlStatusBar(centralWidget);
    layout->addWidget(toolPanel);
    layout->addWidget(fileList, 1);
    layout->addWidget(statusBar);
    setCentralWidget(centralWidget);

    connect(toolPanel, &vlToolPanel::showMax, this, &vlMainWnd::slot_showMax);
    connect(toolPanel->ui.btnClose, &vlPushButton::Clicked, this, &QWidget::close);
}

vlMainWnd::~vlMainWnd() = default;

int vlMainWnd::photoCount() const
{
    return fileList ? fileList->count() : 0;
}

void vlMainWnd::slot_showMax(bool maximize)
{
    if (maximize) {
        maximized = true;
        if (!normalGeometry.isValid())
            normalGeometry = geometry();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        qDebug() << "available screen area" << available;
        setGeometry(QRect(0, 0, available.width(), available.height()));
    } else {
        if (normalGeometry.isValid())
            setGeometry(normalGeometry);
        maximized = false;
    }
}
