#include "ui/vlStatusBar.h"

#include "app/vlUploadSettings.h"
#include "ui_vlStatusBar.h"
#include "widgets/vlSkinPicture.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

vlStatusBar::vlStatusBar(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::vlStatusBarClass>())
{
    m_ui->setupUi(this);
    const QPixmap failed
        = vlSkinPicture::pixmap(QStringLiteral(":/Resources/uploadfailed.png"), devicePixelRatioF());
    m_ui->label->setPixmap(failed);
    m_ui->label_2->setPixmap(failed);

    // The choice about the place photos were taken, beside the run's progress:
    // remembered in system.ini at once, read by each run when it starts, and
    // out of the way of the progress line while a run goes.
    m_shareLocation = new QCheckBox(tr("Share where photos were taken"), this);
    m_shareLocation->setObjectName(QStringLiteral("chkShareLocation"));
    const QString why
        = tr("Unticked, the GPS position and the place names in your photos stay on this computer");
    m_shareLocation->setToolTip(why);
    m_shareLocation->setAccessibleDescription(why);
    m_shareLocation->setChecked(vlUploadSettings::shareLocation());
    connect(m_shareLocation, &QCheckBox::toggled, this,
            [](bool share) { vlUploadSettings::setShareLocation(share); });

    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("lblProgress"));
    m_progress->setTextFormat(Qt::PlainText);
    if (auto *row = qobject_cast<QBoxLayout *>(layout())) {
        row->insertSpacing(row->indexOf(m_ui->horizontalSpacer), 16);
        row->insertWidget(row->indexOf(m_ui->horizontalSpacer), m_shareLocation);
        row->insertWidget(row->indexOf(m_ui->horizontalSpacer), m_progress);
    }

    connect(m_ui->lblDeleteAll_2, &vlClickLabel::Clicked, this, &vlStatusBar::sig_removeSelected);
    connect(m_ui->lblDeleteAll, &vlClickLabel::Clicked, this, &vlStatusBar::sig_removeAll);
    connect(m_ui->lblSmall, &vlClickLabel::Clicked, this,
            [this] { emit sig_viewMode(vlViewMode::SmallIcons); });
    connect(m_ui->lblBig, &vlClickLabel::Clicked, this, [this] { emit sig_viewMode(vlViewMode::BigIcons); });
}

vlStatusBar::~vlStatusBar() = default;

void vlStatusBar::setUploading(bool uploading)
{
    m_ui->lblDeleteAll->setEnabled(!uploading);
    m_ui->lblDeleteAll_2->setEnabled(!uploading);
    m_shareLocation->setVisible(!uploading);
}

void vlStatusBar::setProgressText(const QString &text)
{
    m_progress->setText(text);
}

QString vlStatusBar::progressText() const
{
    return m_progress->text();
}

void vlStatusBar::paintEvent(QPaintEvent *event)
{
    // The gradient spans the whole band; only the repainted part is filled, so a
    // partial repaint (a hovered link) matches the rest of the band.
    const QRect r = event->rect();
    QLinearGradient gradient(0, 0, 0, height() - 1);
    gradient.setColorAt(0, QColor(148, 214, 246));
    gradient.setColorAt(0.5, QColor(85, 190, 235));
    gradient.setColorAt(1, QColor(29, 165, 223));
    QPainter painter(this);
    painter.fillRect(r, gradient);
}
