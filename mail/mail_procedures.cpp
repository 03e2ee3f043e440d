#include "mail/mail_procedures.h"

#include "data/field.h"
#include "db/database.h"
#include "db/error.h"
#include "db/procedure_params.h"
#include "db/statement.h"

QString MailProcDatabaseName(const QString& name) {
  static const QHash<QString, QString> shortened = {
      {QStringLiteral("MAIL_FROMOSTRELLOADPAYDOC_FB_212"), QStringLiteral("MAIL_FROMOSTRELLOADPAYDOC_FB212")},
      {QStringLiteral("MAIL_FROMOSTRELLOADALTDOCDETAILS_FS"), QStringLiteral("MAIL_FROMOSTRELLOADALTDOCDET_FS")},
      {QStringLiteral("MAIL_FROMOSTRELLOADRETDOCDETAILS_FS"), QStringLiteral("MAIL_FROMOSTRELLOADRETDOCDET_FS")},
      {QStringLiteral("MAIL_FROMOSTRELLOADFINDOCDETAILS_FS"), QStringLiteral("MAIL_FROMOSTRELLOADFINDOCDET_FS")},
  };
  return shortened.value(name.toUpper(), name);
}

TMailProc::TMailProc(const QString& name, db::Transaction& transaction) : name_(name), transaction_(&transaction) {}

TMailProc::~TMailProc() = default;

void TMailProc::declare() {
  if (declared_) return;
  const QList<db::ProcedureParameter> declared = db::ProcedureParameters(*transaction_, DatabaseName());
  if (declared.isEmpty()) {
    // A procedure without parameters still has its row in RDB$PROCEDURES.
    db::Statement s(*transaction_, QStringLiteral("select count(*) from RDB$PROCEDURES where RDB$PROCEDURE_NAME = :NAME"));
    s.param(QStringLiteral("NAME")).setString(DatabaseName().toUpper());
    s.open();
    if (!s.fetch() || s.field(0).asInt() == 0)
      throw db::Error(QStringLiteral("Процедура %1 не найдена в базе данных").arg(name_));
  }
  data::Params fresh;
  for (const db::ProcedureParameter& p : declared) {
    if (p.output) {
      outputs_ << p.name;
      continue;
    }
    fresh.add(p.name);
    data::Param& added = fresh[fresh.Count() - 1];
    added.DataType = data::FieldTypeOf(p.info);
    added.IsBlob = data::IsBlobType(added.DataType);
    if (const data::Param* old = params_.FindParam(p.name)) added.Value = old->Value;
  }
  params_ = std::move(fresh);
  declared_ = true;
}

bool TMailProc::Prepared() const { return statement_ && statement_->prepared(); }

void TMailProc::Prepare() {
  declare();
  QStringList places;
  for (int i = 0; i < params_.Count(); ++i) places << QStringLiteral(":P%1").arg(i);
  auto s = std::make_unique<db::Statement>(*transaction_);
  s->prepare(QStringLiteral("EXECUTE PROCEDURE ") + DatabaseName() +
             (places.isEmpty() ? QString() : QStringLiteral(" (") + places.join(QStringLiteral(", ")) + u')'));
  statement_ = std::move(s);
}

data::Params& TMailProc::Params() {
  declare();
  return params_;
}

data::Param* TMailProc::FindParam(const QString& name) {
  declare();
  return params_.FindParam(name);
}

bool TMailProc::SetParam(const QString& name, const QVariant& value) {
  data::Param* p = FindParam(name);
  if (!p) return false;
  p->SetValue(value);
  return true;
}

bool TMailProc::IsBlobParam(const data::Param& p) const { return data::IsBlobType(p.DataType); }

void TMailProc::ExecProc() {
  if (!Prepared()) Prepare();
  for (int i = 0; i < params_.Count(); ++i) data::BindParam(statement_->param(i), params_[i]);
  statement_->execute();
}

bool TMailProc::HasOutput(const QString& name) {
  declare();
  for (const QString& o : outputs_)
    if (o.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

QVariant TMailProc::Output(const QString& name) const {
  if (!statement_) return {};
  const int i = statement_->fieldIndex(name);
  if (i < 0) return {};
  return statement_->field(i).value();
}

TMailProcedures::TMailProcedures(db::Database& database)
    : IBTransactMail(database, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("write")}),
      IBTransactLog(database, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("write")}),
      database_(&database) {}

TMailProcedures::~TMailProcedures() = default;

TMailProc& TMailProcedures::Proc(const QString& name) {
  const QString key = name.toUpper();
  auto found = procs_.find(key);
  if (found == procs_.end()) {
    db::Transaction& t = key == QLatin1String("MAIL_INSERTDATALOG") ? IBTransactLog : IBTransactMail;
    found = procs_.insert(key, std::make_shared<TMailProc>(name, t));
  }
  return **found;
}
