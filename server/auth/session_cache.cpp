#include "auth/session_cache.h"

namespace zentio::server {

std::int64_t changeGeneration(Connection& connection) {
  const QueryResult result = connection.query(QStringLiteral("SELECT NUM_GENE FROM ZN_GENER"));
  if (result.rows.size() != 1) throw SqlError(QStringLiteral("ZN_GENER must hold one row"), QString());
  return result.rows.front().front().toInt64();
}

std::optional<SessionCache::Entry> SessionCache::find(const QString& key) const {
  std::lock_guard lock(mutex_);
  const auto it = entries_.constFind(key);
  if (it == entries_.constEnd()) return std::nullopt;
  return *it;
}

void SessionCache::store(const QString& key, Entry entry) {
  entry.session.peerAddress.clear();
  std::lock_guard lock(mutex_);
  // Past the bound the sessions are read again from the database; what is kept stays small.
  if (static_cast<std::size_t>(entries_.size()) >= capacity_ && !entries_.contains(key)) entries_.clear();
  entries_.insert(key, entry);
}

void SessionCache::erase(const QString& key) {
  std::lock_guard lock(mutex_);
  entries_.remove(key);
}

void SessionCache::touched(const QString& key, const QDateTime& when) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(key);
  if (it != entries_.end()) it->lastUse = when;
}

void SessionCache::announce(const QByteArray& payload) {
  const QList<QByteArray> parts = payload.split(' ');
  bool ok = false;
  const std::int64_t generation = parts.value(0).toLongLong(&ok);
  if (!ok) return;
  const QByteArray kind = parts.value(1);
  const QString key =
      parts.size() > 2 ? QString::fromUtf8(payload.mid(parts[0].size() + parts[1].size() + 2)) : QString();
  std::lock_guard lock(mutex_);
  if (kind != "S" && kind != "U") {
    entries_.clear();
    return;
  }
  const QString user = key.trimmed().toUpper();
  for (auto it = entries_.begin(); it != entries_.end();) {
    const bool named = kind == "S" ? it.key() == key : it->session.user.trimmed().toUpper() == user;
    if (named) {
      it = entries_.erase(it);
      continue;
    }
    // Valid just before this change and untouched by it: valid after it. An entry that missed an earlier
    // announcement stays behind and is read again.
    if (it->generation == generation - 1) it->generation = generation;
    ++it;
  }
}

}  // namespace zentio::server
