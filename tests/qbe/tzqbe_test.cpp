// The criteria dialog driven through its controls: what it shows for the button's call, the criteria it hands
// back from what was typed, its closing checks, editing aids, ordering list and filter page.

#include "qbe_dialog_test_support.h"

#include "qbe/tzqbe.h"
#include "ui/services/application.h"
#include "ui/services/scripted_dialogs.h"
#include "util/delphi_format.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zentio::qbe::testing {
namespace {

using ui::Button;

// Opens the dialog for a call with four typical fields and plays the user through its controls. A
// test adjusts call_, queues a script, and lets run() or typeAndAccept() show the dialog. The
// result is in the return value, true when accepted, and in call_, which the dialog fills in place
// with criteria, typed values and filters. Questions asked meanwhile are recorded and read back
// with messages(). The suite root and the format settings are process-wide and restored after each
// test.
class QbeDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    savedRoot_ = qgetenv("ZENTIO_ROOT");
    qputenv("ZENTIO_ROOT", root_.path().toUtf8());
    // The dialog overwrites the process-wide format settings with its own date format. A copy is
    // kept, and TearDown assigns it back through the same reference.
    savedFormat_ = util::formatSettings();
    owner_.setProperty("className", QStringLiteral("TFrmPrueba"));
    call_.FormatoFecha = QStringLiteral("dd/mm/yyyy");
    // With 1 the criteria open with " where "; with 0 they continue an existing clause with " and
    // ".
    call_.clauswhere = 1;
    call_.FStTabla = QStringLiteral("NM_VOREL");
    // Tests address these by position: 0 is the text field, 1 the employee number, 2 the date and
    // 3 the memo. Changing the order would make them erase or preset the wrong field.
    call_.campos = {{QStringLiteral("NOM_EMPL"), QStringLiteral("Nombres"), QStringLiteral("S"), QString()},
                    {QStringLiteral("COD_EMPL"), QStringLiteral("Empleado"), QStringLiteral("I"), QString()},
                    {QStringLiteral("FEC_SOLI"), QStringLiteral("Fecha Solicitud"), QStringLiteral("D"), QString()},
                    {QStringLiteral("MOT_SOLI"), QStringLiteral("Motivo"), QStringLiteral("M"), QString()}};
  }
  void TearDown() override {
    EXPECT_EQ(dialogs_->pendingAnswers(), 0u) << "answers queued for questions never asked";
    qputenv("ZENTIO_ROOT", savedRoot_);
    util::formatSettings() = savedFormat_;
  }

  // Opens a dialog on the call; the script fills it and closes it.
  bool run(ui::ModalScript script) {
    // Queued first, because the call below returns only after the script has closed the dialog.
    dialogs_->answerModal(std::move(script));
    TZQBE dialog(&owner_);
    return dialog.FboGn_LlamarQBE(call_);
  }
  // Types into the named rows and presses "Aceptar".
  bool typeAndAccept(const std::vector<std::pair<QString, QString>>& typed) {
    // Capturing typed by reference is enough, since run() plays the script before it returns.
    return run([&](QDialog& d) {
      for (const auto& [row, text] : typed) typeInRow(control<QTableWidget>(d, "GrdQbe"), row, text);
      click(d, "BtnAceptar");
    });
  }
  // The opened dialogs are recorded among the requests too, so they are filtered out and the
  // message boxes remain in the order they were asked.
  std::vector<ui::DialogRequest> messages() const {
    std::vector<ui::DialogRequest> out;
    for (const ui::DialogRequest& r : dialogs_->requests())
      if (r.kind == ui::RequestKind::Message) out.push_back(r);
    return out;
  }

  QTemporaryDir root_;
  QByteArray savedRoot_;
  util::FormatSettings savedFormat_;
  ui::ScopedScriptedDialogs dialogs_;
  QWidget owner_;
  QbeDialogCall call_;
};

TEST_F(QbeDialogTest, ShowsOneRowPerFieldWithThePlaceholderOnEmptyDates) {
  // A value left from an earlier use must be offered again in its row.
  call_.campos[0].lStValoCampo = QStringLiteral("ANA");
  run([](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("ZENTIO QBE - Query by Example Ver 22.0.1.1"));
    auto& grid = control<QTableWidget>(d, "GrdQbe");
    ASSERT_EQ(grid.rowCount(), 4);
    QStringList headers;
    for (int c = 0; c < 4; ++c) headers.append(grid.horizontalHeaderItem(c)->text());
    EXPECT_EQ(headers, (QStringList{QStringLiteral("DESCRIPCION"), QStringLiteral("EXPRESION QBE"),
                                    QStringLiteral("TIPO"), QStringLiteral("CAMPO")}));
    EXPECT_EQ(grid.columnWidth(0), 180);
    EXPECT_EQ(grid.columnWidth(1), 200);
    EXPECT_EQ(cell(grid, QStringLiteral("Nombres")), QStringLiteral("ANA"));
    // An empty date row shows the date format itself as a mask to type over.
    EXPECT_EQ(cell(grid, QStringLiteral("Fecha Solicitud")), QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(cell(grid, QStringLiteral("Fecha Solicitud"), 2), QStringLiteral("D"));
    EXPECT_EQ(cell(grid, QStringLiteral("Fecha Solicitud"), 3), QStringLiteral("FEC_SOLI"));
    // Only the expression takes typing.
    for (int c = 0; c < 4; ++c) EXPECT_EQ(bool(grid.item(0, c)->flags() & Qt::ItemIsEditable), c == 1) << c;
    EXPECT_EQ(control<QTabWidget>(d, "PgcQbe").currentWidget()->objectName(), QStringLiteral("TbsGeneral"));
    EXPECT_FALSE(control<QTabWidget>(d, "PgcQbe").isTabVisible(1));  // no filter page asked for
    click(d, "BtnCancelar");
  });
}

// SetUp asks for dd/mm/yyyy, so another format is needed here to see the change. The separator is
// not given separately: it follows from the format, "-" for "yyyy-mm-dd".
TEST_F(QbeDialogTest, TheDialogsDateFormatBecomesTheProcessWideOne) {
  call_.FormatoFecha = QStringLiteral("yyyy-mm-dd");
  run([](QDialog& d) { click(d, "BtnCancelar"); });
  EXPECT_EQ(util::formatSettings().shortDateFormat, QStringLiteral("yyyy-mm-dd"));
  EXPECT_EQ(util::formatSettings().dateSeparator, u'-');
}

// What is typed into which rows, and the text this must add to the criteria.
struct TypedCase {
  const char* name;
  std::vector<std::pair<QString, QString>> typed;
  QString tabla;  // FStTabla
  int clauswhere;
  // The added part alone, without what the call already contained.
  QString criterios;
};

class QbeTypedTest : public QbeDialogTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(QbeTypedTest, TypedCriteriaComeBack) {
  const TypedCase& c = GetParam();
  call_.FStTabla = c.tabla;
  call_.clauswhere = c.clauswhere;
  // Text the caller already has must stay in front, so the criteria are appended and not replaced.
  call_.criterios = QStringLiteral("X");
  ASSERT_TRUE(typeAndAccept(c.typed));
  EXPECT_EQ(call_.criterios, QStringLiteral("X") + c.criterios);
  for (const auto& [row, text] : c.typed) {
    // The binding is captured under a new name because a C++17 lambda cannot capture a structured
    // binding directly.
    const auto it = std::find_if(call_.campos.begin(), call_.campos.end(),
                                 [&label = row](const TArCampos& e) { return e.lStDescCampo == label; });
    // Kept exactly as typed, even where it produced no criterion, as with the unfinished date
    // "12/mm/2020".
    EXPECT_EQ(it->lStValoCampo, text) << "offered again next time";
  }
}

// Text is compared without regard to case, a date is put in quotes, and a number without an
// operator gets "=": "5" becomes "COD_EMPL=5". A typed operator is taken over after a blank, so
// "=5" becomes "COD_EMPL =5". A date that still contains a part of the mask adds nothing, while
// the other rows still count.
INSTANTIATE_TEST_SUITE_P(
    Typed, QbeTypedTest,
    ::testing::Values(
        TypedCase{
            "TwoFieldsOpenTheWhere",
            {{QStringLiteral("Nombres"), QStringLiteral("JUAN")}, {QStringLiteral("Empleado"), QStringLiteral("> 3")}},
            QStringLiteral("NM_VOREL"),
            1,
            QStringLiteral(" where  (UPPER(NM_VOREL.NOM_EMPL) like UPPER('JUAN')) and (NM_VOREL.COD_EMPL > 3)")},
        TypedCase{"ContinuingTheWhere",
                  {{QStringLiteral("Fecha Solicitud"), QStringLiteral("01/02/2020")}},
                  QStringLiteral("NM_VOREL"),
                  0,
                  QStringLiteral(" and (NM_VOREL.FEC_SOLI = '01/02/2020')")},
        TypedCase{"UnfinishedDateDropped",
                  {{QStringLiteral("Fecha Solicitud"), QStringLiteral("12/mm/2020")},
                   {QStringLiteral("Motivo"), QStringLiteral("IS NULL")}},
                  QStringLiteral("NM_VOREL"),
                  0,
                  QStringLiteral(" and (NM_VOREL.MOT_SOLI IS NULL)")},
        // A FROM list of several tables has no one table to qualify the fields with.
        TypedCase{"NoPrefixForSeveralTables",
                  {{QStringLiteral("Empleado"), QStringLiteral("5")}},
                  QStringLiteral("NM_VOREL,BI_EMPLE"),
                  0,
                  QStringLiteral(" and (COD_EMPL=5)")},
        TypedCase{"AliasPrefix",
                  {{QStringLiteral("Empleado"), QStringLiteral("=5")}},
                  QStringLiteral("A"),
                  0,
                  QStringLiteral(" and (A.COD_EMPL =5)")}),
    [](const auto& row) { return std::string(row.param.name); });

// FStTabla names a single table here, yet the prefix is missing: it also depends on COD_EMPL being
// among the fields.
TEST_F(QbeDialogTest, WithoutAnEmployeeFieldNoPrefix) {
  call_.campos.erase(call_.campos.begin() + 1);
  ASSERT_TRUE(typeAndAccept({{QStringLiteral("Nombres"), QStringLiteral("ANA")}}));
  EXPECT_EQ(call_.criterios, QStringLiteral(" where  (UPPER(NOM_EMPL) like UPPER('ANA'))"));
}

// Changes a criterion and a filter before leaving, so that both would show if they were copied
// into the call too early.
TEST_F(QbeDialogTest, CancelLeavesEverythingAsItCame) {
  // "A" ticks "Activos" on opening, which gives the script something to untick.
  call_.filtros.FStValorIndicador = QStringLiteral("A");
  call_.PermiteFiltro = true;
  EXPECT_FALSE(run([](QDialog& d) {
    typeInRow(control<QTableWidget>(d, "GrdQbe"), QStringLiteral("Nombres"), QStringLiteral("ANA"));
    control<QCheckBox>(d, "ChkActivos").setChecked(false);
    // Escape in the search box has to cancel the whole dialog, not just the search.
    pressKey(control<QLineEdit>(d, "EdtBuscar"), Qt::Key_Escape);
  }));
  EXPECT_TRUE(call_.criterios.isEmpty());
  EXPECT_TRUE(call_.campos[0].lStValoCampo.isEmpty());
  EXPECT_EQ(call_.filtros.FStValorIndicador, QStringLiteral("A"));
}

// Closing with OK and nothing typed.
struct CheckCase {
  const char* name;
  // Sets Restingir, which refuses an empty query instead of asking about it.
  bool restrict;
  bool enter;         // Enter in the search box instead of "Aceptar"
  bool statusTicked;  // "Activos" ticked on the filter page
  QString typed;      // into "Nombres"
  // Replies to the message boxes, in the order they appear.
  std::vector<Button> answers;
  QString asked;  // the message shown first, empty for none
  // The result of the call. False also covers a dialog that stayed open and was then cancelled by
  // the script.
  bool accepted;
};

class QbeClosingTest : public QbeDialogTest, public ::testing::WithParamInterface<CheckCase> {};

// Runs the checks made on closing with and without something to filter by, and through both ways
// of accepting, the button and the Enter key.
TEST_P(QbeClosingTest, ClosingWithOk) {
  const CheckCase& c = GetParam();
  call_.Restingir = c.restrict;
  call_.PermiteFiltro = true;
  call_.campos.erase(call_.campos.begin() + 2);  // no date row: the placeholder counts under the restriction
  dialogs_->answerModal([&](QDialog& d) {
    if (c.statusTicked) control<QCheckBox>(d, "ChkActivos").setChecked(true);
    if (!c.typed.isEmpty()) typeInRow(control<QTableWidget>(d, "GrdQbe"), QStringLiteral("Nombres"), c.typed);
    if (c.enter) {
      pressKey(control<QLineEdit>(d, "EdtBuscar"), Qt::Key_Return);
    } else {
      click(d, "BtnAceptar");
    }
    // Kept open: the user gives up.
    if (d.isVisible()) click(d, "BtnCancelar");
  });
  // Queued after the script, because the message boxes appear while it is running.
  for (const Button b : c.answers) dialogs_->answerButton(b);
  TZQBE dialog(&owner_);
  EXPECT_EQ(dialog.FboGn_LlamarQBE(call_), c.accepted);
  const auto asked = messages();
  if (c.asked.isEmpty()) {
    EXPECT_TRUE(asked.empty());
  } else {
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front().text, c.asked);
    // The wording decides what is expected: a text ending in "?" must be a question with Yes and
    // No, any other a warning with a single Ok.
    const bool question = c.asked.endsWith(u'?');
    EXPECT_EQ(asked.front().icon, question ? ui::MessageIcon::Question : ui::MessageIcon::Warning);
    const std::vector<Button> buttons =
        question ? std::vector<Button>{Button::Yes, Button::No} : std::vector<Button>{Button::Ok};
    EXPECT_EQ(asked.front().buttons, buttons);
  }
}

// Compared with the dialog's text literally, including the blank before the question mark.
const QString kAll = QStringLiteral("Consulta Todos los Registros ?");
const QString kRestricted = QStringLiteral("Query Restringido a Filtrar Siempre");

// A ticked status is enough for "Aceptar" to close without asking, but Enter in the search box
// asks nevertheless. "No" and the restriction's warning both leave the dialog open, so the script
// cancels it and the call returns false.
INSTANTIATE_TEST_SUITE_P(
    Checks, QbeClosingTest,
    ::testing::Values(CheckCase{"AskAllYes", false, false, false, {}, {Button::Yes}, kAll, true},
                      CheckCase{"AskAllNoKeepsItOpen", false, false, false, {}, {Button::No}, kAll, false},
                      CheckCase{"CriteriaNotAsked", false, false, false, QStringLiteral("ANA"), {}, {}, true},
                      CheckCase{"StatusFilterNotAskedOnAccept", false, false, true, {}, {}, {}, true},
                      CheckCase{"StatusFilterAskedOnEnter", false, true, true, {}, {Button::Yes}, kAll, true},
                      CheckCase{"EnterAccepts", false, true, false, QStringLiteral("ANA"), {}, {}, true},
                      CheckCase{"RestrictedKeepsItOpen", true, false, false, {}, {Button::Ok}, kRestricted, false},
                      CheckCase{"RestrictedWithCriteria", true, false, false, QStringLiteral("ANA"), {}, {}, true}),
    [](const auto& row) { return std::string(row.param.name); });

// The mask counts as content for the restriction, so no warning appears, but it makes no criterion
// and the query comes back empty.
TEST_F(QbeDialogTest, UnderTheRestrictionADateRowShowingThePlaceholderCounts) {
  call_.Restingir = true;
  EXPECT_TRUE(run([](QDialog& d) { click(d, "BtnAceptar"); }));
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(call_.criterios.isEmpty());
}

// Inserts operators in both ways: the drop-down overwrites the whole expression, the pop-up menu
// adds to it. The resulting criteria show that text inserted into an open editor is not lost on
// accepting.
TEST_F(QbeDialogTest, OperatorDropDownReplacesAndPopUpAppends) {
  ASSERT_TRUE(run([](QDialog& d) {
    auto& grid = control<QTableWidget>(d, "GrdQbe");
    auto& combo = control<QComboBox>(d, "CmbOperadores");
    // The menu below has one entry more, "Formato Fecha" at the end. Both lists share the order of
    // the operators, so 9 is "Entre" in either.
    ASSERT_EQ(combo.count(), 14);
    EXPECT_TRUE(combo.itemText(9).startsWith(QStringLiteral("x between a and b")));
    EXPECT_TRUE(combo.itemText(9).endsWith(QStringLiteral("Entre")));
    grid.setCurrentCell(rowOf(grid, QStringLiteral("Nombres")), 1);
    // Text to be overwritten: "old" must not survive the choice from the drop-down.
    grid.item(grid.currentRow(), 1)->setText(QStringLiteral("old"));
    // Qt emits activated for a choice made by the user and not for setCurrentIndex, so the signal
    // is raised directly.
    combo.activated(8);  // "Incluido en"
    EXPECT_EQ(cell(grid, QStringLiteral("Nombres")), QStringLiteral("IN ( ) "));
    // With the editor open the code goes to the end of what is being typed.
    typeInRow(grid, QStringLiteral("Empleado"), QStringLiteral("5"));
    auto& menu = control<QMenu>(d, "PmnOperadores");
    QList<QAction*> items = menu.actions();
    ASSERT_EQ(items.size(), 15);
    EXPECT_EQ(items.at(14)->text(), QStringLiteral("Formato Fecha"));
    EXPECT_EQ(items.at(9)->text(), QStringLiteral("Entre"));
    items.at(11)->trigger();  // "o"
    QLineEdit* editor = openEditor(grid);
    ASSERT_NE(editor, nullptr);
    // The code brings its own blanks: "5" and " or " make five characters. The cursor stands
    // behind them, so the next key continues the expression as "5 or 7".
    EXPECT_EQ(editor->text(), QStringLiteral("5 or "));
    EXPECT_EQ(editor->cursorPosition(), 5);
    typeKeys(*editor, QStringLiteral("7"));
    // Empties the row used for the drop-down, so that the criteria below come from Empleado alone.
    grid.item(rowOf(grid, QStringLiteral("Nombres")), 1)->setText(QString());
    click(d, "BtnAceptar");
  }));
  EXPECT_EQ(call_.criterios, QStringLiteral(" where  (NM_VOREL.COD_EMPL=5 or 7)"));
}

// The field reference, not the label, is added behind what is already there, which allows
// comparisons between fields.
TEST_F(QbeDialogTest, DoubleClickOnTheExpressionAppendsTheFieldReference) {
  run([](QDialog& d) {
    auto& grid = control<QTableWidget>(d, "GrdQbe");
    const int row = rowOf(grid, QStringLiteral("Empleado"));
    grid.item(row, 1)->setText(QStringLiteral("> "));
    doubleClickCell(grid, row, 1);
    EXPECT_EQ(cell(grid, QStringLiteral("Empleado")), QStringLiteral("> COD_EMPL"));
    click(d, "BtnCancelar");
  });
}

// The calendar's answer: a day, or a cancel.
ui::ModalScript calendar(std::optional<QDate> day) {
  // The day is captured by value, because the script runs long after calendar() has returned.
  return [day](QDialog& c) {
    if (!day) {
      click(c, "BtnCancelar");
      return;
    }
    control<QCalendarWidget>(c, "MonthCalendar1").setSelectedDate(*day);
    click(c, "BtnAceptar");
  };
}

// One date picked in the calendar, with the expression before and after.
struct DateCase {
  const char* name;
  QString before;      // the row's expression before the double-click; empty: the placeholder
  // Matched against the captions in the format menu. With nullptr the format of the call stays in
  // force.
  const char* format;  // chosen in "Formato Fecha", or nullptr
  std::optional<QDate> day;
  QString after;
};

class QbeDatePickerTest : public QbeDialogTest, public ::testing::WithParamInterface<DateCase> {};

// The calendar opens while the dialog's own script is still running, so two scripts are nested:
// the double-click on the type column takes the one queued second.
TEST_P(QbeDatePickerTest, DoubleClickOnTheTypeOfADateRow) {
  const DateCase& c = GetParam();
  dialogs_->answerModal([&](QDialog& d) {
    auto& grid = control<QTableWidget>(d, "GrdQbe");
    const int row = rowOf(grid, QStringLiteral("Fecha Solicitud"));
    if (!c.before.isEmpty()) grid.item(row, 1)->setText(c.before);
    if (c.format != nullptr) {
      for (QAction* a : control<QMenu>(d, "PmnFormatoFecha").actions())
        if (a->text() == QLatin1String(c.format)) a->trigger();
    }
    doubleClickCell(grid, row, 2);
    EXPECT_EQ(cell(grid, QStringLiteral("Fecha Solicitud")), c.after);
    // A format chosen from the menu must also be the one the dialog reports, not just the one used
    // for this insertion.
    EXPECT_EQ(static_cast<TZQBE&>(d).FormatoFechaQBE(),
              c.format ? QLatin1String(c.format) : QLatin1String("dd/mm/yyyy"));
    // A double-click on the type of another row opens nothing.
    doubleClickCell(grid, rowOf(grid, QStringLiteral("Nombres")), 2);
    click(d, "BtnCancelar");
  });
  // Must be queued after the dialog's script, since scripts are handed out in the order the
  // windows open.
  dialogs_->answerModal(calendar(c.day));
  TZQBE dialog(&owner_);
  dialog.FboGn_LlamarQBE(call_);
}

// A date replaces the mask as it is, without quotes. Behind an expression it is appended with a
// blank and in quotes, so "between '01/01/2020' and" is completed to a usable range. After a
// cancel the mask is still there.
INSTANTIATE_TEST_SUITE_P(
    Dates, QbeDatePickerTest,
    ::testing::Values(DateCase{"PlaceholderReplaced", {}, nullptr, QDate(2020, 2, 1), QStringLiteral("01/02/2020")},
                      DateCase{"OtherFormat", {}, "yyyy-mmm-dd", QDate(2020, 2, 1), QStringLiteral("2020-feb-01")},
                      DateCase{"AppendedQuoted", QStringLiteral("between '01/01/2020' and"), nullptr,
                               QDate(2020, 1, 31), QStringLiteral("between '01/01/2020' and '31/01/2020'")},
                      DateCase{"CancelInsertsNothing", {}, nullptr, std::nullopt, QStringLiteral("dd/mm/yyyy")}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(QbeDialogTest, SearchSelectsTheFirstMatchingDescription) {
  run([](QDialog& d) {
    auto& grid = control<QTableWidget>(d, "GrdQbe");
    auto& search = control<QLineEdit>(d, "EdtBuscar");
    // Matches inside the description and ignores case: "soli" is found in "Fecha Solicitud". The
    // reference MOT_SOLI contains it too, but its description "Motivo" does not.
    typeKeys(search, QStringLiteral("soli"));
    EXPECT_EQ(grid.currentRow(), rowOf(grid, QStringLiteral("Fecha Solicitud")));
    EXPECT_EQ(grid.currentColumn(), 1);
    // Keys are added to what is in the box, so without this the second search would look for
    // "soliMOT".
    search.clear();
    typeKeys(search, QStringLiteral("MOT"));
    EXPECT_EQ(grid.currentRow(), rowOf(grid, QStringLiteral("Motivo")));
    click(d, "BtnCancelar");
  });
}

// Fills the grid, the status boxes and the biodata filter before clearing, so that leftovers of
// any of the three would be noticed.
TEST_F(QbeDialogTest, LimpiarClearsCriteriaAndFilters) {
  call_.PermiteFiltro = true;
  // One letter per status: A for "Activos", J for "Jubilados".
  call_.filtros.FStValorIndicador = QStringLiteral("AJ");
  call_.filtros.FBoFiltroAdicionalEmple = true;
  call_.filtros.biodata[0] = QStringLiteral("ANA");
  call_.campos[0].lStValoCampo = QStringLiteral("ANA");
  call_.campos[2].lStValoCampo = QStringLiteral("01/02/2020");
  run([](QDialog& d) {
    EXPECT_TRUE(control<QCheckBox>(d, "ChkJubilados").isChecked());
    EXPECT_EQ(control<QTableWidget>(d, "GrdBiodata").item(0, 1)->text(), QStringLiteral("ANA"));
    click(d, "BtnLimpiar");
    auto& grid = control<QTableWidget>(d, "GrdQbe");
    EXPECT_EQ(cell(grid, QStringLiteral("Nombres")), QString());
    // Clearing returns a date row to its mask, not to an empty cell.
    EXPECT_EQ(cell(grid, QStringLiteral("Fecha Solicitud")), QStringLiteral("dd/mm/yyyy"));
    for (const char* box : {"ChkActivos", "ChkJubilados", "ChkFiltroContr", "ChkFiltroEmple"})
      EXPECT_FALSE(control<QCheckBox>(d, box).isChecked()) << box;
    EXPECT_EQ(control<QTableWidget>(d, "GrdBiodata").item(0, 1)->text(), QString());
    // With its box unticked the biodata grid no longer takes input.
    EXPECT_FALSE(control<QTableWidget>(d, "GrdBiodata").isEnabled());
    click(d, "BtnCancelar");
  });
}

// Takes three fields through adding, changing direction, moving and removing, and then checks that
// the ORDER BY follows the list from top to bottom.
TEST_F(QbeDialogTest, OrderingList) {
  call_.FStTabla = QStringLiteral("NM_VOREL");
  ASSERT_TRUE(run([](QDialog& d) {
    auto& grid = control<QTableWidget>(d, "GrdQbe");
    auto& list = control<QListWidget>(d, "LstOrden");
    auto items = [&] {
      QStringList out;
      for (int i = 0; i < list.count(); ++i) out.append(list.item(i)->text());
      return out;
    };
    grid.setCurrentCell(rowOf(grid, QStringLiteral("Nombres")), 1);
    click(d, "RbtDesc");
    click(d, "BtnOrdenar");
    click(d, "BtnOrdenar");  // listed once
    click(d, "RbtAsc");      // rewrites the selected item
    // Any column of the row will do, as ordering looks at the current row. The direction stays at
    // ascending from the click before.
    grid.setCurrentCell(rowOf(grid, QStringLiteral("Empleado")), 0);
    click(d, "BtnOrdenar");
    grid.setCurrentCell(rowOf(grid, QStringLiteral("Motivo")), 0);
    click(d, "BtnOrdenar");
    EXPECT_EQ(items(), (QStringList{QStringLiteral("NOM_EMPL - ASC"), QStringLiteral("COD_EMPL - ASC"),
                                    QStringLiteral("MOT_SOLI - ASC")}));
    click(d, "RbtDesc");  // the selected one: MOT_SOLI
    // Starting from NOM_EMPL, COD_EMPL, MOT_SOLI, two steps bring MOT_SOLI to the top, and the
    // third changes nothing.
    click(d, "BtnSubir");
    click(d, "BtnSubir");
    click(d, "BtnSubir");  // stays first
    // Row 1 is now NOM_EMPL; one step down puts it behind COD_EMPL, at the end.
    list.setCurrentRow(1);
    click(d, "BtnBajar");
    click(d, "BtnBajar");  // stays last
    EXPECT_EQ(items(), (QStringList{QStringLiteral("MOT_SOLI - DESC"), QStringLiteral("COD_EMPL - ASC"),
                                    QStringLiteral("NOM_EMPL - ASC")}));
    // Removes COD_EMPL, which leaves MOT_SOLI descending and NOM_EMPL ascending for the ORDER BY.
    list.setCurrentRow(1);
    click(d, "BtnBorrarOrden");
    typeInRow(grid, QStringLiteral("Empleado"), QStringLiteral("5"));
    click(d, "BtnAceptar");
  }));
  EXPECT_EQ(call_.criterios,
            QStringLiteral(" where  (NM_VOREL.COD_EMPL=5) order by NM_VOREL.MOT_SOLI DESC,NM_VOREL.NOM_EMPL ASC"));
}

// Which tables the caller's query already joins, and which parts of the filter page are left to
// offer.
struct PageCase {
  const char* name;
  bool nmContr;
  bool biEmple;
  bool employeeField;
  bool pageShown;
  bool contractsShown;
  bool biodataShown;
  int biodataWidth;
};

class QbeFilterPageTest : public QbeDialogTest, public ::testing::WithParamInterface<PageCase> {};

// The filter page as a whole and the two tabs inside it are shown or hidden separately, so they
// are checked one by one.
TEST_P(QbeFilterPageTest, WhatThePageShows) {
  const PageCase& c = GetParam();
  call_.PermiteFiltro = true;
  call_.FBoNmContr = c.nmContr;
  call_.FBoBiEmple = c.biEmple;
  if (!c.employeeField) call_.campos.erase(call_.campos.begin() + 1);
  run([&](QDialog& d) {
    auto& pages = control<QTabWidget>(d, "PgcQbe");
    auto& filters = control<QTabWidget>(d, "PgcFiltros");
    EXPECT_EQ(pages.isTabVisible(1), c.pageShown);
    EXPECT_EQ(pages.tabText(1), QStringLiteral("Consultas"));
    EXPECT_EQ(filters.isTabVisible(0), c.contractsShown);
    EXPECT_EQ(filters.isTabVisible(1), c.biodataShown);
    // isHidden tells whether the box itself was hidden. isVisible would also be false just because
    // its page is not the current one.
    EXPECT_EQ(control<QGroupBox>(d, "GrpFiltro").isHidden(), !c.contractsShown);
    EXPECT_EQ(control<QTableWidget>(d, "GrdBiodata").columnWidth(1), c.biodataWidth);
    click(d, "BtnCancelar");
  });
}

// A tab disappears when its table is joined already. Without the employee field the whole page is
// hidden, except where the contracts are joined. The biodata value column grows from 188 to 400
// once the contracts are not shown.
INSTANTIATE_TEST_SUITE_P(Pages, QbeFilterPageTest,
                         ::testing::Values(PageCase{"Plain", false, false, true, true, true, true, 188},
                                           PageCase{"NoEmployeeField", false, false, false, false, true, true, 188},
                                           PageCase{"BiodataJoinedAlready", false, true, true, true, true, false, 188},
                                           PageCase{"ContractsJoinedAlready", true, false, false, true, false, true,
                                                    400}),
                         [](const auto& row) { return std::string(row.param.name); });

// Presets statuses and contract filters, adds a status and a biodata value in the dialog, and
// expects the old and the new to come back together.
TEST_F(QbeDialogTest, FilterPageHandsBackTheFilters) {
  call_.PermiteFiltro = true;
  call_.filtros.FStValorIndicador = QStringLiteral("BA");
  call_.filtros.FBoFiltroAdicionalContr = true;
  call_.filtros.contrato[1] = QStringLiteral("10");
  // The last of the 20 contract rows, so the values are carried over to the very end of the grid.
  call_.filtros.contrato[19] = QStringLiteral("01/02/2020");
  ASSERT_TRUE(run([](QDialog& d) {
    EXPECT_TRUE(control<QCheckBox>(d, "ChkActivos").isChecked());
    EXPECT_TRUE(control<QCheckBox>(d, "ChkBeneficiarios").isChecked());
    EXPECT_FALSE(control<QCheckBox>(d, "ChkInactivos").isChecked());
    auto& contracts = control<QTableWidget>(d, "GrdContratos");
    EXPECT_TRUE(contracts.isEnabled());
    EXPECT_EQ(contracts.rowCount(), 20);
    EXPECT_EQ(contracts.item(19, 0)->text(), QStringLiteral("Fecha de Contrato"));
    EXPECT_EQ(cell(contracts, QStringLiteral("Centro de Costo")), QStringLiteral("10"));
    control<QTabWidget>(d, "PgcQbe").setCurrentIndex(1);
    control<QCheckBox>(d, "ChkJubilados").setChecked(true);
    // Biodata: ticked and typed into; its grid opens for typing when ticked.
    auto& biodata = control<QTableWidget>(d, "GrdBiodata");
    // Nothing can be typed before the filter is ticked, so the order of the next steps matters.
    EXPECT_FALSE(biodata.isEnabled());
    control<QTabWidget>(d, "PgcFiltros").setCurrentIndex(1);
    control<QCheckBox>(d, "ChkFiltroEmple").setChecked(true);
    EXPECT_TRUE(biodata.isEnabled());
    typeInRow(biodata, QStringLiteral("Sexo"), QStringLiteral("F"));
    // The filter page has its own accept button, which must close the dialog and hand back the
    // results like "Aceptar".
    click(d, "BtnAceptarFiltro");
  }));
  // The letters come back in a fixed order, not in the order they were given or ticked: "BA" with
  // J added becomes "AJB".
  EXPECT_EQ(call_.filtros.FStValorIndicador, QStringLiteral("AJB"));
  EXPECT_TRUE(call_.filtros.FBoFiltroAdicionalContr);
  EXPECT_EQ(call_.filtros.contrato[1], QStringLiteral("10"));
  EXPECT_EQ(call_.filtros.contrato[19], QStringLiteral("01/02/2020"));
  EXPECT_TRUE(call_.filtros.FBoFiltroAdicionalEmple);
  // "Sexo" is the fifth biodata row, hence index 4.
  EXPECT_EQ(call_.filtros.biodata[4], QStringLiteral("F"));
  EXPECT_TRUE(messages().empty()) << "a filtered query is not questioned";
}

TEST_F(QbeDialogTest, AFilterTickedWithoutValuesIsTurnedOff) {
  call_.PermiteFiltro = true;
  call_.filtros.FBoFiltroAdicionalContr = true;
  // Blanks do not count as a value, although the cell is not empty.
  call_.filtros.contrato[0] = QStringLiteral("  ");
  // Ticked: "Aceptar" does not question the query.
  ASSERT_TRUE(typeAndAccept({}));
  // The tick was enough for the closing check, but without a value there is nothing to filter by,
  // so the flag comes back false and the blanks are dropped.
  EXPECT_FALSE(call_.filtros.FBoFiltroAdicionalContr);
  EXPECT_EQ(call_.filtros.contrato[0], QString());
  // The second round goes the other way: the value exists, the script ticks the box itself and
  // then overwrites the value with blanks. It ends through the filter page's button, so both ways
  // of accepting are covered.
  call_.filtros.contrato[0] = QStringLiteral("GER%");
  dialogs_->answerModal([](QDialog& d) {
    control<QTabWidget>(d, "PgcQbe").setCurrentIndex(1);
    control<QCheckBox>(d, "ChkFiltroContr").setChecked(true);
    typeInRow(control<QTableWidget>(d, "GrdContratos"), QStringLiteral("Cargo"), QStringLiteral("   "));
    click(d, "BtnAceptarFiltro");
  });
  TZQBE dialog(&owner_);
  ASSERT_TRUE(dialog.FboGn_LlamarQBE(call_));
  EXPECT_FALSE(call_.filtros.FBoFiltroAdicionalContr);
  EXPECT_EQ(call_.filtros.contrato[0], QString());
}

// The values go at the moment the box is unticked, not on accepting, and neither the flag nor the
// value may return to the call.
TEST_F(QbeDialogTest, UncheckingAFilterClearsItsValues) {
  call_.PermiteFiltro = true;
  call_.filtros.FBoFiltroAdicionalEmple = true;
  call_.filtros.biodata[0] = QStringLiteral("ANA");
  dialogs_->answerModal([](QDialog& d) {
    control<QCheckBox>(d, "ChkFiltroEmple").setChecked(false);
    EXPECT_EQ(control<QTableWidget>(d, "GrdBiodata").item(0, 1)->text(), QString());
    // With the filter gone the query would have no condition left, and "Aceptar" would ask about
    // it. A criterion avoids the question.
    typeInRow(control<QTableWidget>(d, "GrdQbe"), QStringLiteral("Nombres"), QStringLiteral("ANA"));
    click(d, "BtnAceptar");
  });
  TZQBE dialog(&owner_);
  ASSERT_TRUE(dialog.FboGn_LlamarQBE(call_));
  EXPECT_FALSE(call_.filtros.FBoFiltroAdicionalEmple);
  EXPECT_EQ(call_.filtros.biodata[0], QString());
}

}  // namespace
}  // namespace zentio::qbe::testing

namespace zentio::qbe::testing {
namespace {

// Has no Q_OBJECT, so Qt's meta-object calls it QWidget, and its own name can come only from the
// C++ type.
class TFrmPropietario : public QWidget {};

TEST_F(QbeDialogTest, SavedQueriesAreNamedAfterTheOwnersClass) {
  TFrmPropietario plain;
  EXPECT_EQ(TZQBE(&plain).nameOwner(), QStringLiteral("TFrmPropietario"));
  // owner_ is a plain QWidget, so here the className property has to win over the type.
  EXPECT_EQ(TZQBE(&owner_).nameOwner(), QStringLiteral("TFrmPrueba"));
}

// Enter pressed while a cell is being edited must do two things at once: take over the text and
// accept the dialog.
TEST_F(QbeDialogTest, EnterInTheCellEditorAccepts) {
  ASSERT_TRUE(run([](QDialog& d) {
    auto& grid = control<QTableWidget>(d, "GrdQbe");
    typeInRow(grid, QStringLiteral("Empleado"), QStringLiteral("7"));
    // typeInRow leaves the editor open, and the key goes to that editor instead of the grid or the
    // dialog.
    pressKey(*openEditor(grid), Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    // The dialog is already hidden, but it remains the active one until its call has ended.
    EXPECT_EQ(TZQBE::activo(), &d);
  }));
  // After run() the dialog no longer exists, so the pointer must have been cleared.
  EXPECT_EQ(TZQBE::activo(), nullptr);
  EXPECT_EQ(call_.criterios, QStringLiteral(" where  (NM_VOREL.COD_EMPL=7)"));
}

}  // namespace
}  // namespace zentio::qbe::testing
