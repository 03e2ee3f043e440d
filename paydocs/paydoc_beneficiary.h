#pragma once
// The beneficiary and the actual beneficiary of a payment document in a register window's
// header item ("Doc"): collecting agencies, the bank's name, and the status combo boxes.
class QComboBox;
class QLabel;
class TSIBSQLItem;

// When the beneficiary is filled and the actual beneficiary is not, and the main data
// module's agency list (QrProvAgn) has the beneficiary's bank, account and UNP as an agency's
// provider: the agency becomes the actual beneficiary and the provider's UNP the
// beneficiary's. True when it did.
bool SetAgencyActualBeneficiary(TSIBSQLItem* doc);

// For an account of the off-budget recipients' list (VB1_FB) with "360297" or "360097" at
// its ninth character: the recipient's UNPB and NAMEB become the beneficiary, the status
// "INN", and the actual beneficiary is the one beneficiary of the kind's list (1 the
// off-budget recipients, 2 the local budget and agencies) with that bank and account, or the
// stored one when it is on the list, or none. True when the account was found; the
// beneficiaries' list is left unfiltered.
bool FillAgencyBeneficiary(TSIBSQLItem* doc, QComboBox* combo, int kind);

// For a document in state 0 or below: the bank register's name of the beneficiary's bank,
// upper-cased and trimmed, replaces a stored name that differs.
void RefreshBankName(TSIBSQLItem* doc, int state);

// BENEFICIARYSTATUS from the combo box: item 0 "INN", item 1 "INI"; another choice turns the
// combo red and leaves the field.
void SetBeneficiaryStatus(TSIBSQLItem* doc, QComboBox* combo);
// FBENEF_STATUS from the combo box: item 0 none, 1 "INN", 2 "INI", 3 "INP"; another choice
// turns the combo red.
void SetFBenefStatus(TSIBSQLItem* doc, QComboBox* combo);
// The combo box shows FBENEF_STATUS (none, "INN", "INI", "INP" as items 0 to 3); another
// value turns the label red.
void ShowFBenefStatus(TSIBSQLItem* doc, QComboBox* combo, QLabel* label);

// The same rules over a combo box's item index, for a register window's model that keeps the
// choice itself: false when the index is none of the statuses (the window shows it red).
bool SetBeneficiaryStatus(TSIBSQLItem* doc, int index);
bool SetFBenefStatus(TSIBSQLItem* doc, int index);
// The item index of the stored FBENEF_STATUS (0 none, 1 "INN", 2 "INI", 3 "INP"); -1 for
// another value and -2 while the item holds no row.
int FBenefStatusIndex(TSIBSQLItem* doc);
