#pragma once

// Sessions and their grants kept in memory, so that a call costs no session lookup and no grant reads. The
// database stays the authority: every call reads the change generation (schema/change_generation.h) and uses a
// kept session only when it was kept at that very generation, so a logout, a revocation or a grant changed on
// any server (or by any hand) is refused on the very next call here. On PostgreSQL the database also announces
// each change; the announcement drops what it names and moves everything else on to its generation, so one
// user's login elsewhere does not make every other session read itself again.

#include "auth/call_context.h"
#include "auth/rights.h"

#include <QDateTime>
#include <QHash>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace zentio::server {

// The counter as the database holds it now.
std::int64_t changeGeneration(Connection& connection);

class SessionCache {
 public:
  struct Entry {
    Session session;  // peerAddress is the call's, never kept
    QDateTime created;
    QDateTime lastUse;  // as ZN_SESION.FEC_ULTI holds it
    std::shared_ptr<const UserGrants> grants;
    std::int64_t generation = 0;  // the database's generation when it was read
  };
  explicit SessionCache(std::size_t capacity = 20000) : capacity_(capacity) {}

  // By session key (sessionKey(token)).
  std::optional<Entry> find(const QString& key) const;
  void store(const QString& key, Entry entry);
  void erase(const QString& key);
  // The idle clock was written for the session.
  void touched(const QString& key, const QDateTime& when);

  // An announced change, "<generation> S <session key>", "<generation> U <user>" or "<generation> *".
  void announce(const QByteArray& payload);

 private:
  mutable std::mutex mutex_;
  QHash<QString, Entry> entries_;
  std::size_t capacity_;
};

}  // namespace zentio::server
