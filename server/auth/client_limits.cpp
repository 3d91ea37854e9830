/*
 * Refuses oversized statements and text holding a NUL by throwing, and counts the running calls of
 * each session. The checks keep no state. The counts live in one map per SessionCalls, guarded by
 * its mutex: a Slot adds one to its token's entry when built and takes it off when destroyed.
 */
#include "auth/client_limits.h"

#include "engines/sql_text.h"

namespace zentio::server {

void checkStatementSize(const QString& statement, std::size_t params) {
  if (statement.size() > kMaxStatementLength) {
    throw sql::StatementRefused(
        QStringLiteral("La sentencia supera el tamaño máximo de %1 caracteres").arg(kMaxStatementLength));
  }
  if (params > kMaxStatementParams) {
    throw sql::StatementRefused(
        QStringLiteral("La sentencia supera el máximo de %1 parámetros").arg(kMaxStatementParams));
  }
}

namespace {

[[noreturn]] void refuseNul(const QString& what) {
  throw sql::StatementRefused(QStringLiteral("%1 contiene el carácter nulo (NUL), que no se admite").arg(what));
}

bool holdsNul(const db::Variant& value) {
  if (value.isText()) return value.toString().contains(QChar(u'\0'));
  // Arrays are searched recursively, so an array nested inside an element is covered too. Values
  // that are neither text nor array pass.
  if (value.isArray()) {
    // By count: a loop up to the high bound would step past the largest index.
    for (int k = 0; k < value.count(); ++k)
      if (holdsNul(value.at(value.lowBound() + k))) return true;
  }
  return false;
}

}  // namespace

void refuseNulCharacters(const QString& text, const QString& what) {
  if (text.contains(QChar(u'\0'))) refuseNul(what);
}

void refuseNulCharacters(const db::Variant& value, const QString& what, const QString& name) {
  // The name is joined only for the answer: the values of every record pass here.
  if (holdsNul(value)) refuseNul(name.isEmpty() ? what : QStringLiteral("%1 %2").arg(what, name));
}

QString SessionBusy::message() {
  return QStringLiteral("La sesión ya tiene %1 solicitudes en curso; espere a que terminen").arg(kMaxSessionCalls);
}

SessionCalls::Slot::Slot(SessionCalls& calls, QString token) : calls_(calls), token_(std::move(token)) {
  std::lock_guard lock(calls_.mutex_);
  int& running = calls_.running_[token_];
  // The check comes before the increment, and a constructor that throws runs no destructor, so a
  // refused fifth call leaves the count at 4.
  if (running >= kMaxSessionCalls) throw SessionBusy();
  ++running;
}

SessionCalls::Slot::~Slot() {
  std::lock_guard lock(calls_.mutex_);
  auto it = calls_.running_.find(token_);
  // Dropping the entry at zero keeps the map down to the sessions with calls running.
  if (it != calls_.running_.end() && --it->second <= 0) calls_.running_.erase(it);
}

}  // namespace zentio::server
