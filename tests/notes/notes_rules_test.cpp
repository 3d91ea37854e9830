// The notes' rules against the real server on both engines: which notes a user sees, numbering across users,
// the alert switch, the save checks, deleting with files, the existence test, and the mailbox password rules.

#include "notes_fixture.h"

#include "db/db_errors.h"
#include "methods/mailbox_secret.h"
#include "notes/notes_data.h"
#include "notes/notes_glyphs.h"
#include "notes/tznotas.h"
#include "ui/services/scripted_dialogs.h"

#include <QDateTime>
#include <QEvent>
#include <QWidget>

namespace zentio::notes::testing {
namespace {

// Exercises the notes' rules below the form, mostly through NotesData and the TZNotas button, on a
// real server with two logged-in users. The fixture's helpers write and list notes the way a form
// would, each through a fresh NotesData, so what one user sees has gone through the database and
// not through shared memory. The tests then check the outcome from two sides: dataset values,
// states and messages on the client, and rows read straight from the tables.
const QString kForm = QStringLiteral("FrmNmVorel");

// Adds two users, each with a connection of their own, because the server tells who is asking by
// the connection.
class NotesRulesTest : public NotesServerTest {
 protected:
  // The base goes first: the users and logins need its server.
  void SetUp() override {
    NotesServerTest::SetUp();
    // A skip in the base SetUp returns only from that function, so without this check the lines
    // below would go on without a usable engine.
    if (IsSkipped()) return;
    makeUser(QStringLiteral("ANA"), QStringLiteral("Ana Pérez"), QStringLiteral("ana@zentio.test"), QString());
    makeUser(QStringLiteral("LUIS"), QStringLiteral("Luis Gómez"), QStringLiteral("luis@zentio.test"), QString());
    ana_ = login(QStringLiteral("ANA"));
    luis_ = login(QStringLiteral("LUIS"));
  }

  // A note written through the rules, as the form's navigator would: insert, fill, post.
  int addNote(data::SDCOMConnection& c, const QString& user, const QString& form, const QString& subject,
              const QString& kind = QStringLiteral("U"), const QString& field = {}, const QString& value = {}) {
    NotesData d;
    d.setConnection(&c);
    d.FUsuario = user;
    d.FNombreForma = form;
    d.FNombreCampo = field;
    d.FTemaCampo = value;
    d.openNotes(user, form, field, value);
    // Just the subject and the kind are written here; the owner, form, field and value come from
    // what was set above, which is why that happens before the append.
    d.QryGnNotas.append();
    d.QryGnNotas.fieldByName(QStringLiteral("TEM_NOTA")).setAsString(subject);
    // "U" is a personal note and "G" a generic one, which other users may see.
    d.QryGnNotas.fieldByName(QStringLiteral("TIP_ALER")).setAsString(kind);
    d.QryGnNotas.post();
    // The number is read after the post, once the note has been saved with it.
    return d.FRMT_NOTA;
  }

  // Lists the subjects a user gets for a form, or for one field value of it when field and value
  // are given. It opens its own NotesData, so the list comes fresh from the server.
  QStringList subjectsSeenBy(data::SDCOMConnection& c, const QString& user, const QString& field = {},
                             const QString& value = {}) {
    NotesData d;
    d.setConnection(&c);
    d.openNotes(user, kForm, field, value);
    QStringList subjects;
    for (d.QryGnNotas.first(); !d.QryGnNotas.eof(); d.QryGnNotas.next()) {
      subjects << d.QryGnNotas.fieldByName(QStringLiteral("TEM_NOTA")).asString().trimmed();
    }
    // Sorted so that the tests do not depend on the server's order; expected lists must be written
    // in sorted order too.
    subjects.sort();
    return subjects;
  }

  std::unique_ptr<data::SDCOMConnection> ana_, luis_;
};

TEST_P(NotesRulesTest, NotesAreNumberedAcrossTheUsersOfAForm) {
  EXPECT_EQ(addNote(*ana_, QStringLiteral("ANA"), kForm, QStringLiteral("uno")), 1);
  // Luis gets 2 although it is his first note: the count runs per form, not per user. The other
  // form below starts again at 1.
  EXPECT_EQ(addNote(*luis_, QStringLiteral("LUIS"), kForm, QStringLiteral("dos")), 2);
  EXPECT_EQ(addNote(*ana_, QStringLiteral("ANA"), kForm, QStringLiteral("tres")), 3);
  EXPECT_EQ(addNote(*ana_, QStringLiteral("ANA"), QStringLiteral("FrmOtra"), QStringLiteral("otra")), 1);
}

TEST_P(NotesRulesTest, GenericNotesOfOthersAreListedAndTheirPersonalOnesAreNot) {
  // Five notes: three on the whole form and two on the field value 1001. Between them they vary
  // the owner, the kind and the field, so each list below can leave out notes for one reason at a
  // time.
  addNote(*ana_, QStringLiteral("ANA"), kForm, QStringLiteral("mia"));
  addNote(*luis_, QStringLiteral("LUIS"), kForm, QStringLiteral("generica de luis"), QStringLiteral("G"));
  addNote(*luis_, QStringLiteral("LUIS"), kForm, QStringLiteral("personal de luis"));
  addNote(*luis_, QStringLiteral("LUIS"), kForm, QStringLiteral("campo generica"), QStringLiteral("G"),
          QStringLiteral("COD_EMPL"), QStringLiteral("1001"));
  addNote(*luis_, QStringLiteral("LUIS"), kForm, QStringLiteral("campo personal"), QStringLiteral("U"),
          QStringLiteral("COD_EMPL"), QStringLiteral("1001"));
  // Asked without a field, Ana gets her own note and Luis's generic one. His personal note is
  // hidden, and the notes on COD_EMPL do not count as notes of the whole form.
  EXPECT_EQ(subjectsSeenBy(*ana_, QStringLiteral("ANA")),
            (QStringList{QStringLiteral("generica de luis"), QStringLiteral("mia")}));
  EXPECT_EQ(subjectsSeenBy(*ana_, QStringLiteral("ANA"), QStringLiteral("COD_EMPL"), QStringLiteral("1001")),
            QStringList{QStringLiteral("campo generica")});
  // The field alone is not enough; the value has to match as well.
  EXPECT_TRUE(
      subjectsSeenBy(*ana_, QStringLiteral("ANA"), QStringLiteral("COD_EMPL"), QStringLiteral("2002")).isEmpty());

  NotesData d;
  d.setConnection(ana_.get());
  // The existence test must agree with the lists above. User and form go in as arguments, so this
  // NotesData needs nothing but a connection.
  EXPECT_TRUE(d.existenNotas(QStringLiteral("ANA"), kForm, QString(), QString()));
  EXPECT_TRUE(d.existenNotas(QStringLiteral("ANA"), kForm, QStringLiteral("COD_EMPL"), QStringLiteral("1001")));
  EXPECT_FALSE(d.existenNotas(QStringLiteral("ANA"), kForm, QStringLiteral("COD_EMPL"), QStringLiteral("2002")));
  EXPECT_FALSE(d.existenNotas(QStringLiteral("ANA"), QStringLiteral("FrmOtra"), QString(), QString()));
}

TEST_P(NotesRulesTest, TheButtonGlyphFollowsWholeFormNotes) {
  TZNotas button;
  button.setForma(kForm);
  button.setUsuario(QStringLiteral("ANA"));
  button.setServidor(ana_.get());
  // The same question is put before and after Luis writes a generic note, so the second answer
  // must come from the server and not from a remembered one.
  EXPECT_FALSE(button.ExistenNotas());
  addNote(*luis_, QStringLiteral("LUIS"), kForm, QStringLiteral("generica"), QStringLiteral("G"));
  EXPECT_TRUE(button.ExistenNotas());
  // With a field set the button needs a dataset to take the value from, and a click without one
  // must fail with this message.
  button.setCampo(QStringLiteral("COD_EMPL"));
  try {
    button.Click();
    FAIL() << "no error without a dataset";
  } catch (const Exception& e) {
    EXPECT_EQ(e.message(), QStringLiteral("La propiedad DataSet no ha sido asiganda."));
  }
}

TEST_P(NotesRulesTest, TheAlertSwitchSetsAndClearsTheAlertFields) {
  NotesData d;
  d.setConnection(ana_.get());
  d.FUsuario = QStringLiteral("ANA");
  d.FNombreForma = kForm;
  std::vector<bool> heard;
  // Hooked up before the append, so the switch made by the new record is heard as well.
  d.OnAlertSwitched = [&heard](bool on) { heard.push_back(on); };
  d.openNotes(QStringLiteral("ANA"), kForm, {}, {});
  db::DataSet& n = d.QryGnNotas;
  n.append();
  // Returns the raw value and not its text, so that a null can be told from an empty string
  // further down.
  const auto value = [&n](const char* f) { return n.fieldByName(QString::fromLatin1(f)).value(); };
  n.fieldByName(QStringLiteral("ALE_NOTA")).setAsString(QStringLiteral("S"));
  // Switching the alert on fills the defaults: priority 1, not fulfilled, no mail, note shown.
  EXPECT_EQ(value("PRI_ALER").toString(), QStringLiteral("1"));
  EXPECT_EQ(value("CUM_ALER").toString(), QStringLiteral("N"));
  EXPECT_EQ(value("COR_ALER").toString(), QStringLiteral("N"));
  EXPECT_EQ(value("MOS_NOTA").toString(), QStringLiteral("S"));
  // The date and the mail field are moved off their defaults first; otherwise finding them cleared
  // after the switch would prove nothing.
  n.fieldByName(QStringLiteral("FEC_ALER")).setAsDateTime(QDateTime(QDate(2027, 2, 1), QTime(0, 0)));
  n.fieldByName(QStringLiteral("COR_ALER")).setAsString(QStringLiteral("S"));
  n.fieldByName(QStringLiteral("ALE_NOTA")).setAsString(QStringLiteral("N"));
  // Switching off nulls the date and the priority but sets the two flags to "N", so they still
  // hold a value.
  EXPECT_TRUE(value("FEC_ALER").isNull());
  EXPECT_TRUE(value("PRI_ALER").isNull());
  EXPECT_EQ(value("COR_ALER").toString(), QStringLiteral("N"));
  EXPECT_EQ(value("MOS_NOTA").toString(), QStringLiteral("N"));
  // The new note's own "N" is a switch too.
  EXPECT_EQ(heard, (std::vector<bool>{false, true, false}));
  n.cancel();
}

// One note to be saved: which parts are filled in, and the message expected if the save is
// refused.
struct SaveCase {
  const char* name;
  bool alert;
  bool dueDate;
  // Matters only with an alert: false means the default priority is removed again.
  bool priority;
  bool subject;
  const char* message;  // empty: saved
};

TEST_P(NotesRulesTest, TheSaveChecksRefuseIncompleteNotesAndKeepThemInEdit) {
  const SaveCase cases[] = {
      {"AlertWithoutDate", true, false, true, true, "No Existe Fecha de Control Para Cumplimiento de Alerta!!"},
      {"AlertWithoutPriority", true, true, false, true, "No Existe Prioridad de Alerta!!"},
      {"NoSubject", false, false, false, false, "No Existe Tema/Objeto de NOTA/ALERTA!!!"},
      {"AlertComplete", true, true, true, true, ""},
      {"PlainNote", false, false, false, true, ""},
  };
  int saved = 0;
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    NotesData d;
    d.setConnection(ana_.get());
    d.FUsuario = QStringLiteral("ANA");
    d.FNombreForma = kForm;
    d.openNotes(QStringLiteral("ANA"), kForm, {}, {});
    db::DataSet& n = d.QryGnNotas;
    n.append();
    if (c.subject) n.fieldByName(QStringLiteral("TEM_NOTA")).setAsString(QStringLiteral("tema"));
    if (c.alert) n.fieldByName(QStringLiteral("ALE_NOTA")).setAsString(QStringLiteral("S"));
    if (c.dueDate) n.fieldByName(QStringLiteral("FEC_ALER")).setAsDateTime(QDateTime::currentDateTime());
    // Has to follow the alert switch, which puts a priority of 1 in; cleared any earlier, it would
    // be filled again and the check would not fire.
    if (c.alert && !c.priority) n.fieldByName(QStringLiteral("PRI_ALER")).clear();
    const QString expected = QString::fromUtf8(c.message);
    try {
      n.post();
      // Reaching this line means the post went through, which is right only for the rows without a
      // message.
      EXPECT_TRUE(expected.isEmpty());
      ++saved;
    } catch (const Exception& e) {
      EXPECT_EQ(e.message(), expected);
      // A refused post leaves the record in insert, so what was typed is kept; the cancel then
      // drops it before the next case.
      EXPECT_EQ(n.state(), db::DataSetState::Insert);
      n.cancel();
    }
  }
  // The table must hold exactly the notes whose post succeeded, two with these rows, so a refused
  // note has left nothing behind.
  EXPECT_EQ(count(QStringLiteral("SELECT RMT_NOTA FROM GN_NOTAS")), saved);
}

TEST_P(NotesRulesTest, DeletingANoteWithTwoFilesAsksTwiceAndRemovesBothRows) {
  // The refusal runs first, so that its note and files are still there for the second pass to
  // delete.
  for (const ui::Button second : {ui::Button::No, ui::Button::Yes}) {
    NotesData d;
    d.setConnection(ana_.get());
    d.FUsuario = QStringLiteral("ANA");
    d.FNombreForma = kForm;
    d.FTituloForma = QStringLiteral("Generación de Carné QLM");
    d.openNotes(QStringLiteral("ANA"), kForm, {}, {});
    // True in the first pass only; the second finds the note that the "No" kept.
    if (d.QryGnNotas.isEmpty()) {
      d.QryGnNotas.append();
      d.QryGnNotas.fieldByName(QStringLiteral("TEM_NOTA")).setAsString(QStringLiteral("con archivos"));
      d.QryGnNotas.post();
      d.reloadDetails();
      // The test creates neither file: it is about the rows that hold their paths.
      for (const char* path : {"/tmp/a.txt", "/tmp/b.txt"}) {
        d.QryGnNfile.append();
        d.QryGnNfile.fieldByName(QStringLiteral("RUT_FILE")).setAsString(QString::fromLatin1(path));
        d.saveFile();
      }
    }
    ASSERT_EQ(count(QStringLiteral("SELECT RUT_FILE FROM GN_NFILE")), 2);
    // Reset after the setup, so that the flag checked at the end speaks for the deletion alone.
    d.gBoModificado = false;
    ui::ScopedScriptedDialogs dialogs;
    // Answers are used in order: Yes to deleting the note, then this pass's answer to losing its
    // files.
    dialogs->answerButton(ui::Button::Yes).answerButton(second);
    try {
      // A refusal may come out as EAbort, which carries no message for the user. It is swallowed
      // here, and the checks below decide whether the pass went right.
      d.QryGnNotas.deleteRecord();
    } catch (const EAbort&) {
    }
    ASSERT_EQ(dialogs->requests().size(), 2u);
    EXPECT_EQ(dialogs->requests()[0].text, QStringLiteral("Desea Eliminar el Registro?"));
    EXPECT_EQ(dialogs->requests()[0].caption, QStringLiteral("Generación de Carné QLM"));
    EXPECT_EQ(dialogs->requests()[0].icon, ui::MessageIcon::Question);
    EXPECT_EQ(
        dialogs->requests()[1].text,
        QStringLiteral("La nota seleccionada contiene archivos asociados que serán eliminados.\r\nDesea continuar?"));
    const bool yes = second == ui::Button::Yes;
    // "No" to the second question keeps everything, two files and one note; "Yes" takes all three
    // rows and sets the modified flag.
    EXPECT_EQ(count(QStringLiteral("SELECT RUT_FILE FROM GN_NFILE")), yes ? 0 : 2);
    EXPECT_EQ(count(QStringLiteral("SELECT RMT_NOTA FROM GN_NOTAS")), yes ? 0 : 1);
    EXPECT_EQ(d.gBoModificado, yes);
  }
}

TEST_P(NotesRulesTest, TheMailboxPasswordIsSealedAndOnlyItsOwnUserReadsIt) {
  std::vector<db::Variant> store{db::Variant(QStringLiteral("buzón-secreto"))};
  // No user is passed: the password is saved for whoever owns the connection.
  ana_->call(QStringLiteral("GuardarClaveBuzon"), store);
  // Reads the column directly from the database, past the server's methods, to see the text as it
  // is stored.
  const QString stored = server_->database()
                             .acquire()
                             ->query(QStringLiteral("SELECT PAS_MBOX FROM GN_USUAR WHERE COD_USUA = 'ANA'"))
                             .rows.front()
                             .front()
                             .toDisplayString();
  EXPECT_FALSE(stored.contains(QStringLiteral("buzón-secreto")));
  // The fixture's key opens it again, so the password is sealed and not merely hashed.
  EXPECT_EQ(server::openMailboxPassword(key_, stored), QStringLiteral("buzón-secreto"));

  // The name is in lower case on purpose: it must still match ANA. The second entry is an output
  // slot that the call fills with the password.
  std::vector<db::Variant> own{db::Variant(QStringLiteral("ana")), db::Variant(QString())};
  EXPECT_EQ(ana_->call(QStringLiteral("LeerClaveBuzon"), own).toInt(), 1);
  EXPECT_EQ(own[1].toDisplayString(), QStringLiteral("buzón-secreto"));

  std::vector<db::Variant> other{db::Variant(QStringLiteral("ANA")), db::Variant(QString())};
  try {
    luis_->call(QStringLiteral("LeerClaveBuzon"), other);
    FAIL() << "another user read ANA's mailbox password";
  } catch (const Exception& e) {
    EXPECT_FALSE(e.message().contains(QStringLiteral("buzón-secreto")));
  }
  // The output slot is checked besides the error text, since a refusing call could still have
  // filled it.
  EXPECT_FALSE(other[1].toDisplayString().contains(QStringLiteral("buzón-secreto")));
  // A key of the same length but other content must throw, not return a wrong text.
  QByteArray otherKey(32, 'x');
  EXPECT_THROW(server::openMailboxPassword(otherKey, stored), std::runtime_error);
}

// Counts the children a widget gains: the notes form is built as a child of the button's host.
class ChildCounter : public QObject {
 public:
  // Returns false so that the host still receives each event; the filter only counts.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ChildAdded) ++added;
    return false;
  }
  int added = 0;
};

TEST_P(NotesRulesTest, TheButtonAsksWithOneLightCallAndAWalkFollowsOnlyTheRecordItEndsOn) {
  // As Ana sees them, the values 1001 and 3003 have notes and 2002 has none, because that one is
  // Luis's personal note. 4004 has no note at all.
  addNote(*luis_, QStringLiteral("LUIS"), kForm, QStringLiteral("generica 1001"), QStringLiteral("G"),
          QStringLiteral("COD_EMPL"), QStringLiteral("1001"));
  addNote(*ana_, QStringLiteral("ANA"), kForm, QStringLiteral("mia 3003"), QStringLiteral("U"),
          QStringLiteral("COD_EMPL"), QStringLiteral("3003"));
  addNote(*luis_, QStringLiteral("LUIS"), kForm, QStringLiteral("personal de luis 2002"), QStringLiteral("U"),
          QStringLiteral("COD_EMPL"), QStringLiteral("2002"));

  db::ClientDataSet people(QStringLiteral("QryPeople"));
  db::DataPacket packet;
  packet.fields = {{QStringLiteral("COD_EMPL"), db::FieldType::Integer}};
  packet.rows = {{db::Variant(1001)}, {db::Variant(2002)}, {db::Variant(3003)}, {db::Variant(4004)}};
  people.loadPacket(packet);
  int hostFollowUps = 0;
  // Set before the button gets the dataset, so the count shows that the host's own handler still
  // runs with the button attached.
  people.AfterScroll = [&hostFollowUps](db::DataSet&) { ++hostFollowUps; };

  QWidget host;
  TZNotas button(&host);
  button.setForma(kForm);
  button.setUsuario(QStringLiteral("ANA"));
  button.setServidor(ana_.get());
  button.setCampo(QStringLiteral("COD_EMPL"));
  button.setDataSet(&people);
  ChildCounter children;
  // Installed once the button exists, so the button itself is not counted as a new child.
  host.installEventFilter(&children);

  struct Row {
    int recNo;
    const QString& glyph;
  };
  // Luis's generic note shows to Ana, his personal one does not.
  const Row rows[] = {{1, kGlyphNotasB}, {2, kGlyphNotas}, {3, kGlyphNotasB}, {4, kGlyphNotas}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.recNo);
    // Moves away first so that the next line is a real move, even for record 1, where the dataset
    // may already stand.
    people.setRecNo(row.recNo == 1 ? 2 : 1);
    people.setRecNo(row.recNo);
    EXPECT_EQ(button.glyphName(), row.glyph);
  }

  hostFollowUps = 0;
  // From record 4 to 2, which is the first of the two follow-ups counted below.
  people.setRecNo(2);
  ASSERT_EQ(button.glyphName(), kGlyphNotas);
  {
    // While the walk is open the glyph keeps the answer for record 2, although the loop passes 1
    // and 3, which do have notes. On finish the button catches up with record 3, and the host's
    // handler runs once for the whole walk.
    db::DataSetWalk walk(people);
    for (people.first(); !people.eof(); people.next()) EXPECT_EQ(button.glyphName(), kGlyphNotas);
    people.setRecNo(3);
    EXPECT_EQ(button.glyphName(), kGlyphNotas);
    walk.finish();
  }
  EXPECT_EQ(button.glyphName(), kGlyphNotasB);
  EXPECT_EQ(hostFollowUps, 2);  // the move to the second record, and the walk once
  // The glyph was found without creating a widget under the host, so no form was built along the
  // way.
  EXPECT_EQ(children.added, 0) << "a notes form was built to find out";

  // Without a connection the button says so instead of answering.
  TZNotas unconnected;
  // Everything but the connection may be missing quietly; asking without one must raise the
  // dataset's error instead of returning false, which would read as "no notes".
  unconnected.setForma(kForm);
  try {
    (void)unconnected.ExistenNotas();
    FAIL() << "asked without a connection";
  } catch (const db::EDatabaseError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("QryExiste: Faltan el proveedor de datos o los datos"));
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, NotesRulesTest,
                         ::testing::Values(server::testing::TestEngine::Sqlite, server::testing::TestEngine::Postgres),
                         [](const auto& row) { return server::testing::engineName(row.param); });

}  // namespace
}  // namespace zentio::notes::testing
