#pragma once

#include "upload/vlFailureCause.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

// What a failure cause means, in one plain sentence for the user, and a short
// fixed name for the error log and the journal.
class vlFailureText
{
    Q_DECLARE_TR_FUNCTIONS(vlFailureText)
public:
    static QString sentence(vlFailureCause cause);
    static QString name(vlFailureCause cause);

    struct Group
    {
        vlFailureCause cause = vlFailureCause::None;
        int count = 0;
    };
    // Counts per cause, in the order of the causes.
    static QList<Group> group(const QList<vlFailureCause> &causes);
    // One line per group: the count and the sentence.
    static QString describe(const QList<Group> &groups);
};
