#pragma once

#include "photos/vlViewMode.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;

namespace Ui {
class vlStatusBarClass;
}

// The bottom band of the main window: the view-mode links "Small" and "Big" and
// the "Remove Selected" and "Remove All" links, reported through its signals.
class vlStatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit vlStatusBar(QWidget *parent = nullptr);
    ~vlStatusBar() override;

    // The remove links are disabled while an upload runs.
    void setUploading(bool uploading);
    // The run's progress: photos done of total, speed and time left; empty
    // between runs.
    void setProgressText(const QString &text);
    QString progressText() const;

signals:
    void sig_removeSelected();
    void sig_removeAll();
    // "Small" gives small icons, "Big" big icons.
    void sig_viewMode(vlViewMode mode);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<Ui::vlStatusBarClass> m_ui;
    QCheckBox *m_shareLocation = nullptr;
    QLabel *m_progress = nullptr;
};
