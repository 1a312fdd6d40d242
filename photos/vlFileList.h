#pragma once

#include "photos/vlFileNode.h"
#include "photos/vlFileNodeUI.h"
#include "photos/vlNameOrder.h"
#include "photos/vlThumbnailBudget.h"
#include "photos/vlViewMode.h"

#include <QFileInfoList>
#include <QList>
#include <QListWidget>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <memory>

class vlImageThreads;
class vlPushButton;
class vlSightLoader;

// The list of photos: each item is a photo record (vlFileNode) shown by its
// item widget (vlFileNodeUI). The list owns its photos and its two worker
// threads. It takes photos from the selection dialog, from dropped files and
// folders and from the clipboard (at most 500 on drop and paste), shows them
// in one of three view modes and reports counts, check boxes and edit requests.
class vlFileList : public QListWidget
{
    Q_OBJECT
public:
    static constexpr int MaxPhotos = 500;

    // The main window's list is made with the big add button; the selection
    // dialog's list (check boxes) without.
    explicit vlFileList(QWidget *parent = nullptr, bool withAddButton = false);
    // Drops the pending requests, stops and joins the workers, then destroys the photos.
    ~vlFileList() override;

    // Adds one photo per file not already in the list (same absolute path
    // text, case-sensitive), queues their thumbnails and emits sig_countChanged.
    // No limit of its own: callers apply the 500-photo rule.
    // `editedCopies` maps a file's absolute path to the edited copy the photo
    // shows and sends (a photo kept edited from the last start).
    // Assistive technology reads a photo by its file name (its display role
    // holds the tick mark) and, where it can be ticked, as a check box.
    void addFiles(const QFileInfoList &files, bool withCheckBoxes,
                  const QHash<QString, QString> &editedCopies = {});
    // From now on photos are inserted where their names go (vlNameOrder), not
    // appended: the selection dialog's rows, which come in batches in the
    // folder's own order. Ticks stay with their photos.
    void keepNameOrder() { m_nameOrder = std::make_unique<vlNameOrder>(); }

    // Before the first photo: the list makes no item widget per photo but draws
    // its photos itself (for a folder of thousands), decodes thumbnails only
    // near sight and keeps at most `thumbnailBudget` bytes of them.
    void setPaintedItems(qint64 thumbnailBudget = vlThumbnailBudget::DefaultBudget);
    bool hasPaintedItems() const { return m_sight != nullptr; }
    vlSightLoader *sightLoader() const { return m_sight; }

    // A value outside the enumeration is kept but changes no layout.
    void setMode(vlViewMode mode);
    vlViewMode mode() const { return m_viewMode; }

    // Whether an upload run is going on: the list and its item widgets then
    // take no drops, edits, removals or ticks. The window sets it at the start
    // and end of every run.
    void setUploading(bool uploading);
    bool isUploading() const { return m_uploading; }

    // The files uploaded in earlier runs (the upload log's paths), marked on
    // their items. The set belongs to the caller and must outlive the list.
    void setUploadedPaths(const QSet<QString> *paths) { m_uploadedPaths = paths; }
    bool wasUploadedBefore(const QString &absolutePath) const;

    int checkedCount() const;
    // Ticks or unticks every photo; emits sig_checkStatusChanged(checked, count,
    // true, +sum of sizes when on / -sum when off).
    void checkAll(bool on);
    QFileInfoList checkedFiles() const;

    QList<QPointer<vlFileNode>> allNodes() const;
    vlFileNode *node(int row) const;
    bool containsFile(const QString &absolutePath) const;

    void removeNode(const QPointer<vlFileNode> &node);
    // removeNode for each, without sig_countChanged.
    void removeNodes(const QList<QPointer<vlFileNode>> &nodes);
    void removeMarked();
    void removeUploaded();
    void clearAll();

    // Adds the photo files and folders named by the clipboard's URLs, as a drop does.
    void pasteFromClipboard();

    // JPEG files (by suffix, any letter case) named by the URLs, and the JPEG
    // files directly inside named folders (sub-folders are not entered).
    static QStringList collectImageFiles(const QList<QUrl> &urls);

    // The list's worker threads (editor and upload reach them through here).
    vlImageThreads *threads() const { return m_imageThreads.get(); }
    vlPushButton *addPhotoButton() const { return m_addButton; }

signals:
    // Check boxes changed: checked items, all items, what changed (see checkAll
    // and slot_itemCheckStatusChanged), and a file size in bytes.
    void sig_checkStatusChanged(int checked, int count, bool bChecked, qint64 filesize);
    // An item widget asks for its photo to be edited (false) or removed (true).
    void sig_editNode(vlFileNode *node, bool remove);
    // An item widget asks to look at its photo (vlPhotoViewers answers).
    void sig_viewNode(vlFileNode *node, vlFileNodeUI::View view);
    void sig_countChanged(int count);

public slots:
    void slot_selectFiles();
    void slot_editItem(bool remove);
    void slot_itemCheckStatusChanged(bool bChecked, qint64 fileSize);

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void updateEditorGeometries() override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The drop rule shared by drops and paste: nothing or too many is refused.
    void addDropped(const QList<QUrl> &urls);
    void destroyNode(vlFileNode *node);
    void destroyAll();
    void showItemWidgetsInView();

    vlPushButton *m_addButton = nullptr;
    vlViewMode m_viewMode = vlViewMode::SmallIcons;
    std::unique_ptr<vlImageThreads> m_imageThreads;
    const QSet<QString> *m_uploadedPaths = nullptr;
    vlSightLoader *m_sight = nullptr; // only in a list with painted items
    std::unique_ptr<vlNameOrder> m_nameOrder;
    bool m_uploading = false;
    bool m_inShowItemWidgets = false;
    bool m_batchChange = false; // many rows come or go: no layout per row
};
