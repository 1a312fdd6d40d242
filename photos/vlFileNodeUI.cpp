#include "photos/vlFileNodeUI.h"

#include "imaging/vlImageDecoder.h"
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "widgets/vlPushButton.h"
#include "widgets/vlSkinPicture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QVBoxLayout>

#include <cmath>

namespace {

vlPushButton *makeButton(QWidget *parent, int w, int h, const char *image, const QString &tip)
{
    auto *button = new vlPushButton(parent);
    button->setImages(QString::fromLatin1(image), QString());
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(w, h);
    return button;
}

double progressRatio(qint64 done, qint64 total)
{
    if (total <= 0)
        return 0.0;
    return qBound(0.0, double(done) / double(total), 1.0);
}

} // namespace

vlFileNodeUI::vlFileNodeUI(vlFileNode *node, QWidget *parent)
    : QWidget(parent)
    , m_node(node)
{
    m_removeButton = makeButton(this, 13, 13, ":/Resources/l_btn_remove.png", tr("Remove"));
    m_editButton = makeButton(this, 13, 13, ":/Resources/l_btn_edit.png", tr("Edit"));
    m_infoButton = makeButton(this, 19, 13, ":/Resources/l_btn_info.png", tr("Photo info"));
    m_removeButton->setAccessibleDescription(tr("Takes the photo out of the list"));
    m_editButton->setAccessibleDescription(tr("Opens the photo in the editor"));
    m_infoButton->setAccessibleDescription(tr("Shows the photo's size, camera and date"));
    m_removeButton->setObjectName(QStringLiteral("removeButton"));
    m_editButton->setObjectName(QStringLiteral("editButton"));
    m_infoButton->setObjectName(QStringLiteral("infoButton"));
    connect(m_removeButton, &vlPushButton::Clicked, this, &vlFileNodeUI::slot_remove);
    connect(m_editButton, &vlPushButton::Clicked, this, &vlFileNodeUI::slot_edit);
    connect(m_infoButton, &vlPushButton::Clicked, this, &vlFileNodeUI::slot_info);

    // The full-screen button sits in the button row in front of the edit and
    // information buttons (the row is right-aligned, so theirs stay in place).
    m_fullScreenButton = makeButton(this, 25, 25, ":/Resources/fullscreen.png", tr("Full screen"));
    m_fullScreenButton->setAccessibleDescription(tr("Shows the photo on the whole screen"));
    m_fullScreenButton->setObjectName(QStringLiteral("fullScreenButton"));
    connect(m_fullScreenButton, &vlPushButton::Clicked, this, &vlFileNodeUI::slot_fullScreen);

    m_spacer = new QLabel(this);
    m_spacer->setFixedSize(1, 25);
    setButtonsVisible(false);

    m_buttonRow = new QHBoxLayout;
    m_buttonRow->setContentsMargins(0, 0, 0, 0);
    m_buttonRow->setSpacing(0);
    m_buttonRow->setAlignment(Qt::AlignRight);
    m_buttonRow->setSizeConstraint(QLayout::SetFixedSize);
    m_buttonRow->addWidget(m_spacer);
    m_buttonRow->addWidget(m_fullScreenButton);
    m_buttonRow->addWidget(m_editButton);
    m_buttonRow->addWidget(m_infoButton);
    m_buttonRow->addWidget(m_removeButton);

    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_nameEdit->setAlignment(Qt::AlignLeft);
    m_nameEdit->setFixedHeight(16);
    m_nameEdit->setFrame(false);
    m_nameEdit->setMaxLength(50);
    m_nameEdit->setEnabled(false);
    m_nameEdit->setAccessibleName(tr("Photo name"));
    m_nameEdit->setAccessibleDescription(tr("The name the photo gets on the site"));
    m_name = node ? node->photoName() : QString();
    m_nameEdit->setText(m_name);
    // A name is text from the disk, never markup: escaped into a tool tip
    // that keeps it as it is, spaces included.
    if (!m_name.isEmpty())
        setToolTip(QStringLiteral("<p style='white-space:pre'>%1</p>").arg(m_name.toHtmlEscaped()));
    m_nameEdit->installEventFilter(this);
}

bool vlFileNodeUI::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_nameEdit && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        showName();
    return QWidget::eventFilter(watched, event);
}

void vlFileNodeUI::showName()
{
    // A name wider than its field loses its middle, so both its start and its
    // (often telling) end stay; QLineEdit's own 2-pixel margins each side.
    const int room = m_nameEdit->contentsRect().width() - 4;
    QString shown = m_nameEdit->fontMetrics().elidedText(m_name, Qt::ElideMiddle, std::max(room, 0));
    if (const int most = m_nameEdit->maxLength(); shown.size() > most) {
        const int keep = most - 1;
        shown = m_name.left(keep / 2) + QChar(0x2026) + m_name.right(keep - keep / 2);
    }
    if (m_nameEdit->text() != shown) {
        m_nameEdit->setText(shown);
        m_nameEdit->setCursorPosition(0);
    }
}

vlFileNodeUI::~vlFileNodeUI()
{
    // m_buttonRow has no parent while no layout is installed.
    if (!m_buttonRow->parent())
        delete m_buttonRow;
}

bool vlFileNodeUI::hasCheckBox() const
{
    return m_node && (m_node->flags() & Qt::ItemIsUserCheckable);
}

bool vlFileNodeUI::isIconMode() const
{
    return vlIsIconMode(m_node ? m_node->viewMode() : m_viewMode);
}

void vlFileNodeUI::setButtonsVisible(bool visible)
{
    m_removeButton->setVisible(visible);
    m_editButton->setVisible(visible);
    m_infoButton->setVisible(visible);
    // The full-screen button fits the icon modes' button row only (in list mode
    // it would cover the transfer bar); the selection dialog's list shows
    // photos to pick, not to look at.
    m_fullScreenButton->setVisible(visible && isIconMode() && !hasCheckBox());
}

bool vlFileNodeUI::wasUploadedBefore() const
{
    const auto *list = qobject_cast<const vlFileList *>(m_node->listWidget());
    return list && list->wasUploadedBefore(m_node->absoluteFilePath());
}

void vlFileNodeUI::setUploading(bool uploading)
{
    m_uploading = uploading;
    update();
}

void vlFileNodeUI::setViewMode(vlViewMode mode)
{
    if (m_hasLayout && m_viewMode == mode) {
        update();
        return;
    }
    if (QLayout *old = layout()) {
        old->removeWidget(m_nameEdit);
        old->removeItem(m_buttonRow);
        m_buttonRow->setParent(nullptr);
        delete old;
    }
    if (vlIsIconMode(mode)) {
        auto *box = new QVBoxLayout(this);
        box->setContentsMargins(3, 3, 3, 3);
        box->setSpacing(0);
        box->setAlignment(Qt::AlignTop);
        box->addLayout(m_buttonRow);
        box->addItem(new QSpacerItem(90, 50, QSizePolicy::Expanding, QSizePolicy::Expanding));
        m_nameEdit->setFixedHeight(16);
        box->addWidget(m_nameEdit);
        m_nameEdit->setMaximumWidth(500);
        // The buttons show while the mouse is over the photo.
        setButtonsVisible(m_hovered && !m_uploading && !hasCheckBox());
    } else {
        auto *box = new QHBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        m_nameEdit->setMaximumWidth(200);
        m_nameEdit->setFixedHeight(30);
        box->addWidget(m_nameEdit, 20);
        box->addLayout(m_buttonRow, 10);
        box->addSpacing(80);
        setButtonsVisible(true);
    }
    m_viewMode = mode;
    m_hasLayout = true;
    update();
}

void vlFileNodeUI::setProgress(qint64 doneBytes, qint64 totalBytes)
{
    m_done = doneBytes;
    m_total = totalBytes;
    update();
}

void vlFileNodeUI::selectItem()
{
    if (!m_node)
        return;
    if (QListWidget *view = m_node->listWidget()) {
        const QModelIndex index = view->indexFromItem(m_node);
        view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
}

void vlFileNodeUI::slot_edit()
{
    if (m_uploading)
        return;
    selectItem();
    emit sig_editItem(false);
}

void vlFileNodeUI::slot_remove()
{
    if (m_uploading)
        return;
    selectItem();
    emit sig_editItem(true);
}

void vlFileNodeUI::slot_info()
{
    if (m_uploading || !m_node)
        return;
    emit sig_viewItem(View::Info);
}

void vlFileNodeUI::slot_fullScreen()
{
    if (m_uploading || !m_node)
        return;
    emit sig_viewItem(View::FullScreen);
}

void vlFileNodeUI::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_node)
        return;
    selectItem();
    if (hasCheckBox()) {
        const bool checked = m_node->checkState() != Qt::Checked;
        m_node->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        update();
        emit sig_checkItem(checked, m_node->fileSize());
    } else if (!m_uploading) {
        m_markBeforePress = m_node->isMarked();
        m_node->setMarked(!m_markBeforePress);
        update();
    }
}

void vlFileNodeUI::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    selectItem();
    // A double click looks at the photo; picking in the selection dialog's list
    // stays a plain click. Its first click toggled the mark for removal: a
    // photo only looked at keeps the mark it had.
    if (!hasCheckBox()) {
        if (m_node && !m_uploading) {
            m_node->setMarked(m_markBeforePress);
            update();
        }
        slot_fullScreen();
    }
}

void vlFileNodeUI::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    if (!m_uploading && !hasCheckBox() && isIconMode())
        setButtonsVisible(true);
    update();
    QWidget::enterEvent(event);
}

void vlFileNodeUI::leaveEvent(QEvent *event)
{
    m_hovered = false;
    if (!hasCheckBox() && isIconMode())
        setButtonsVisible(false);
    update();
    QWidget::leaveEvent(event);
}

void vlFileNodeUI::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (isIconMode())
        paintIconMode(painter);
    else
        paintListMode(painter);
}

void vlFileNodeUI::paintListMode(QPainter &painter)
{
    const int row = m_node ? m_node->position() : 0;
    painter.fillRect(rect(), row % 2 ? QColor(200, 221, 239) : QColor(197, 212, 223));
    painter.setPen(Qt::black);
    QFont font = painter.font();
    font.setPointSize(12);
    painter.setFont(font);
    if (!m_node)
        return;

    const vlFileNode::UploadState state = m_node->state();
    if (state == vlFileNode::Failed) {
        const QPixmap failed
            = vlSkinPicture::pixmap(QStringLiteral(":/Resources/uploadfailed.png"), devicePixelRatioF());
        if (!failed.isNull())
            painter.drawPixmap(width() - int(failed.deviceIndependentSize().width()) - 2, 3, failed);
    }
    if (state == vlFileNode::Transferring) {
        const double ratio = progressRatio(m_done, m_total);
        const int left = m_nameEdit->width() + 1;
        const int right = m_nameEdit->width() + int(std::trunc(ratio * width()));
        if (right >= left)
            painter.fillRect(QRect(QPoint(left, 1), QPoint(right, height() - 2)), Qt::blue);
        painter.drawText(QPoint(width() - 50, 20),
                         QString::number(int(std::trunc(ratio * 100))) + QLatin1Char('%'));
    }
    if (m_node->isSelected()) {
        painter.setPen(QPen(Qt::blue, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(0, 0, width() - 1, height() - 1);
    }
}

void vlFileNodeUI::drawThumbnail(QPainter &painter, const QImage &thumbnail, const QRect &place) const
{
    // Drawn in screen pixels: resampled once to exactly the pixels its place
    // covers (averaging the pixels it drops when it shrinks) instead of being
    // stretched by the painter at every repaint. A thumbnail a few pixels
    // short of its place (244 for 248 in small icons on a 2x screen) is drawn
    // pixel for pixel, centred and resting on the place's bottom: enlarging
    // it by a few percent would blur every edge for no size one could see.
    // Qt's pixmap cache keeps the pictures of the rows in sight and bounds the
    // memory of a long list.
    const qreal ratio = devicePixelRatioF();
    const QSize want = (QSizeF(place.size()) * ratio).toSize();
    const QSize own = thumbnail.size();
    const bool asItIs = own.width() <= want.width() && own.height() <= want.height()
        && own.width() * 100 >= want.width() * 97 && own.height() * 100 >= want.height() * 97;
    const QSize pixels = asItIs ? own : want;
    const QString key = QStringLiteral("vlFileNodeUI:%1:%2x%3@%4")
                            .arg(thumbnail.cacheKey())
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(ratio);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        // Qt averages when it shrinks premultiplied pixels only; plain ARGB
        // it samples, which turns fine detail into bands.
        picture = QPixmap::fromImage(
            asItIs ? thumbnail
                   : thumbnail.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                         .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        picture.setDevicePixelRatio(ratio);
        QPixmapCache::insert(key, picture);
    }
    // Placed on whole screen pixels, so the copy needs no filtering.
    const int left = qRound(place.left() * ratio) + (want.width() - pixels.width()) / 2;
    const int top = qRound(place.top() * ratio) + want.height() - pixels.height();
    painter.drawPixmap(QPointF(left / ratio, top / ratio), picture);
}

void vlFileNodeUI::paintIconMode(QPainter &painter)
{
    if (!m_node)
        return;
    const QSize box = vlItemSize(m_node->viewMode());
    const int side = box.width(); // the picture's square; the name goes below it
    const bool checkBoxes = hasCheckBox();
    const bool uploading = m_uploading;
    const vlFileNode::UploadState state = m_node->state();

    // Pictures drawn at a screen ratio between their drawings (1.5) are scaled.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage thumb = m_node->thumbnail();
    if (!thumb.isNull()) {
        const QSize t = fitSize(side - 6, side - 6, thumb.width(), thumb.height());
        drawThumbnail(painter, thumb,
                      QRect((side - t.width()) / 2, side - t.height(), t.width(), t.height()));

        if (!checkBoxes && state != vlFileNode::Uploaded && wasUploadedBefore()) {
            painter.setPen(Qt::red);
            painter.drawText(QPoint(10, 15), tr("Photo had uploaded!"));
        }

        const bool checked = checkBoxes && m_node->checkState() == Qt::Checked;
        const bool marked = m_node->isMarked();
        if ((m_hovered && !uploading) || checked || marked) {
            const QPixmap tick
                = vlSkinPicture::pixmap(checked || marked ? QStringLiteral(":/Resources/selected.png")
                                                          : QStringLiteral(":/Resources/selecting.png"),
                                        devicePixelRatioF());
            if (!tick.isNull()) {
                const QSize own = tick.deviceIndependentSize().toSize();
                const QSize s = fitSize(side - 6, side - 6, own.width(), own.height());
                painter.drawPixmap(
                    QRect((side - s.width()) / 2, (side - s.height()) / 2, s.width(), s.height()), tick);
            }
        }
    }

    if (state == vlFileNode::Failed) {
        painter.setPen(Qt::red);
        painter.drawText(QPoint(10, 15), tr("Photo upload failed!"));
        const QPixmap failed
            = vlSkinPicture::pixmap(QStringLiteral(":/Resources/uploadfailed.png"), devicePixelRatioF());
        if (!failed.isNull())
            painter.drawPixmap(box.width() - int(failed.deviceIndependentSize().width()) - 2, 3, failed);
    }

    if (m_done > 0) {
        const int top = box.height() / 2;
        const QRect band(0, top, box.width(), 30);
        painter.fillRect(band, Qt::white);
        const double ratio = progressRatio(m_done, m_total);
        const int right = int(std::trunc(ratio * box.width()));
        if (right >= 1)
            painter.fillRect(QRect(QPoint(1, top + 1), QPoint(right, top + 28)), QColor(181, 197, 230));
        painter.setPen(Qt::black);
        painter.drawText(band, Qt::AlignCenter,
                         QString::number(int(std::trunc(ratio * 100))) + QLatin1Char('%'));
    }
}
