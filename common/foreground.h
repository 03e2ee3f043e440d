#pragma once
// Bringing a window of ours in front of the user, for the print server and the viewer.
class QWidget;

// Restores the window when it is minimised, raises and activates it, and returns whether it
// is now the active window. The window manager may refuse the activation; then it stays where
// it is and the answer is false.
bool ForceForegroundWindow(QWidget* window);
