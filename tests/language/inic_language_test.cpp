// The form ancestor's language start against a real application server and our translation endpoint: the
// language of the user or the company, the service address of GN_WEBSE, and every way it can end with the forms
// keeping their built-in texts.

#include "data/data_server_fixture.h"
#include "lirex_test_endpoint.h"

#include "data/forms/tfrmcliancestro.h"
#include "data/sclientdataset.h"
#include "data/tzlistcomponents.h"
#include "db/dataset.h"
#include "language/component_texts.h"
#include "language/tzlngdefi.h"

#include <QLabel>

#include <functional>

namespace zentio::language::testing {
namespace {

const QString kProgram = QStringLiteral("ZNmVorel");
// Both sections apply to something whose built-in text is Nombre: texto matches the text itself
// and gives Name, campo matches the field name NOM_EMPL and gives Full name. The differing results
// show which section was used.
const QString kDocument = QStringLiteral(
    "{\"texto\": {\"traducciones\": [{\"original\": \"Nombre\", \"traducido\": \"Name\"}]},"
    " \"campo\": {\"traducciones\": [{\"original\": \"NOM_EMPL\", \"traducido\": \"Full name\"}]}}");

// Where GN_WEBSE sends the service: the endpoint, a closed port, a blank address or no row at all.
enum class Address { Endpoint, ClosedPort, Blank, None };

struct StartCase {
  const char* name;
  bool byCompany;  // the company form of InicLanguage, else the user form
  int language;
  Address address;
  LirexTestEndpoint::Behaviour behaviour;
  int exitCode;
  // Afterwards: the forms translated, and whether the service was called (a connection closed without an
  // answer is retried once by the HTTP layer, so the number of calls is not the point).
  bool translated;
  bool called;
};

// Where called is true and translated is false, the start fails after reaching the service; where
// both are false, the endpoint receives nothing. The closed port belongs to the second group,
// since its request goes elsewhere.
const std::vector<StartCase> kCases = {
    {"UserLanguage", false, 2, Address::Endpoint, LirexTestEndpoint::Behaviour::Answer, 0, true, true},
    {"CompanyLanguage", true, 2, Address::Endpoint, LirexTestEndpoint::Behaviour::Answer, 0, true, true},
    {"LanguageZero", false, 0, Address::Endpoint, LirexTestEndpoint::Behaviour::Answer, 0, false, false},
    {"NegativeLanguage", true, -4, Address::Endpoint, LirexTestEndpoint::Behaviour::Answer, 0, false, false},
    {"NoServiceRow", false, 2, Address::None, LirexTestEndpoint::Behaviour::Answer, 0, false, false},
    {"BlankServiceAddress", false, 2, Address::Blank, LirexTestEndpoint::Behaviour::Answer, 0, false, false},
    {"NonZeroExitCode", false, 2, Address::Endpoint, LirexTestEndpoint::Behaviour::Answer, 3, false, true},
    {"ServiceFault", false, 2, Address::Endpoint, LirexTestEndpoint::Behaviour::Fault, 0, false, true},
    {"ConnectionClosed", true, 2, Address::Endpoint, LirexTestEndpoint::Behaviour::Drop, 0, false, true},
    {"NobodyListening", false, 2, Address::ClosedPort, LirexTestEndpoint::Behaviour::Answer, 0, false, false},
};

class InicLanguageTest : public data::testing::DataServerTest {
 protected:
  void SetUp() override {
    DataServerTest::SetUp();
    // A skip in the base class returns from the base SetUp alone, so without this check the login
    // would go on without a server.
    if (IsSkipped()) return;
    connection_ = loggedIn(QStringLiteral("ANA"), QStringLiteral("all"));
    work_.setProviderName(QStringLiteral("DtsPTemporal"));
    work_.setRemoteServer(connection_.get());
  }

  void prepare(const StartCase& c, const LirexTestEndpoint& endpoint) {
    auto db = direct();
    // The cases share one database, so the service row of the previous case has to go first. For
    // Address::None this deletion is the whole setup.
    db->execute(QStringLiteral("DELETE FROM GN_WEBSE"));
    const QString language = QString::number(c.language);
    // The source that must not be used gets language 7. Reading the company instead of the user,
    // or the reverse, would then show up as LangId 7 or as a call where none is expected.
    db->execute(QStringLiteral("UPDATE GN_USUAR SET COD_LANG = %1").arg(c.byCompany ? QStringLiteral("7") : language));
    db->execute(QStringLiteral("UPDATE GN_EMPRE SET COD_LANG = %1").arg(c.byCompany ? language : QStringLiteral("7")));
    QString url;
    switch (c.address) {
      // The blanks around the address are deliberate: the call succeeds only if they are trimmed.
      case Address::Endpoint: url = QStringLiteral("  %1 ").arg(endpoint.url()); break;
      case Address::ClosedPort:
        url = QStringLiteral("http://127.0.0.1:%1/SZWsLirex.svc/soap").arg(data::testing::freeLoopbackPort());
        break;
      case Address::Blank: url = QStringLiteral("   "); break;
      case Address::None: return;
    }
    db->execute(QStringLiteral("INSERT INTO GN_WEBSE (TIP_SERV, WES_URLU, DES_SERV) VALUES ('EML', :U, 'Traductor')"),
                {server::Param{QStringLiteral("U"), url, db::FieldType::Unknown}});
  }

  // Declared before the data set that points to it. Members are destroyed in reverse order, so the
  // connection is still there when work_ goes away.
  std::unique_ptr<data::SDCOMConnection> connection_;
  data::SClientDataSet work_{QStringLiteral("CdsTemporal")};
};

// The registered definitions of the master form, for one test.
class Registered {
 public:
  Registered() {
    auto definitions = std::make_unique<TZLngDefi>();
    definitions->setObjectName(QString::fromLatin1(kZLngDefiZentio));
    // The plain pointer is taken before ownership moves to the shared list, so that the test can
    // still reach the definitions.
    definitions_ = definitions.get();
    index_ = data::TZListComponents::shared().Add(std::move(definitions));
  }
  // The list is shared by the whole process. Emptying the slot keeps these definitions out of the
  // next case or test.
  ~Registered() { data::TZListComponents::shared().SetItem(index_, nullptr); }
  // A copy would empty the same slot a second time on destruction.
  Registered(const Registered&) = delete;
  Registered& operator=(const Registered&) = delete;
  TZLngDefi* operator->() const { return definitions_; }

 private:
  TZLngDefi* definitions_;
  int index_;
};

TEST_P(InicLanguageTest, TheFormsAreTranslatedOnlyWhenTheServiceAnswersADocument) {
  // SetUp runs once per engine for the whole table, so the loop builds a new endpoint, form and
  // registration for each case, and prepare resets the rows.
  for (const StartCase& c : kCases) {
    SCOPED_TRACE(c.name);
    LirexTestEndpoint endpoint;
    ASSERT_TRUE(endpoint.listening());
    endpoint.define(QString::number(c.language), kProgram, {kDocument, c.exitCode});
    endpoint.setBehaviour(c.behaviour);
    prepare(c, endpoint);

    Registered registered;
    data::TFrmCliAncestro form;
    // Bounds the wait for the service, so that a case without an answer cannot hold up the test
    // for long.
    form.setLanguageTimeoutMs(5000);
    // The form is the parent of the definitions and the label and deletes them with itself.
    auto* own = new TZLngDefi(&form);
    own->setObjectName(QStringLiteral("ZLngDefiForma"));
    auto* label = new QLabel(QStringLiteral("Nombre"), &form);
    label->setObjectName(QStringLiteral("LblNombre"));
    QObject dataModule;
    db::DataSet qry(QStringLiteral("QryNmVorel"));
    qry.addField(QStringLiteral("NOM_EMPL"), db::FieldType::String, 60).setDisplayLabel(QStringLiteral("Nombre"));
    addDataSetComponent(&dataModule, QStringLiteral("QryNmVorel"), &qry);

    // The argument's type picks the overload: a 16-bit company code or a user name as text.
    if (c.byCompany)
      form.InicLanguage(work_, std::int16_t{1}, kProgram);
    else
      form.InicLanguage(work_, QStringLiteral("ANA"), kProgram);
    // The work data set must be closed again however the start ended.
    EXPECT_FALSE(work_.active());
    // Has to stop the case on a mismatch, because the first request is indexed next.
    ASSERT_EQ(!endpoint.requests().empty(), c.called);
    if (c.called) {
      EXPECT_EQ(endpoint.requests()[0].members.at(QStringLiteral("LangId")), QString::number(c.language));
      EXPECT_EQ(endpoint.requests()[0].members.at(QStringLiteral("ProgramId")), kProgram);
    }
    EXPECT_EQ(registered->JsonText(), c.translated ? kDocument : QString());
    // The form's own definitions receive the same document as the registered ones, or stay just as
    // empty.
    EXPECT_EQ(own->JsonText(), registered->JsonText());

    // Also runs for the failed starts, where the empty definitions must change nothing. The data
    // module is a separate object tree and needs a call of its own.
    form.Traducir(&form);
    form.Traducir(&dataModule);
    EXPECT_EQ(label->text(), c.translated ? QStringLiteral("Name") : QStringLiteral("Nombre"));
    EXPECT_EQ(qry.fieldByName(QStringLiteral("NOM_EMPL")).displayLabel(),
              c.translated ? QStringLiteral("Full name") : QStringLiteral("Nombre"));
  }
}

// Runs the whole table once on SQLite and once on PostgreSQL, with the engine's name as the suffix
// of the test.
INSTANTIATE_TEST_SUITE_P(Engines, InicLanguageTest,
                         ::testing::Values(server::testing::TestEngine::Sqlite, server::testing::TestEngine::Postgres),
                         [](const auto& row) { return server::testing::engineName(row.param); });

// The label passes through both sets in turn: Nombre becomes Name, and the form's own set turns
// Name into Nom. In the reverse order it would become Nombre propio, which the registered set does
// not know, and stay that way.
TEST(Traducir, TheRegisteredDefinitionsGoFirstAndTheFormsOwnAfter) {
  Registered registered;
  registered->setJsonText(
      QStringLiteral("{\"texto\": {\"traducciones\": [{\"original\": \"Nombre\", \"traducido\": \"Name\"}]}}"));
  data::TFrmCliAncestro form;
  auto* own = new TZLngDefi(&form);
  own->setJsonText(
      QStringLiteral("{\"texto\": {\"traducciones\": [{\"original\": \"Name\", \"traducido\": \"Nom\"},"
                     " {\"original\": \"Nombre\", \"traducido\": \"Nombre propio\"}]}}"));
  auto* label = new QLabel(QStringLiteral("Nombre"), &form);
  form.Traducir(&form);
  EXPECT_EQ(label->text(), QStringLiteral("Nom"));
}

TEST(Traducir, AnInvalidDocumentReachesTheCallerAndLeavesTheFormAsItWas) {
  Registered registered;
  // Setting the broken text is accepted without an error; the exception comes when Traducir uses
  // it.
  registered->setJsonText(QStringLiteral("{no es json"));
  data::TFrmCliAncestro form;
  auto* label = new QLabel(QStringLiteral("Nombre"), &form);
  EXPECT_THROW(form.Traducir(&form), Exception);
  // The label keeps its text, so the failure comes before this label is changed.
  EXPECT_EQ(label->text(), QStringLiteral("Nombre"));
}

}  // namespace
}  // namespace zentio::language::testing
