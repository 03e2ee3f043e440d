#pragma once
// Registers the windows of the simple registered documents with the main window's openers,
// each taking a document id as its first argument:
// - "TfrmRegNotice": a correction request by id (-1 registers a new one);
// - "ShowContrStat": a purchase statement by id (-1 registers a new one), with its lock;
// - "ShowReqToCancel": the cancellation request of the payment order, with its lock;
// - "TfrmRegReqToCancel.ShowDocument": a cancellation request by its own e-document id;
// - "ShowReqCashEdit": a cash-correction request by its e-document id, with its lock;
// - "TfrmReqCashEdit": a new cash-correction request (-1).
void RegisterRegDataWindows();
