// The form ancestor's services: remote functions against the real server, the parameter dictionary, the state
// guard, the export registrations, the option dialog and the control helpers.

#include "data_server_fixture.h"

#include "support/error_message.h"

#include "data/forms/tfrmcliancestro.h"
#include "data/tzlistcomponents.h"
#include "db/client_dataset.h"
#include "ui/services/scripted_dialogs.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

namespace zentio::data::testing {
namespace {

// Keeps the requests the calls send, handing them on.
class RecordingDispatch : public AppServerDispatch {
 public:
  // With a null `real` no server is needed: the class answers by itself with the given variant and
  // a fixed status.
  explicit RecordingDispatch(AppServerDispatch* real, db::Variant answer = {})
      : real_(real), answer_(std::move(answer)) {}
  // Records before forwarding, so a call that throws in the real connection still leaves its
  // request to inspect. args[0] carries the request and args[1] receives the answer; in the
  // serverless case args[1] is assigned by index, so the caller must already have made room for
  // it.
  db::Variant call(const QString& method, std::vector<db::Variant>& args) override {
    methods.push_back(method);
    requests.push_back(args.at(0));
    if (real_) return real_->call(method, args);
    args[1] = answer_;
    // A status other than the 0 and 1 the server tests expect, so a test can tell that the value
    // was passed through and not made up by the code under test.
    return db::Variant(7);
  }
  std::vector<QString> methods;
  std::vector<db::Variant> requests;

 private:
  AppServerDispatch* real_;
  db::Variant answer_;
};

using RemoteFunctionTest = DataServerTest;

TEST_P(RemoteFunctionTest, ACallWithoutInputsSendsOnlyTheNameAndAOneElementAnswerGivesNoOutputs) {
  auto c = loggedIn(QStringLiteral("ANA"), QStringLiteral("all"));
  RecordingDispatch dispatch(c.get());
  // Both out-parameters start with leftovers, so the checks below prove that the call overwrites
  // them.
  db::Variant outputs = QStringLiteral("stale");
  QString error = QStringLiteral("stale");
  const int status =
      TFrmCliAncestro::ExecRemoteFunctionTS(&dispatch, QStringLiteral("NoExiste"), db::Variant(), outputs, error);
  ASSERT_EQ(dispatch.requests.size(), 1u);
  EXPECT_EQ(dispatch.methods[0], QStringLiteral("Generic"));
  // The empty variant given as inputs adds no element: the request is an array holding just the
  // name.
  EXPECT_EQ(dispatch.requests[0], db::Variant::arrayOf({QStringLiteral("NoExiste")}));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(error, QStringLiteral("La función remota 'NoExiste' no existe"));
  // No outputs means an array of length zero, not an empty variant. The failed connection further
  // down is the case that leaves an empty variant.
  ASSERT_TRUE(outputs.isArray());
  EXPECT_EQ(outputs.count(), 0);
}

TEST_P(RemoteFunctionTest, InputsFollowTheNameAndOutputsFollowTheErrorText) {
  auto c = loggedIn(QStringLiteral("ANA"), QStringLiteral("all"));
  TFrmCliAncestro form;
  db::Variant outputs;
  QString error;
  // Goes through the member function, while the other tests call the static one directly; both
  // take the dispatch, the name, the inputs and the two out-parameters.
  const int status = form.ExecRemoteFunction(c.get(), QStringLiteral("LeerArchivoIni"),
                                             db::Variant::arrayOf({std::int16_t{1}}), outputs, error);
  EXPECT_EQ(status, 0) << error.toStdString();
  EXPECT_EQ(error, QString());
  ASSERT_TRUE(outputs.isArray());
  EXPECT_EQ(outputs.count(), 1);
  // Just the kind is checked, because the text itself comes from the server's side.
  EXPECT_EQ(outputs.at(0).kind(), db::Variant::Kind::Text);
}

TEST_P(RemoteFunctionTest, AConnectionThatFailsGivesStatusOneAndTheCallersText) {
  SDCOMConnection c;
  // A loopback port picked as free has nobody listening, so the call fails while connecting and no
  // server has to be started.
  c.setComputerName(QStringLiteral("127.0.0.1:%1").arg(freeLoopbackPort()));
  c.setServerGUID(QString::fromLatin1(server::kServerClassId));
  c.setServerName(QString::fromLatin1(server::kServerProgId));
  db::Variant outputs;
  QString error;
  const int status =
      TFrmCliAncestro::ExecRemoteFunctionTS(&c, QStringLiteral("Leer'Ini"), db::Variant(), outputs, error);
  EXPECT_EQ(status, 1);
  // The quote inside the function name comes back doubled, Leer'Ini as 'Leer''Ini'. The comparison
  // stops after the last line breaks, so whatever detail follows them may vary.
  const QString head = QStringLiteral(
      "Error al llamar la función remota 'Leer''Ini'\r\nError: SDCOM DCOMCnction. "
      "Non successful connection Server!\r\r");
  EXPECT_TRUE(error.startsWith(head)) << error.toStdString();
  EXPECT_TRUE(outputs.isEmpty());
}

// Runs the TEST_P cases above once per engine; the lambda puts the engine's name into the test
// name, so a failure shows which database it came from.
INSTANTIATE_TEST_SUITE_P(Engines, RemoteFunctionTest,
                         ::testing::Values(server::testing::TestEngine::Sqlite, server::testing::TestEngine::Postgres),
                         [](const auto& row) { return server::testing::engineName(row.param); });

TEST(RemoteFunction, AnAnswerThatIsNotAnArrayGivesNoOutputsNoTextAndTheStatus) {
  RecordingDispatch dispatch(nullptr, db::Variant(QStringLiteral("no es un arreglo")));
  db::Variant outputs;
  QString error = QStringLiteral("stale");
  // The answer is a plain text instead of an array: the status 7 still comes back, the old error
  // text is cleared and the outputs become a zero-length array.
  EXPECT_EQ(TFrmCliAncestro::ExecRemoteFunctionTS(&dispatch, QStringLiteral("F"), db::Variant::arrayOf({1, 2}), outputs,
                                                  error),
            7);
  // The inputs are spread out behind the name, giving three elements, and not nested as one array
  // in second place.
  EXPECT_EQ(dispatch.requests[0], db::Variant::arrayOf({QStringLiteral("F"), 1, 2}));
  EXPECT_EQ(error, QString());
  ASSERT_TRUE(outputs.isArray());
  EXPECT_EQ(outputs.count(), 0);
}

// ---- parameters and state ----

TEST(ObtenerDiccParams, TypeCodesFollowTheParametersFieldTypes) {
  struct Case {
    db::FieldType type;
    std::int16_t code;
  };
  // Types without a code of their own fall back to 12. That includes some with close relatives in
  // the table: FixedChar does not share String's 256, nor Currency Float's 5, nor LargeInt
  // Integer's 3. The three date and time types share 7.
  const Case cases[] = {{db::FieldType::String, 256},   {db::FieldType::WideString, 256}, {db::FieldType::SmallInt, 2},
                        {db::FieldType::Integer, 3},    {db::FieldType::Boolean, 11},     {db::FieldType::Float, 5},
                        {db::FieldType::Date, 7},       {db::FieldType::Time, 7},         {db::FieldType::DateTime, 7},
                        {db::FieldType::FixedChar, 12}, {db::FieldType::LargeInt, 12},    {db::FieldType::Currency, 12},
                        {db::FieldType::Memo, 12},      {db::FieldType::Unknown, 12}};
  db::ClientDataSet qry;
  // Values go in as the parameter's own type, so that assigning them does not retype an untyped parameter.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The name carries the row number, P0 for the first case, so the second loop can find each
    // entry by name without relying on the dictionary's order.
    db::Param& p = qry.params().add(QStringLiteral("P%1").arg(i), cases[i].type);
    if (cases[i].type != db::FieldType::Unknown) p.setValue(static_cast<std::int32_t>(i));
  }
  std::unique_ptr<TZDiccParams> dictionary;
  TFrmCliAncestro::ObtenerDiccParams(qry, dictionary);
  ASSERT_TRUE(dictionary);
  ASSERT_EQ(dictionary->size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const TZParams& p = dictionary->at(QStringLiteral("P%1").arg(i));
    EXPECT_EQ(p.TIP_DATO, cases[i].code) << db::fieldTypeName(cases[i].type);
    if (cases[i].type != db::FieldType::Unknown) {
      // The value must equal the integer that was set, whatever the declared type: the type
      // decides TIP_DATO and leaves VAL_PARA alone. The Unknown row got no value, so it has none
      // to compare.
      EXPECT_EQ(p.VAL_PARA, db::Variant(static_cast<std::int32_t>(i)));
    }
  }
}

TEST(ObtenerDiccParams, ADatasetWithoutParametersLeavesNoDictionary) {
  db::ClientDataSet qry;
  // Starts with an existing dictionary, because a null pointer afterwards then shows that the call
  // released it and did not merely leave it untouched.
  auto dictionary = std::make_unique<TZDiccParams>();
  TFrmCliAncestro::ObtenerDiccParams(qry, dictionary);
  EXPECT_EQ(dictionary, nullptr);
}

TEST(ValidarDtsState, EditAndInsertAreRefusedWithTheMessage) {
  db::ClientDataSet cds;
  cds.addField(QStringLiteral("A"), db::FieldType::Integer);
  cds.createDataSet();
  // A freshly created dataset is open but not being changed, so it passes the guard.
  EXPECT_NO_THROW(TFrmCliAncestro::ValidarDtsState(cds));
  cds.insert();
  zentio::support::errorMessage<ZentioException>(
      [&] { TFrmCliAncestro::ValidarDtsState(cds); },
      [&](const ZentioException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Hay cambios pendientes que deben ser aplicados y/o cancelados antes de "
                                              "continuar. Valide por favor."));
      });
  cds.fieldByName(QStringLiteral("A")).setValue(1);
  // Posting ends the insertion, so the refusal after edit() below is due to the edit state and not
  // to the earlier insert.
  cds.post();
  cds.edit();
  EXPECT_THROW(TFrmCliAncestro::ValidarDtsState(cds), ZentioException);
}

// ---- registries ----

TEST(TZDatasetToExportList, OneItemPerDatasetTitlesTrimmedAfterTheExtraOnes) {
  db::ClientDataSet first;
  first.setCommandText(QStringLiteral("  SELECT * FROM NM_VOREL \r\n"));
  db::ClientDataSet second;
  TFrmCliAncestro::ExportarConDetalle_Agregar(&first, QStringLiteral("  Solicitudes "));
  // A second registration of the same dataset is ignored, title included: the count stays at 2 and
  // "Otra vez" is missing from the titles below.
  TFrmCliAncestro::ExportarConDetalle_Agregar(&first, QStringLiteral("Otra vez"));
  TFrmCliAncestro::ExportarConDetalle_Agregar(&second, QStringLiteral("Notas"));
  // The list is one shared instance, so the count below relies on no earlier test having left
  // entries in it.
  TZDatasetToExportList* list = TZDatasetToExportList::instance();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Items(0).SQLInicial, QStringLiteral("SELECT * FROM NM_VOREL"));
  // The extra titles come first and the registered ones follow in order of registration. All are
  // trimmed, and the blank extra title is dropped, which leaves three out of four.
  EXPECT_EQ(list->Titulos({QStringLiteral(" Principal "), QStringLiteral("  ")}),
            (QStringList{QStringLiteral("Principal"), QStringLiteral("Solicitudes"), QStringLiteral("Notas")}));
  TFrmCliAncestro::ExportarConDetalle_Eliminar(&first);
  // Removing a dataset that is no longer registered does nothing; the other entry merely moves up
  // to index 0.
  TFrmCliAncestro::ExportarConDetalle_Eliminar(&first);
  EXPECT_EQ(list->IndexOf(&first), -1);
  EXPECT_EQ(list->IndexOf(&second), 0);
  // `second` is still registered here and is a local variable, so its entry has to leave the
  // shared list before the test ends.
  list->Clear();
}

TEST(TZListComponents, ItemsAreFoundByTrimmedNameInAnyCaseSkippingEmptySlots) {
  TZListComponents list;
  // The null entry takes slot 0, ahead of the named one, so a search by name has to step over it.
  list.Add(nullptr);
  const int index = list.Add();
  // The stored name has a leading space and the sought one a trailing space and other letter case,
  // so both sides must be trimmed before comparing.
  list.Item(index)->setObjectName(QStringLiteral(" ZLngDefiZentio"));
  EXPECT_EQ(list.ItemByName(QStringLiteral("zlngdefizentio ")), list.Item(index));
  EXPECT_EQ(list.ItemByName(QStringLiteral("Otro")), nullptr);
  EXPECT_TRUE(list.ItemIs<QObject>(QStringLiteral("ZLNGDEFIZENTIO")));
  // A matching name is not enough: ItemIs also checks the class, and this component is a QObject
  // but no QWidget. For the empty slot 0 the answer is false even for QObject.
  EXPECT_FALSE(list.ItemIs<QWidget>(QStringLiteral("ZLNGDEFIZENTIO")));
  EXPECT_FALSE(list.ItemIs<QObject>(0));
}

// ---- option selection ----

TEST(InputOptionSelect, GeometryFollowsTheTextsAndOkAnswersTheChosenIndex) {
  TFrmCliAncestro form;
  form.resize(800, 600);
  ui::ScopedScriptedDialogs dialogs;
  const QString longOption = QStringLiteral("Una opción con un texto bastante más largo que el grupo");
  // The answer has to be in place before InputOptionSelect is called, since that call does not
  // return until the modal dialog is closed. The lambda runs while the dialog is open.
  dialogs->answerModal([&](QDialog& dialog) {
    EXPECT_EQ(dialog.objectName(), QStringLiteral("dlgInputSelect"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Exportar"));
    auto* group = dialog.findChild<QGroupBox*>(QStringLiteral("rdgTipSele"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), QStringLiteral("Seleccione una opción"));
    const QFontMetrics metrics(dialog.font());
    // The expected width is measured with the dialog's own font, because the text's width depends
    // on the fonts of the machine. The group is as wide as the longest option plus 32, and at
    // least 185.
    const int width = std::max(185, metrics.horizontalAdvance(longOption) + 32);
    EXPECT_EQ(group->geometry(), QRect(8, 8, width, 3 * 28));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("btnOk"));
    auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("btnCancel"));
    EXPECT_EQ(ok->geometry(), QRect(8 + width + 8, 8, 75, 25));
    // 41 is the top of the first button plus its height and a gap: 8 + 25 + 8.
    EXPECT_EQ(cancel->geometry(), QRect(8 + width + 8, 41, 75, 25));
    EXPECT_EQ(ok->text(), QStringLiteral("Aceptar"));
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancelar"));
    // Across, 24 is three gaps of 8 around the group and the button. Down, three options need 8 +
    // 84 + 8 = 100, so here the minimum of 102 decides the height.
    EXPECT_EQ(dialog.size(), QSize(std::max(287, width + 75 + 24), std::max(102, 8 + 84 + 8)));
    const auto radios = group->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 3);
    EXPECT_TRUE(radios[1]->isChecked()) << "the default index";
    EXPECT_EQ(radios[2]->text(), longOption);
    // Picks index 2, not the preselected 1, so the result must come from the user's choice and not
    // from the default.
    radios[2]->setChecked(true);
    ok->click();
  });
  // The window title and the options are given with blanks around them to show the trimming. The
  // empty prompt is what brings up the standard group title checked above.
  EXPECT_EQ(
      form.InputOptionSelect(QStringLiteral(" Exportar "),
                             {QStringLiteral(" Solicitudes "), QStringLiteral("Notas"), longOption}, QString(), 1),
      2);
}

TEST(InputOptionSelect, CancelAndTheCloseBoxAnswerMinusOne) {
  TFrmCliAncestro form;
  ui::ScopedScriptedDialogs dialogs;
  // Two answers are queued and used in order, one for each call below: the first presses Cancel,
  // the second closes the window without touching a button.
  dialogs->answerModal([](QDialog& dialog) {
    EXPECT_EQ(dialog.findChild<QGroupBox*>(QStringLiteral("rdgTipSele"))->title(), QStringLiteral("Elija"));
    dialog.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
  });
  dialogs->answerModal([](QDialog& dialog) { dialog.close(); });
  EXPECT_EQ(form.InputOptionSelect(QStringLiteral("X"), {QStringLiteral("A")}, QStringLiteral(" Elija "), 0), -1);
  EXPECT_EQ(form.InputOptionSelect(QStringLiteral("X"), {QStringLiteral("A")}, QString(), 0), -1);
}

// ---- control helpers ----

TEST(PropagateEnable, ChildrenFirstColoursUnlessNoColour) {
  QWidget panel;
  auto* inner = new QWidget(&panel);
  // The edit sits two levels below the panel, so it is reached only if the helper descends into
  // children of children.
  auto* edit = new QLineEdit(inner);
  auto* button = new QPushButton(&panel);
  TFrmCliAncestro::PropagateEnable(&panel, false, Qt::white, Qt::lightGray);
  EXPECT_FALSE(edit->isEnabled());
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(edit->palette().color(edit->backgroundRole()), QColor(Qt::lightGray));
  const QColor before = edit->palette().color(edit->backgroundRole());
  // The overload for several controls. clNone stands in the place of the enabled colour, so the
  // edit is enabled again but keeps the grey it got when it was disabled.
  TFrmCliAncestro::PropagateEnable(std::vector<QWidget*>{&panel}, true, clNone, Qt::lightGray);
  EXPECT_TRUE(edit->isEnabled());
  EXPECT_EQ(edit->palette().color(edit->backgroundRole()), before) << "clNone keeps the colour";
}

TEST(SetPageControlTab, HiddenTabsKeepTheChosenPageActive) {
  QTabWidget pages;
  for (int i = 0; i < 3; ++i) pages.addTab(new QWidget, QStringLiteral("P%1").arg(i));
  TFrmCliAncestro::SetPageControlTab(&pages, 2, true, false);
  EXPECT_EQ(pages.currentIndex(), 2);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(pages.isTabVisible(i));
  // With three pages, index 7 cannot be selected, so page 2 stays current. The flags still take
  // effect: the tab hidden by the first call is visible again.
  TFrmCliAncestro::SetPageControlTab(&pages, 7, false, true);
  EXPECT_EQ(pages.currentIndex(), 2) << "an index beyond the pages changes nothing";
  EXPECT_TRUE(pages.isTabVisible(2));
}

TEST(CenterControl, HalvesAreTruncated) {
  QWidget parent;
  parent.resize(101, 51);
  QWidget child(&parent);
  child.setGeometry(0, 0, 30, 11);
  TFrmCliAncestro::CenterControl(&child, &parent, false);
  // Both halves drop their fraction: 101 / 2 gives 50 and 30 / 2 gives 15, so x is 35. With false
  // as the last argument the vertical position stays at 0.
  EXPECT_EQ(child.pos(), QPoint(50 - 15, 0));
  TFrmCliAncestro::CenterControl(&child, &parent, true);
  // True centres vertically as well: 51 / 2 gives 25 and 11 / 2 gives 5, so y is 20.
  EXPECT_EQ(child.pos(), QPoint(35, 25 - 5));
}

TEST(CopyFromTo, MarkersAndTheTextEnds) {
  struct Case {
    const char* s;
    const char* a;
    const char* b;
    bool include;
    const char* result;
  };
  // [BOF] and [EOF] stand for the two ends of the text and are not searched for, so they add
  // nothing to the result even when the markers are included. "[a]" to "[EOF]" with markers gives
  // "[a]dos[b] tres". A start marker that does not occur, such as "x" in "abc", gives an empty
  // text.
  const Case cases[] = {
      {"uno [a]dos[b] tres", "[a]", "[b]", false, "dos"},
      {"uno [a]dos[b] tres", "[a]", "[b]", true, "[a]dos[b]"},
      {"uno [a]dos[b] tres", "[BOF]", "[b]", false, "uno [a]dos"},
      {"uno [a]dos[b] tres", "[a]", "[EOF]", true, "[a]dos[b] tres"},
      {"abc", "[BOF]", "[EOF]", true, "abc"},
      {"abc", "x", "c", false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        TFrmCliAncestro::CopyFromTo(QString::fromUtf8(c.s), QString::fromUtf8(c.a), QString::fromUtf8(c.b), c.include),
        QString::fromUtf8(c.result))
        << c.s << " " << c.a << " " << c.b;
}

TEST(ValOfVarArray, ElementThenDefaultThenNull) {
  // Index 0 holds a value, index 1 a null and index 2 an empty variant. The last two count as
  // missing, just like an index past the end.
  const db::Variant array = db::Variant::arrayOf({1, db::Variant::null(), db::Variant()});
  EXPECT_EQ(TFrmCliAncestro::ValOfVarArray(array, 0, 9), db::Variant(1));
  EXPECT_EQ(TFrmCliAncestro::ValOfVarArray(array, 1, 9), db::Variant(9));
  // Without a default the answer is null, even though the element itself is an empty variant.
  EXPECT_EQ(TFrmCliAncestro::ValOfVarArray(array, 2), db::Variant::null());
  EXPECT_EQ(TFrmCliAncestro::ValOfVarArray(array, 5, 9), db::Variant(9));
  EXPECT_EQ(TFrmCliAncestro::ValOfVarArray(array, 5), db::Variant::null());
  // A variant that is no array has no elements, so index 0 yields the default and not the 3
  // itself.
  EXPECT_EQ(TFrmCliAncestro::ValOfVarArray(db::Variant(3), 0, db::Variant::null()), db::Variant::null());
}

TEST(TFrmCliAncestroForm, IsTahomaEightPoint) {
  TFrmCliAncestro form;
  // QFont::family() returns the family that was asked for, not the one the system substitutes, so
  // this holds on machines without Tahoma too.
  EXPECT_EQ(form.font().family(), QStringLiteral("Tahoma"));
  EXPECT_EQ(form.font().pointSize(), 8);
}

}  // namespace
}  // namespace zentio::data::testing
