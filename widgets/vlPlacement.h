#pragma once

class QWidget;

// Puts a dialog over a part of another window. The dialog's window is made a
// transient child of that window, which is what a Wayland compositor places it
// by (a client cannot choose where its windows go there); on a window system
// that lets a program place its windows, it is also moved to the spot asked for.
namespace vlPlacement {
// Centred over `anchor`; with `fromTop` >= 0, centred across it with its top
// edge that many pixels below the anchor's top.
void over(QWidget *dialog, QWidget *anchor, int fromTop = -1);
// False on Wayland: there the compositor places windows and sizes maximized
// ones, and a window's own position means nothing.
bool programPlacesWindows();
} // namespace vlPlacement
