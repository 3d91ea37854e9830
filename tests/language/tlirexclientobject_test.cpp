// The translation service client against our own SOAP endpoint on loopback: what a request carries, how the
// answer becomes the suite's call shape, and every way the call can fail without raising.

#include "lirex_test_endpoint.h"

#include "language/tlirexclientobject.h"
#include "support/ports.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>

namespace zentio::language::testing {
namespace {

using ::zentio::support::freeLoopbackPort;

const QString kProgram = QStringLiteral("ZNmVorel");
// The client hands this text on without parsing it, so the tests compare it whole; its quotes have
// to survive the XML escaping.
const QString kDocument =
    QStringLiteral("{\"texto\": {\"traducciones\": [{\"original\": \"Nombre\", \"traducido\": \"Name\"}]}}");

// The language comes first and the program second; they travel as LangId and ProgramId.
db::Variant especificacionInputs(std::int16_t language = 2, const QString& program = kProgram) {
  return db::Variant::arrayOf({language, program});
}

// Sets or clears an environment variable for a scope.
class ScopedEnv {
 public:
  // A null value removes the variable for the scope. The name is kept as a pointer and is used
  // again in the destructor, so it must outlive the object; the tests pass literals.
  ScopedEnv(const char* name, const QString* value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
    // qgetenv answers an empty array both for an unset variable and for one set to nothing, so
    // had_ records which it was.
    old_ = qgetenv(name);
    if (value)
      qputenv(name, value->toUtf8());
    else
      qunsetenv(name);
  }
  ~ScopedEnv() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }
  // A copy would restore the old value a second time, possibly in the middle of another scope.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

TEST(Especificacion, TheRequestIsASoap11DocumentLiteralCallOfTheService) {
  LirexTestEndpoint endpoint;
  ASSERT_TRUE(endpoint.listening());
  TLIREXClientObject client;
  client.setURL(endpoint.url());
  db::Variant outputs;
  QString error;
  // No definition is registered, so the endpoint answers with its "not found" code. The status is
  // ignored because this test looks at the request alone.
  client.Especificacion(especificacionInputs(2, QStringLiteral("Nómina <&> \"1\"")), outputs, error);
  ASSERT_EQ(endpoint.requests().size(), 1u);
  const LirexTestEndpoint::Request& r = endpoint.requests()[0];
  EXPECT_EQ(r.method, QStringLiteral("POST"));
  EXPECT_EQ(r.path, QStringLiteral("/SZWsLirex.svc/soap"));
  EXPECT_EQ(r.soapAction, QByteArray("\"http://tempuri.org/IZWsLirex/GetEspecificactionByLenguage\""));
  EXPECT_EQ(r.contentType, QByteArray("text/xml; charset=utf-8"));
  EXPECT_EQ(r.operation, QStringLiteral("GetEspecificactionByLenguage"));
  EXPECT_EQ(r.operationNs, QStringLiteral("http://tempuri.org/"));
  EXPECT_EQ(r.members.at(QStringLiteral("LangId")), QStringLiteral("2"));
  // The endpoint reads the value back through an XML parser, so equality shows that the accent,
  // the markup characters and the quotes were encoded correctly.
  EXPECT_EQ(r.members.at(QStringLiteral("ProgramId")), QStringLiteral("Nómina <&> \"1\""));
  EXPECT_EQ(r.memberNs.at(QStringLiteral("LangId")), QStringLiteral("http://tempuri.org/"));
  EXPECT_FALSE(r.nil.at(QStringLiteral("ProgramId")));
}

// An answer of the service and what the call must leave in output 0.
struct AnswerCase {
  const char* name;
  QString especification;
  int exitCode;
  // Output 0 afterwards: the document, or nothing assigned.
  bool assigned;
};

class EspecificacionAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(EspecificacionAnswerTest, StatusZeroNoErrorAndTheDocumentOnlyForExitCodeZero) {
  const AnswerCase& c = GetParam();
  LirexTestEndpoint endpoint;
  // The endpoint looks up by the text in the request, so the language 2 is registered as "2".
  endpoint.define(QStringLiteral("2"), kProgram, {c.especification, c.exitCode});
  TLIREXClientObject client;
  client.setURL(endpoint.url());
  // Both results start with old content, so a call that left either of them untouched would fail
  // the checks below.
  db::Variant outputs = QStringLiteral("anterior");
  QString error = QStringLiteral("anterior");
  EXPECT_EQ(client.Especificacion(especificacionInputs(), outputs, error), 0);
  EXPECT_EQ(error, QString());
  ASSERT_TRUE(outputs.isArray());
  ASSERT_EQ(outputs.count(), 1);
  if (c.assigned) {
    // With exit code 0 a nil document still counts as assigned and arrives as a null text.
    EXPECT_EQ(outputs.at(0), db::Variant(c.especification.isNull() ? QString() : c.especification));
  } else {
    // The array keeps its single place even when no document is accepted; the place is just left
    // unassigned.
    EXPECT_TRUE(outputs.at(0).isEmpty()) << outputs.at(0).toDisplayString().toStdString();
  }
}

// The exit code decides, not the presence of a document: 3 and -1 both come with a text, and it is
// discarded.
INSTANTIATE_TEST_SUITE_P(Answers, EspecificacionAnswerTest,
                         ::testing::Values(AnswerCase{"ExitCodeZero", kDocument, 0, true},
                                           AnswerCase{"ExitCodeZeroNilDocument", QString(), 0, true},
                                           AnswerCase{"ExitCodeThreeWithText", kDocument, 3, false},
                                           AnswerCase{"NegativeExitCode", kDocument, -1, false}),
                         [](const auto& row) { return std::string(row.param.name); });

// The address is a function because the endpoint's port is known only once it listens, which is
// after this table is built.
struct FailureCase {
  const char* name;
  LirexTestEndpoint::Behaviour behaviour;
  // The URL to call, from the endpoint's.
  std::function<QString(const LirexTestEndpoint&)> url;
  QString errorPart;
};

// The failures cover a refusal by the service, HTTP statuses, a broken, silent or absent
// connection, and an address refused for its scheme. The free port is looked up when the test
// runs, to keep the time short in which another process could take it.
const std::vector<FailureCase> kFailures = {
    {"SoapFault", LirexTestEndpoint::Behaviour::Fault, [](const auto& e) { return e.url(); },
     QStringLiteral("Lenguaje no soportado")},
    {"HttpError", LirexTestEndpoint::Behaviour::HttpError, [](const auto& e) { return e.url(); },
     QStringLiteral("HTTP 503")},
    {"WrongPath", LirexTestEndpoint::Behaviour::Answer,
     [](const auto& e) { return QStringLiteral("http://127.0.0.1:%1/otro").arg(e.port()); },
     QStringLiteral("HTTP 404")},
    {"ConnectionClosed", LirexTestEndpoint::Behaviour::Drop, [](const auto& e) { return e.url(); }, QString()},
    {"NoAnswer", LirexTestEndpoint::Behaviour::Silent, [](const auto& e) { return e.url(); },
     QStringLiteral("no respondió en 500 ms")},
    {"NobodyListening", LirexTestEndpoint::Behaviour::Answer,
     [](const auto&) { return QStringLiteral("http://127.0.0.1:%1/SZWsLirex.svc/soap").arg(freeLoopbackPort()); },
     QString()},
    {"NotHttp", LirexTestEndpoint::Behaviour::Answer, [](const auto&) { return QStringLiteral("ftp://127.0.0.1/x"); },
     QStringLiteral("Dirección de servicio no válida")},
};

class FailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureTest, NothingEscapesTheWrapperStatusOneAndTheFailuresMessage) {
  const FailureCase& c = GetParam();
  LirexTestEndpoint endpoint;
  endpoint.define(QStringLiteral("2"), kProgram, {kDocument, 0});
  endpoint.setBehaviour(c.behaviour);
  TLIREXClientObject client;
  client.setURL(c.url(endpoint));
  // The NoAnswer case expects "500 ms" in its message, so this value and that text change
  // together. The case waits out the timeout twice, about one second in all.
  client.setTimeoutMs(500);
  db::Variant outputs;
  QString error;
  EXPECT_EQ(client.Especificacion(especificacionInputs(), outputs, error), 1);
  // Checked apart from the fragment because two cases pin no wording, and they too must explain
  // themselves.
  EXPECT_FALSE(error.trimmed().isEmpty());
  EXPECT_TRUE(error.contains(c.errorPart)) << error.toStdString();
  // The outputs may be unassigned or an array here; what they may not hold is a text that could
  // pass for a document.
  EXPECT_FALSE(outputs.isArray() && outputs.count() > 0 && outputs.at(0).isText());
  db::Variant translated;
  // A successful Traducir answers the number of items, which would also be 1 for this input, so
  // the error text matters here as much as the status.
  EXPECT_EQ(client.Traducir(db::Variant::arrayOf({QStringLiteral("Hola")}), translated, error), 1);
  EXPECT_TRUE(error.contains(c.errorPart)) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Failures, FailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Especificacion, InputsThatAreNotAnArrayFailWithStatusOne) {
  TLIREXClientObject client;
  client.setURL(QStringLiteral("http://127.0.0.1:%1/SZWsLirex.svc/soap").arg(freeLoopbackPort()));
  db::Variant outputs;
  QString error;
  // A lone text stands where the array of language and program is expected. The failure comes back
  // as a status and a message, not as an exception.
  EXPECT_EQ(client.Especificacion(db::Variant(QStringLiteral("2")), outputs, error), 1);
  EXPECT_FALSE(error.isEmpty());
}

TEST(Endpoint, AnEmptyUrlGoesToTheConfiguredDefault) {
  LirexTestEndpoint endpoint;
  endpoint.define(QStringLiteral("2"), kProgram, {kDocument, 0});
  const QString configured = endpoint.url();
  // Set before the client exists, so the test doesn't depend on whether the variable is read at
  // construction or at the call. The address of spaces below counts as empty.
  ScopedEnv env("ZENTIO_LIREX_URL", &configured);
  TLIREXClientObject client;
  client.setURL(QStringLiteral("   "));
  db::Variant outputs;
  QString error;
  EXPECT_EQ(client.Especificacion(especificacionInputs(), outputs, error), 0) << error.toStdString();
  EXPECT_EQ(endpoint.requests().size(), 1u);
  EXPECT_EQ(outputs.at(0), db::Variant(kDocument));
}

TEST(Endpoint, WithoutASettingAnEmptyUrlGoesToPort54310OfThisMachine) {
  LirexTestEndpoint endpoint(54310);
  // Another process may hold the fixed port, which says nothing about the client, so the test is
  // skipped instead of failed.
  if (!endpoint.listening()) GTEST_SKIP() << "port 54310 of this machine is in use; the default cannot be checked";
  endpoint.define(QStringLiteral("2"), kProgram, {kDocument, 0});
  // Removes a setting of the machine that runs the tests, which would otherwise send the call
  // elsewhere.
  ScopedEnv env("ZENTIO_LIREX_URL", nullptr);
  TLIREXClientObject client;
  db::Variant outputs;
  QString error;
  EXPECT_EQ(client.Especificacion(especificacionInputs(), outputs, error), 0) << error.toStdString();
  ASSERT_EQ(endpoint.requests().size(), 1u);
  EXPECT_EQ(endpoint.requests()[0].path, QStringLiteral("/SZWsLirex.svc/soap"));
  EXPECT_EQ(outputs.at(0), db::Variant(kDocument));
}

// ---- Translate and Diccionario: any-type arrays both ways ----

struct ValueCase {
  const char* name;
  db::Variant value;
  const char* xsiType;  // nullptr: nil
};

// The integers show that the width picks the type: 70000 doesn't fit in 16 bits and 9000000000
// doesn't fit in 32. The time carries 250 ms so that a loss of milliseconds shows, and the bytes
// are given with their length because the first one is zero.
const std::vector<ValueCase> kValues = {
    {"Text", db::Variant(QStringLiteral("Hola <mundo> & más")), "string"},
    {"SmallInt", db::Variant(std::int16_t{-2}), "short"},
    {"Integer", db::Variant(std::int32_t{70000}), "int"},
    {"LargeInt", db::Variant(std::int64_t{9000000000}), "long"},
    {"Double", db::Variant(1.25), "double"},
    {"Currency", db::Variant(db::Currency{-123456}), "decimal"},
    {"Boolean", db::Variant(true), "boolean"},
    {"DateTime", db::Variant(QDateTime(QDate(2024, 5, 31), QTime(13, 45, 10, 250))), "dateTime"},
    {"Bytes", db::Variant(QByteArray("\x00\x01\xff", 3)), "base64Binary"},
    {"Null", db::Variant::null(), nullptr},
};

class ArrayValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ArrayValueTest, EachValueTravelsWithItsTypeAndComesBackTheSame) {
  const ValueCase& c = GetParam();
  LirexTestEndpoint endpoint;
  TLIREXClientObject client;
  client.setURL(endpoint.url());
  // Both operations run against one endpoint, so the latest request is taken with back().
  for (const bool diccionario : {false, true}) {
    db::Variant outputs;
    QString error;
    // A fixed text goes first, so the value under test sits at index 1 and the answer must keep
    // the order of items of different types.
    const db::Variant inputs = db::Variant::arrayOf({QStringLiteral("primero"), c.value});
    const int status =
        diccionario ? client.Diccionario(inputs, outputs, error) : client.Traducir(inputs, outputs, error);
    const QString operation = diccionario ? QStringLiteral("Diccionario") : QStringLiteral("Translate");
    // The status is the result number of the answer, and the endpoint counts the items it got: two
    // here.
    EXPECT_EQ(status, 2) << error.toStdString();
    // The error output carries the service's own text even when the call succeeds, so for these
    // two operations a text in it isn't a sign of failure by itself.
    EXPECT_EQ(error, operation + QStringLiteral(" atendido"));
    ASSERT_TRUE(outputs.isArray());
    ASSERT_EQ(outputs.count(), 2);
    EXPECT_EQ(outputs.at(1), c.value);
    const LirexTestEndpoint::Request& r = endpoint.requests().back();
    EXPECT_EQ(r.operation, operation);
    EXPECT_EQ(r.soapAction, "\"http://tempuri.org/IZWsLirex/" + operation.toLatin1() + "\"");
    EXPECT_EQ(r.itemsNs, QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays"));
    ASSERT_EQ(r.pDataIN.size(), 2u);
    EXPECT_EQ(r.pDataIN[1].nil, c.xsiType == nullptr);
    if (c.xsiType) {
      EXPECT_EQ(r.pDataIN[1].type, QString::fromLatin1(c.xsiType));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Values, ArrayValueTest, ::testing::ValuesIn(kValues),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Traducir, UnassignedInputsGoAsNilAndAnEmptyAnswerIsAnEmptyArray) {
  LirexTestEndpoint endpoint;
  TLIREXClientObject client;
  client.setURL(endpoint.url());
  db::Variant outputs;
  QString error;
  // An unassigned input makes pDataIN itself nil, rather than an array holding one nil item. The
  // endpoint then counts no items and answers 0.
  EXPECT_EQ(client.Traducir(db::Variant(), outputs, error), 0);
  ASSERT_EQ(endpoint.requests().size(), 1u);
  EXPECT_TRUE(endpoint.requests()[0].nil.at(QStringLiteral("pDataIN")));
  // The caller gets an array it can count, not an unassigned value.
  ASSERT_TRUE(outputs.isArray());
  EXPECT_EQ(outputs.count(), 0);
}

}  // namespace
}  // namespace zentio::language::testing
