#pragma once

#include <QDialog>

#include <memory>

class vlFileNode;
namespace Ui {
class vlUploadAgainBoxClass;
}

// Asks whether a photo found in the upload log should be uploaded again, for
// this photo or for all the remaining ones.
class vlUploadAgainBox : public QDialog
{
    Q_OBJECT
public:
    enum Answer { Yes = 0, YesAll = 1, No = 2, NoAll = 3 };

    explicit vlUploadAgainBox(vlFileNode *node, QWidget *parent = nullptr);
    ~vlUploadAgainBox() override;

    int answer() const { return m_answer; }
    // The photo's content went up before, under whatever name: the question
    // names the album and the day it went to.
    void setUploadedBefore(const QString &albumName, const QDate &day);

public slots:
    void on_btnYes_clicked();
    void on_btnYesAll_clicked();
    void on_btnNo_clicked();
    void on_btnNoAll_clicked();
    // Escape and a window close reject without a button: they answer like the
    // title bar's close, "No all", never the initial 0 that would mean "Yes".
    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<Ui::vlUploadAgainBoxClass> m_ui;
    void answerWith(int answer);

    QString m_photoName;
    int m_answer = 0;
    bool m_answered = false;
};
