/*
 * A QListWidget whose items are the photos themselves (vlFileNode items) and which owns the decode
 * threads they share. Photos arrive from the add button, the file dialog, drops and the clipboard
 * through addFiles, which skips duplicates and queues thumbnails. In the default mode each photo
 * gets an item widget that joins the viewport only once its row is scrolled into view. After
 * setPaintedItems, a delegate paints the rows and a sight loader decodes what is in view.
 * m_batchChange suppresses per-item editor layout during bulk changes.
 */
#include "photos/vlFileList.h"

#include "photos/vlFileNode.h"
#include "photos/vlFileNodeUI.h"
#include "photos/vlImageThreads.h"
#include "photos/vlItemWidgetDelegate.h"
#include "photos/vlPhotoFiles.h"
#include "photos/vlPickItemDelegate.h"
#include "photos/vlSelectFiles.h"
#include "photos/vlSightLoader.h"
#include "widgets/vlMessageBox.h"
#include "widgets/vlPushButton.h"
#include "widgets/vlSkinPicture.h"

#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSet>

vlFileList::vlFileList(QWidget *parent, bool withAddButton)
    : QListWidget(parent)
    , m_imageThreads(std::make_unique<vlImageThreads>())
{
    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Sunken);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    // Items are never dragged around inside the list.
    setMovement(QListView::Static);
    // Replaced by the pick delegate if setPaintedItems is called later.
    setItemDelegate(new vlItemWidgetDelegate(this));
    setMode(vlViewMode::SmallIcons);

    if (withAddButton) {
        setAcceptDrops(true);
        // Drops land on the viewport, so it must accept them as well as the list.
        viewport()->setAcceptDrops(true);
        m_addButton = new vlPushButton(173, 58, QStringLiteral(":/Resources/addPhotoBig.png"),
                                       QStringLiteral(":/Resources/addPhotoBig_hover.png"), this);
        m_addButton->setObjectName(QStringLiteral("addButton"));
        connect(m_addButton, &vlPushButton::Clicked, this, &vlFileList::slot_selectFiles);
        auto *box = new QHBoxLayout(this);
        box->addWidget(m_addButton);
        m_addButton->setAcceptDrops(true);
        // The button sits over the empty list, so eventFilter forwards its drag and drop events to
        // the list's own handlers.
        m_addButton->installEventFilter(this);
    }
}

vlFileList::~vlFileList()
{
    // No decode may run while the photos go: drop what is pending, end the
    // workers (a decode in progress is cut short) and join them.
    m_imageThreads->loader()->clearQueue();
    m_imageThreads->stopAndWait();
    destroyAll();
}

void vlFileList::destroyAll()
{
    // Removing from the last row keeps the other rows in place; the batch flag stops each takeItem
    // from laying out item widgets.
    m_batchChange = true;
    while (count() > 0) {
        const int last = count() - 1;
        vlFileNode *n = node(last);
        takeItem(last);
        delete n;
    }
    m_batchChange = false;
}

vlFileNode *vlFileList::node(int row) const
{
    // The cast relies on each item being a vlFileNode, as addFiles inserts them.
    return static_cast<vlFileNode *>(item(row));
}

bool vlFileList::containsFile(const QString &absolutePath) const
{
    for (int row = 0; row < count(); ++row) {
        if (node(row)->absoluteFilePath() == absolutePath)
            return true;
    }
    return false;
}

void vlFileList::addFiles(const QFileInfoList &files, bool withCheckBoxes,
                          const QHash<QString, QString> &editedCopies)
{
    // Paths already in the list and paths earlier in this same call both go into `present`, so a
    // file given twice is added once.
    QSet<QString> present;
    present.reserve(count() + files.size());
    for (int row = 0; row < count(); ++row)
        present.insert(node(row)->absoluteFilePath());

    QList<vlFileNode *> added;
    for (const QFileInfo &file : files) {
        const QString path = file.absoluteFilePath();
        if (present.contains(path))
            continue;
        present.insert(path);

        auto *photo = new vlFileNode;
        // Enabled too: Qt 6 reports only enabled items as selected. The mouse
        // still goes to the item widget, which covers the whole item.
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if (withCheckBoxes)
            flags |= Qt::ItemIsUserCheckable;
        photo->setFlags(flags);
        photo->setData(Qt::AccessibleTextRole, file.fileName());
        photo->setCheckState(Qt::Unchecked);
        photo->setFile(file);
        // The original stays the photo's source and name; the copy is what it is now.
        if (const QString copy = editedCopies.value(path); !copy.isEmpty())
            photo->setFile(QFileInfo(copy));
        photo->setMarked(false);
        photo->setImageThreads(m_imageThreads.get());

        photo->setSizeHint(vlItemSize(m_viewMode));
        added.append(photo);
        if (m_sight)
            continue; // drawn by the list, set up by the sight loader
        auto *face = new vlFileNodeUI(photo);
        face->setUploading(m_uploading);
        photo->setWidget(face);
        // Check-box lists report only check changes; other lists report edit and view requests,
        // and a view request carries its photo.
        if (withCheckBoxes)
            connect(face, &vlFileNodeUI::sig_checkItem, this, &vlFileList::slot_itemCheckStatusChanged);
        else {
            connect(face, &vlFileNodeUI::sig_editItem, this, &vlFileList::slot_editItem);
            connect(face, &vlFileNodeUI::sig_viewItem, this,
                    [this, photo](vlFileNodeUI::View view) { emit sig_viewNode(photo, view); });
        }
    }
    // The item widgets are handed to the view when their items first come into
    // view (showItemWidgetsInView, after the layout): setting hundreds at once
    // freezes the window. Each insertion would otherwise lay out the list again.
    m_batchChange = true;
    for (vlFileNode *photo : std::as_const(added))
        insertItem(m_nameOrder ? m_nameOrder->rowFor(this, photo->displayName()) : count(), photo);
    m_batchChange = false;
    scheduleDelayedItemsLayout();
    if (m_sight) {
        m_sight->watch(added, m_viewMode); // decoded as they come into sight
    } else if (!added.isEmpty()) {
        m_imageThreads->loader()->addNodes(added, _loadThread::Thumbnail);
        // Re-applying the mode gives the new photos their view mode, which the setup above does
        // not set.
        setMode(m_viewMode);
    }
    if (m_addButton)
        m_addButton->setVisible(count() == 0);
    emit sig_countChanged(count());
}

void vlFileList::setMode(vlViewMode mode)
{
    m_viewMode = mode;
    const QSize hint = vlItemSize(mode);
    // An invalid item size leaves the view untouched, but the mode is still recorded, so later
    // additions use it.
    if (!hint.isValid())
        return;
    setViewMode(vlIsIconMode(mode) ? QListView::IconMode : QListView::ListMode);
    setSpacing(vlIsIconMode(mode) ? 10 : 1);
    // Changing the view mode resets the viewport's drop acceptance.
    viewport()->setAcceptDrops(acceptDrops());
    for (int row = 0; row < count(); ++row) {
        vlFileNode *photo = node(row);
        photo->setSizeHint(hint);
        photo->setViewMode(mode);
    }
}

void vlFileList::setPaintedItems(qint64 thumbnailBudget)
{
    // Painted mode is switched on at most once, and only while the list is empty; otherwise the
    // call does nothing.
    if (m_sight || count() > 0)
        return;
    m_sight = new vlSightLoader(this);
    m_sight->cache()->setBudget(thumbnailBudget);
    auto *delegate = new vlPickItemDelegate(this);
    connect(delegate, &vlPickItemDelegate::sig_checkItem, this, &vlFileList::slot_itemCheckStatusChanged);
    setItemDelegate(delegate);
    // Hover ticks, and a wheel or bar that moves by whole grid rows.
    viewport()->setAttribute(Qt::WA_Hover);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void vlFileList::updateGeometries()
{
    QListWidget::updateGeometries();
    if (m_sight) {
        // The scroll step is one grid row: items 100 px high with spacing 10 scroll 110 px per
        // step, and never less than 1.
        const int row = vlItemSize(m_viewMode).height() + spacing(); // one grid row
        verticalScrollBar()->setSingleStep(std::max(row, 1));
    }
}

void vlFileList::setUploading(bool uploading)
{
    m_uploading = uploading;
    for (int row = 0; row < count(); ++row) {
        // Photos in painted mode have no widget and are skipped; widgets made later by addFiles
        // start from m_uploading.
        if (vlFileNodeUI *face = node(row)->widget())
            face->setUploading(uploading);
    }
}

bool vlFileList::wasUploadedBefore(const QString &absolutePath) const
{
    // False when no set of uploaded paths has been given.
    return m_uploadedPaths && m_uploadedPaths->contains(absolutePath);
}

int vlFileList::checkedCount() const
{
    int checked = 0;
    for (int row = 0; row < count(); ++row) {
        if (item(row)->checkState() == Qt::Checked)
            ++checked;
    }
    return checked;
}

void vlFileList::checkAll(bool on)
{
    // The sum covers every photo, whatever its earlier state: unchecking three photos of 2, 3 and
    // 5 MB reports -10 MB.
    qint64 sum = 0;
    for (int row = 0; row < count(); ++row) {
        vlFileNode *photo = node(row);
        photo->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        sum += photo->fileSize();
        if (photo->widget())
            photo->widget()->update();
    }
    // The viewport repaint covers painted mode, where there are no item widgets to update.
    viewport()->update();
    emit sig_checkStatusChanged(checkedCount(), count(), true, on ? sum : -sum);
}

QFileInfoList vlFileList::checkedFiles() const
{
    QFileInfoList files;
    for (int row = 0; row < count(); ++row) {
        if (item(row)->checkState() == Qt::Checked)
            files.append(node(row)->fileInfo());
    }
    return files;
}

QList<QPointer<vlFileNode>> vlFileList::allNodes() const
{
    QList<QPointer<vlFileNode>> nodes;
    nodes.reserve(count());
    for (int row = 0; row < count(); ++row)
        nodes.append(QPointer<vlFileNode>(node(row)));
    return nodes;
}

void vlFileList::destroyNode(vlFileNode *photo)
{
    // row() is -1 for an item of another list, or for one already taken out.
    const int at = row(photo);
    if (at < 0)
        return; // not one of ours
    takeItem(at);
    delete photo;
}

void vlFileList::removeNode(const QPointer<vlFileNode> &photo)
{
    // The photo's destructor drops its requests from both workers and, when a
    // worker is on this very photo, cuts that decode short and waits for it;
    // requests of other photos are not waited for.
    if (vlFileNode *n = photo.data())
        destroyNode(n);
    if (count() == 0 && m_addButton)
        m_addButton->show();
    emit sig_countChanged(count());
}

void vlFileList::removeNodes(const QList<QPointer<vlFileNode>> &nodes)
{
    // Signals are blocked for the whole batch, so the sig_countChanged of each removeNode is not
    // delivered; the earlier blocking state is restored afterwards.
    const bool wasBlocked = blockSignals(true);
    m_batchChange = true;
    for (const QPointer<vlFileNode> &n : nodes)
        removeNode(n);
    m_batchChange = false;
    blockSignals(wasBlocked);
    // This single layout stands in for the ones skipped while m_batchChange was set.
    scheduleDelayedItemsLayout();
}

void vlFileList::removeMarked()
{
    QList<QPointer<vlFileNode>> marked;
    for (int row = 0; row < count(); ++row) {
        if (node(row)->isMarked())
            marked.append(QPointer<vlFileNode>(node(row)));
    }
    removeNodes(marked);
}

void vlFileList::removeUploaded()
{
    QList<QPointer<vlFileNode>> uploaded;
    for (int row = 0; row < count(); ++row) {
        if (node(row)->state() == vlFileNode::Uploaded)
            uploaded.append(QPointer<vlFileNode>(node(row)));
    }
    removeNodes(uploaded);
}

void vlFileList::clearAll()
{
    m_imageThreads->loader()->clearQueue();
    // clear() deletes the items, so destroyAll then finds an empty list; without a sight loader,
    // the photos go one at a time through destroyAll.
    if (m_sight) {
        // No item widgets: the model lets all rows go at once.
        m_sight->clear();
        clear();
    }
    destroyAll();
    scheduleDelayedItemsLayout();
    if (m_addButton)
        m_addButton->show();
    emit sig_countChanged(count());
}

QStringList vlFileList::collectImageFiles(const QList<QUrl> &urls)
{
    return vlPhotoFiles::collect(urls);
}

void vlFileList::addDropped(const QList<QUrl> &urls)
{
    const QStringList files = collectImageFiles(urls);
    if (files.isEmpty())
        return;
    // Counted before files already in the list are skipped.
    if (files.size() + count() > MaxPhotos) {
        vlMessageBox box(vlMessageBox::OK, tr("Tips"), tr("You can not select more then 500 photos!"), this);
        box.exec();
        return;
    }
    QFileInfoList infos;
    infos.reserve(files.size());
    for (const QString &f : files)
        infos.append(QFileInfo(f));
    // Dropped and pasted photos always come without check boxes.
    addFiles(infos, false);
}

void vlFileList::pasteFromClipboard()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    // Only URL lists on the clipboard are taken; clipboard contents without URLs are ignored.
    if (mime && mime->hasUrls())
        addDropped(mime->urls());
}

void vlFileList::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_uploading || !acceptDrops()) {
        event->ignore();
        return;
    }
    // Entering runs the same check as moving, so a drag that carries no image files is refused at
    // once.
    dragMoveEvent(event);
}

void vlFileList::dragMoveEvent(QDragMoveEvent *event)
{
    // Files are collected again on every move event to decide whether the drag can be accepted.
    if (!m_uploading && acceptDrops() && event->mimeData()
        && !collectImageFiles(event->mimeData()->urls()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void vlFileList::dropEvent(QDropEvent *event)
{
    if (m_uploading || !acceptDrops() || !event->mimeData()) {
        event->ignore();
        return;
    }
    const QList<QUrl> urls = event->mimeData()->urls();
    // The check is repeated on drop, and addDropped collects once more from the same URLs.
    if (collectImageFiles(urls).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    addDropped(urls);
}

bool vlFileList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_addButton) {
        switch (event->type()) {
        case QEvent::DragEnter:
            dragEnterEvent(static_cast<QDragEnterEvent *>(event));
            // Returning true keeps the button from handling these events itself.
            return true;
        case QEvent::DragMove:
            dragMoveEvent(static_cast<QDragMoveEvent *>(event));
            return true;
        case QEvent::Drop:
            dropEvent(static_cast<QDropEvent *>(event));
            return true;
        default:
            break;
        }
    }
    return QListWidget::eventFilter(watched, event);
}

void vlFileList::updateEditorGeometries()
{
    if (m_batchChange)
        return; // one layout is scheduled when the batch is done
    QListWidget::updateEditorGeometries();
    // Relayouts and scrolls both end here, so the widgets follow their rows.
    showItemWidgetsInView();
}

void vlFileList::scrollContentsBy(int dx, int dy)
{
    QListWidget::scrollContentsBy(dx, dy);
    showItemWidgetsInView();
}

// Only the item widgets of items inside the viewport are visible; a widget
// joins the view the first time its item is in sight. With hundreds of photos,
// hundreds of visible child widgets would make every repaint, layout pass and
// scroll of the viewport cost time in proportion to all of them.
void vlFileList::showItemWidgetsInView()
{
    if (m_sight) {
        m_sight->update();
        return;
    }
    // The flag makes a call that arrives while one is already running return at once.
    if (m_inShowItemWidgets)
        return;
    m_inShowItemWidgets = true;
    const QRect area = viewport()->rect();
    QList<vlFileNode *> waiting;
    for (int row = 0; row < count(); ++row) {
        vlFileNode *photo = node(row);
        vlFileNodeUI *face = photo->widget();
        if (!face)
            continue;
        const QRect rect = visualRect(indexFromItem(photo));
        const bool inView = rect.isValid() && rect.intersects(area);
        // A widget counts as attached once the view has reparented it to the viewport.
        const bool attached = face->parentWidget() == viewport();
        if (inView) {
            if (photo->thumbnail().isNull())
                waiting.append(photo);
            if (!attached)
                setItemWidget(photo, face);
            face->setGeometry(rect);
            if (face->isHidden())
                face->show();
        } else if (attached && !face->isHidden()) {
            face->hide();
        }
    }
    // The rows the user looks at get their thumbnails first.
    if (!waiting.isEmpty() && m_imageThreads)
        m_imageThreads->loader()->promote(waiting);
    m_inShowItemWidgets = false;
}

void vlFileList::paintEvent(QPaintEvent *event)
{
    {
        // The painter lives in its own block so that it ends before the base class paints the
        // items on the same viewport.
        QPainter painter(viewport());
        const int w = viewport()->width();
        const int h = viewport()->height();
        painter.fillRect(viewport()->rect(), QColor(235, 240, 247));
        if (count() == 0) {
            if (m_addButton) {
                painter.drawText(QPoint(w / 2 - 200, h / 2 + 50),
                                 tr("Click \"Select Files\" button or drag photos to this widget"));
            } else {
                const QPixmap picture = vlSkinPicture::pixmap(QStringLiteral(":/Resources/noSelectImage.PNG"),
                                                              viewport()->devicePixelRatioF());
                const QSize size = picture.deviceIndependentSize().toSize();
                // The picture's bottom edge sits at mid-height: in an 800 × 600 viewport, a 200 ×
                // 100 picture is drawn at (300, 200).
                if (!picture.isNull())
                    painter.drawPixmap(w / 2 - size.width() / 2, h / 2 - size.height(), picture);
            }
        }
    }
    QListWidget::paintEvent(event);
}

void vlFileList::slot_selectFiles()
{
    QFileInfoList files;
    {
        // The dialog is destroyed before the files are added.
        vlSelectFiles dialog(this);
        if (dialog.exec() == QDialog::Accepted)
            files = dialog.checkedFiles();
    }
    if (!files.isEmpty())
        addFiles(files, false);
}

void vlFileList::slot_editItem(bool remove)
{
    // The sender is the item widget that emitted the signal; calls that do not come from a
    // vlFileNodeUI are ignored.
    auto *face = qobject_cast<vlFileNodeUI *>(sender());
    if (face && face->node())
        emit sig_editNode(face->node(), remove);
}

void vlFileList::slot_itemCheckStatusChanged(bool bChecked, qint64 fileSize)
{
    // The counts are recomputed over the whole list on each change.
    emit sig_checkStatusChanged(checkedCount(), count(), bChecked, fileSize);
}
