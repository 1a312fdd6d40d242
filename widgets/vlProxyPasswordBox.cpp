/*
 * Builds the proxy sign-in box on top of vlMessageBox. The text says whether this is a first
 * request or a retry after a refusal. A form holding the user name and password fields is slipped
 * into the base box's own vertical layout. After the box is run, the caller reads what was typed
 * through user() and password().
 */
#include "widgets/vlProxyPasswordBox.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QString question(const QString &proxy, bool refused)
{
    // `refused` picks the wording. The proxy's name is put in place of %1 in either sentence.
    return refused ? vlProxyPasswordBox::tr("The proxy %1 refused the password. Enter its user name and "
                                            "password again.")
                         .arg(proxy)
                   : vlProxyPasswordBox::tr("The proxy %1 asks for a user name and password.").arg(proxy);
}

} // namespace

vlProxyPasswordBox::vlProxyPasswordBox(const QString &proxy, const QString &user, bool refused,
                                       QWidget *parent)
    : vlMessageBox(OK | Cancel, tr("Proxy"), question(proxy, refused), parent)
{
    setObjectName(QStringLiteral("vlProxyPasswordBox"));
    // The form lives in a child widget of the box, so the box owns it and deletes it.
    auto *fields = new QWidget(this);
    auto *form = new QFormLayout(fields);
    // Puts 20 pixels on the left and right and none above or below.
    form->setContentsMargins(20, 0, 20, 0);
    // Starts with the user name given, which may be empty.
    m_user = new QLineEdit(user, fields);
    m_user->setObjectName(QStringLiteral("edit_proxyUser"));
    m_password = new QLineEdit(fields);
    m_password->setObjectName(QStringLiteral("edit_proxyPassword"));
    // Password mode hides the typed characters.
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(tr("User name:"), m_user);
    form->addRow(tr("Password:"), m_password);
    // Between the text and the buttons of the box's own layout.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
        box->insertWidget(box->count() - 1, fields);
    (user.isEmpty() ? m_user : m_password)->setFocus();
}

QString vlProxyPasswordBox::user() const
{
    // Both getters read the fields as they stand. After exec() returns, that is what the user left
    // in them, whether they chose OK or Cancel.
    return m_user->text();
}

QString vlProxyPasswordBox::password() const
{
    return m_password->text();
}
