// The shared lookup list end to end on both engines: a TZPField of the demo installation opens it, the rows come
// from the real server, the user narrows them and chooses one, and the row's columns reach the destination
// record and the button's Valores.

#include "framework/tcaptura.h"
#include "framework/tzpfield.h"
#include "support/login.h"

#include "data/sdcomconnection.h"
#include "db/client_dataset.h"
#include "db/field.h"
#include "demo/demo_data.h"
#include "engines/log.h"
#include "qbe/qbe_dialog.h"
#include "qbe/tzsdbqbe.h"
#include "rpc/app_server.h"
#include "support/demo_server.h"
#include "support/test_databases.h"
#include "ui/controls/tzscmbcodigo.h"
#include "ui/grid/tzentiodbgrid.h"
#include "ui/services/application.h"
#include "ui/services/scripted_dialogs.h"
#include "util/exceptions.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace zentio::framework {
namespace {

using server::testing::TestEngine;

using server::testing::demoPassword;

// Four columns in a fixed order: tests refer to them by position, so 0 is the code, 1 the name, 2
// the surname and 3 the date. The two strings are the lines of one statement, and it has its own
// WHERE.
const QStringList kPeople = {QStringLiteral("SELECT COD_EMPL, NOM_EMPL, APE_EMPL, FEC_NACI FROM BI_EMPLE"),
                             QStringLiteral("WHERE COD_EMPR = 1")};

// Keeps every statement the list sends, so a test sees what reached the server.
class RecordingProvider : public db::Provider {
 public:
  // The wrapped provider is not owned and has to stay alive for as long as rows are opened through
  // this one.
  explicit RecordingProvider(db::Provider& real) : real_(real) {}
  db::DataPacket open(const QString& provider, const QString& text, const db::Params& params) override {
    // Trimmed so that comparisons do not depend on blanks or line ends around the statement; line
    // breaks inside it are kept. The untrimmed text is what goes on to the real provider.
    opened.push_back(text.trimmed());
    return real_.open(provider, text, params);
  }
  // Updates pass through unrecorded, so the size of opened counts openings of rows and nothing
  // else.
  db::ApplyResult applyUpdates(const QString& provider, const QString& text, const db::Params& params,
                               const db::Delta& delta) override {
    return real_.applyUpdates(provider, text, params, delta);
  }
  QStringList opened;

 private:
  db::Provider& real_;
};

// A criteria dialog that answers as the user would, with the clause word the button asks for.
class ScriptedCriteria : public qbe::QbeCriteriaDialog {
 public:
  explicit ScriptedCriteria(std::function<bool(qbe::QbeDialogCall&)> answer) : answer_(std::move(answer)) {}
  // The answer function fills in the call and its result stands for accepting (true) or cancelling
  // (false) the dialog.
  bool FboGn_LlamarQBE(qbe::QbeDialogCall& call) override { return answer_(call); }

 private:
  std::function<bool(qbe::QbeDialogCall&)> answer_;
};

// Keys as the focused control receives them from the keyboard.
void pressKey(QWidget& target, Qt::Key key, const QString& text = {}) {
  // sendEvent delivers at once and does not take ownership, so the event can live on the stack and
  // its effect is complete when the call returns.
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(&target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(&target, &release);
}

void typeKeys(QWidget& target, const QString& text) {
  // For letters and digits Qt's key codes equal the upper-case character code: 'a' is sent as
  // Key_A while its text stays "a". Characters outside Latin-1 would not map this way.
  for (const QChar ch : text) pressKey(target, static_cast<Qt::Key>(ch.toUpper().unicode()), QString(ch));
}

// A double-click of the mouse at a point of a view's viewport, as the view receives it.
void doubleClickAt(QAbstractItemView& view, const QPoint& at) {
  QWidget* viewport = view.viewport();
  const QPointF local(at);
  const QPointF global(viewport->mapToGlobal(at));
  // A double-click reaches a widget as press, release, double-click, release; the view gets the
  // same four events in that order.
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
    // In a release event the released button no longer counts among those held, so the held set is
    // empty there and the left button in the other two types.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, global, Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  }
}

// Starts a demo server on the engine under test, logs in over a real connection and prepares a
// button, a list and a destination record. A test changes what it needs on the button, then opens
// the list with a script that plays the user.
class TCapturaTest : public ::testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QString why;
    server_ = server::testing::startDemoServer(GetParam(), dir_, demoPassword(), &why);
    // An engine that cannot be started here skips the test with its reason instead of failing it.
    // TearDown still runs afterwards, without a server.
    if (!server_) GTEST_SKIP() << why.toStdString();
    connection_ = std::make_unique<data::SDCOMConnection>();
    connection_->setComputerName(QStringLiteral("127.0.0.1:%1").arg(server_->port()));
    connection_->setServerGUID(QString::fromLatin1(server::kServerClassId));
    connection_->setServerName(QString::fromLatin1(server::kServerProgId));
    // The argument vector goes in and comes back: the call writes its results into the same
    // elements that are checked below.
    std::vector<db::Variant> args =
        support::programLoginArgs({.user = QStringLiteral("CNOMINA"), .password = demoPassword()});
    connection_->call(QStringLiteral("ProgramLogin"), args);
    // The login counts as successful when element 1 is an array whose item 4 is false; element 2
    // supplies the text of the failure.
    ASSERT_TRUE(args[1].isArray() && !args[1].at(4).toBool()) << args[2].toString().toStdString();
    provider_ = std::make_unique<RecordingProvider>(*connection_);

    // The object name is part of the message about a wrong look-up column, so the expected text
    // there depends on it.
    button_.setObjectName(QStringLiteral("ZPFEmpleado"));
    button_.setServidor(provider_.get());
    button_.setSQL(kPeople);
    // The second name is in lower case with a trailing blank on purpose: names are matched to the
    // columns without regard to case or surrounding blanks. Position i here feeds position i of
    // Destino.
    button_.setVariables({QStringLiteral("COD_EMPL"), QStringLiteral("nom_empl "), QStringLiteral("APE_EMPL")});
    button_.setDestino({QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL"), QStringLiteral("APE_EMPL")});

    destino_.fieldDefs() = {{QStringLiteral("COD_EMPL"), db::FieldType::Float},
                            {QStringLiteral("NOM_EMPL"), db::FieldType::String, 40},
                            {QStringLiteral("APE_EMPL"), db::FieldType::String, 40}};
    // Leaves the in-memory record set open and browsing; a test has to append or edit before the
    // list can copy into it.
    destino_.createDataSet();
    // Exceptions thrown inside a click handler end up here instead of leaving the dialog, so a
    // test can check them after the list closes.
    ui::application().OnException = [this](const std::exception& e) { errors_.push_back(QString::fromUtf8(e.what())); };
  }
  void TearDown() override {
    // The handler captures this fixture, so it must be gone before the fixture is destroyed.
    ui::application().OnException = nullptr;
    if (!server_) return;
    // An answer left over means that a dialog the test expected was never shown.
    EXPECT_EQ(dialogs_->pendingAnswers(), 0u);
    // The client side closes before the server it is connected to shuts down.
    connection_.reset();
    server_->shutdown();
    server::setLogEnabled(true);
  }

  // The user's part inside the open list.
  bool open(std::function<void(TCaptura&)> script) {
    // Opening blocks until the list closes, so the user's part has to be queued first, and it must
    // end by closing the list.
    queueList(std::move(script));
    return captura_.AbrirCaptura(button_);
  }
  // Answers are taken in the order asked: a message shown inside the list is queued after this.
  void queueList(std::function<void(TCaptura&)> script) {
    // The cast to a reference throws if a different dialog takes this answer, which exposes a
    // wrong order in the queue.
    dialogs_->answerModal([script = std::move(script)](QDialog& dialog) { script(dynamic_cast<TCaptura&>(dialog)); });
  }
  template <typename T>
  static T& control(TCaptura& c, const char* name) {
    T* found = c.findChild<T*>(QString::fromLatin1(name));
    // A gtest assertion cannot be used in a function that returns a value, so a wrong name is
    // reported by an exception instead of a null dereference.
    if (!found) throw std::logic_error(std::string("no control ") + name);
    return *found;
  }
  // Looking up the common base class finds push buttons and tool buttons alike. click() does
  // nothing on a disabled button.
  static void press(TCaptura& c, const char* name) { control<QAbstractButton>(c, name).click(); }
  // The first row, in list order, whose column satisfies the test.
  static int firstRow(TCaptura& c, const QString& column, const std::function<bool(const QString&)>& test) {
    // This walks the list's own cursor and leaves it on the row found, or past the end with -1.
    // Read the current position before calling it.
    auto& rows = c.CdsTmp();
    for (rows.first(); !rows.eof(); rows.next()) {
      if (test(rows.fieldByName(column).asString())) return rows.recNo();
    }
    return -1;
  }
  int storedRows(const QString& statement) {
    // Asks the server's database directly, past the list and the connection, so the count is
    // independent of what is being tested.
    return static_cast<int>(server_->database().acquire()->query(statement).rows.size());
  }
  QStringList messages() const {
    QStringList out;
    // Modal dialogs are recorded as requests too; keeping messages alone gives their texts in the
    // order shown.
    for (const auto& r : dialogs_->requests())
      if (r.kind == ui::RequestKind::Message) out << r.text;
    return out;
  }

  // Declared before the server so that it is destroyed after it: members go in reverse order, and
  // the server was started on this directory.
  QTemporaryDir dir_;
  std::unique_ptr<server::AppServer> server_;
  std::unique_ptr<data::SDCOMConnection> connection_;
  std::unique_ptr<RecordingProvider> provider_;
  ui::ScopedScriptedDialogs dialogs_;
  QWidget form_;
  // Declared after its parent, so it is destroyed first and detaches itself. In the other order
  // the form would try to delete a child that was not allocated on the heap.
  TZPField button_{&form_};
  // One list serves all the openings of a test, so anything left over from one opening would show
  // up in the next.
  TCaptura captura_;
  db::ClientDataSet destino_{QStringLiteral("QryNmVorel")};
  QStringList errors_;
};

// An opening sends two statements: first the button's with an impossible condition, which brings
// the columns without rows, then the button's own text unchanged.
TEST_P(TCapturaTest, OpensEmptyThenFilledWithTheButtonsRows) {
  struct Case {
    const char* name;
    QStringList sql;
    QString emptyOpen;
  };
  // The condition is joined with AND when the statement already has a WHERE, in either case of
  // letters, and with WHERE otherwise. The lines of the statement are joined with a carriage
  // return and line feed.
  const std::vector<Case> cases = {
      {"statement with its own WHERE", kPeople, kPeople.join(QStringLiteral("\r\n")) + QStringLiteral(" AND 1=0")},
      {"lower-case where",
       {QStringLiteral("select COD_EMPL, NOM_EMPL from BI_EMPLE where COD_EMPR = 1")},
       QStringLiteral("select COD_EMPL, NOM_EMPL from BI_EMPLE where COD_EMPR = 1 AND 1=0")},
      {"no WHERE",
       {QStringLiteral("SELECT COD_EMPL, NOM_EMPL FROM BI_EMPLE")},
       QStringLiteral("SELECT COD_EMPL, NOM_EMPL FROM BI_EMPLE WHERE 1=0")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder is shared by the cases; once cleared, positions 0 and 1 belong to this opening.
    provider_->opened.clear();
    button_.setSQL(c.sql);
    button_.setTitulo(QStringLiteral(" Empleados "));
    // Starts at a count no list can have, so the comparison fails if the script never runs.
    int rows = -1;
    QString caption;
    const bool chosen = open([&](TCaptura& list) {
      rows = list.CdsTmp().recordCount();
      caption = list.windowTitle();
      press(list, "BtnCancelar");
    });
    EXPECT_FALSE(chosen);
    // Fatal, because the next two checks index into the list.
    ASSERT_EQ(provider_->opened.size(), 2);
    EXPECT_EQ(provider_->opened.at(0), c.emptyOpen.trimmed());
    EXPECT_EQ(provider_->opened.at(1), c.sql.join(QStringLiteral("\r\n")).trimmed()) << "no condition is added";
    // Joined with a blank here: the line break makes no difference to the rows, only to the text
    // compared above.
    EXPECT_EQ(rows, storedRows(c.sql.join(u' ')));
    EXPECT_EQ(caption, QStringLiteral(" Empleados "));
    EXPECT_FALSE(captura_.CdsTmp().active()) << "the rows are closed after every opening";
  }
}

TEST_P(TCapturaTest, ShowsTheVersionColumnsAndClearsTheSearchWhenTheColumnChanges) {
  button_.setTitulos(
      {QStringLiteral("Código"), QStringLiteral("Nombres"), QStringLiteral("Apellidos"), QStringLiteral("Nacimiento")});
  open([&](TCaptura& list) {
    const QDate today = QDate::currentDate();
    // The year appears twice, in two digits and in four: in 2031 the label reads "Versión 31.0
    // 2031".
    EXPECT_EQ(control<QLabel>(list, "LblVersion").text(),
              QStringLiteral("Versión %1.0 %2")
                  .arg(today.toString(QStringLiteral("yy")), today.toString(QStringLiteral("yyyy"))));
    auto& fields = control<ui::TZsCmbCodigo>(list, "CmbCampos");
    ASSERT_EQ(fields.count(), 4);
    // The title is what the user sees, while the item's code keeps the column name that the
    // searches need.
    EXPECT_EQ(fields.itemText(1), QStringLiteral("Nombres"));
    EXPECT_EQ(fields.codigo(1), QStringLiteral("NOM_EMPL"));
    EXPECT_EQ(fields.currentIndex(), 0);
    EXPECT_EQ(list.DBGrid1().model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Apellidos"));
    EXPECT_TRUE(control<QPushButton>(list, "BtnAceptar").isEnabled());
    // Both searches are filled before the column moves from 0 to 1, so the empty texts afterwards
    // come from that change.
    control<QLineEdit>(list, "edtBusqueda").setText(QStringLiteral("79"));
    control<QLineEdit>(list, "edtValor").setText(QStringLiteral("791"));
    fields.setCurrentIndex(1);
    EXPECT_TRUE(control<QLineEdit>(list, "edtBusqueda").text().isEmpty());
    EXPECT_TRUE(control<QLineEdit>(list, "edtValor").text().isEmpty());
    press(list, "BtnCancelar");
  });
  EXPECT_TRUE(messages().isEmpty());
}

// The column chooser is as wide as its longest title, also when the one list of the module opens again for a
// button with longer titles.
TEST_P(TCapturaTest, TheColumnChooserShowsItsTitlesWhole) {
  // Width in pixels of the longest title, measured in the chooser's own font. The size hint must
  // exceed it, as the frame and the arrow need room as well.
  const auto widest = [](ui::TZsCmbCodigo& fields) {
    int width = 0;
    for (int i = 0; i < fields.count(); ++i)
      width = std::max(width, fields.fontMetrics().horizontalAdvance(fields.itemText(i)));
    return width;
  };
  // One-letter titles come first so that a width kept from this opening would be too small for the
  // next one.
  button_.setTitulos({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
  open([&](TCaptura& list) {
    auto& fields = control<ui::TZsCmbCodigo>(list, "CmbCampos");
    EXPECT_GT(fields.sizeHint().width(), widest(fields));
    press(list, "BtnCancelar");
  });
  button_.setTitulos({QStringLiteral("Nro. Contrato"), QStringLiteral("Identificación del empleado"),
                      QStringLiteral("Nombres"), QStringLiteral("Apellidos")});
  open([&](TCaptura& list) {
    auto& fields = control<ui::TZsCmbCodigo>(list, "CmbCampos");
    EXPECT_GT(fields.sizeHint().width(), widest(fields));
    press(list, "BtnCancelar");
  });
  EXPECT_TRUE(messages().isEmpty());
}

TEST_P(TCapturaTest, ThreeTitlesForFourColumnsKeepTheColumnNames) {
  // A count that does not match discards all the titles, not just the missing one: column 1 shows
  // NOM_EMPL although "Nombres" was given for it.
  button_.setTitulos({QStringLiteral("Código"), QStringLiteral("Nombres"), QStringLiteral("Apellidos")});
  // Every opening of the rows checks the titles: the empty one before the list shows, the full one inside it.
  dialogs_->answerButton(ui::Button::Ok);
  queueList([&](TCaptura& list) {
    EXPECT_EQ(list.DBGrid1().model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("NOM_EMPL"));
    EXPECT_EQ(control<ui::TZsCmbCodigo>(list, "CmbCampos").itemText(3), QStringLiteral("FEC_NACI"));
    press(list, "BtnCancelar");
  });
  dialogs_->answerButton(ui::Button::Ok);
  captura_.AbrirCaptura(button_);
  const QString titles = QStringLiteral("[Error en TITULOS][Falta definicion de titulos]");
  EXPECT_EQ(messages(), (QStringList{titles, titles}));
  EXPECT_EQ(dialogs_->requests().front().icon, ui::MessageIcon::Information);
}

TEST_P(TCapturaTest, IncrementalSearchFollowsTheColumnType) {
  struct Case {
    const char* name;
    int column;  // of CmbCampos
    const char* keys;
    const char* kept;    // the search text after the keys
    const char* prefix;  // the current row's column starts with this (ignoring case); nullptr: the row stays
  };
  // Traced for "79a": 7 and 9 move to the first code starting with 79, then the letter is refused,
  // the text stays "79" and the row stays where it was. With "x" nothing was accepted, so the text
  // is empty and the row does not move.
  const std::vector<Case> cases = {
      {"text, lower case finds upper case", 1, "an", "an", "AN"},
      {"text, longer prefix", 1, "jua", "jua", "JUA"},
      {"number", 0, "7910", "7910", "7910"},
      {"letters in a number keep the digits", 0, "79a", "79", "79"},
      {"letters in a number from the start", 0, "x", "", nullptr},
      {"letters in a date", 3, "ab", "", nullptr},
  };
  open([&](TCaptura& list) {
    auto& search = control<QLineEdit>(list, "edtBusqueda");
    auto& value = control<QLineEdit>(list, "edtValor");
    auto& fields = control<ui::TZsCmbCodigo>(list, "CmbCampos");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Passing through -1 makes the index change even when two cases in a row use the same
      // column, and that change is what clears the previous case's search.
      fields.setCurrentIndex(-1);
      fields.setCurrentIndex(c.column);
      // Set after the column change, which would erase it; if it is empty later, a refused key did
      // that.
      value.setText(QStringLiteral("keep"));
      // Starting on the last row means a search has to move the cursor up to reach the first
      // match.
      list.CdsTmp().last();
      const int before = list.CdsTmp().recNo();
      typeKeys(search, QString::fromLatin1(c.keys));
      EXPECT_EQ(search.text(), QString::fromLatin1(c.kept));
      const QString column = fields.selectedCodigo();
      if (c.prefix == nullptr) {
        EXPECT_EQ(list.CdsTmp().recNo(), before);
        EXPECT_TRUE(value.text().isEmpty()) << "a refused key clears the value search";
        continue;
      }
      const QString prefix = QString::fromLatin1(c.prefix);
      // Read before firstRow, which moves the same cursor.
      const int at = list.CdsTmp().recNo();
      const int expected =
          firstRow(list, column, [&](const QString& v) { return v.startsWith(prefix, Qt::CaseInsensitive); });
      ASSERT_GT(expected, 0) << "the demo data has such a row";
      EXPECT_EQ(at, expected);
    }
    press(list, "BtnCancelar");
  });
}

TEST_P(TCapturaTest, ValueSearchMovesToTheValueAndNeverReachesTheServer) {
  struct Case {
    const char* name;
    int column;
    QString value;
    bool found;
  };
  open([&](TCaptura& list) {
    auto& rows = list.CdsTmp();
    // A row away from the first, so that finding the code can be told apart from staying on row 1.
    rows.moveBy(6);
    const QString code = rows.fieldByName(QStringLiteral("COD_EMPL")).asString();
    const int codeRow = rows.recNo();
    // Built inside the script because the code to look for is known only once the rows are open.
    const std::vector<Case> cases = {
        {"a whole code", 0, code, true},
        {"a quote in a text column", 1, QStringLiteral("' OR 1=1 --"), false},
        {"a statement end", 2, QStringLiteral("X'; DELETE FROM BI_EMPLE; --"), false},
    };
    // Counted after the list has opened, so its own two statements are left out of the comparison.
    const auto statements = provider_->opened.size();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      control<ui::TZsCmbCodigo>(list, "CmbCampos").setCurrentIndex(c.column);
      // A value that is not found must leave the cursor on row 1, where this puts it.
      rows.first();
      control<QLineEdit>(list, "edtValor").setText(c.value);
      press(list, "SpeedButton1");
      // The value search hands its text over to the incremental search box, whether or not a row
      // is found.
      EXPECT_EQ(control<QLineEdit>(list, "edtBusqueda").text(), c.value);
      EXPECT_EQ(rows.recNo(), c.found ? codeRow : 1);
    }
    EXPECT_EQ(provider_->opened.size(), statements) << "searching reads no rows";
    // The list still holds all 30 rows: the search moves the cursor and filters nothing.
    EXPECT_EQ(rows.recordCount(), 30);
    press(list, "BtnCancelar");
  });
}

TEST_P(TCapturaTest, ChoosingCopiesTheRowAsTheDestinationStateAllows) {
  struct Case {
    const char* name;
    db::DataSetState state;
    bool withDestination;
    bool copied;
  };
  // Columns are copied only into a record being inserted or edited. Browsing, or having no
  // destination, still counts as a choice and still fills Valores.
  const std::vector<Case> cases = {
      {"inserting", db::DataSetState::Insert, true, true},
      {"editing", db::DataSetState::Edit, true, true},
      {"browsing", db::DataSetState::Browse, true, false},
      {"no destination", db::DataSetState::Browse, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh set with one posted record, so "ANTES" is what remains when
    // nothing is copied.
    destino_.close();
    destino_.createDataSet();
    destino_.append();
    destino_.fieldByName(QStringLiteral("NOM_EMPL")).setText(QStringLiteral("ANTES"));
    destino_.post();
    // Inserting works on a new blank record after the posted one, while editing overwrites "ANTES"
    // itself.
    if (c.state == db::DataSetState::Insert) destino_.append();
    if (c.state == db::DataSetState::Edit) destino_.edit();
    button_.setDataSet(c.withDestination ? &destino_ : nullptr);
    button_.setValores({});
    QStringList row;
    const bool chosen = open([&](TCaptura& list) {
      // Not the row the list opens on, so the values prove that the current row was taken.
      list.CdsTmp().moveBy(3);
      for (const char* f : {"COD_EMPL", "NOM_EMPL", "APE_EMPL"})
        row << list.CdsTmp().fieldByName(QString::fromLatin1(f)).asString();
      press(list, "BtnAceptar");
    });
    EXPECT_TRUE(chosen);
    EXPECT_EQ(button_.valores(), row);
    EXPECT_EQ(destino_.fieldByName(QStringLiteral("NOM_EMPL")).asString(),
              c.copied ? row.at(1) : (c.state == db::DataSetState::Insert ? QString() : QStringLiteral("ANTES")));
    if (c.copied) {
      EXPECT_EQ(destino_.fieldByName(QStringLiteral("COD_EMPL")).asString(), row.at(0));
      EXPECT_EQ(destino_.fieldByName(QStringLiteral("APE_EMPL")).asString(), row.at(2));
    }
    // Drops the pending record so that the next case does not close the set in the middle of an
    // edit.
    if (destino_.state() != db::DataSetState::Browse) destino_.cancel();
  }
  EXPECT_TRUE(messages().isEmpty());
}

TEST_P(TCapturaTest, TheDestinationFieldSeesItsTagRaisedWhileItIsSet) {
  destino_.append();
  button_.setDataSet(&destino_);
  db::Field& name = destino_.fieldByName(QStringLiteral("NOM_EMPL"));
  // The tag is raised by 1000 during the assignment: 7 is seen as 1007 in OnValidate and is 7
  // again afterwards.
  name.setTag(7);
  int seen = 0;
  name.OnValidate = [&](db::Field& f) { seen = f.tag(); };
  db::Field& surname = destino_.fieldByName(QStringLiteral("APE_EMPL"));
  surname.setTag(2);
  // The surname is the third position, so the code and the name have already been assigned when
  // this one is refused.
  surname.OnValidate = [](db::Field&) { throw Exception(QStringLiteral("Apellido no permitido")); };
  open([&](TCaptura& list) {
    press(list, "BtnAceptar");
    EXPECT_TRUE(list.isVisible()) << "a refused value leaves the list open for another row";
    press(list, "BtnCancelar");
  });
  EXPECT_EQ(seen, 1007);
  EXPECT_EQ(name.tag(), 7);
  EXPECT_EQ(surname.tag(), 2) << "restored also when the assignment fails";
  EXPECT_EQ(errors_, QStringList{QStringLiteral("Apellido no permitido")});
  EXPECT_FALSE(name.asString().isEmpty()) << "the positions already copied stay";
}

TEST_P(TCapturaTest, ConfigurationErrorsAreShownAndStopTheCopy) {
  struct Case {
    const char* name;
    QStringList variables;
    QStringList destino;
    QString lookUpField;
    QString message;
    int copied;  // values in Valores after the message
  };
  const std::vector<Case> cases = {
      {"empty variable",
       {QStringLiteral("COD_EMPL"), QStringLiteral("  ")},
       {QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL")},
       {},
       QStringLiteral("[Error en VARIABLES][Linea (2) vacia ]"),
       1},
      {"variable not in the list",
       {QStringLiteral("cod_empl"), QStringLiteral(" nro_cont ")},
       {QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL")},
       {},
       QStringLiteral("[Error en VARIABLES][no existe variable <NRO_CONT> en Query ]"),
       1},
      {"empty destination",
       {QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL")},
       {QStringLiteral(""), QStringLiteral("NOM_EMPL")},
       {},
       QStringLiteral("[Error en DESTINO][Linea (1) vacia ]"),
       1},
      {"missing destination line",
       {QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL")},
       {QStringLiteral("COD_EMPL")},
       {},
       QStringLiteral("[Error en DESTINO][Linea (2) vacia ]"),
       2},
      {"look-up column not in the list",
       {QStringLiteral("COD_EMPL")},
       {QStringLiteral("COD_EMPL")},
       QStringLiteral("Nro_Cont"),
       QStringLiteral("Error de parametrización de componente [ZPFEmpleado] campo LookUpField [Nro_Cont] no "
                      "encontrado en query de consulta "),
       1},
  };
  button_.setDataSet(&destino_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Forgets the previous case's requests, so messages() holds this case's text alone.
    dialogs_->clear();
    // The copy needs a record in insert state; the cancel at the end of the case discards it.
    destino_.append();
    button_.setVariables(c.variables);
    button_.setDestino(c.destino);
    button_.setLookUpField(c.lookUpField);
    // The list is asked first and the message appears while the choice is being accepted, so the
    // answers are queued in that order.
    queueList([&](TCaptura& list) { press(list, "BtnAceptar"); });
    dialogs_->answerButton(ui::Button::Ok);
    const bool chosen = captura_.AbrirCaptura(button_);
    EXPECT_TRUE(chosen) << "the message does not keep the list open";
    EXPECT_EQ(messages(), QStringList{c.message});
    EXPECT_EQ(dialogs_->requests().back().icon, ui::MessageIcon::Information);
    // Valores is not emptied between cases, so these counts also show that a choice starts it
    // afresh instead of adding to it.
    EXPECT_EQ(button_.valores().size(), c.copied);
    destino_.cancel();
  }
}

TEST_P(TCapturaTest, TheLookUpValueComesFromItsColumnOrIsCleared) {
  destino_.append();
  button_.setDataSet(&destino_);
  // In lower case on purpose: the look-up column is matched without regard to case.
  button_.setLookUpField(QStringLiteral("ape_empl"));
  QString surname;
  open([&](TCaptura& list) {
    surname = list.CdsTmp().fieldByName(QStringLiteral("APE_EMPL")).asString();
    press(list, "BtnAceptar");
  });
  EXPECT_EQ(button_.lookUpValue(), surname);
  // Without a look-up column the next choice must clear the value left by the previous one.
  button_.setLookUpField({});
  open([&](TCaptura& list) { press(list, "BtnAceptar"); });
  EXPECT_TRUE(button_.lookUpValue().isEmpty());
}

TEST_P(TCapturaTest, CriteriaFirstWhenTheButtonsTagIsSet) {
  struct Case {
    const char* name;
    QStringList sql;
    bool accept;
    const char* word;  // the clause word the criteria continue with
  };
  const std::vector<Case> cases = {
      {"cancelled", kPeople, false, " and "},
      {"accepted, statement with WHERE", kPeople, true, " and "},
      {"accepted, statement without WHERE",
       {QStringLiteral("SELECT COD_EMPL, NOM_EMPL FROM BI_EMPLE")},
       true,
       " where "},
  };
  // A tag of 1 makes the opening ask for criteria between the empty statement and the full one.
  button_.setTag(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    button_.setSQL(c.sql);
    int rowsWhenAsked = -1;
    QString word;
    // Replaced in each case and reset after the loop, because the function refers to variables
    // that live no longer than the case.
    captura_.ZSDBQbe1().CreateDialog = [&](QWidget*) {
      return std::make_unique<ScriptedCriteria>([&](qbe::QbeDialogCall& call) {
        rowsWhenAsked = captura_.CdsTmp().recordCount();
        // The call says which word is needed: 1 for a statement without a WHERE, so the criteria
        // start one; otherwise they extend it with "and".
        word = call.clauswhere == 1 ? QStringLiteral(" where ") : QStringLiteral(" and ");
        // Filled in even when the dialog is then cancelled, so the cancelled case also shows that
        // such criteria are ignored.
        call.criterios = word + QStringLiteral("NOM_EMPL LIKE 'A%'");
        return c.accept;
      });
    };
    int rows = -1;
    bool accept = false;
    open([&](TCaptura& list) {
      rows = list.CdsTmp().recordCount();
      accept = control<QPushButton>(list, "BtnAceptar").isEnabled();
      // A cancelled dialog leaves no row whose name could be read.
      if (rows > 0) {
        EXPECT_TRUE(list.CdsTmp().fieldByName(QStringLiteral("NOM_EMPL")).asString().startsWith(u'A'));
      }
      press(list, "BtnCancelar");
    });
    EXPECT_EQ(rowsWhenAsked, 0) << "no row is shown before the criteria";
    EXPECT_EQ(word, QString::fromLatin1(c.word));
    EXPECT_EQ(rows > 0, c.accept);
    EXPECT_EQ(accept, c.accept) << "Aceptar only while the list has rows";
  }
  captura_.ZSDBQbe1().CreateDialog = nullptr;
}

TEST_P(TCapturaTest, DoubleClickChoosesARowAndDoesNothingOnAnEmptyList) {
  destino_.append();
  button_.setDataSet(&destino_);
  QString picked;
  const bool chosen = open([&](TCaptura& list) {
    auto& grid = list.DBGrid1();
    // Fifth row, name column. Both numbers start at 0.
    const QModelIndex cell = grid.model()->index(4, 1);
    // The row has to be scrolled into view first, or its rectangle could lie outside the viewport
    // that receives the click.
    grid.scrollTo(cell);
    doubleClickAt(grid, grid.visualRect(cell).center());
    // Read inside the script, because the rows are closed once the opening ends.
    picked = grid.model()->index(4, 1).data().toString();
  });
  EXPECT_TRUE(chosen);
  EXPECT_TRUE(captura_.dobleClickHecho());
  EXPECT_EQ(destino_.fieldByName(QStringLiteral("NOM_EMPL")).asString(), picked);

  button_.setTag(1);
  // Cancelled criteria are the way to get an open list without rows.
  captura_.ZSDBQbe1().CreateDialog = [](QWidget*) {
    return std::make_unique<ScriptedCriteria>([](qbe::QbeDialogCall&) { return false; });
  };
  const bool onEmpty = open([&](TCaptura& list) {
    auto& grid = list.DBGrid1();
    // An empty list has no cell to aim at, so a fixed point near the corner is used; the handler
    // is then called directly as well.
    doubleClickAt(grid, QPoint(10, 10));
    list.dobleClick();
    EXPECT_TRUE(list.isVisible());
    // The previous opening left this flag true, so false here shows that opening the list resets
    // it.
    EXPECT_FALSE(list.dobleClickHecho());
    press(list, "BtnCancelar");
  });
  EXPECT_FALSE(onEmpty);
  captura_.ZSDBQbe1().CreateDialog = nullptr;
}

TEST_P(TCapturaTest, EnterChoosesAndEscapeCancels) {
  struct Case {
    const char* name;
    Qt::Key key;
    bool chosen;
  };
  const std::vector<Case> cases = {{"Enter", Qt::Key_Return, true}, {"Esc", Qt::Key_Escape, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    button_.setValores({});
    const bool chosen = open([&](TCaptura& list) {
      control<ui::TZsCmbCodigo>(list, "CmbCampos").setCurrentIndex(1);
      auto& search = control<QLineEdit>(list, "edtBusqueda");
      // On the name column these keys move to the first name starting with "sof", which is the row
      // Enter then takes.
      typeKeys(search, QStringLiteral("sof"));
      // Sent to the search box, where the focus is while typing: both keys have to work from there
      // without leaving it.
      pressKey(search, c.key);
    });
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(button_.valores().isEmpty(), !c.chosen);
    if (c.chosen) {
      EXPECT_EQ(button_.valores().value(1), QStringLiteral("SOFIA"));
    }
  }
}

TEST_P(TCapturaTest, TheButtonsClickHandlerOpensTheList) {
  // The handler changes the button just before opening, so the list must read the statement and
  // variables at that moment. These settings replace the ones from SetUp.
  button_.OnClick = [this](TZPField& b) {
    b.setSQL({QStringLiteral("SELECT COD_EMPL, NOM_EMPL FROM BI_EMPLE WHERE COD_EMPR = 2")});
    b.setVariables({QStringLiteral("NOM_EMPL")});
    captura_.AbrirCaptura(b);
  };
  // Queued before the click, since click() does not return until the list has closed.
  dialogs_->answerModal([](QDialog& d) {
    auto& list = dynamic_cast<TCaptura&>(d);
    EXPECT_EQ(list.CdsTmp().recordCount(), 30);
    list.aceptar();
  });
  button_.click();
  // One variable gives one value, even though Destino still has three lines.
  EXPECT_EQ(button_.valores().size(), 1);
  EXPECT_TRUE(errors_.isEmpty());
}

// Every test runs once per engine, with the engine's name as the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Engines, TCapturaTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& row) { return server::testing::engineName(row.param); });

}  // namespace
}  // namespace zentio::framework
