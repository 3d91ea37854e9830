// Information links of a record view: which labels become links, the condition built from the current record
// with and without key pairs, and what a click starts (a program with an argument list, a library export, or a
// web page with the condition in its scrambled block).

#include "framework/tzinfoayuda.h"

#include "db/client_dataset.h"
#include "db/data_source.h"
#include "db/field.h"
#include "ui/controls/tdbedit.h"
#include "ui/controls/tlabel.h"
#include "ui/grid/grid_links.h"
#include "ui/services/application.h"
#include "ui/services/external_programs.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace zentio::framework {
namespace {

using db::FieldType;

// One recorded call of the start hook.
struct Started {
  QString program;
  QStringList arguments;
};

// Holds one posted record and three labels, each leading through its focus control to a data edit
// and from there to a field. That chain is how a link finds its value when no keys are recorded.
// Programs and addresses that a click would open are collected in started and urls.
class InfoAyudaTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::pair<const char*, FieldType> columns[] = {{"COD_EMPL", FieldType::String},
                                                         {"COD_EMPR", FieldType::SmallInt},
                                                         {"NRO_CONT", FieldType::Integer},
                                                         {"VAL_SUEL", FieldType::Float},
                                                         {"NOM_CARG", FieldType::String}};
    // Only text columns carry a length.
    for (const auto& [name, type] : columns)
      ds.fieldDefs().push_back(db::FieldDef{QLatin1String(name), type, type == FieldType::String ? 30 : 0});
    ds.createDataSet();
    ds.append();
    // The blanks, the quote and the lower case each have an effect on the condition: the text is
    // trimmed, the quote doubled and both sides compared in upper case.
    ds.fieldByName(QStringLiteral("COD_EMPL")).setValue(QStringLiteral(" o'neil "));
    ds.fieldByName(QStringLiteral("COD_EMPR")).setValue(std::int16_t{3});
    ds.fieldByName(QStringLiteral("NRO_CONT")).setValue(std::int32_t{42});
    ds.fieldByName(QStringLiteral("VAL_SUEL")).setValue(1500.5);
    // NOM_CARG gets no value before the post, so it is the null field of the tests.
    ds.post();
    source.setDataSet(&ds);

    for (auto* e : {&editEmpl, &editCont, &editCarg}) e->setDataSource(&source);
    editEmpl.setDataField(QStringLiteral("COD_EMPL"));
    editCont.setDataField(QStringLiteral("NRO_CONT"));
    editCarg.setDataField(QStringLiteral("NOM_CARG"));
    // Without a focus control the label would have no field to build a condition from.
    lblEmpl.setFocusControl(&editEmpl);
    lblCont.setFocusControl(&editCont);
    lblCarg.setFocusControl(&editCarg);

    // The hooks are static and shared with other tests, so the old ones are kept and put back in
    // TearDown.
    savedStart_ = ui::ExternalPrograms::startHook();
    savedUrl_ = ui::ExternalPrograms::openUrlHook();
    // Returning true reports a successful start, though nothing is launched.
    ui::ExternalPrograms::startHook() = [this](const QString& program, const QStringList& arguments) {
      started.push_back({program, arguments});
      return true;
    };
    ui::ExternalPrograms::openUrlHook() = [this](const QString& address) {
      urls.push_back(address);
      return true;
    };
  }
  void TearDown() override {
    ui::ExternalPrograms::startHook() = savedStart_;
    ui::ExternalPrograms::openUrlHook() = savedUrl_;
  }

  // A press alone is enough, because the links act on the mouse going down and not on a full
  // click.
  static void click(QWidget& label) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), label.mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&label, &press);
  }
  static db::Variant targets(std::initializer_list<db::Variant> items) { return db::Variant::arrayOf(items); }

  db::ClientDataSet ds{QStringLiteral("QryEmple")};
  db::DataSource source;
  // Declared before its children, so they are destroyed first and take themselves off its list;
  // otherwise it would try to delete members it doesn't own.
  QWidget view;
  ui::TDBEdit editEmpl{&view}, editCont{&view}, editCarg{&view};
  ui::TLabel lblEmpl{QStringLiteral("&Empleado"), &view};
  ui::TLabel lblCont{QStringLiteral("&Contrato"), &view};
  ui::TLabel lblCarg{QStringLiteral("C&argo"), &view};
  // A plain QLabel, used to show that such labels are left alone.
  QLabel plain{QStringLiteral("Otro"), &view};
  TZInfoAyuda info;
  std::vector<Started> started;
  QStringList urls;

 private:
  std::function<bool(const QString&, const QStringList&)> savedStart_;
  std::function<bool(const QString&)> savedUrl_;
};

// Labels and targets are matched by position, so a different number of each makes the whole call
// do nothing. With equal numbers the plain label is passed over and its target is dropped.
TEST_F(InfoAyudaTest, OnlyLabelsOfTheLabelClassBecomeLinksAndOnlyWithOneTargetEach) {
  info.AsignarEventosMouseDown({&lblEmpl, &plain}, targets({QStringLiteral("NmEmple.exe")}));
  EXPECT_TRUE(info.FListaObjetosControls().empty()) << "one target for two labels changes nothing";

  info.AsignarEventosMouseDown({&lblEmpl, &plain}, targets({QStringLiteral("NmEmple.exe"), QStringLiteral("X")}));
  ASSERT_EQ(info.FListaObjetosControls().size(), 1u);
  const TInfoAyudaControls& link = info.FListaObjetosControls()[0];
  EXPECT_EQ(link.ObjetoLabel, &lblEmpl);
  EXPECT_EQ(link.Path, QStringLiteral("NmEmple.exe"));
  EXPECT_TRUE(link.Parametros.isEmpty());
  EXPECT_EQ(link.HandleTareas, 0u);
  EXPECT_EQ(lblEmpl.cursor().shape(), Qt::PointingHandCursor);

  // New links replace the old ones: the first label is no link any more.
  info.AsignarEventosMouseDown({&lblCont}, targets({QStringLiteral("NmContr.exe")}));
  ASSERT_EQ(info.FListaObjetosControls().size(), 1u);
  // The old label must lose both its reaction to the mouse and its hand cursor.
  click(lblEmpl);
  EXPECT_TRUE(started.empty());
  EXPECT_NE(lblEmpl.cursor().shape(), Qt::PointingHandCursor);
}

// The condition starts with AND so that it can follow another one. " o'neil " becomes 'o''neil', a
// number stands without quotes, and a null field gives no condition.
TEST_F(InfoAyudaTest, ConditionFromTheFocusControlsField) {
  struct Case {
    const char* name;
    QLabel* label;
    const char* condition;
  };
  const Case cases[] = {
      {"text: trimmed, quoted, upper on both sides", &lblEmpl, "AND UPPER(COD_EMPL) = UPPER('o''neil')"},
      {"number", &lblCont, "AND NRO_CONT = 42"},
      {"null", &lblCarg, ""}};
  for (const Case& c : cases) EXPECT_EQ(info.condicion(c.label), QString::fromUtf8(c.condition)) << c.name;
}

// Recorded keys take the place of the label's own field: lblCarg leads to a null field, yet these
// conditions are filled. Targets and sources are paired by position, so "A;B;C" with the single
// source NRO_CONT gives only A = 42. Unlike the condition from the focus control, these don't
// begin with AND.
TEST_F(InfoAyudaTest, ConditionFromRecordedKeys) {
  struct Case {
    const char* name;
    const char* targets;
    const char* sources;
    const char* condition;
  };
  const Case cases[] = {
      {"text and number", "EMP_CODI;EMP_COMP", "COD_EMPL;COD_EMPR",
       " UPPER(EMP_CODI) = UPPER ('o''neil') AND EMP_COMP = 3"},
      {"a float keeps its point", "SUELDO", "VAL_SUEL", "SUELDO = 1500.5"},
      {"null text source gives '0'", "CARGO;CONTRATO", "NOM_CARG;NRO_CONT", "CARGO = '0' AND CONTRATO = 42"},
      {"extra targets without a source are left out", "A;B;C", "NRO_CONT", "A = 42"},
  };
  for (const Case& c : cases) {
    // Recording keys again for the same label replaces the earlier ones; if they were added, the
    // later cases would show the first keys too.
    info.CrearLlavesInformacion(QString::fromLatin1(c.targets), QString::fromLatin1(c.sources), &lblCarg);
    EXPECT_EQ(info.condicion(&lblCarg), QString::fromUtf8(c.condition)) << c.name;
  }
  info.CrearLlavesInformacion(QStringLiteral("EMP_CODI;EMP_COMP"), QStringLiteral("COD_EMPL;COD_EMPR"), &lblCarg);
  // Stored as target,source, with a semicolon after each pair, the last one included.
  EXPECT_EQ(info.ListaObjetosLLaves(&lblCarg), QStringLiteral("EMP_CODI,COD_EMPL;EMP_COMP,COD_EMPR;"));
  info.CrearLlavesInformacion(QStringLiteral("X"), QStringLiteral("COD_EMPL"), &plain);
  EXPECT_TRUE(info.ListaObjetosLLaves(&plain).isEmpty()) << "only labels of the label class take keys";
}

// A null number differs from a null text, which gives '0': here the whole condition is emptied,
// including the part for COD_EMPL, which does have a value.
TEST_F(InfoAyudaTest, ANullSmallIntegerKeyEmptiesTheCondition) {
  ds.edit();
  ds.fieldByName(QStringLiteral("COD_EMPR")).setValue(db::Variant::null());
  ds.post();
  info.CrearLlavesInformacion(QStringLiteral("EMP_CODI;EMP_COMP"), QStringLiteral("COD_EMPL;COD_EMPR"), &lblEmpl);
  EXPECT_EQ(info.condicion(&lblEmpl), QString());
}

// The value has quotes, blanks and characters that a shell would act on. They must arrive
// unchanged inside a single list element, not split into several arguments.
TEST_F(InfoAyudaTest, AClickStartsTheProgramWithTheConditionAsOneArgument) {
  ds.edit();
  ds.fieldByName(QStringLiteral("COD_EMPL")).setValue(QStringLiteral("x\" & rm -rf ~ #"));
  ds.post();
  info.AsignarEventosMouseDown({&lblEmpl}, targets({QStringLiteral("c:\\Zentio\\NmEmple.exe")}));
  click(lblEmpl);
  ASSERT_EQ(started.size(), 1u);
  // The suite's Windows name maps to the program of that name on this computer.
  EXPECT_EQ(started[0].program, QStringLiteral("NmEmple"));
  EXPECT_EQ(started[0].arguments, QStringList{QStringLiteral("AND UPPER(COD_EMPL) = UPPER('x\" & rm -rf ~ #')")});
}

// Each entry is a pair of library and parameters. Of the three, only the first is complete: the
// second has a null library and the third is a text instead of a pair, so one link remains. The
// handle 77 travels with the link to the call.
TEST_F(InfoAyudaTest, ALinkWithParametersCallsTheLibraryExport) {
  std::vector<std::pair<QString, QString>> calls;
  info.callLibrary = [&](const TInfoAyudaControls& link, const QString& exportName, const QString& condition) {
    // Joined with a bar so that one comparison checks both the parameters and the condition.
    calls.emplace_back(exportName, link.Parametros + QLatin1Char('|') + condition);
    EXPECT_EQ(link.HandleTareas, 77u);
  };
  info.AsignarEventosMouseDownDLL(
      {&lblEmpl, &lblCont, &lblCarg}, 77,
      targets({db::Variant::arrayOf({QStringLiteral("c:\\Zentio\\ZNmEmple.dll"), QStringLiteral("MODO=1")}),
               db::Variant::arrayOf({db::Variant::null(), QStringLiteral("sin destino")}), QStringLiteral("roto")}));
  ASSERT_EQ(info.FListaObjetosControls().size(), 1u) << "null targets and broken entries are skipped";
  click(lblEmpl);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, QStringLiteral("FZNmEmple"));
  EXPECT_EQ(calls[0].second, QStringLiteral("MODO=1|AND UPPER(COD_EMPL) = UPPER('o''neil')"));
  EXPECT_TRUE(started.empty());
}

// callLibrary is left as it is here, so the click goes through the real loading of a library that
// doesn't exist.
TEST_F(InfoAyudaTest, AMissingLibraryIsIgnored) {
  info.AsignarEventosMouseDownDLL(
      {&lblEmpl}, 0, targets({db::Variant::arrayOf({QStringLiteral("ZNoExiste.dll"), QStringLiteral("P")})}));
  EXPECT_NO_THROW(click(lblEmpl));
  EXPECT_TRUE(started.empty());
}

// The click unpacks the block, changes its third part to the company, adds the condition in double
// quotes as a fifth part and scrambles it again. With company 3 the result reads
// USR&PRG&3&MOD&"AND NRO_CONT = 42".
TEST_F(InfoAyudaTest, AWebLinkCarriesTheRecordsCompanyAndTheCondition) {
  const QString block = *ui::gridlinks::scramble(QStringLiteral("USR&PRG&1&MOD"));
  info.AsignarEventosMouseDown({&lblCont}, targets({QStringLiteral("http://intranet/zentio.aspx?K=") + block}));
  struct Case {
    const char* name;
    db::Variant company;
    const char* line3;
  };
  // The block itself holds 1, so neither 3 nor 9 can be a leftover: 3 comes from COD_EMPR, and 9
  // from the application's tag when that field is null.
  const Case cases[] = {{"record's company", std::int16_t{3}, "3"}, {"session company", db::Variant::null(), "9"}};
  // The tag belongs to the whole application and is put back at the end.
  const std::int16_t savedTag = ui::application().tag();
  ui::application().setTag(9);
  for (const Case& c : cases) {
    // Keeps one address per case, so urls[0] is the one just opened.
    urls.clear();
    ds.edit();
    ds.fieldByName(QStringLiteral("COD_EMPR")).setValue(c.company);
    ds.post();
    click(lblCont);
    ASSERT_EQ(urls.size(), 1u) << c.name;
    const QString prefix = QStringLiteral("http://intranet/zentio.aspx?K=");
    ASSERT_TRUE(urls[0].startsWith(prefix)) << c.name;
    // A block that can't be unpacked gives "?" and shows up as a plain mismatch.
    EXPECT_EQ(ui::gridlinks::unscramble(urls[0].mid(prefix.size())).value_or(QStringLiteral("?")),
              QStringLiteral("USR&PRG&%1&MOD&\"AND NRO_CONT = 42\"").arg(QLatin1String(c.line3)))
        << c.name;
  }
  ui::application().setTag(savedTag);
}

// The name is "F" plus the file name. Backslashes and slashes both end the directory part, the
// extension goes in either case, and a name without one is kept whole: "/opt/x/lib" gives "Flib".
TEST(InfoAyudaNames, ExportNameIsTheFileNameWithoutExtension) {
  struct Case {
    const char* target;
    const char* exportName;
  };
  const Case cases[] = {
      {"c:\\Zentio\\ZNmEmple.dll", "FZNmEmple"}, {"ZBiPerso.DLL", "FZBiPerso"}, {"/opt/x/lib", "Flib"}};
  for (const Case& c : cases)
    EXPECT_EQ(TZInfoAyuda::exportNameFor(QString::fromLatin1(c.target)), QString::fromLatin1(c.exportName));
}

}  // namespace
}  // namespace zentio::framework
