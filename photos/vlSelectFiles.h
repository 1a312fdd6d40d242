#pragma once

#include <QDialog>
#include <QFileInfoList>

#include <memory>
class vlFolderLister;
namespace Ui {
class vlSelectFilesClass;
}

// The modal dialog in which the user picks photos: a folder tree on the left,
// the JPEG files of the pressed folder with check boxes on the right, a
// "select all" box and a line counting the ticked photos and their size.
class vlSelectFiles : public QDialog
{
    Q_OBJECT
public:
    explicit vlSelectFiles(QWidget *parent = nullptr);
    ~vlSelectFiles() override;

    // The ticked files, in list order.
    QFileInfoList checkedFiles() const;
    QString currentFolderPath() const { return currentFolder; }
    qint64 selectedBytes() const { return selectedSize; }
    // The pressed folder is still being read (its photos come in batches).
    bool isListing() const;

signals:
    // The pressed folder's photos are all in the list.
    void sig_folderListed();

public slots:
    void slot_URLChanged(QString url);
    void slot_selectAll(int state);
    void slot_updateSelectInfo(int checked, int count, bool bChecked, qint64 filesize);
    void on_btnOk_clicked();
    void on_btnCancel_clicked();

private:
    void addListed(const QFileInfoList &files);

    std::unique_ptr<Ui::vlSelectFilesClass> m_ui;
    vlFolderLister *m_lister = nullptr;
    // Photos already in the list the chosen ones go to: the dialog's parent.
    int targetPhotoCount() const;

    QString currentFolder;
    qint64 selectedSize = 0;
};
