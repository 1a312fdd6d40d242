#include "editor/vlCavas.h"

#include "app/vlServerSettings.h"
#include "editor/vlAddText.h"
#include "editor/vlCanvasScene.h"
#include "editor/vlEditedCopy.h"
#include "editor/vlImageItem.h"
#include "editor/vlTextItem.h"
#include "elements/vlAddElement.h"
#include "photos/vlFileNode.h"
#include "photos/vlImageDecoder.h"
#include "photos/vlImageThreads.h"
#include "widgets/vlMessageBox.h"
#include "widgets/vlSkinPicture.h"

#include <QFileInfo>
#include <QKeyEvent>

#include <cmath>
#include <utility>

namespace {

// The built-in zoom entries after "Fit", with their factors.
struct ZoomEntry
{
    const char *text;
    double factor;
};
const ZoomEntry kZoomEntries[] = {
    {"10%", 0.10000000149011612},
    {"25%", 0.25},
    {"50%", 0.5},
    {"75%", 0.75},
    {"100%", 1.0},
    {"150%", 1.5},
    {"200%", 2.0},
};

void setButton(vlPushButton *button, const char *normal, const char *hover)
{
    button->setImages(QString::fromLatin1(normal), hover ? QString::fromLatin1(hover) : QString());
    button->setCursor(Qt::PointingHandCursor);
}

} // namespace

vlCavas::vlCavas(vlFileNode *node, QWidget *parent, const QString &loginName)
    : QDialog(parent)
    , m_node(node)
{
    ui.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    ui.title->setTitle(tr("Hi,") + loginName
                       + tr("Welcome to use %1 photograph editer").arg(vlServerSettings::siteDomain()));
    ui.title->setBackground(QColor(25, 164, 223));
    ui.title->setButtons(vlTitleBar::Close);
    connect(ui.title, &vlTitleBar::Closed, this, &vlCavas::on_btnCancel_clicked);
    for (QFrame *strip : {ui.frame_4, ui.frame_3}) {
        QPalette p = strip->palette();
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Window, QColor(28, 164, 226));
        strip->setPalette(p);
    }
    for (QFrame *panel : {ui.frameShow, ui.frame, ui.frameEdit, ui.frame_2}) {
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, Qt::white);
        panel->setPalette(p);
    }

    m_scene = new vlCanvasScene(this);
    m_scene->setView(ui.view);
    m_scene->setEditor(this);
    ui.view->setEditor(this);
    ui.view->setCanvasScene(m_scene);

    ui.comboBox->addItem(tr("Fit"));
    for (const ZoomEntry &entry : kZoomEntries)
        ui.comboBox->addItem(QString::fromLatin1(entry.text));
    ui.comboBox->setEditable(true);
    connect(ui.comboBox, &QComboBox::currentIndexChanged, this, &vlCavas::slot_scaleChanged);
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &vlCavas::slot_selectChanged);
    // The by-name binding takes the keyboard's clicked(); the picture buttons report mouse clicks.
    const std::pair<vlPushButton *, void (vlCavas::*)()> buttons[] = {
        {ui.btnBig, &vlCavas::on_btnBig_clicked},
        {ui.btnSmall, &vlCavas::on_btnSmall_clicked},
        {ui.btnAdapt, &vlCavas::on_btnAdapt_clicked},
        {ui.btnLeft, &vlCavas::on_btnLeft_clicked},
        {ui.btnRight, &vlCavas::on_btnRight_clicked},
        {ui.btnOk, &vlCavas::on_btnOk_clicked},
        {ui.btnCancel, &vlCavas::on_btnCancel_clicked},
        {ui.btnRazor, &vlCavas::on_btnRazor_clicked},
        {ui.btnAddText, &vlCavas::on_btnAddText_clicked},
        {ui.btnAddElement, &vlCavas::on_btnAddElement_clicked},
        {ui.btnDelete, &vlCavas::on_btnDelete_clicked},
    };
    for (const auto &[button, slot] : buttons)
        connect(button, &vlPushButton::Clicked, this, slot);
    setButton(ui.btnBig, ":/Resources/scaleBig.png", ":/Resources/scaleBig_hover.png");
    setButton(ui.btnSmall, ":/Resources/scaleSmall.png", ":/Resources/scaleSmall_hover.png");
    setButton(ui.btnAdapt, ":/Resources/c_btn_adapt.png", nullptr);
    setButton(ui.btnLeft, ":/Resources/rotateLeft.png", ":/Resources/rotateLeft_hover.png");
    setButton(ui.btnRight, ":/Resources/rotateRight.png", ":/Resources/rotateRight_hover.png");
    setButton(ui.btnOk, ":/Resources/c_btn_save.png", nullptr);
    setButton(ui.btnCancel, ":/Resources/c_btn_cancel.png", nullptr);
    setButton(ui.btnRazor, ":/Resources/razor.png", ":/Resources/razor_hover.png");
    setButton(ui.btnAddText, ":/Resources/addTextDate.png", ":/Resources/addTextDate_hover.png");
    setButton(ui.btnAddElement, ":/Resources/addElement.png", ":/Resources/addElement_hover.png");
    setButton(ui.btnDelete, ":/Resources/delete.png", ":/Resources/delete_hover.png");
    ui.btnRazor->setToolTip(tr("Crop to a print size"));
    ui.btnAddText->setToolTip(tr("Add text or date"));
    ui.btnAddElement->setToolTip(tr("Add a sticker"));
    ui.btnDelete->setToolTip(tr("Delete the selected text or sticker"));
    ui.label->setPixmap(
        vlSkinPicture::pixmap(QStringLiteral(":/Resources/e_f_display"), devicePixelRatioF()));
    ui.label_2->setPixmap(
        vlSkinPicture::pixmap(QStringLiteral(":/Resources/e_f_modify"), devicePixelRatioF()));
    ui.comboBox->setVisible(false);
    ui.lblNotice->setTextFormat(Qt::PlainText);
    ui.lblNotice->setStyleSheet(QStringLiteral("color: rgb(200, 40, 30);"));

    // The size and angle of the selected overlay, shown while one is selected.
    connect(ui.sbxScale, &QSpinBox::valueChanged, this, &vlCavas::slot_elementScaleChanged);
    connect(ui.sbxAngle, &QSpinBox::valueChanged, this, &vlCavas::slot_valueChanged);
    for (QWidget *w : {static_cast<QWidget *>(ui.lblScale), static_cast<QWidget *>(ui.sbxScale),
                       static_cast<QWidget *>(ui.lblAngle), static_cast<QWidget *>(ui.sbxAngle)})
        w->setVisible(false);

    if (m_node) {
        connect(m_node, &vlFileNode::sig_loadBigImageComplete, this, &vlCavas::slot_loadBigImageComplete);
        if (vlImageThreads *threads = m_node->imageThreads())
            threads->loader()->addNodes({m_node.data()}, _loadThread::FullSize);
    }
}

vlCavas::~vlCavas()
{
    letGoOfNode();
    // The scene goes after this object's own part: its last selection change must not come here.
    disconnect(m_scene, nullptr, this, nullptr);
}

vlFileNode *vlCavas::node() const
{
    return m_node;
}

bool vlCavas::hasPhoto() const
{
    return m_scene->hasPhoto();
}

// --- the photo ---------------------------------------------------------------------

void vlCavas::slot_loadBigImageComplete(vlFileNode *node)
{
    if (node != m_node || m_letGo)
        return;
    // The photo is installed once: a later arrival would wipe the work done.
    // Its picture is not kept either.
    if (m_installed) {
        node->releaseBigImage();
        return;
    }
    QImage image = node->bigImage();
    node->releaseBigImage(); // the editor's copy is the only one now
    if (image.isNull()) {
        m_unusable = true;
        m_scene->setLoadingShown(false);
        showNotice();
        return;
    }
    // An opaque format paints without a conversion on every repaint. The saved
    // JPEG ignores alpha too, so the pixels are only declared opaque, without
    // a pass over them (the editor holds the only reference).
    if (!image.reinterpretAsFormat(QImage::Format_RGB32))
        image.convertTo(QImage::Format_RGB32);
    m_installed = m_scene->setPhoto(image);
    image = QImage();
    m_unusable = !m_installed;
    showNotice();
    reapplyZoom();
}

void vlCavas::showNotice()
{
    QString text;
    if (m_unusable)
        text = tr("This photo can not be opened for editing.");
    else if (!m_statusText.isEmpty())
        text = m_statusText;
    ui.lblNotice->setText(text);
}

void vlCavas::setStatusText(const QString &text)
{
    m_statusText = text;
    showNotice();
}

void vlCavas::letGoOfNode()
{
    if (m_letGo)
        return;
    m_letGo = true;
    vlFileNode *node = m_node;
    if (!node)
        return;
    disconnect(node, nullptr, this, nullptr);
    if (vlImageThreads *threads = node->imageThreads()) {
        // Drop the full-size decode asked for, queued or running; the photo's
        // thumbnail, if it was still to come, is asked for again.
        _loadThread *loader = threads->loader();
        bool thumbnailWanted = loader->busyNode() == node && node->isLoading();
        const QList<_loadThread::LoadRequest> pending = loader->pendingRequests();
        for (const _loadThread::LoadRequest &r : pending)
            thumbnailWanted = thumbnailWanted || (r.node == node && r.kind == _loadThread::Thumbnail);
        loader->forgetNode(node);
        if (thumbnailWanted)
            loader->addNodes({node}, _loadThread::Thumbnail);
    }
    node->releaseBigImage();
}

void vlCavas::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        on_btnDelete_clicked();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void vlCavas::done(int result)
{
    letGoOfNode();
    QDialog::done(result);
}

// --- zoom and turns -------------------------------------------------------------------

QString vlCavas::percentText(double factor)
{
    return QString::number(int((factor + 0.05) * 100) / 10 * 10) + QLatin1Char('%');
}

void vlCavas::zoomTo(int zoomedW, int zoomedH)
{
    const QSize s = m_scene->photoItem()->orientedSize();
    if (s.isEmpty() || zoomedW <= 0 || zoomedH <= 0)
        return;
    m_scene->setZoom(double(zoomedW) / s.width(), double(zoomedH) / s.height());
}

void vlCavas::fitToView()
{
    const QSize s = m_scene->photoItem()->orientedSize();
    const QSize box = ui.view->viewport()->size();
    const QSize fitted = fitSize(box.width(), box.height(), s.width(), s.height());
    zoomTo(fitted.width(), fitted.height());
}

void vlCavas::slot_scaleChanged(int)
{
    if (!hasPhoto())
        return;
    const QString text = ui.comboBox->currentText();
    const QSize s = m_scene->photoItem()->orientedSize();
    double f = -1;
    for (const ZoomEntry &entry : kZoomEntries) {
        if (text == QLatin1String(entry.text))
            f = entry.factor;
    }
    if (f < 0 && text == tr("Fit")) {
        fitToView();
    } else {
        if (f < 0) {
            QString number = text;
            number.remove(QLatin1Char('%'));
            f = qBound(ZoomMin, number.toDouble() / 100.0, ZoomMax);
        }
        zoomTo(int(std::trunc(f * s.width())), int(std::trunc(f * s.height())));
    }
    // At most one entry typed by the user stays.
    if (ui.comboBox->count() > 9)
        ui.comboBox->removeItem(ui.comboBox->count() - 2);
}

void vlCavas::reapplyZoom()
{
    slot_scaleChanged(ui.comboBox->currentIndex());
}

void vlCavas::on_btnBig_clicked()
{
    if (!hasPhoto())
        return;
    const double sx = qMin(m_scene->photoScaleX() + ZoomStep, ZoomMax);
    const double sy = qMin(m_scene->photoScaleY() + ZoomStep, ZoomMax);
    m_scene->setZoom(sx, sy);
    ui.comboBox->setEditText(percentText(sx));
}

void vlCavas::on_btnSmall_clicked()
{
    if (!hasPhoto())
        return;
    const double sx = qMax(m_scene->photoScaleX() - ZoomStep, ZoomMin);
    const double sy = qMax(m_scene->photoScaleY() - ZoomStep, ZoomMin);
    m_scene->setZoom(sx, sy);
    ui.comboBox->setEditText(percentText(sx));
}

void vlCavas::on_btnAdapt_clicked()
{
    if (hasPhoto())
        fitToView();
}

void vlCavas::on_btnLeft_clicked()
{
    if (!hasPhoto())
        return;
    m_scene->setAngle(m_scene->photoAngle() - 90);
    reapplyZoom();
}

void vlCavas::on_btnRight_clicked()
{
    if (!hasPhoto())
        return;
    m_scene->setAngle(m_scene->photoAngle() + 90);
    reapplyZoom();
}

// --- crop, OK and Cancel --------------------------------------------------------------

void vlCavas::on_btnRazor_clicked()
{
    if (hasPhoto() && !m_scene->isCropping())
        m_scene->startCrop();
}

void vlCavas::on_btnOk_clicked()
{
    if (m_scene->isCropping()) {
        m_scene->finishCrop(true);
        setStatusText(QString());
        return;
    }
    if (!hasPhoto() || !m_node)
        return; // nothing to save: the file stays as it is
    save();
}

void vlCavas::save()
{
    const QImage composed = m_scene->composeImage();
    const QString current = m_node->absoluteFilePath();
    const QString copy = composed.isNull()
        ? QString()
        : vlEditedCopy::write(composed, current, m_node->displayName(),
                              vlEditedCopy::qualityFor(QFileInfo(current).size()));
    if (copy.isEmpty()) {
        // The photo stays as it was and the work stays open.
        vlMessageBox::tell(this,
                           tr("The edited photo could not be saved. Check the free disk space "
                              "and that the folder TempImages can be written."));
        return;
    }
    m_savedPath = copy;
    vlFileNode *node = m_node;
    node->setFile(QFileInfo(copy));
    node->setPixelSize(composed.size());
    accept();
    // The list's thumbnail and size come from the edited file now.
    if (vlImageThreads *threads = node->imageThreads())
        threads->loader()->addNodes({node}, _loadThread::Thumbnail);
}

void vlCavas::on_btnCancel_clicked()
{
    if (m_scene->isCropping()) {
        m_scene->finishCrop(false);
        setStatusText(QString());
        return;
    }
    reject();
}

// --- overlays ----------------------------------------------------------------------

void vlCavas::addOverlay(QGraphicsItem *item)
{
    item->setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable);
    item->setCursor(Qt::SizeAllCursor);
    // Scaled with the photo before it is selected, so the size box reads 100 %.
    const double s = m_scene->photoScaleX();
    asBaseItem(item)->setItemScale(s, s);
    m_scene->addItem(item);
    m_scene->clearSelection();
    item->setSelected(true);
}

void vlCavas::slot_addText(const QString &text, const QFont &f, const QColor &color)
{
    if (!hasPhoto())
        return;
    auto *item = new vlTextItem(text);
    item->setFont(f);
    item->setDefaultTextColor(color);
    item->setPos(0, 0);
    item->setZValue(vlBaseItem::nextZ());
    addOverlay(item);
}

void vlCavas::slot_addElement(const QString &path)
{
    if (!hasPhoto())
        return;
    auto *item = new vlImageItem;
    if (!item->loadImage(path)) {
        delete item;
        vlMessageBox::tell(this, tr("The sticker could not be read."));
        return;
    }
    const QSize s = item->orientedSize();
    item->setPos(-(s.width() / 2), -(s.height() / 2));
    addOverlay(item);
}

void vlCavas::on_btnAddText_clicked()
{
    if (!hasPhoto())
        return;
    vlAddText dialog(ui.view);
    connect(&dialog, &vlAddText::sig_addText, this, &vlCavas::slot_addText);
    dialog.exec();
}

void vlCavas::on_btnAddElement_clicked()
{
    if (!hasPhoto())
        return;
    // One library for the editor's life: it keeps its type and place between uses.
    if (!m_addElement) {
        m_addElement = new vlAddElement(ui.view);
        connect(m_addElement, &vlAddElement::sig_addElement, this, &vlCavas::slot_addElement);
    }
    m_addElement->showOver(ui.view);
}

void vlCavas::on_btnDelete_clicked()
{
    if (hasPhoto())
        m_scene->deleteSelected();
}

void vlCavas::on_btnRedEyes_clicked() { }

void vlCavas::slot_valueChanged(int value)
{
    if (vlBaseItem *overlay = m_scene->selectedOverlay())
        overlay->setItemAngle(value);
}

void vlCavas::slot_elementScaleChanged(int value)
{
    // Sizes count against the photo: 100 % is the overlay's own size in the saved picture.
    if (vlBaseItem *overlay = m_scene->selectedOverlay()) {
        const double s = value / 100.0 * m_scene->photoScaleX();
        overlay->setItemScale(s, s);
    }
}

void vlCavas::slot_selectChanged()
{
    vlBaseItem *overlay = m_scene->selectedOverlay();
    for (QWidget *w : {static_cast<QWidget *>(ui.lblScale), static_cast<QWidget *>(ui.sbxScale),
                       static_cast<QWidget *>(ui.lblAngle), static_cast<QWidget *>(ui.sbxAngle)})
        w->setVisible(overlay != nullptr);
    if (!overlay)
        return;
    const QSignalBlocker blockScale(ui.sbxScale);
    const QSignalBlocker blockAngle(ui.sbxAngle);
    ui.sbxScale->setValue(qRound(overlay->itemScaleX() / m_scene->photoScaleX() * 100.0));
    int angle = overlay->itemAngle();
    if (angle > 180)
        angle -= 360;
    else if (angle < -180)
        angle += 360;
    ui.sbxAngle->setValue(angle);
}
