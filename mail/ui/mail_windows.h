#pragma once
// The mail exchange's windows in the main window's window openers: "TfrmMailLog" (the
// protocol), "ShowMailFolders" (the mail folders) and the received-message routines.
void RegisterMailWindows();
