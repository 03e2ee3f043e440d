#pragma once
// The program's own bodies: each fills itself from its print query and makes its real card
// from the working context. The finance body 90001 is written as 90000 in bodies and cards.
#include <QString>

#include "edocs/edoc_bodies.h"

// What the cards read of the working context; the main data module implements it.
class IEDocCardContext {
 public:
  virtual ~IEDocCardContext() = default;
  // The current owner's taxpayer number and its name in the owner list.
  virtual QString CardOwnerUnp() const = 0;
  virtual QString CardOwnerName() const = 0;
  // The current treasury code.
  virtual int CardTreasuryCode() const = 0;
  // The signatures an e-document of the kind needs.
  virtual int EDocSignCount(int eDocCode) = 0;
  // The treasury code of a finance body.
  virtual int TreasuryCodeOfFinId(int finId) = 0;
};

// 90001 becomes 90000; every other finance body stays.
int CardFinId(int finId);

class TOrvanePayment : public TPayment {
 public:
  explicit TOrvanePayment(IEDocCardContext& context) : context_(context) {}
  QString className() const override { return QStringLiteral("TOrvanePayment"); }
  // Opens the print query, fills the body (the classification lines from the same rows unless
  // VIEWOPERATION is "99") and closes it. A missing required column raises the data layer's
  // field-not-found error; the optional ones (KODPUR, KODKNP, BENEFICIARYSTATUS, FPayer_Name,
  // FBENEF_*) are skipped.
  void LoadFromDataSet(data::DataSet* dataSet) override;
  void GetCardXML(QString& text) override;

 private:
  IEDocCardContext& context_;
};

class TOrvaneReqNotice : public TReqNotice {
 public:
  explicit TOrvaneReqNotice(IEDocCardContext& context) : context_(context) {}
  QString className() const override { return QStringLiteral("TOrvaneReqNotice"); }
  void LoadFromDataSet(data::DataSet* dataSet) override;
  void GetCardXML(QString& text) override;

 private:
  IEDocCardContext& context_;
};

class TOrvaneContrStat : public TContrStat {
 public:
  explicit TOrvaneContrStat(IEDocCardContext& context) : context_(context) {}
  QString className() const override { return QStringLiteral("TOrvaneContrStat"); }
  // Closes the query on every path.
  void LoadFromDataSet(data::DataSet* dataSet) override;
  void GetCardXML(QString& text) override;

 private:
  IEDocCardContext& context_;
};

// The two requests are filled by their windows.
class TOrvaneReqDocCancel : public TReqDocCancel {
 public:
  explicit TOrvaneReqDocCancel(IEDocCardContext& context) : context_(context) {}
  QString className() const override { return QStringLiteral("TOrvaneReqDocCancel"); }
  void LoadFromDataSet(data::DataSet* dataSet) override { TReqDocCancel::LoadFromDataSet(dataSet); }
  void GetCardXML(QString& text) override;

 private:
  IEDocCardContext& context_;
};

class TOrvaneReqCashEdit : public TReqCashEdit {
 public:
  explicit TOrvaneReqCashEdit(IEDocCardContext& context) : context_(context) {}
  QString className() const override { return QStringLiteral("TOrvaneReqCashEdit"); }
  void LoadFromDataSet(data::DataSet* dataSet) override { TReqCashEdit::LoadFromDataSet(dataSet); }
  void GetCardXML(QString& text) override;

 private:
  IEDocCardContext& context_;
};
