#include "db/script_runner.h"

#include <QRegularExpression>

#include "db/database.h"
#include "db/error.h"
#include "db/sql_params.h"
#include "db/statement.h"
#include "db/transaction.h"

namespace db {

namespace {

constexpr QRegularExpression::PatternOptions kOptions =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

// A literal of the script's headers: '…' or "…" with the quote doubled inside, or a bare word.
const QString kValue = QStringLiteral(R"(('(?:[^']|'')*'|"(?:[^"]|"")*"|[^\s'"]+))");

QString unquote(const QString& value) {
  if (value.size() >= 2 && (value.front() == u'\'' || value.front() == u'"') && value.back() == value.front()) {
    const QString q(value.front());
    return value.mid(1, value.size() - 2).replace(q + q, q);
  }
  return value;
}

// The value of "NAME <value>" among a header's options; empty when it is not given.
QString option(const QString& options, const QString& name) {
  const QRegularExpression re(QStringLiteral(R"((?:^|\s)%1\s*=?\s*)").arg(name) + kValue, kOptions);
  const auto m = re.match(options);
  return m.hasMatch() ? unquote(m.captured(1)) : QString();
}

}  // namespace

ScriptRunner::ScriptRunner(Database* database) : given_(database) {}

ScriptRunner::~ScriptRunner() {
  transaction_.reset();
  own_.reset();
}

Database& ScriptRunner::current() {
  if (!current_) throw Error(ErrorKind::NotConnected, QStringLiteral("Сценарий не подключён к базе данных"));
  return *current_;
}

Transaction& ScriptRunner::transaction() {
  if (!transaction_)
    transaction_ = std::make_unique<Transaction>(
        current(), QStringList{QStringLiteral("concurrency"), QStringLiteral("write"), QStringLiteral("wait")});
  return *transaction_;
}

void ScriptRunner::finishUnit() {
  if (transaction_ && transaction_->active()) {
    if (failedSinceCommit_) {
      transaction_->rollback();
    } else {
      transaction_->commit();
    }
  }
  transaction_.reset();
  failedSinceCommit_ = false;
}

void ScriptRunner::attach(std::unique_ptr<Database> database, bool create, int pageSize) {
  if (!connectAllowed_) throw Error(ErrorKind::ScriptConnectRefused, QStringLiteral("Сценарию не разрешено создавать базу данных или подключаться к ней"));
  finishUnit();
  if (!charSet_.isEmpty()) database->setCharSet(charSet_);
  if (create) {
    database->create(pageSize > 0 ? pageSize : 8192);
  } else {
    database->open();
  }
  own_ = std::move(database);
  current_ = own_.get();
}

void ScriptRunner::execute(const ScriptStatement& statement, const QString& command) {
  static const QRegularExpression commit(QStringLiteral(R"(^COMMIT(\s+WORK)?$)"), kOptions);
  static const QRegularExpression rollback(QStringLiteral(R"(^ROLLBACK(\s+WORK)?$)"), kOptions);
  static const QRegularExpression names(QStringLiteral(R"(^SET\s+NAMES\s+(\S+)$)"), kOptions);
  static const QRegularExpression dialect(QStringLiteral(R"(^SET\s+SQL\s+DIALECT\s+(\d+)$)"), kOptions);
  static const QRegularExpression autoDdl(QStringLiteral(R"(^SET\s+AUTODDL(?:\s+(ON|OFF))?$)"), kOptions);
  static const QRegularExpression connect(QStringLiteral(R"(^CONNECT\s+)") + kValue + QStringLiteral("(.*)$"), kOptions);
  static const QRegularExpression create(
      QStringLiteral(R"(^CREATE\s+(?:DATABASE|SCHEMA)\s+)") + kValue + QStringLiteral("(.*)$"), kOptions);

  if (commit.match(command).hasMatch()) {
    if (transaction_ && transaction_->active()) transaction_->commit();
    failedSinceCommit_ = false;
    return;
  }
  if (rollback.match(command).hasMatch()) {
    if (transaction_ && transaction_->active()) transaction_->rollback();
    failedSinceCommit_ = false;
    return;
  }
  if (auto m = names.match(command); m.hasMatch()) {
    charSet_ = m.captured(1);
    return;
  }
  if (auto m = dialect.match(command); m.hasMatch()) {
    if (m.captured(1) != QLatin1String("3"))
      throw Error(ErrorKind::DialectNotSupported, QStringLiteral("Диалект SQL %1 не поддерживается, только диалект 3").arg(m.captured(1)));
    return;
  }
  if (auto m = autoDdl.match(command); m.hasMatch()) {
    autoDdl_ = m.captured(1).compare(QLatin1String("OFF"), Qt::CaseInsensitive) != 0;
    return;
  }
  const bool isConnect = connect.match(command).hasMatch();
  if (auto m = isConnect ? connect.match(command) : create.match(command); m.hasMatch()) {
    auto d = std::make_unique<Database>(unquote(m.captured(1)));
    const QString options = m.captured(2);
    d->setUser(option(options, QStringLiteral("USER")));
    d->setPassword(option(options, QStringLiteral("PASSWORD")));
    d->setRole(option(options, QStringLiteral("ROLE")));
    attach(std::move(d), !isConnect, option(options, QStringLiteral("PAGE_SIZE")).toInt());
    return;
  }

  Transaction& t = transaction();
  Statement s(t);
  s.setParamCheck(false);
  s.prepare(statement.sql);
  s.execute();
  s.close();
  if (autoDdl_ && (s.type() == StatementType::Ddl || s.type() == StatementType::SetGenerator)) t.commit();
}

bool ScriptRunner::run(const QString& script, const ScriptEvents& events) {
  errors_ = 0;
  statements_ = 0;
  autoDdl_ = true;
  failedSinceCommit_ = false;
  charSet_.clear();
  current_ = given_;
  // Whatever way the run ends, nothing of it stays open.
  struct Cleanup {
    ScriptRunner& r;
    ~Cleanup() {
      r.transaction_.reset();
      r.own_.reset();
      r.current_ = nullptr;
    }
  } cleanup{*this};

  int lastLine = 1;
  for (const ScriptStatement& st : SplitScript(script)) {
    lastLine = st.line;
    const ScriptStatement shown{MaskPasswords(st.sql), st.line};
    ++statements_;
    if (events.before && !events.before(shown)) continue;
    bool ok = true;
    bool stop = false;
    try {
      execute(st, ScriptCommandText(st.sql));
    } catch (const Error& e) {
      ok = false;
      ++errors_;
      failedSinceCommit_ = true;
      stop = !(events.error && events.error(shown, e));
    }
    if (events.after && events.after(shown, ok)) stop = true;
    if (stop) break;
  }
  try {
    finishUnit();
  } catch (const Error& e) {
    ++errors_;
    if (events.error) events.error(ScriptStatement{QStringLiteral("COMMIT"), lastLine}, e);
  }
  if (own_) own_->close();
  return errors_ == 0;
}

}  // namespace db
