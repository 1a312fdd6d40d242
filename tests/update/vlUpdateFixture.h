#pragma once

// What the update tests share: test contents, the dialog's status and Cancel,
// and the files an update may leave in a folder.

#include "support/vlTestWorkDir.h"
#include "update/vlUpdate.h"
#include "widgets/vlPushButton.h"

#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

namespace vlUpdateFixture {

constexpr int waitMs = 20000;
inline const QString target = QStringLiteral("Elements/2024-05-06");
inline const QString failedText = QStringLiteral("Download failed!");

inline QByteArray bytes(int size, char seed)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char(seed + i * 7 + (i >> 9));
    return b;
}

inline QString status(const vlUpdate &dlg)
{
    return dlg.findChild<QLabel *>(QStringLiteral("lblStatus"))->text();
}

inline void clickCancel(vlUpdate &dlg)
{
    QTest::mouseClick(dlg.findChild<vlPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
}

// Every file under a folder, relative, sorted; hidden ones included.
inline QStringList tree(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

inline QStringList tree(const vlTestWorkDir &wd)
{
    return tree(wd.path());
}

inline QStringList parts(const vlTestWorkDir &wd)
{
    return tree(wd).filter(QStringLiteral(".newVersion"));
}

// Parts, set-aside old files and the journal: what no finished update leaves.
inline QStringList leftovers(const vlTestWorkDir &wd)
{
    return tree(wd).filter(QRegularExpression(QStringLiteral("\\.newVersion$|\\.tmp$|\\.velmora-update")));
}

} // namespace vlUpdateFixture
