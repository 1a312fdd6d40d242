/*
 * Runs the sticker library dialog, which lists each type folder under Elements in the combo box
 * and the current type's pictures in the list. Changing the type rebuilds the list with
 * placeholder items in name order and passes their paths to vlElementIcons. Its sig_icon then
 * fills in whichever items m_waiting still holds for that path. Import copies files into the
 * current type and slots each copy into its name position. Update opens a vlUpdate over a folder
 * named after the day, and when it ends either the types are read again or the folder is removed
 * if it is empty.
 */
#include "elements/vlAddElement.h"

#include "app/vlErrorLog.h"
#include "elements/vlElementIcons.h"
#include "ui_vlAddElement.h"
#include "update/vlUpdate.h"
#include "update/vlUpdateSwap.h"
#include "widgets/vlPlacement.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>

namespace {

// Shared by the list's icon size, the transparent placeholder and the decoder, so every item has
// the same size whether or not its picture has arrived.
const QSize iconSize(65, 65);

QStringList pictureFilters()
{
    // QDir matches name filters without regard to case: .png, .PNG and .Jpeg alike.
    return {QStringLiteral("*.png"), QStringLiteral("*.bmp"), QStringLiteral("*.jpg"),
            QStringLiteral("*.jpeg")};
}

// Types and pictures in name order, the same on every machine (the file
// system's own order is arbitrary here).
constexpr QDir::SortFlags byName = QDir::Name | QDir::IgnoreCase;

} // namespace

// The icon loader is parented to the dialog, so it is destroyed with it and its destructor waits
// for running decodes.
vlAddElement::vlAddElement(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::vlAddElementClass>())
    , m_icons(new vlElementIcons(iconSize, this))
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    setWindowTitle(tr("add element"));
    setWhatsThis(tr("add elements"));
    m_ui->label->setText(tr("Type:"));
    m_ui->btnImport->setText(tr("Import"));
    m_ui->btnUpdate->setText(tr("Update"));
    m_ui->btnOK->setText(tr("OK"));
    m_ui->btnCancel->setText(tr("Cancel"));

    // Closing through the title bar calls accept(), not reject(), so finished() reports Accepted
    // even though no element was chosen.
    m_ui->widget->setButtons(vlTitleBar::Close);
    m_ui->widget->setBackground(QColor(25, 164, 223));
    m_ui->widget->setTitle(tr("add elemnts"));
    connect(m_ui->widget, &vlTitleBar::Closed, this, &QDialog::accept);

    QListWidget *list = m_ui->listWidget;
    list->setViewMode(QListView::IconMode);
    list->setIconSize(iconSize);
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setSpacing(2);
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);

    // Every item shows an empty icon of full size until its picture is decoded,
    // so the grid is laid out once.
    QPixmap blank(iconSize);
    blank.fill(Qt::transparent);
    m_placeholder = QIcon(blank);

    m_ui->btnImport->setImages(QStringLiteral(":/Resources/import.png"),
                               QStringLiteral(":/Resources/import_hover.png"));
    m_ui->btnUpdate->setImages(QStringLiteral(":/Resources/download.png"),
                               QStringLiteral(":/Resources/download_hover.png"));
    m_ui->btnOK->setImages(QStringLiteral(":/Resources/ok.png"), QStringLiteral(":/Resources/ok_hover.png"));
    m_ui->btnCancel->setImages(QStringLiteral(":/Resources/cancel.png"),
                               QStringLiteral(":/Resources/cancel_hover.png"));

    // Every connection is made before recoverUpdates() and loadTypes(), so the first list already
    // receives its icons through slot_icon.
    connect(m_ui->comboBox, &QComboBox::currentIndexChanged, this, &vlAddElement::slot_currentIndexChanged);
    connect(list, &QListWidget::itemDoubleClicked, this, &vlAddElement::slot_pressedItem);
    connect(m_ui->btnImport, &vlPushButton::Clicked, this, &vlAddElement::on_btnImport_clicked);
    connect(m_ui->btnUpdate, &vlPushButton::Clicked, this, &vlAddElement::on_btnUpdate_clicked);
    connect(m_ui->btnOK, &vlPushButton::Clicked, this, &vlAddElement::on_btnOK_clicked);
    connect(m_ui->btnCancel, &vlPushButton::Clicked, this, &vlAddElement::on_btnCancel_clicked);
    connect(m_icons, &vlElementIcons::sig_icon, this, &vlAddElement::slot_icon);

    // Recovery must run before the types are read, or a folder that recovery removes would still
    // be listed.
    recoverUpdates();
    loadTypes();
}

vlAddElement::~vlAddElement() = default;

QString vlAddElement::importFilter()
{
    return tr("Images (*.png *.jpg *.jpeg *.bmp)");
}

QString vlAddElement::currentType() const
{
    return m_ui->comboBox->currentText();
}

void vlAddElement::showOver(QWidget *view)
{
    vlPlacement::over(this, view, 50);
    show();
    raise();
    activateWindow();
}

void vlAddElement::recoverUpdates()
{
    // Only this dialog reads the type folders, so an update the program did
    // not live to finish is finished or undone here, before any type is shown;
    // a type that such an update had made and left empty goes, as after a
    // failed update.
    const QDir root(elementsFolder());
    // When recover() returns no lines, the folder is left alone; otherwise each line goes to the
    // error log and removal is attempted.
    for (const QString &type : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QStringList lines = vlUpdateSwap::recover(root.filePath(type));
        if (lines.isEmpty())
            continue;
        for (const QString &line : lines)
            vlErrorLog::instance().writeLine(line);
        root.rmdir(type); // only when it is empty
    }
}

void vlAddElement::loadTypes(const QString &select)
{
    // The map is emptied before the list deletes its items, so slot_icon can never reach a deleted
    // item.
    m_waiting.clear();
    m_ui->listWidget->clear();
    const QStringList types = QDir(elementsFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, byName);
    {
        // The blocker stops clear(), addItems() and setCurrentIndex() from each rebuilding the
        // list; it is rebuilt exactly once, below, after the blocker goes out of scope.
        const QSignalBlocker quiet(m_ui->comboBox);
        m_ui->comboBox->clear();
        m_ui->comboBox->addItems(types);
        // With types "animals" and "birds", selecting "birds" gives 1 and an unknown name gives 0
        // (indexOf returns -1, which max raises to 0). With no types at all the index is -1, so
        // currentType() is empty.
        const int wanted = select.isEmpty() ? 0 : std::max(0, int(types.indexOf(select)));
        m_ui->comboBox->setCurrentIndex(types.isEmpty() ? -1 : wanted);
    }
    slot_currentIndexChanged(m_ui->comboBox->currentIndex());
}

QListWidgetItem *vlAddElement::makeItem(const QString &path)
{
    // The absolute path stored in UserRole is what sig_addElement hands out. If the same path is
    // made twice, the map keeps only the later item.
    auto *item = new QListWidgetItem(m_placeholder, QString());
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setToolTip(tr("Double click to add element"));
    item->setData(Qt::UserRole, path);
    m_waiting.insert(path, item);
    return item;
}

void vlAddElement::slot_currentIndexChanged(int)
{
    m_waiting.clear();
    m_ui->listWidget->clear();
    const QString type = currentType();
    // Even an empty load() starts a new generation in vlElementIcons, so icons still pending for
    // the previous type are dropped.
    if (type.isEmpty()) {
        m_icons->load({});
        return;
    }
    const QFileInfoList files = QDir(elementsFolder() + QLatin1Char('/') + type)
                                    .entryInfoList(pictureFilters(), QDir::Files, byName);
    QStringList paths;
    paths.reserve(files.size());
    // Repainting is switched off while a large type is added item by item.
    m_ui->listWidget->setUpdatesEnabled(false);
    for (const QFileInfo &f : files) {
        const QString path = f.absoluteFilePath();
        paths << path;
        m_ui->listWidget->addItem(makeItem(path));
    }
    m_ui->listWidget->setUpdatesEnabled(true);
    // load() replaces the earlier request, so no icon of a previously shown type reaches this
    // list.
    m_icons->load(paths);
}

void vlAddElement::slot_icon(const QString &path, const QImage &image)
{
    // take() removes the entry, which lowers pendingIcons(). A path that is no longer waiting, for
    // example because the list was rebuilt meanwhile, is ignored.
    QListWidgetItem *item = m_waiting.take(path);
    // An unreadable picture keeps its empty icon.
    if (item && !image.isNull())
        item->setIcon(QIcon(QPixmap::fromImage(image)));
}

void vlAddElement::slot_pressedItem(QListWidgetItem *item)
{
    if (!item)
        return;
    emit sig_addElement(item->data(Qt::UserRole).toString());
    accept();
}

void vlAddElement::on_btnOK_clicked()
{
    // OK with nothing selected does nothing.
    if (QListWidgetItem *item = m_ui->listWidget->currentItem())
        slot_pressedItem(item);
}

void vlAddElement::on_btnCancel_clicked()
{
    reject();
}

void vlAddElement::on_btnImport_clicked()
{
    // Without a type there is no folder to copy into, so the file dialog is not opened.
    if (currentType().isEmpty())
        return;
    importFiles(QFileDialog::getOpenFileNames(this, tr("Import elements"), QString(), importFilter()));
}

void vlAddElement::importFiles(const QStringList &files)
{
    const QString type = currentType();
    if (type.isEmpty())
        return;
    const QString folder = elementsFolder() + QLatin1Char('/') + type;
    QStringList added;
    for (const QString &file : files) {
        // Only the file name is kept, so two chosen files with the same name from different
        // folders end up as one copy.
        const QString name = QFileInfo(file).fileName();
        const QString copy = folder + QLatin1Char('/') + name;
        // QFile::copy never overwrites: a picture of that name stays as it is.
        if (!QFile::copy(file, copy))
            continue;
        const QString path = QFileInfo(copy).absoluteFilePath();
        // Into its place in name order, as the type is listed.
        int row = 0;
        QListWidget *list = m_ui->listWidget;
        // Finds the first row whose file name does not sort before the new one, ignoring case as
        // byName does. With a.png and c.png listed, B.png goes to row 1.
        while (row < list->count()
               && QFileInfo(list->item(row)->data(Qt::UserRole).toString())
                       .fileName()
                       .compare(name, Qt::CaseInsensitive)
                   < 0)
            ++row;
        list->insertItem(row, makeItem(path));
        added << path;
    }
    // add() rather than load(), so icons still pending for the existing items keep coming.
    m_icons->add(added);
}

void vlAddElement::on_btnUpdate_clicked()
{
    // A second click while an update is open is ignored; the QPointer becomes null if the update
    // dialog is destroyed.
    if (m_update)
        return;
    m_updateType = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The dated folder is created, together with Elements if missing, before vlUpdate is given its
    // path.
    QDir().mkpath(elementsFolder() + QLatin1Char('/') + m_updateType);
    m_update
        = new vlUpdate(QStringLiteral("element"), elementsFolder() + QLatin1Char('/') + m_updateType, this);
    connect(m_update, &QDialog::finished, this, &vlAddElement::slot_updateFinished);
    // open() shows the update dialog window-modal and returns at once; the outcome arrives through
    // finished().
    m_update->open();
}

void vlAddElement::slot_updateFinished(int result)
{
    const bool accepted = result == QDialog::Accepted;
    // After success the types are read again with the new type selected.
    if (accepted)
        loadTypes(m_updateType);
    else
        QDir(elementsFolder()).rmdir(m_updateType); // only when it is empty
    // deleteLater() because this runs inside the update dialog's own finished() signal.
    if (m_update)
        m_update->deleteLater();
    m_update = nullptr;
    emit sig_updateFinished(accepted);
}

void vlAddElement::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(25, 164, 223)); // the one-pixel frame around the form
    // With width 400 and height 300 the inner rectangle covers x 1 to 398 and y 31 to 298. That
    // leaves one frame pixel left, right and below, and a 31-pixel band at the top for the title
    // bar.
    painter.fillRect(QRect(1, 31, width() - 2, height() - 32), QColor(235, 240, 247));
}
