#pragma once

#include "tools/devsite/vlDevCertificates.h"

#include <QList>
#include <QString>
#include <QStringList>

// A member given on the command line as "e-mail:password".
struct vlMemberSeed
{
    QString email;
    QString password;
};

// The stand-in's command line.
class vlDevOptions
{
public:
    quint16 port = 0;
    quint16 tlsPort = 0;
    vlDevCertificates::Fault tlsFault = vlDevCertificates::Fault::None;
    QList<vlMemberSeed> members;
    QString dataDir; // empty: a temporary folder removed at exit
    QString codec = QStringLiteral("utf-8");
    QString bucket = QStringLiteral("velmora-photos");
    QString operatorName = QStringLiteral("velmora");
    QString operatorPassword; // empty: generated once per data folder
    bool verbose = false;

    // Reads the arguments (the program name first); false with a message on a bad one.
    bool parse(const QStringList &arguments, QString *error);

    // "e-mail:password", split at the first colon: e-mails hold none, passwords may.
    static bool parseMember(const QString &text, vlMemberSeed *member);
};
