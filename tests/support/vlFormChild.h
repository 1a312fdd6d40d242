#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

// A widget of a dialog's form, found by its object name: the forms are the
// dialogs' own, so tests reach their widgets as any other code would. A name
// the form does not have (or of another kind) ends the test program with that
// name, rather than a null pointer deeper down.
template<typename T> T *vlFormChild(const QObject *dialog, const char *name)
{
    T *found = dialog->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("the form has no widget \"%s\" of the kind asked for", name);
    return found;
}
