/*
 * Turns the program's arguments into settings. parse builds a QCommandLineParser, and some options
 * take the fields' current values as their defaults. It then checks each value in turn and stops
 * at the first bad one, with a message in *error. Fields are written as soon as they pass their
 * checks, so a failed parse can leave earlier fields changed. Member texts are split by
 * parseMember, which can also be called on its own.
 */
#include "tools/devsite/vlDevOptions.h"

#include <QCommandLineParser>
#include <QRegularExpression>

bool vlDevOptions::parseMember(const QString &text, vlMemberSeed *member)
{
    // The first colon splits the text. A text with no colon (-1), a colon at the start (no e-mail)
    // or a colon at the very end (no password) is refused.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 0 || colon == text.size() - 1)
        return false;
    // Only the e-mail is trimmed. The password keeps its spaces and any later colons, so "a@b:x:y"
    // gives the password "x:y".
    member->email = text.left(colon).trimmed();
    member->password = text.mid(colon + 1);
    // An e-mail of only spaces, as in "  :pw", trims to empty and fails here.
    return !member->email.isEmpty();
}

bool vlDevOptions::parse(const QStringList &arguments, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local stand-in of the photo site and of the UpYun storage service."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("TCP port on 127.0.0.1 (0: any free port)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption tlsPortOption(QStringLiteral("tls-port"),
                                           QStringLiteral("HTTPS port on 127.0.0.1 (0: any free port)."),
                                           QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption tlsFaultOption(
        QStringLiteral("tls-fault"),
        QStringLiteral("Serve a certificate clients must refuse: expired, wrong-host or other-ca."),
        QStringLiteral("none|expired|wrong-host|other-ca"), QStringLiteral("none"));
    const QCommandLineOption memberOption(QStringLiteral("member"),
                                          QStringLiteral("A member, e-mail:password (repeatable)."),
                                          QStringLiteral("e-mail:password"));
    const QCommandLineOption dataOption(QStringLiteral("data"),
                                        QStringLiteral("Data folder (default: a temporary one)."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption codecOption(QStringLiteral("codec"),
                                         QStringLiteral("Code page of site replies: utf-8 or gbk."),
                                         QStringLiteral("utf-8|gbk"), QStringLiteral("utf-8"));
    // The defaults are the fields' current values, so a parse without --bucket or --operator keeps
    // what those fields already held.
    const QCommandLineOption bucketOption(QStringLiteral("bucket"), QStringLiteral("Storage bucket."),
                                          QStringLiteral("NAME"), bucket);
    const QCommandLineOption operatorOption(QStringLiteral("operator"),
                                            QStringLiteral("Storage operator name."), QStringLiteral("NAME"),
                                            operatorName);
    const QCommandLineOption operatorPasswordOption(
        QStringLiteral("operator-password"),
        QStringLiteral("Storage operator password (default: generated and kept in the data folder)."),
        QStringLiteral("PASSWORD"));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"),
                                           QStringLiteral("Print one line per request on stderr."));
    parser.addOptions({portOption, tlsPortOption, tlsFaultOption, memberOption, dataOption, codecOption,
                       bucketOption, operatorOption, operatorPasswordOption, verboseOption});

    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    // Help is reported like an error: false, with the help text in *error instead of a message.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        *error = parser.helpText();
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().constFirst());
        return false;
    }

    bool ok = false;
    // toUInt fails on empty or non-numeric text, and values above 65535 would wrap in the quint16,
    // so both are refused before the cast.
    const uint p = parser.value(portOption).toUInt(&ok);
    if (!ok || p > 65535) {
        *error = QStringLiteral("--port wants a number from 0 to 65535");
        return false;
    }
    port = quint16(p);
    const uint tp = parser.value(tlsPortOption).toUInt(&ok);
    if (!ok || tp > 65535) {
        *error = QStringLiteral("--tls-port wants a number from 0 to 65535");
        return false;
    }
    tlsPort = quint16(tp);
    if (!vlDevCertificates::parseFault(parser.value(tlsFaultOption), &tlsFault)) {
        *error = QStringLiteral("--tls-fault wants none, expired, wrong-host or other-ca");
        return false;
    }

    // Cleared first so a second parse does not add to the members of an earlier one; any one bad
    // entry fails the whole parse.
    members.clear();
    const QStringList memberTexts = parser.values(memberOption);
    for (const QString &text : memberTexts) {
        vlMemberSeed m;
        if (!parseMember(text, &m)) {
            *error = QStringLiteral("--member wants e-mail:password");
            return false;
        }
        members.append(m);
    }

    dataDir = parser.value(dataOption);

    // Matching ignores case and "utf8" is taken as "utf-8", so after a successful parse the field
    // holds one of two spellings.
    const QString c = parser.value(codecOption).toLower();
    if (c == QLatin1String("utf-8") || c == QLatin1String("utf8"))
        codec = QStringLiteral("utf-8");
    else if (c == QLatin1String("gbk"))
        codec = QStringLiteral("gbk");
    else {
        *error = QStringLiteral("--codec wants utf-8 or gbk");
        return false;
    }

    // The bucket becomes a folder name and the first path segment of storage URLs.
    static const QRegularExpression bucketPattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_.-]{0,62}$"));
    bucket = parser.value(bucketOption);
    // The pattern allows 1 to 63 characters starting with a letter or digit. Since dots are
    // allowed, '..' is refused on top of it so the folder name cannot point to a parent. Two
    // further names are refused outright.
    if (!bucketPattern.match(bucket).hasMatch() || bucket.contains(QLatin1String(".."))
        || bucket == QLatin1String("_admin") || bucket == QLatin1String("uploadClient")) {
        *error = QStringLiteral("--bucket wants letters, digits, '-', '_' or '.'");
        return false;
    }
    operatorName = parser.value(operatorOption);
    if (operatorName.isEmpty() || operatorName.contains(QLatin1Char(':'))
        || operatorName.contains(QLatin1Char(' '))) {
        *error = QStringLiteral("--operator wants a name without ':' or spaces");
        return false;
    }
    operatorPassword = parser.value(operatorPasswordOption);
    // An absent option leaves the field empty; only an explicitly empty --operator-password is an
    // error.
    if (parser.isSet(operatorPasswordOption) && operatorPassword.isEmpty()) {
        *error = QStringLiteral("--operator-password must not be empty");
        return false;
    }
    verbose = parser.isSet(verboseOption);
    return true;
}
