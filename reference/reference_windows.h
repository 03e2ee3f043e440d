#pragma once
// Registers the reference data's windows and reports with the main window's window openers:
// the older payment-order print form "TfrmPlatPrint" (DocId, Mode), created and freed per call,
// and the spreadsheet export of a register window's payment order "TDmExpXls::ExportPayDoc"
// (the window); the start-up makes the spreadsheet modules and the progress window.
void RegisterReferenceWindows();
