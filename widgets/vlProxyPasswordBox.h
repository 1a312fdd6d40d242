#pragma once

#include "widgets/vlMessageBox.h"

class QLineEdit;

// The program's message box asking for the user name and password of a proxy
// that wants them: the proxy's name in the text, the two fields above the
// buttons. `refused` says that the last ones given were refused.
class vlProxyPasswordBox : public vlMessageBox
{
    Q_OBJECT
public:
    vlProxyPasswordBox(const QString &proxy, const QString &user, bool refused, QWidget *parent = nullptr);

    QString user() const;
    QString password() const;

private:
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
};
