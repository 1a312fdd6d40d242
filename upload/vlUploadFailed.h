#pragma once

#include <QDialog>

#include <memory>

class QLabel;
namespace Ui {
class vlUploadFailedClass;
}

// Shown after a run with failures: the counts, and an offer to upload again.
class vlUploadFailed : public QDialog
{
    Q_OBJECT
public:
    enum Answer { Cancel = 0, Reupload = 1 };

    explicit vlUploadFailed(QWidget *parent = nullptr);
    ~vlUploadFailed() override;

    void setCounts(int succeeded, int failed);
    // The failed photos grouped by cause, one line each (count and sentence),
    // below the counts; the dialog grows to show them.
    void setCauses(const QString &lines);
    int answer() const { return m_answer; }

public slots:
    void on_btnYes_clicked();
    void on_btnNo_clicked();

private:
    std::unique_ptr<Ui::vlUploadFailedClass> m_ui;
    static constexpr int baseHeight = 107;
    int m_answer = 0;
    QLabel *m_causes = nullptr;
};
