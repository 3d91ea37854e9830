// The change generation and the sessions a server keeps under it: what raises the counter (and what must not),
// what PostgreSQL announces, and how an announcement moves the kept sessions on.

#include "suite_fixture.h"

#include "auth/session_cache.h"
#include "auth/session_store.h"
#include "auth/users.h"
#include "schema/change_generation.h"

#include <QDeadlineTimer>
#include <QThread>

#include <mutex>

namespace zentio::server::testing {
namespace {

// Builds a cache entry with just the two fields these cases depend on: the user, which "U"
// announcements name, and the generation at which the entry was last known to be current.
SessionCache::Entry entryOf(const QString& user, std::int64_t generation) {
  SessionCache::Entry entry;
  entry.session.user = user;
  entry.generation = generation;
  return entry;
}

TEST(SessionCacheTest, AnAnnouncementDropsWhatItNamesAndMovesOnOnlyWhatWasCurrentJustBefore) {
  struct Case {
    const char* payload;
    bool annKept, luisKept, oldKept;  // ANA (key "a", at 7), LUIS (key "l", at 7), PEDRO (key "p", at 5)
    std::int64_t generationAfter;     // of the entries that stayed current
  };
  // An announcement is the new generation, a kind and a name. "8 S a" drops key a and moves LUIS
  // from 7 to 8, because 8 directly follows 7. PEDRO stays at 5. "9 S a" still drops a, but LUIS
  // stays at 7 because 9 does not follow it. Text that cannot be read changes nothing.
  const Case cases[] = {
      {"8 S a", false, true, true, 8},     // ANA's session ended
      {"8 U luis", true, false, true, 8},  // LUIS's grants changed (users compare without case)
      {"8 *", false, false, false, 8},
      {"9 S a", false, true, true, 7},  // announcement 8 was missed: nothing can be moved on
      {"rubbish", true, true, true, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    SessionCache cache;
    cache.store(QStringLiteral("a"), entryOf(QStringLiteral("ANA"), 7));
    // The trailing space is deliberate: "U luis" must still find this user, so padding is ignored
    // as well as case.
    cache.store(QStringLiteral("l"), entryOf(QStringLiteral("LUIS "), 7));
    cache.store(QStringLiteral("p"), entryOf(QStringLiteral("PEDRO"), 5));
    cache.announce(QByteArray(c.payload));
    EXPECT_EQ(cache.find(QStringLiteral("a")).has_value(), c.annKept);
    EXPECT_EQ(cache.find(QStringLiteral("l")).has_value(), c.luisKept);
    EXPECT_EQ(cache.find(QStringLiteral("p")).has_value(), c.oldKept);
    // Dropped entries are skipped here, since the checks above have already settled which ones may
    // be missing.
    for (const char* key : {"a", "l"}) {
      if (const auto kept = cache.find(QLatin1String(key))) {
        EXPECT_EQ(kept->generation, c.generationAfter) << key;
      }
    }
    if (const auto old = cache.find(QStringLiteral("p"))) {
      EXPECT_EQ(old->generation, 5) << "it missed 6 and 7";
    }
  }
}

class ChangeGenerationTest : public SuiteTest {
 protected:
  std::int64_t generation() { return changeGeneration(connection()); }
};

TEST_P(ChangeGenerationTest, WhatASessionMayDoRaisesTheCounterAndTheIdleClockDoesNot) {
  addUser(connection(), QStringLiteral("ANA"), QStringLiteral("Ana"), QStringLiteral("C"), QStringLiteral("x"));
  Session session;
  session.user = QStringLiteral("ANA");
  // The steps below need a session row to work on; an UPDATE that touches no row would leave the
  // counter alone for the wrong reason.
  createSession(connection(), session);
  struct Step {
    const char* what;
    QString sql;
    bool raises;
  };
  // The order matters. "grant changed" needs the row that "grant" inserted, and "logout" comes
  // last because it deletes the session that the earlier steps update. Writing a column back with
  // its own value must not count as a change.
  const std::vector<Step> steps = {
      {"idle clock", QStringLiteral("UPDATE ZN_SESION SET FEC_ULTI = CURRENT_TIMESTAMP"), false},
      {"same values", QStringLiteral("UPDATE ZN_SESION SET COD_EMPR = COD_EMPR"), false},
      {"company", QStringLiteral("UPDATE ZN_SESION SET COD_EMPR = 3"), true},
      {"login", QStringLiteral("UPDATE ZN_SESION SET AUT_ENTI = 1"), true},
      {"grant",
       QStringLiteral("INSERT INTO ZN_PERMI (COD_USUA, COD_PROG, COD_EMPR, PER_MISO) VALUES ('ANA', "
                      "'ZNMVOREL', 1, 'SSSSSSSSS')"),
       true},
      {"grant changed", QStringLiteral("UPDATE ZN_PERMI SET PER_MISO = 'NNNSNNNNN'"), true},
      {"company link", QStringLiteral("INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES ('ANA', 1)"), true},
      {"user type", QStringLiteral("UPDATE GN_USUAR SET TIP_USUA = 'A' WHERE COD_USUA = 'ANA'"), true},
      {"logout", QStringLiteral("DELETE FROM ZN_SESION"), true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const std::int64_t before = generation();
    connection().execute(step.sql);
    // Compares in both directions, so a step that raises the counter without need fails just like
    // one that misses a change. The size of the increase is left open.
    EXPECT_EQ(generation() > before, step.raises);
  }
}

TEST_P(ChangeGenerationTest, PostgresAnnouncesEachChangeWithItsGenerationAndWhatItConcerns) {
  // Guards heard, which the watch's callback fills while the test reads it.
  std::mutex mutex;
  QList<QByteArray> heard;
  // Declared after the mutex and the list so that it is destroyed before them; its callback holds
  // references to both.
  std::unique_ptr<ChangeWatch> watch =
      database().watch(QString::fromLatin1(schema::kChangeChannel), [&](const QByteArray& payload) {
        std::lock_guard lock(mutex);
        heard << payload;
      });
  if (engine() == EngineKind::Sqlite) {
    EXPECT_EQ(watch, nullptr) << "one server per SQLite database: nothing to announce";
    return;
  }
  ASSERT_NE(watch, nullptr);
  // The watch listens once its connection is made; a change made before that is missed, as it should be.
  Session session;
  // Polls until enough announcements have arrived or the time is up. The lock is released before
  // each sleep so that the callback can add to the list in between.
  const auto waitFor = [&](qsizetype count, int milliseconds = 10000) {
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
      {
        std::lock_guard lock(mutex);
        if (heard.size() >= count) return true;
      }
      QThread::msleep(10);
    }
    return false;
  };
  QDeadlineTimer listening(10000);
  // There is no signal for when listening begins, so changes are repeated, with up to 100 ms of
  // waiting after each pair, until one is heard or ten seconds have passed.
  while (!listening.hasExpired()) {
    createSession(connection(), session);
    removeSession(connection(), session.token);
    if (waitFor(1, 100)) break;
  }
  ASSERT_TRUE(waitFor(1)) << "no announcement heard";
  // The user is added before the counter is read, so its own announcements are numbered at or
  // below before and are filtered out later.
  addUser(connection(), QStringLiteral("ANA"), QStringLiteral("Ana"), QStringLiteral("C"), QStringLiteral("x"));
  const std::int64_t before = generation();
  {
    std::lock_guard lock(mutex);
    heard.clear();
  }
  createSession(connection(), session);
  removeSession(connection(), session.token);
  // Of these three changes, creating the session is not announced and takes no number. The removal
  // gets before + 1 and the change of user type before + 2.
  connection().execute(QStringLiteral("UPDATE GN_USUAR SET TIP_USUA = 'A' WHERE COD_USUA = 'ANA'"));
  // What was announced before `before` may still arrive; only the later ones are this test's.
  const auto later = [&] {
    std::lock_guard lock(mutex);
    QList<QByteArray> ours;
    for (const QByteArray& payload : heard) {
      // The generation is the first word of the payload, which is enough to tell this test's
      // announcements from late ones.
      if (payload.split(' ').front().toLongLong() > before) ours << payload;
    }
    return ours;
  };
  QDeadlineTimer deadline(10000);
  while (later().size() < 2 && !deadline.hasExpired()) QThread::msleep(10);
  // With before at 40 this expects "41 S" with the session's key, then "42 U ANA". The session is
  // named by sessionKey of its token, not by the token. The whole list is compared, so order
  // counts and an extra announcement heard by then fails the test.
  EXPECT_EQ(later(), (QList<QByteArray>{QByteArray::number(before + 1) + " S " + sessionKey(session.token).toUtf8(),
                                        QByteArray::number(before + 2) + " U ANA"}));
}

ZENTIO_BOTH_ENGINES(ChangeGenerationTest);

}  // namespace
}  // namespace zentio::server::testing
