/*
 * A frameless editing dialog for one photo of the list. It asks the node's loader for the
 * full-size picture and installs it once into a vlCanvasScene shown by the view. Buttons, keys and
 * dialogs are routed to the zoom control, the overlay tools and undoable scene commands, and the
 * history's stack also drives the overlay controls and the draft keeper. OK composes the picture
 * and writes an edited copy that the node then points to; Cancel, Escape, the title bar and the
 * window's close all ask before changes are thrown away. Leaving by any way lets go of the node
 * and drops its pending full-size decode.
 */
#include "editor/vlCavas.h"

#include "ui_vlCavas.h"

#include "app/vlServerSettings.h"
#include "editor/vlAddText.h"
#include "editor/vlCanvasScene.h"
#include "editor/vlCloseQuestion.h"
#include "editor/vlDraftKeeper.h"
#include "editor/vlEditHistory.h"
#include "editor/vlEditedCopy.h"
#include "editor/vlOverlayTools.h"
#include "editor/vlTurnCommand.h"
#include "editor/vlZoomControl.h"
#include "elements/vlAddElement.h"
#include "photos/vlFileNode.h"
#include "photos/vlImageThreads.h"
#include "widgets/vlMessageBox.h"
#include "widgets/vlSkinPicture.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSizeGrip>
#include <QUndoStack>

#include <utility>

vlCavas::vlCavas(vlFileNode *node, QWidget *parent, const QString &loginName)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::vlCavasClass>())
    , m_node(node)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    m_ui->title->setTitle(tr("Hi,") + loginName
                          + tr("Welcome to use %1 photograph editer").arg(vlServerSettings::siteDomain()));
    m_ui->title->setBackground(QColor(25, 164, 223));
    m_ui->title->setButtons(vlTitleBar::Maximize | vlTitleBar::Close);
    // Closing from the title bar is treated as Cancel, so a crop still being placed is dropped
    // first and unsaved changes are asked about.
    connect(m_ui->title, &vlTitleBar::Closed, this, &vlCavas::on_btnCancel_clicked);
    for (QFrame *strip : {m_ui->frame_4, m_ui->frame_3}) {
        QPalette p = strip->palette();
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Window, QColor(28, 164, 226));
        strip->setPalette(p);
    }
    for (QFrame *panel : {m_ui->frameShow, m_ui->frame, m_ui->frameEdit, m_ui->frame_2}) {
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, Qt::white);
        panel->setPalette(p);
    }
    // Resizable from its lower right corner, like any window.
    m_grip = new QSizeGrip(this);
    m_grip->setObjectName(QStringLiteral("sizeGrip"));

    // The scene, the view and this editor point to each other, and the scene gets the history's
    // stack, so its changes become undoable steps.
    m_scene = new vlCanvasScene(this);
    m_scene->setView(m_ui->view);
    m_scene->setEditor(this);
    m_ui->view->setEditor(this);
    m_ui->view->setCanvasScene(m_scene);
    m_history = new vlEditHistory(this, m_ui->btnUndo, m_ui->btnRedo);
    m_scene->setUndoStack(m_history->stack());
    // An undo or redo first leaves a crop frame still being placed.
    connect(m_history, &vlEditHistory::sig_aboutToStep, this, [this] {
        if (m_scene->isCropping()) {
            m_scene->finishCrop(false);
            setStatusText(QString());
        }
    });

    // The zoom control reads the combo box. The combo is hidden further down, but its index
    // changes still reapply the zoom.
    m_zoom = std::make_unique<vlZoomControl>(m_scene, m_ui->view, m_ui->comboBox);
    m_overlays = new vlOverlayTools(m_scene, m_ui->view, m_ui->lblScale, m_ui->sbxScale, m_ui->lblAngle,
                                    m_ui->sbxAngle, this);
    connect(m_ui->comboBox, &QComboBox::currentIndexChanged, this, &vlCavas::slot_scaleChanged);
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &vlCavas::slot_selectChanged);
    // An undo or redo can select, remove or restore overlays, so the overlay controls are
    // refreshed on every stack index change as well as on selection changes.
    connect(m_history->stack(), &QUndoStack::indexChanged, this, &vlCavas::slot_selectChanged);
    // Every completed step is kept as a draft, so that a session's end never loses it.
    m_draft = new vlDraftKeeper(this);
    connect(m_history->stack(), &QUndoStack::indexChanged, m_draft, &vlDraftKeeper::stepDone);
    setUpButtons();
    m_ui->label->setPixmap(
        vlSkinPicture::pixmap(QStringLiteral(":/Resources/e_f_display"), devicePixelRatioF()));
    m_ui->label_2->setPixmap(
        vlSkinPicture::pixmap(QStringLiteral(":/Resources/e_f_modify"), devicePixelRatioF()));
    m_ui->comboBox->setVisible(false);
    m_ui->lblNotice->setTextFormat(Qt::PlainText);
    m_ui->lblNotice->setStyleSheet(QStringLiteral("color: rgb(200, 40, 30);"));

    // The size and angle of the selected overlay, shown while one is selected.
    connect(m_ui->sbxScale, &QSpinBox::valueChanged, this, &vlCavas::slot_elementScaleChanged);
    connect(m_ui->sbxAngle, &QSpinBox::valueChanged, this, &vlCavas::slot_valueChanged);
    // Runs once, so the overlay controls match the empty selection before any photo arrives.
    slot_selectChanged();

    // The full-size picture is queued with the node's loader and arrives through
    // sig_loadBigImageComplete.
    if (m_node) {
        connect(m_node, &vlFileNode::sig_loadBigImageComplete, this, &vlCavas::slot_loadBigImageComplete);
        if (vlImageThreads *threads = m_node->imageThreads())
            threads->loader()->addNodes({m_node.data()}, _loadThread::FullSize);
    }
}

vlCavas::~vlCavas()
{
    // The node is let go first: its signals are cut and its decode request is dropped before
    // anything else is torn down.
    letGoOfNode();
    // The history goes first: steps holding deleted overlays delete them, and
    // must not find the scene gone. The scene's last selection change must
    // not come here.
    m_scene->setUndoStack(nullptr);
    delete m_history;
    m_history = nullptr;
    disconnect(m_scene, nullptr, this, nullptr);
}

void vlCavas::setUpButtons()
{
    // The by-name binding takes the keyboard's clicked(); the picture buttons report mouse clicks.
    const struct
    {
        vlPushButton *button;
        void (vlCavas::*slot)();
        const char *normal;
        const char *hover;
    } buttons[] = {
        {m_ui->btnBig, &vlCavas::on_btnBig_clicked, "scaleBig", "scaleBig_hover"},
        {m_ui->btnSmall, &vlCavas::on_btnSmall_clicked, "scaleSmall", "scaleSmall_hover"},
        {m_ui->btnAdapt, &vlCavas::on_btnAdapt_clicked, "c_btn_adapt", nullptr},
        {m_ui->btnLeft, &vlCavas::on_btnLeft_clicked, "rotateLeft", "rotateLeft_hover"},
        {m_ui->btnRight, &vlCavas::on_btnRight_clicked, "rotateRight", "rotateRight_hover"},
        {m_ui->btnOk, &vlCavas::on_btnOk_clicked, "c_btn_save", nullptr},
        {m_ui->btnCancel, &vlCavas::on_btnCancel_clicked, "c_btn_cancel", nullptr},
        {m_ui->btnRazor, &vlCavas::on_btnRazor_clicked, "razor", "razor_hover"},
        {m_ui->btnAddText, &vlCavas::on_btnAddText_clicked, "addTextDate", "addTextDate_hover"},
        {m_ui->btnAddElement, &vlCavas::on_btnAddElement_clicked, "addElement", "addElement_hover"},
        {m_ui->btnDelete, &vlCavas::on_btnDelete_clicked, "delete", "delete_hover"},
        {m_ui->btnUndo, nullptr, "undo", "undo_hover"},
        {m_ui->btnRedo, nullptr, "redo", "redo_hover"},
    };
    // A null name gives an empty path, used by buttons that have no hover picture.
    auto picture = [](const char *name) {
        return name ? QStringLiteral(":/Resources/") + QLatin1String(name) + QStringLiteral(".png")
                    : QString();
    };
    // Undo and redo get no slot here, since they were handed to vlEditHistory; every button still
    // gets its pictures and the pointing cursor.
    for (const auto &b : buttons) {
        if (b.slot)
            connect(b.button, &vlPushButton::Clicked, this, b.slot);
        b.button->setImages(picture(b.normal), picture(b.hover));
        b.button->setCursor(Qt::PointingHandCursor);
    }
    m_ui->btnRazor->setToolTip(tr("Crop to a print size"));
    m_ui->btnAddText->setToolTip(tr("Add text or date"));
    m_ui->btnAddElement->setToolTip(tr("Add a sticker"));
    m_ui->btnDelete->setToolTip(tr("Delete the selected text or sticker"));
}

vlFileNode *vlCavas::node() const
{
    return m_node;
}

bool vlCavas::hasPhoto() const
{
    return m_scene->hasPhoto();
}

QString vlCavas::draftPath() const
{
    return m_draft->copy();
}

bool vlCavas::hasChanges() const
{
    // False once the destructor has released the history.
    return m_history && m_history->hasChanges();
}

// --- the photo ---------------------------------------------------------------------

void vlCavas::slot_loadBigImageComplete(vlFileNode *node)
{
    // A signal for another node, or one arriving after the let-go, is ignored.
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
    // A failed decode keeps the editor open with only the notice: the loading picture is hidden
    // and no photo is installed, so every photo action stays a no-op.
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
    // The local copy is released, leaving the scene's as the only reference.
    image = QImage();
    // A photo the scene refused counts as unusable, and m_installed stays false, so a later
    // arrival may try again.
    m_unusable = !m_installed;
    showNotice();
    // The zoom is applied now that the scene holds the photo and its size is known.
    reapplyZoom();
}

void vlCavas::showNotice()
{
    // The unusable notice outranks any status text; with neither, the label is cleared.
    QString text;
    if (m_unusable)
        text = tr("This photo can not be opened for editing.");
    else if (!m_statusText.isEmpty())
        text = m_statusText;
    m_ui->lblNotice->setText(text);
}

void vlCavas::setStatusText(const QString &text)
{
    m_statusText = text;
    showNotice();
}

void vlCavas::letGoOfNode()
{
    // Runs at most once, although both done() and the destructor call it.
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
        // If the loader is busy on this node while it is still loading, or a thumbnail request for
        // it is pending, forgetting the node drops that thumbnail as well, so it is queued again
        // afterwards.
        bool thumbnailWanted = loader->busyNode() == node && node->isLoading();
        const QList<_loadThread::LoadRequest> pending = loader->pendingRequests();
        for (const _loadThread::LoadRequest &r : pending)
            thumbnailWanted = thumbnailWanted || (r.node == node && r.kind == _loadThread::Thumbnail);
        loader->forgetNode(node);
        if (thumbnailWanted)
            loader->addNodes({node}, _loadThread::Thumbnail);
    }
    // Whatever full-size picture the node still holds is freed.
    node->releaseBigImage();
}

void vlCavas::keyPressEvent(QKeyEvent *event)
{
    // Delete removes the selected overlay, as the delete button does.
    if (event->key() == Qt::Key_Delete) {
        on_btnDelete_clicked();
        event->accept();
        return;
    }
    // A plain Escape goes through Cancel rather than QDialog's own reject, so a crop ends first
    // and unsaved changes are asked about.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        on_btnCancel_clicked();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void vlCavas::closeEvent(QCloseEvent *event)
{
    // Once done() has begun, or while hidden, the close goes through. Otherwise it is refused and
    // handled as Cancel, which may close the editor later through reject or accept.
    if (m_closing || !isVisible()) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    on_btnCancel_clicked();
}

void vlCavas::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The grip is kept in the lower right corner above the other widgets, and hidden while the
    // window is maximized.
    m_grip->move(width() - m_grip->width(), height() - m_grip->height());
    m_grip->raise();
    m_grip->setVisible(!isMaximized());
}

void vlCavas::done(int result)
{
    // Marked first, so a close event arriving during or after done() is let through instead of
    // asking again.
    m_closing = true;
    // Saved or given up: the draft has done its work. (A session's end never
    // comes here: the event loops just stop, and the draft stays.)
    m_draft->drop();
    letGoOfNode();
    QDialog::done(result);
}

// --- zoom and turns -------------------------------------------------------------------

QString vlCavas::percentText(double factor)
{
    return vlZoomControl::percentText(factor);
}

void vlCavas::slot_scaleChanged(int)
{
    m_zoom->reapply();
}

void vlCavas::reapplyZoom()
{
    m_zoom->reapply();
}

void vlCavas::zoomAt(int steps, const QPointF &at)
{
    m_zoom->stepAt(steps, at);
}

void vlCavas::viewResized()
{
    // Only a fit-to-window zoom follows the view's size; a chosen percentage stays.
    if (m_zoom && m_zoom->isFit())
        m_zoom->reapply();
}

void vlCavas::on_btnBig_clicked()
{
    m_zoom->stepBy(1);
}

void vlCavas::on_btnSmall_clicked()
{
    m_zoom->stepBy(-1);
}

void vlCavas::on_btnAdapt_clicked()
{
    m_zoom->fit();
}

void vlCavas::on_btnLeft_clicked()
{
    // The turn is pushed as a command so it can be undone; with no photo the button does nothing.
    if (hasPhoto())
        m_scene->push(new vlTurnCommand(m_scene, -90));
}

void vlCavas::on_btnRight_clicked()
{
    if (hasPhoto())
        m_scene->push(new vlTurnCommand(m_scene, 90));
}

// --- crop, OK and Cancel --------------------------------------------------------------

void vlCavas::on_btnRazor_clicked()
{
    // A second press while a crop frame is up is ignored.
    if (hasPhoto() && !m_scene->isCropping())
        m_scene->startCrop();
}

void vlCavas::on_btnOk_clicked()
{
    // While cropping, OK only applies the crop and keeps the editor open; a further OK saves.
    if (m_scene->isCropping()) {
        m_scene->finishCrop(true);
        setStatusText(QString());
        return;
    }
    // With no photo, or with the node gone from the list, there is nothing to write into.
    if (!hasPhoto() || !m_node)
        return; // nothing to save: the file stays as it is
    save();
}

void vlCavas::save()
{
    const QImage composed = m_scene->composeImage();
    const QString current = m_node->absoluteFilePath();
    // A null composition skips the write, so the failure message below covers both running out of
    // memory and a failed write. The copy's quality is chosen from the current file's byte size.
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
    m_history->stack()->setClean();
    vlFileNode *node = m_node;
    // The node now points at the edited copy, and its pixel size is the composed one.
    node->setFile(QFileInfo(copy));
    node->setPixelSize(composed.size());
    // accept() runs done(), whose let-go makes the loader forget this node. The thumbnail request
    // below must therefore come after it, or it would be dropped.
    accept();
    // The list's thumbnail and size come from the edited file now.
    if (vlImageThreads *threads = node->imageThreads())
        threads->loader()->addNodes({node}, _loadThread::Thumbnail);
}

void vlCavas::on_btnCancel_clicked()
{
    // While cropping, Cancel only drops the crop frame and keeps the editor open.
    if (m_scene->isCropping()) {
        m_scene->finishCrop(false);
        setStatusText(QString());
        return;
    }
    closeAsked();
}

void vlCavas::closeAsked()
{
    // With no changes the editor just closes; otherwise the answer saves, discards or keeps the
    // editor open.
    if (!hasChanges()) {
        reject();
        return;
    }
    switch (vlCloseQuestion::ask(this)) {
    case vlCloseQuestion::Answer::Save:
        // A failed save shows its message and keeps the editor open, since save() then returns
        // without accepting.
        if (m_node)
            save();
        else
            reject(); // the photo left the list meanwhile: there is nothing to save it into
        break;
    case vlCloseQuestion::Answer::Discard:
        reject();
        break;
    case vlCloseQuestion::Answer::KeepEditing:
        break;
    }
}

// --- overlays ----------------------------------------------------------------------

void vlCavas::slot_addText(const QString &text, const QFont &f, const QColor &color)
{
    if (hasPhoto())
        m_overlays->addText(text, f, color);
}

void vlCavas::slot_addElement(const QString &path)
{
    // An unreadable sticker is reported; with no photo nothing happens.
    if (hasPhoto() && !m_overlays->addSticker(path))
        vlMessageBox::tell(this, tr("The sticker could not be read."));
}

void vlCavas::on_btnAddText_clicked()
{
    if (!hasPhoto())
        return;
    // The text dialog is modal and lives only for this call; each caption it sends is added
    // through slot_addText.
    vlAddText dialog(m_ui->view);
    connect(&dialog, &vlAddText::sig_addText, this, &vlCavas::slot_addText);
    dialog.exec();
}

void vlCavas::editCaption(vlTextItem *caption)
{
    m_overlays->editCaption(caption);
}

void vlCavas::on_btnAddElement_clicked()
{
    if (!hasPhoto())
        return;
    // One library for the editor's life: it keeps its type and place between uses.
    if (!m_addElement) {
        // Created with the view as its parent, so it is not deleted when hidden between uses.
        m_addElement = new vlAddElement(m_ui->view);
        connect(m_addElement, &vlAddElement::sig_addElement, this, &vlCavas::slot_addElement);
    }
    m_addElement->showOver(m_ui->view);
}

void vlCavas::on_btnDelete_clicked()
{
    // The scene does the removal and pushes it onto the undo stack.
    if (hasPhoto())
        m_scene->deleteSelected();
}

void vlCavas::on_btnRedEyes_clicked() { }

void vlCavas::slot_valueChanged(int value)
{
    // The angle spin box turns the selected overlay through the overlay tools, as the size spin
    // box resizes it.
    m_overlays->setSelectedAngle(value);
}

void vlCavas::slot_elementScaleChanged(int value)
{
    m_overlays->setSelectedSize(value);
}

void vlCavas::slot_selectChanged()
{
    // Called on every selection change and every stack index change, so the size and angle
    // controls follow both the user's picks and undo and redo.
    m_overlays->showSelected();
}
