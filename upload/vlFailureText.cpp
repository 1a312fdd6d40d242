/*
 * Turns an upload failure cause into a translated sentence for the user and a fixed, untranslated
 * name for logs. For a batch, group tallies a list of causes into one entry per distinct cause,
 * and describe turns those tallies into one user-facing line each. A cause without its own case
 * falls back to a generic wording in both lookups.
 */
#include "upload/vlFailureText.h"

#include <QMap>

QString vlFailureText::sentence(vlFailureCause cause)
{
    switch (cause) {
    case vlFailureCause::PathRefused:
        return tr("The site did not give these photos a place in its storage.");
    case vlFailureCause::StorageSignature:
        return tr(
            "The storage service refused the signature or the date of the request; check the computer's "
            "clock.");
    case vlFailureCause::StorageChecksum:
        return tr("The storage service refused the checksum: the photo arrived damaged.");
    case vlFailureCause::StorageRefused:
        return tr("The storage service refused these photos.");
    case vlFailureCause::NoAnswer:
        return tr("No answer came in time; check the network connection.");
    case vlFailureCause::RegistrationRefused:
        return tr("The site refused to add these photos to the album.");
    case vlFailureCause::FileUnreadable:
        return tr("The file was moved, deleted or could not be read.");
    case vlFailureCause::RegistrationUnknown:
        return tr("The site did not answer whether it added these photos, and the album's count cannot "
                  "tell; check the album on the site before uploading them again.");
    case vlFailureCause::ProxyRefused:
        return tr("The proxy refused the password.");
    case vlFailureCause::None:
        break;
    }
    // Reached for None and for any value without a case above, so every cause gets a sentence.
    return tr("These photos were not sent.");
}

QString vlFailureText::name(vlFailureCause cause)
{
    switch (cause) {
    case vlFailureCause::PathRefused:
        return QStringLiteral("path refused");
    case vlFailureCause::StorageSignature:
        return QStringLiteral("storage refused signature or date");
    case vlFailureCause::StorageChecksum:
        return QStringLiteral("storage refused checksum");
    case vlFailureCause::StorageRefused:
        return QStringLiteral("storage refused");
    case vlFailureCause::NoAnswer:
        return QStringLiteral("no answer");
    case vlFailureCause::RegistrationRefused:
        return QStringLiteral("registration refused");
    case vlFailureCause::FileUnreadable:
        return QStringLiteral("file unreadable");
    case vlFailureCause::RegistrationUnknown:
        return QStringLiteral("registration unknown");
    case vlFailureCause::ProxyRefused:
        return QStringLiteral("the proxy refused the password");
    case vlFailureCause::None:
        break;
    }
    // Same fallback as the sentence: None and unlisted causes are logged as "not sent".
    return QStringLiteral("not sent");
}

QList<vlFailureText::Group> vlFailureText::group(const QList<vlFailureCause> &causes)
{
    // Keyed by the cause's integer value, so the groups come out in ascending enum order, not in
    // order of first appearance. For example, causes [A, B, A] give two groups with counts 2 and
    // 1, and an empty list gives no groups.
    QMap<int, int> counts;
    for (vlFailureCause cause : causes)
        ++counts[int(cause)];
    QList<Group> groups;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        groups.append({vlFailureCause(it.key()), it.value()});
    return groups;
}

QString vlFailureText::describe(const QList<Group> &groups)
{
    QStringList lines;
    for (const Group &g : groups)
        lines.append(tr("%n photo(s): ", nullptr, g.count) + sentence(g.cause));
    // No groups give an empty string; otherwise there is no trailing newline.
    return lines.join(QLatin1Char('\n'));
}
