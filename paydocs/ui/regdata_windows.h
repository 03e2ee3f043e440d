#pragma once
// Registers the windows of the simple registered documents with the main window's openers:
// "TfrmRegNotice" opens a correction request by id (its first argument; -1 registers a new
// one).
void RegisterRegDataWindows();
