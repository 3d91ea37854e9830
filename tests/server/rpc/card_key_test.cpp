// The card signing key: made at the first start in the data folder, the server user's alone, never in the
// database and never in the log; a key other users may read stops the server; only its public half is answered.

#include "support/server_fixture.h"

#include "engines/log.h"
#include "methods/card_code.h"
#include "methods/card_key.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <mutex>

namespace zentio::server::testing {
namespace {

// Each test starts from the server ServerFixture brings up with its own data folder, and then
// reaches past it to the key file, the log and the database. TearDown() takes the log sink away
// before the base class tidies up, because the first test's sink holds references to locals that
// are gone once its body returns.
class CardKeyTest : public ServerFixture {
 protected:
  void TearDown() override {
    setLogSink({});
    ServerFixture::TearDown();
  }
  QString keyPath() { return cards::cardKeyPath(dir_.filePath(QStringLiteral("data"))); }
  // Masks off the file type, so a regular file's 0100600 comes back as 0600. A failed stat gives
  // 0, which matches neither 0600 nor 0700, so a missing path fails the mode checks.
  static mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return 0;
    return info.st_mode & 07777;
  }
};

TEST_P(CardKeyTest, MadeOwnerOnlyAtFirstStartAndNeverInTheDatabaseOrTheLog) {
  // A first start with the log on, numbering and checking a card.
  std::mutex mutex;
  QByteArray log;
  // The sink locks for each line, so lines may come from other threads than the one that searches
  // the log later.
  setLogSink([&](const QByteArray& line) {
    std::lock_guard lock(mutex);
    log += line;
  });
  setLogEnabled(true);
  // The fixture's server has already made a key. Stopping it and removing the file turns the next
  // startServer() into a first start, this time with the sink listening while the key is made.
  server_->shutdown();
  server_.reset();
  QFile::remove(keyPath());
  startServer();

  ASSERT_TRUE(QFileInfo::exists(keyPath()));
  EXPECT_EQ(modeOf(keyPath()), 0600u);
  EXPECT_EQ(modeOf(QFileInfo(keyPath()).absolutePath()), 0700u);
  const QByteArray seed = cards::readCardKey(keyPath());
  ASSERT_EQ(seed.size(), 32);

  direct()->execute(
      QStringLiteral("INSERT INTO NM_VOREL (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, TIP_REGI, TIP_DOCU, COD_EMPL, "
                     "NOM_EMPL, APE_EMPL, RMT_SOLI, FUE_IMPR) VALUES ('T', '2026-01-02 00:00:00', 'A', 1, 'X', 'C', "
                     "4242, 'ANA', 'RUIZ', 9, 'N')"));
  direct()->execute(QStringLiteral("DELETE FROM ZN_CARNE"));
  auto client = loggedInClient(QStringLiteral("IMPRIME"), QStringLiteral("C"), QStringLiteral("all"));
  // The update numbers the request only while NRO_CARN is null. The last slot comes back with the
  // message, printed if the answer is not 1.
  std::vector<db::Variant> number{
      db::Variant::arrayOf({db::Variant(QStringLiteral("UPDATE NM_VOREL SET NRO_CARN = 3 WHERE COD_EMPR = 1 AND "
                                                       "COD_EMPL = 4242 AND RMT_SOLI = 9 AND NRO_CARN IS NULL"))}),
      db::Variant(), db::Variant(QString())};
  ASSERT_EQ(client->invoke(QStringLiteral("EjecutarSQL"), number).toInt(), 1) << number[2].toString().toStdString();
  // Company, identification and request go in, and the fourth slot comes back holding the signed
  // code that VerificarCarne is given below.
  std::vector<db::Variant> code{db::Variant(std::int16_t{1}), db::Variant(4242.0), db::Variant(std::int32_t{9}),
                                db::Variant(QString())};
  ASSERT_EQ(client->invoke(QStringLiteral("CodigoCarne"), code).toInt(), 1);
  std::vector<db::Variant> check{code[3], db::Variant()};
  EXPECT_EQ(client->invoke(QStringLiteral("VerificarCarne"), check).toString(), QStringLiteral("VALIDO"));
  std::vector<db::Variant> publicKey{db::Variant()};
  // The answer must equal the public half worked out here from the file's seed, which ties the
  // running server to that very file.
  EXPECT_EQ(client->invoke(QStringLiteral("ClavePublicaCarne"), publicKey).toString(),
            cards::publicKeyText(cards::SigningKey(seed).publicKey()));
  client->disconnect();
  setLogEnabled(false);

  // The 32-byte seed followed by the 32-byte public key makes 64 bytes.
  const QByteArray secretKey = [&seed] {
    cards::SigningKey key(seed);
    return seed + key.publicKey();  // libsodium's 64-byte form
  }();
  // The longer form needs its own base64 entry: 32 bytes alone end in a padded group, while in 64
  // bytes that group runs on into the public key, so the seed's base64 text would not be found
  // inside it.
  const QList<QByteArray> forms = {
      seed, seed.toHex(), seed.toHex().toUpper(), seed.toBase64(), secretKey.toHex(), secretKey.toBase64()};
  {
    std::lock_guard lock(mutex);
    // An empty log would pass every search below without proving anything.
    ASSERT_FALSE(log.isEmpty());
    for (const QByteArray& form : forms) EXPECT_FALSE(log.contains(form)) << "the key is in the log";
  }
  // Every text the database keeps, of every server table and the requests.
  QByteArray stored;
  for (const char* table : {"ZN_CARNE", "ZN_CONFI", "ZN_SESION", "NM_VOREL"}) {
    for (const auto& row : direct()->query(QStringLiteral("SELECT * FROM %1").arg(QString::fromLatin1(table))).rows) {
      for (const db::Variant& value : row) stored += value.toDisplayString().toUtf8() + '\n';
    }
  }
  // Company 1, card 3, identification 4242: finding the code shows the scan really reached the
  // stored card, so not finding the key means something.
  ASSERT_TRUE(stored.contains("ZC1.1.3.4242."));
  for (const QByteArray& form : forms) EXPECT_FALSE(stored.contains(form)) << "the key is in the database";
  // On SQLite, the database's files themselves.
  if (GetParam() == TestEngine::Sqlite) {
    // The raw files can hold what a query no longer returns, such as deleted rows in free pages.
    // The server is stopped before they are read, and a file that cannot be opened, such as a
    // write-ahead log already removed, is skipped.
    server_->shutdown();
    const QString database = url_.mid(QStringLiteral("sqlite:").size());
    for (const QString& file : {database, database + QStringLiteral("-wal")}) {
      QFile f(file);
      if (!f.open(QIODevice::ReadOnly)) continue;
      const QByteArray bytes = f.readAll();
      for (const QByteArray& form : forms) EXPECT_FALSE(bytes.contains(form)) << file.toStdString();
    }
  }
}

TEST_P(CardKeyTest, AKeyOtherUsersMayReadStopsTheServerAndTheSameKeyServesAgain) {
  // The seed is kept from before the refusal, so the last check shows that neither the failed
  // start nor the good one replaced the key.
  const QByteArray seed = cards::readCardKey(keyPath());
  server_->shutdown();
  server_.reset();
  // 0640 adds only the group's read bit, the smallest opening that must stop the start.
  ASSERT_EQ(::chmod(QFile::encodeName(keyPath()).constData(), 0640), 0);
  EXPECT_THROW(startServer(), std::runtime_error);
  // Drops whatever the failed start left behind before the mode is put back and the server started
  // again.
  server_.reset();
  ASSERT_EQ(::chmod(QFile::encodeName(keyPath()).constData(), 0600), 0);
  startServer();
  EXPECT_EQ(cards::readCardKey(keyPath()), seed);
}

// Needs neither server nor engine: signing and reading take the key as an argument, so two fixed
// keys stand for two servers.
TEST(CardCode, ReadsWhatItSignedAndNothingElse) {
  const cards::SigningKey key(QByteArray(32, '\x07'));
  const cards::SigningKey other(QByteArray(32, '\x08'));
  // The fields appear in the code in the order company, card, identification, date, request, with
  // the date as 20261225. 32767 is the largest value a signed 16-bit number holds.
  cards::CardRecord record;
  record.company = 2;
  record.cardNumber = 32767;
  record.identification = 1022334455;
  record.issued = QDate(2026, 12, 25);
  record.request = 41;
  const QString code = cards::signCard(key, record);
  EXPECT_TRUE(code.startsWith(QLatin1String("ZC1.2.32767.1022334455.20261225.41.")));
  // Blanks and a line end around the code are accepted, as pasted or scanned text may carry them.
  const cards::ReadCode read = cards::readCardCode(QStringLiteral("  ") + code + QStringLiteral("\n"), key.publicKey());
  // Must stop the test on failure, since the next line dereferences the record.
  ASSERT_EQ(read.signature, cards::Signature::WellSigned);
  EXPECT_EQ(*read.record, record);
  // The leading zero leaves the numbers equal and changes only the text, yet it is refused, as is
  // lower case: a card has one accepted spelling. A missing key also answers Forged, not an error.
  const struct {
    const char* name;
    QString text;
    QByteArray publicKey;
  } forged[] = {
      {"another server's key", code, other.publicKey()},
      {"no key", code, QByteArray()},
      {"a leading zero", QString(code).replace(QLatin1String("ZC1.2."), QLatin1String("ZC1.02.")), key.publicKey()},
      {"lower case", code.toLower(), key.publicKey()},
      {"signature cut", code.chopped(1), key.publicKey()},
      {"empty", QString(), key.publicKey()},
      {"some other code", QStringLiteral("https://example.org/"), key.publicKey()},
  };
  for (const auto& c : forged) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cards::readCardCode(c.text, c.publicKey).signature, cards::Signature::Forged);
  }
  // Covers no bytes, a single byte, a long run of set bits and a leading NUL, whose length is
  // given because the literal would otherwise end there.
  for (const QByteArray& bytes : {QByteArray(), QByteArray("f"), QByteArray(64, '\xff'), QByteArray("\x00\x01", 2)}) {
    EXPECT_EQ(cards::fromBase32(cards::base32(bytes)), bytes);
  }
  EXPECT_EQ(cards::base32("foobar"), QStringLiteral("MZXW6YTBOI"));
  EXPECT_FALSE(cards::fromBase32(QStringLiteral("MZXW6YTBOJ")).has_value());  // bits past the last byte
}

INSTANTIATE_TEST_SUITE_P(Engines, CardKeyTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& testInfo) { return engineName(testInfo.param); });

}  // namespace
}  // namespace zentio::server::testing
