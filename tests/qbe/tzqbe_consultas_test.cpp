// The criteria dialog's saved queries: ".zqb" files of the owner form's class under the suite root, written by
// "Nueva Consulta", loaded by a click or by "Anterior Consulta" / "Siguiente Consulta", deleted after asking,
// and renamed.

#include "qbe_dialog_test_support.h"

#include "qbe/tzqbe.h"
#include "ui/services/application.h"
#include "ui/services/scripted_dialogs.h"
#include "util/ini_file.h"
#include "util/suite_paths.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace zentio::qbe::testing {
namespace {

using ui::Button;

// Opens the dialog on a fixed four-field call and a private suite root. A test puts query files on
// disk with saved(), or lets the dialog write them, queues a script that presses the dialog's
// controls, and calls FboGn_LlamarQBE, which returns once the script has closed the dialog.
// Results are then read from the files, from call_ and from errors_. The suite root and the
// exception handler are process-wide, so SetUp keeps the old ones and TearDown puts them back.
class QbeSavedQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    savedRoot_ = qgetenv("ZENTIO_ROOT");
    qputenv("ZENTIO_ROOT", root_.path().toUtf8());
    savedHandler_ = ui::application().OnException;
    // Failures the dialog reports through the application land in errors_, where a test can count
    // them. The lambda holds this, so the handler must be replaced again before the fixture is
    // destroyed.
    ui::application().OnException = [this](const std::exception& e) { errors_.append(ui::exceptionMessage(e)); };
    // The dialog names its folder after this property, so the value has to match the last part of
    // folder().
    owner_.setProperty("className", QStringLiteral("TFrmPrueba"));
    call_.FormatoFecha = QStringLiteral("dd/mm/yyyy");
    call_.FStTabla = QStringLiteral("NM_VOREL");
    // Reference, label, type letter and last typed value. The order is the order of the grid rows,
    // which the expected lists below rely on.
    call_.campos = {{QStringLiteral("NOM_EMPL"), QStringLiteral("Nombres"), QStringLiteral("S"), QString()},
                    {QStringLiteral("COD_EMPL"), QStringLiteral("Empleado"), QStringLiteral("I"), QString()},
                    {QStringLiteral("FEC_SOLI"), QStringLiteral("Fecha Solicitud"), QStringLiteral("D"), QString()},
                    {QStringLiteral("MOT_SOLI"), QStringLiteral("Motivo"), QStringLiteral("M"), QString()}};
  }
  void TearDown() override {
    // An answer left over means that the dialog skipped a question the test counted on.
    EXPECT_EQ(dialogs_->pendingAnswers(), 0u) << "answers queued for questions never asked";
    ui::application().OnException = savedHandler_;
    qputenv("ZENTIO_ROOT", savedRoot_);
  }

  // The fixture does not create the folder, so a test that calls no saved() starts without one.
  QString folder() const { return root_.filePath(QStringLiteral("Consultas/TFrmPrueba")); }
  QString file(const QString& name) const { return folder() + u'/' + name + QStringLiteral(".zqb"); }
  // Replaces a file of the same name, since WriteOnly truncates. A failed ASSERT in here leaves
  // this helper alone, and the calling test goes on.
  void saved(const QString& name, const QString& text) {
    QDir().mkpath(folder());
    QFile f(file(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
  }
  // The script is queued before the dialog opens, because FboGn_LlamarQBE does not return while
  // the dialog is up. The script must therefore end by closing it. The dialog is gone when run()
  // returns, and what is left to check is in call_ and on disk.
  void run(ui::ModalScript script) {
    dialogs_->answerModal(std::move(script));
    TZQBE dialog(&owner_);
    dialog.FboGn_LlamarQBE(call_);
  }
  static QStringList listed(const QDialog& d) {
    QStringList out;
    const auto& list = control<QListWidget>(d, "LvwConsultas");
    for (int i = 0; i < list.count(); ++i) out.append(list.item(i)->text());
    return out;
  }
  static QStringList ordering(const QDialog& d) {
    QStringList out;
    const auto& list = control<QListWidget>(d, "LstOrden");
    for (int i = 0; i < list.count(); ++i) out.append(list.item(i)->text());
    return out;
  }
  // Makes the named query the current one, which deleting and renaming act on. An unknown name
  // yields a null item and leaves nothing selected.
  static void select(const QDialog& d, const QString& name) {
    auto& list = control<QListWidget>(d, "LvwConsultas");
    list.setCurrentItem(list.findItems(name, Qt::MatchExactly).value(0));
  }

  QTemporaryDir root_;
  QByteArray savedRoot_;
  std::function<void(const std::exception&)> savedHandler_;
  QStringList errors_;
  ui::ScopedScriptedDialogs dialogs_;
  QWidget owner_;
  QbeDialogCall call_;
};

// Covers both sections of the file: what is typed goes to [SQL] under the field reference, the
// ordering list goes to [ORDER].
TEST_F(QbeSavedQueriesTest, NuevaConsultaWritesTheExpressionsOnOneLineAndTheOrdering) {
  run([](QDialog& d) {
    EXPECT_TRUE(listed(d).isEmpty()) << "no folder yet";
    auto& grid = control<QTableWidget>(d, "GrdQbe");
    typeInRow(grid, QStringLiteral("Nombres"), QStringLiteral("ANA"));
    // Ordering takes the field of the current row and the direction chosen at that moment, so both
    // are set before "BtnOrdenar".
    grid.setCurrentCell(rowOf(grid, QStringLiteral("Nombres")), 1);
    click(d, "RbtDesc");
    click(d, "BtnOrdenar");
    // An INI value has to fit on one line. The two line breaks, with an empty line between them,
    // become a single space and the blanks at both ends go, which gives "PERDIDA DEL CARNE".
    grid.item(rowOf(grid, QStringLiteral("Motivo")), 1)->setText(QStringLiteral("  PERDIDA\r\n\r\nDEL CARNE "));
    click(d, "BtnNuevaConsulta");
    EXPECT_EQ(listed(d), QStringList{QStringLiteral("SQL001")});
    EXPECT_EQ(static_cast<TZQBE&>(d).consultas(), 1);
    // The query was written when the button was pressed, so cancelling the dialog does not take it
    // back.
    click(d, "BtnCancelar");
  });
  const util::IniFile ini(file(QStringLiteral("SQL001")));
  // The empty COD_EMPL row leaves no line, while the untouched date row is saved with its
  // placeholder.
  EXPECT_EQ(ini.readSectionValues(QStringLiteral("SQL")),
            (QStringList{QStringLiteral("NOM_EMPL=ANA"), QStringLiteral("FEC_SOLI=dd/mm/yyyy"),
                         QStringLiteral("MOT_SOLI=PERDIDA DEL CARNE")}));
  // The key is the position in the ordering list, counted from 0.
  EXPECT_EQ(ini.readSectionValues(QStringLiteral("ORDER")), QStringList{QStringLiteral("0=NOM_EMPL - DESC")});
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
}

TEST_F(QbeSavedQueriesTest, LoadingAndMovingThroughTheQueries) {
  // The three files differ in what they leave out, to show that loading one replaces the whole
  // grid and ordering list. SQL001 has no COD_EMPL, SQL002 has no [ORDER], and Vencidos has
  // neither a date nor an ordering.
  saved(QStringLiteral("SQL001"),
        QStringLiteral("[SQL]\nNOM_EMPL=LUIS\nFEC_SOLI=mm/dd/yyyy\n[ORDER]\n0=COD_EMPL - ASC\n1=NOM_EMPL - DESC\n"));
  saved(QStringLiteral("SQL002"), QStringLiteral("[SQL]\nCOD_EMPL=> 5\nFEC_SOLI=01/02/2020\n"));
  saved(QStringLiteral("Vencidos"), QStringLiteral("[SQL]\nMOT_SOLI=IS NULL\n"));
  run([](QDialog& d) {
    EXPECT_EQ(listed(d), (QStringList{QStringLiteral("SQL001"), QStringLiteral("SQL002"), QStringLiteral("Vencidos")}));
    EXPECT_EQ(static_cast<TZQBE&>(d).consultas(), 3);
    auto& grid = control<QTableWidget>(d, "GrdQbe");
    // The expression column from top to bottom: Nombres, Empleado, Fecha Solicitud, Motivo.
    const auto shown = [&] {
      QStringList out;
      for (int row = 0; row < grid.rowCount(); ++row) out.append(grid.item(row, 1)->text());
      return out;
    };
    click(d, "BtnSiguienteConsulta");  // none selected: the first
    // The mask saved under another format is today's placeholder.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("LUIS"), QString(), QStringLiteral("dd/mm/yyyy"), QString()}));
    EXPECT_EQ(ordering(d), (QStringList{QStringLiteral("COD_EMPL - ASC"), QStringLiteral("NOM_EMPL - DESC")}));
    click(d, "BtnSiguienteConsulta");
    // LUIS came from SQL001 and is gone: a field the loaded file does not name is emptied.
    EXPECT_EQ(shown(), (QStringList{QString(), QStringLiteral("> 5"), QStringLiteral("01/02/2020"), QString()}));
    // SQL002 has no [ORDER] section, so the two entries of SQL001 are removed as well.
    EXPECT_TRUE(ordering(d).isEmpty());
    click(d, "BtnSiguienteConsulta");
    click(d, "BtnSiguienteConsulta");  // stops at the last
    EXPECT_EQ(control<QListWidget>(d, "LvwConsultas").currentItem()->text(), QStringLiteral("Vencidos"));
    // Vencidos has no FEC_SOLI line, and a date row without a value goes back to the placeholder
    // instead of staying blank.
    EXPECT_EQ(shown(), (QStringList{QString(), QString(), QStringLiteral("dd/mm/yyyy"), QStringLiteral("IS NULL")}));
    // From Vencidos the first two presses lead over SQL002 to SQL001, and the third has nowhere to
    // go.
    click(d, "BtnAnteriorConsulta");
    click(d, "BtnAnteriorConsulta");
    click(d, "BtnAnteriorConsulta");  // stops at the first
    EXPECT_EQ(shown().at(0), QStringLiteral("LUIS"));
    click(d, "BtnAceptar");
  });
  // A loaded query is accepted like a typed one. The placeholder in the date row adds no
  // criterion, and both ordering entries keep their sequence and get the table name in front.
  EXPECT_EQ(call_.criterios,
            QStringLiteral(" and (UPPER(NM_VOREL.NOM_EMPL) like UPPER('LUIS')) order by NM_VOREL.COD_EMPL "
                           "ASC,NM_VOREL.NOM_EMPL DESC"));
}

// The same button is pressed twice on one selection, answered first with No and then with Yes.
TEST_F(QbeSavedQueriesTest, BorrarConsultaAsksFirst) {
  saved(QStringLiteral("SQL001"), QStringLiteral("[SQL]\nNOM_EMPL=A\n"));
  saved(QStringLiteral("SQL002"), QStringLiteral("[SQL]\nNOM_EMPL=B\n"));
  dialogs_->answerModal([](QDialog& d) {
    select(d, QStringLiteral("SQL002"));
    click(d, "BtnBorrarConsulta");  // No
    EXPECT_EQ(listed(d).size(), 2);
    click(d, "BtnBorrarConsulta");  // Yes
    EXPECT_EQ(listed(d), QStringList{QStringLiteral("SQL001")});
    EXPECT_EQ(static_cast<TZQBE&>(d).consultas(), 1);
    click(d, "BtnCancelar");
  });
  // Answers are used in the order they were queued, so No belongs to the first press and Yes to
  // the second.
  dialogs_->answerButton(Button::No).answerButton(Button::Yes);
  TZQBE dialog(&owner_);
  dialog.FboGn_LlamarQBE(call_);
  EXPECT_TRUE(QFile::exists(file(QStringLiteral("SQL001"))));
  EXPECT_FALSE(QFile::exists(file(QStringLiteral("SQL002"))));
  const auto& asked = dialogs_->requests();
  // Entry 0 is the criteria dialog itself; entries 1 and 2 are the two questions.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[1].text, QStringLiteral("Borrar Consulta SQL002 ?"));
  EXPECT_EQ(asked[1].icon, ui::MessageIcon::Question);
}

// The count of queries may name one that is still saved (after a deletion, or when numbers were skipped): the new
// query takes the first free number and every saved query keeps its file as it was.
TEST_F(QbeSavedQueriesTest, ANewQueryTakesTheFirstFreeNumberAndOverwritesNoSavedQuery) {
  // One starting folder with the name the new query must get.
  struct Case {
    const char* name;
    QStringList saved;
    QString deleted;  // deleted in the dialog before "Nueva Consulta"; empty: none
    QString created;
    // Opening sorts the saved queries by name, while the new one is appended at the end whatever
    // its number.
    QStringList listedAfter;
  };
  // In the first case two queries remain after the deletion, so counting on would give SQL003,
  // which is still saved; number 2 is the first one free. In the second, two queries would again
  // lead to SQL003, but number 1 is free. In the third, Vencidos occupies no number, so SQL002 is
  // next although two queries exist.
  const QList<Case> cases = {
      {"SecondOfThreeDeleted",
       {QStringLiteral("SQL001"), QStringLiteral("SQL002"), QStringLiteral("SQL003")},
       QStringLiteral("SQL002"),
       QStringLiteral("SQL002"),
       {QStringLiteral("SQL001"), QStringLiteral("SQL003"), QStringLiteral("SQL002")}},
      {"FirstNumberNeverUsed",
       {QStringLiteral("SQL002"), QStringLiteral("SQL003")},
       QString(),
       QStringLiteral("SQL001"),
       {QStringLiteral("SQL002"), QStringLiteral("SQL003"), QStringLiteral("SQL001")}},
      {"RenamedQueriesLeaveTheirNumbersFree",
       {QStringLiteral("Vencidos"), QStringLiteral("SQL001")},
       QString(),
       QStringLiteral("SQL002"),
       {QStringLiteral("SQL001"), QStringLiteral("Vencidos"), QStringLiteral("SQL002")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture and root, so the files of the case before have to go first.
    QDir(folder()).removeRecursively();
    std::map<QString, QByteArray> before;
    for (const QString& name : c.saved) {
      // The content carries the query's own name and a COD_EMPL criterion that the new query
      // lacks, so a mix-up or a merge would be visible.
      saved(name, QStringLiteral("[SQL]\nNOM_EMPL=%1\nCOD_EMPL=9\n").arg(name));
      QFile f(file(name));
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      before[name] = f.readAll();
    }
    // The freed name is used again for the new query, so its old content is not expected to
    // survive.
    if (!c.deleted.isEmpty()) before.erase(c.deleted);
    dialogs_->answerModal([&](QDialog& d) {
      if (!c.deleted.isEmpty()) {
        select(d, c.deleted);
        click(d, "BtnBorrarConsulta");
      }
      typeInRow(control<QTableWidget>(d, "GrdQbe"), QStringLiteral("Nombres"), QStringLiteral("ANA"));
      click(d, "BtnNuevaConsulta");
      EXPECT_EQ(listed(d), c.listedAfter);
      EXPECT_EQ(control<QListWidget>(d, "LvwConsultas").currentItem()->text(), c.created);
      EXPECT_EQ(static_cast<TZQBE&>(d).consultas(), c.listedAfter.size());
      click(d, "BtnCancelar");
    });
    // The deletion asks first.
    if (!c.deleted.isEmpty()) dialogs_->answerButton(Button::Yes);
    TZQBE dialog(&owner_);
    dialog.FboGn_LlamarQBE(call_);
    // Compared byte by byte, so even a rewrite that keeps the same criteria in another layout
    // would fail.
    for (const auto& [name, content] : before) {
      QFile f(file(name));
      ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
      EXPECT_EQ(f.readAll(), content) << name.toStdString() << " was written into";
    }
    // Only the new query's own criteria: nothing of a saved query was merged into it.
    const util::IniFile ini(file(c.created));
    EXPECT_EQ(ini.readSectionValues(QStringLiteral("SQL")),
              (QStringList{QStringLiteral("NOM_EMPL=ANA"), QStringLiteral("FEC_SOLI=dd/mm/yyyy")}));
  }
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
}

// A new name typed for SQL001, and what the folder holds afterwards.
struct RenameCase {
  const char* name;
  QString typed;
  QStringList files;  // the folder's queries afterwards
  bool fails;
};

class QbeRenameTest : public QbeSavedQueriesTest, public ::testing::WithParamInterface<RenameCase> {};

// Renames SQL001 while "Otra" exists beside it. Where the name is refused, both files must keep
// their names and one error must reach the application's handler.
TEST_P(QbeRenameTest, Renombrar) {
  const RenameCase& c = GetParam();
  saved(QStringLiteral("SQL001"), QStringLiteral("[SQL]\nNOM_EMPL=A\n"));
  saved(QStringLiteral("Otra"), QStringLiteral("[SQL]\nNOM_EMPL=B\n"));
  dialogs_->answerModal([&](QDialog& d) {
    select(d, QStringLiteral("SQL001"));
    // Finds the menu entry by its caption. If none matched, the queued text would stay unused and
    // TearDown would report it.
    for (QAction* a : control<QMenu>(d, "PmnConsultas").actions())
      if (a->text() == QLatin1String("Renombrar")) a->trigger();
    click(d, "BtnCancelar");
  });
  dialogs_->answerText(c.typed);
  TZQBE dialog(&owner_);
  dialog.FboGn_LlamarQBE(call_);
  // Entry 0 is the criteria dialog, entry 1 the prompt for the name, which must offer the current
  // one.
  EXPECT_EQ(dialogs_->requests().at(1).caption, QStringLiteral("Renombrar"));
  EXPECT_EQ(dialogs_->requests().at(1).value, QStringLiteral("SQL001"));
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files, QDir::Name), c.files);
  EXPECT_EQ(errors_.size(), c.fails ? 1 : 0) << errors_.join(u'\n').toStdString();
  // The folder lies two levels below the root, so "../../fuera" would end up right in the root.
  EXPECT_EQ(QDir(root_.path()).entryList(QDir::Files), QStringList()) << "nothing written outside the folder";
}

// "  Mis Empleados " is stored without its outer blanks. The other three must fail: the name is
// taken, it leads out of the folder, or nothing remains of it after trimming.
INSTANTIATE_TEST_SUITE_P(Names, QbeRenameTest,
                         ::testing::Values(RenameCase{"Trimmed",
                                                      QStringLiteral("  Mis Empleados "),
                                                      {QStringLiteral("Mis Empleados.zqb"), QStringLiteral("Otra.zqb")},
                                                      false},
                                           RenameCase{"OntoAnotherQuery",
                                                      QStringLiteral("Otra"),
                                                      {QStringLiteral("Otra.zqb"), QStringLiteral("SQL001.zqb")},
                                                      true},
                                           RenameCase{"OutOfTheFolder",
                                                      QStringLiteral("../../fuera"),
                                                      {QStringLiteral("Otra.zqb"), QStringLiteral("SQL001.zqb")},
                                                      true},
                                           RenameCase{"Empty",
                                                      QStringLiteral("   "),
                                                      {QStringLiteral("Otra.zqb"), QStringLiteral("SQL001.zqb")},
                                                      true}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zentio::qbe::testing
