#pragma once
// The e-document windows that the main window's commands and the other windows open by name.

// Registers them with the window openers: "TfrmArchiveECP" without arguments runs the
// register's filter first; with one string-list argument ("EDocId=<id>", "FinId=<id>") it opens
// the register on those lines. "ShowEDocMaskEditor" shows the card masks window. The register's
// linking reaches the pick dialog of e-documents.
void RegisterEDocWindows();
