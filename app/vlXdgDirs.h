#pragma once

#include <QString>

// The user's base folders as the desktop's base-directory rules give them: a
// variable that holds a relative path is ignored (the rules say so; Qt's
// standard paths take it as it is), and the default under the home folder is
// used instead. Empty when there is no home folder either.
namespace vlXdgDirs {
QString dataHome(); // $XDG_DATA_HOME or ~/.local/share
QString cacheHome(); // $XDG_CACHE_HOME or ~/.cache
} // namespace vlXdgDirs
