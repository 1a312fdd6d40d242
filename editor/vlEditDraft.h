#pragma once

#include <QString>

#include <optional>

// "data/editdraft.dat", beside the kept list: the editor's work not saved yet,
// as a save would leave it (the edited copy in "TempImages" and the photo's
// own file), marked unsaved. The editor rewrites it after every completed
// edit step and removes it when it closes the usual way, so a session that
// ends while the editor is open (a logout, a compositor that goes) leaves it
// for the next start to offer back.
class vlEditDraft
{
public:
    struct Draft
    {
        QString copy; // absolute path of the edited copy
        QString original; // the photo's own file (its source path)
        QString name; // the name the user knows the photo by
        bool operator==(const Draft &) const = default;
    };

    static QString defaultPath() { return QStringLiteral("data/editdraft.dat"); }

    // Replaces the draft at once (written whole, then renamed). False when it
    // cannot be written.
    static bool write(const Draft &draft, const QString &path = defaultPath());
    // The unsaved draft, when there is one that reads whole.
    static std::optional<Draft> read(const QString &path = defaultPath());
    // The draft goes; with `withCopy` its edited copy too.
    static void remove(bool withCopy, const QString &path = defaultPath());
};
