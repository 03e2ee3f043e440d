#pragma once
// The mail exchange's windows in the main window's window openers: "TfrmMailLog" (the
// protocol), "ShowMailFolders" (the mail folders) and the received-message routines; and the
// program's mail services, whose mail data module drives the document window.
void RegisterMailWindows();
