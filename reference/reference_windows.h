#pragma once
// Registers the reference data's windows and reports with the main window's window openers:
// the payment-order print forms "TfrmPlatPrint" (DocId, Mode), created and freed per call, and
// "TfrmPlatPrintFB" (DocId, Mode), whose one instance is made on first use and kept, and the
// change-notice form "TfrmPrintAlt" (Mode, DocId, Orientation 0 portrait or 1 landscape); the
// spreadsheet export of a register window's payment order "TDmExpXls::ExportPayDoc" (the
// window); the account statement's grid "TfrmRepAccBOStat", shown when its filter is
// confirmed; the providers register "TfrmProviders", the organisations register "TfrmBookBO",
// the reference directories "TfrmNSI", the plans "TfrmPlan", the portal's reservations
// "TfrmReserv", the contracts' execution "TfrmContractClass" and the register of received
// reports "TfrmReports", each created and freed per call. The start-up makes the spreadsheet
// modules and the progress window.
void RegisterReferenceWindows();
// Lets the kept payment-order form go; the program's end does it before the database closes.
void ReleaseReferenceWindows();

class TfrmPlatPrintFB;
// The kept form, or null before its first use.
TfrmPlatPrintFB* frmPlatPrintFB();
