// The card-request screen through its controls, offscreen against the real server on the demo installation, on
// both engines: the grid, the two entry modes, the template texts, the photo file mode of each company with its
// folder settings, and the person list filling a new request.

#include "card_form_fixture.h"

#include "framework/tcaptura.h"
#include "framework/tzinfoayuda.h"
#include "framework/tzpfield.h"
#include "qbe/qbe_dialog.h"
#include "qbe/tzsdbqbe.h"
#include "ui/controls/tdbcmbcodigobox.h"
#include "ui/controls/tdbedit.h"
#include "ui/controls/tdbmemo.h"
#include "ui/controls/tdbradiogroup.h"
#include "ui/controls/tlabel.h"
#include "ui/grid/tzentiodbgrid.h"
#include "ui/services/application.h"
#include "ui/services/suite_colors.h"
#include "util/suite_paths.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <tuple>

namespace zentio::cardrequest::testing {
namespace {

using ui::colors::clWhite;
using ui::colors::kReadOnlyGrey;

// Helpers for the two entry modes. gotoKind() only moves the cursor, whereas choose() changes a
// value through the control, which is what separates the browsing tests from the editing ones.
class CardFormScreenTest : public CardFormTest {
 protected:
  // The controls of the person's data as each entry mode leaves them.
  void expectEntryMode(bool external) {
    // External mode opens the personal data for typing, and employee mode locks it. The person
    // lookup and the card type work the other way round and are enabled only for employees.
    TFrmNmVorel& f = form();
    EXPECT_EQ(f.DBRgrTipDocu->isEnabled(), external);
    for (ui::TDBEdit* edit : {f.DBEdtNomEmpl, f.DBEdtApeEmpl, f.DBEdtNomEmpr, f.DBEdtRmtNive}) {
      SCOPED_TRACE(edit->objectName().toStdString());
      EXPECT_EQ(edit->isReadOnly(), !external);
      EXPECT_EQ(edit->color(), external ? clWhite : kReadOnlyGrey);
    }
    for (ui::TDBCmbCodigoBox* box : {f.DBCmbGruSang, f.DBCmbFacSang}) {
      SCOPED_TRACE(box->objectName().toStdString());
      EXPECT_EQ(box->readOnly(), !external);
      EXPECT_EQ(ui::controlColor(*box), external ? clWhite : kReadOnlyGrey);
    }
    EXPECT_EQ(f.ZPFCodEmpl->isEnabled(), !external);
    EXPECT_EQ(f.ZPFRmtNive->isEnabled(), external);
    EXPECT_EQ(f.DBRgrTipCarn->isEnabled(), !external);
    // The contract number is locked in both modes, so these two checks do not depend on the
    // argument.
    EXPECT_TRUE(f.DBEdtNroCont->isReadOnly());
    EXPECT_EQ(f.DBEdtNroCont->color(), kReadOnlyGrey);
  }
  // Moves to the first request of that kind ("E" employee, "X" external).
  void gotoKind(const char* tipRegi) {
    db::DataSet& requests = dtm().QryNmVorel;
    for (requests.first(); !requests.eof(); requests.next()) {
      // Returning from inside the loop leaves the data set on the request found, and the screen
      // follows it.
      if (field(QStringLiteral("TIP_REGI")).asString() == QLatin1String(tipRegi)) return;
    }
    // FAIL() returns from this helper only; the calling test is marked as failed but goes on with
    // its next statement.
    FAIL() << "no request of kind " << tipRegi;
  }
  // A click on the button takes the same route as the user, including the handlers that react to
  // the change. Items count from 0.
  void choose(ui::TDBRadioGroup& group, int item) { group.button(item)->click(); }
};

TEST_P(CardFormScreenTest, StartsEmptyInEmployeeModeAndListsTheRequestsWithTheirLabels) {
  EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
  EXPECT_EQ(form().windowTitle(), QString::fromUtf8(TFrmNmVorel::kCaption));
  EXPECT_EQ(form().pnlPrograma->text(), QStringLiteral("ZNmVorel"));
  // The screen opens without reading any request; rows appear only after a query.
  EXPECT_EQ(dtm().QryNmVorel.recordCount(), 0);
  expectEntryMode(false);
  EXPECT_FALSE(dtm().gBoSavefoto);

  queryRequests();
  // The expected count comes from the database itself, so the test does not depend on how many
  // demo requests there are.
  EXPECT_EQ(dtm().QryNmVorel.recordCount(),
            scalar(QStringLiteral("SELECT COUNT(*) FROM NM_VOREL WHERE COD_EMPR = 1")).toInt());
  const QStringList columns = form().DBGFrm->columns();
  // The size is asserted first because first() and last() need a list that is not empty.
  ASSERT_EQ(columns.size(), 13);
  EXPECT_EQ(columns.first(), QStringLiteral("RMT_SOLI"));
  EXPECT_EQ(columns.last(), QStringLiteral("FUE_IMPR"));
  // Section 2 is the third column, since sections count from 0.
  EXPECT_EQ(form().DBGFrm->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Identificación"));
}

TEST_P(CardFormScreenTest, SwitchingARequestUnderEditBetweenEmployeeAndExternal) {
  queryRequests();
  gotoKind("E");
  // Kept to show later that the round trip through external mode does not lose the contract
  // number.
  const QString contract = field(QStringLiteral("NRO_CONT")).asString();
  dtm().QryNmVorel.edit();

  // Item 1 is the external kind. Choosing it under edit also presets the document type to "C" and
  // the card type to "X", which appear as items 1 and 4 of their groups.
  choose(*form().DBRgrTipRegi, 1);
  EXPECT_EQ(field(QStringLiteral("TIP_REGI")).asString(), QStringLiteral("X"));
  EXPECT_EQ(field(QStringLiteral("TIP_DOCU")).asString(), QStringLiteral("C"));
  EXPECT_EQ(field(QStringLiteral("TIP_CARN")).asString(), QStringLiteral("X"));
  EXPECT_EQ(form().DBRgrTipDocu->itemIndex(), 1);
  EXPECT_EQ(form().DBRgrTipCarn->itemIndex(), 4);
  expectEntryMode(true);
  // Any other mode number leaves the screen as it is.
  form().HabilitarCampos(2);
  expectEntryMode(true);

  // Document item 2 stores "E", which differs from the "C" preset by the switch. Finding "E" after
  // going back proves that the value was kept and not set again.
  choose(*form().DBRgrTipDocu, 2);
  choose(*form().DBRgrTipRegi, 0);
  EXPECT_EQ(field(QStringLiteral("TIP_REGI")).asString(), QStringLiteral("E"));
  EXPECT_EQ(field(QStringLiteral("TIP_DOCU")).asString(), QStringLiteral("E")) << "switching back keeps the values";
  // The card type preset for externals also stays after the return to employee mode; only the
  // controls change.
  EXPECT_EQ(field(QStringLiteral("TIP_CARN")).asString(), QStringLiteral("X"));
  EXPECT_EQ(field(QStringLiteral("NRO_CONT")).asString(), contract);
  expectEntryMode(false);
  // Cancelling discards the edit, so the demo request stays as it was.
  dtm().QryNmVorel.cancel();
  EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
}

TEST_P(CardFormScreenTest, BrowsingOntoAnExternalRequestSetsExternalModeWithoutChangingIt) {
  queryRequests();
  // Starting on an employee makes the next move a real change of mode, not a state the screen
  // already had.
  gotoKind("E");
  expectEntryMode(false);
  gotoKind("X");
  const double external = field(QStringLiteral("COD_EMPL")).asFloat();
  expectEntryMode(true);
  EXPECT_EQ(dtm().QryNmVorel.state(), db::DataSetState::Browse);
  // Setting the mode while browsing must not write the presets that a switch under edit writes; a
  // pending change here would alter a request the user merely looked at.
  EXPECT_EQ(dtm().QryNmVorel.changeCount(), 0);
  // The card type on screen is compared with the stored one, because the external preset "X" could
  // otherwise replace it unnoticed. trimmed() keeps trailing blanks in the column from counting as
  // a difference.
  EXPECT_EQ(
      field(QStringLiteral("TIP_CARN")).asString(),
      scalar(
          QStringLiteral("SELECT TIP_CARN FROM NM_VOREL WHERE COD_EMPR = 1 AND COD_EMPL = %1").arg(external, 0, 'f', 0))
          .toString()
          .trimmed());
  gotoKind("E");
  expectEntryMode(false);
}

TEST_P(CardFormScreenTest, OnlyTheStandardTemplateShowsTheBackAndObservationTexts) {
  queryRequests();
  gotoKind("E");
  dtm().QryNmVorel.edit();
  // The order is that of the radio group, as the position in the list is used as the item to
  // click. Only "E", the last one, shows the two texts and their labels.
  const std::vector<std::pair<QString, bool>> templates = {{QStringLiteral("C"), false}, {QStringLiteral("S"), false},
                                                           {QStringLiteral("A"), false}, {QStringLiteral("F"), false},
                                                           {QStringLiteral("X"), false}, {QStringLiteral("E"), true}};
  for (int item = 0; item < static_cast<int>(templates.size()); ++item) {
    SCOPED_TRACE(templates[item].first.toStdString());
    choose(*form().DBRgrTipCarn, item);
    EXPECT_EQ(field(QStringLiteral("TIP_CARN")).asString(), templates[item].first);
    for (QWidget* text :
         std::initializer_list<QWidget*>{form().DBMemo1, form().DBMemo2, form().LblReverso, form().LblObservaciones}) {
      // isHidden() tells whether the control itself was hidden. isVisible() would also be false
      // when just a parent is not shown, so it could not separate the two cases.
      EXPECT_EQ(!text->isHidden(), templates[item].second) << text->objectName().toStdString();
    }
  }
  dtm().QryNmVorel.cancel();
}

TEST_P(CardFormScreenTest, PhotoFileModeAndItsFolderFollowTheCompany) {
  struct Case {
    std::int16_t company;
    bool fileMode;
  };
  // Company 1 comes last on purpose: the folder and extension checks after the loop read the
  // settings of the company selected at the end.
  for (const Case& c : {Case{2, false}, Case{1, true}}) {
    SCOPED_TRACE(c.company);
    selectCompany(c.company);
    EXPECT_EQ(form().gBoDigiDian, c.fileMode);
    EXPECT_EQ(form().photoFileMode(), c.fileMode);
    for (QWidget* control : std::initializer_list<QWidget*>{form().DBEdit2, form().LblRutFofi, form().ExpFoto}) {
      EXPECT_EQ(!control->isHidden(), c.fileMode) << control->objectName().toStdString();
    }
    // The company data set must follow the selection too, not just the controls that depend on it.
    EXPECT_EQ(dtm().QryGnEmpre.fieldByName(QStringLiteral("COD_EMPR")).asInteger(), c.company);
  }
  EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
  EXPECT_EQ(QDir::cleanPath(dtm().lStRutFotDian), QDir::cleanPath(photoFolder()));
  EXPECT_EQ(dtm().lStExtfoto, QStringLiteral(".bmp"));

  // Settings without folder or extension fall back to the installation's folder and ".png".
  form().defaultPhotoFolder = QStringLiteral("/srv/zentio/fotos-carne");
  // The new text has neither a photo folder nor an extension, so both values must come from the
  // fallbacks.
  execute(
      QStringLiteral("UPDATE ZN_CONFI SET TXT_CONF = '[MEDIDA]\r\nRutaLogo=logos/logo_1.bmp\r\n' "
                     "WHERE COD_EMPR = 1"));
  // The settings were changed directly in the database, so they have to be loaded again before the
  // fallbacks show.
  form().loadPhotoFolderSettings();
  EXPECT_EQ(dtm().lStRutFotDian, QStringLiteral("/srv/zentio/fotos-carne"));
  EXPECT_EQ(dtm().lStExtfoto, QStringLiteral(".png"));
}

TEST_P(CardFormScreenTest, TheThreeLabelsLinkToTheProgramsTheServerNames) {
  const auto& links = form().ZInfoAyuda1->FListaObjetosControls();
  // The loop below indexes the links in step with the expected list, so a different count must
  // stop the test first.
  ASSERT_EQ(links.size(), 3u);
  // Links are compared by position, so their order matters as well. The last text lists the name
  // pairs of each link, every pair closed by a semicolon: the first label carries two pairs, the
  // others one.
  const std::vector<std::tuple<ui::TLabel*, const char*, QString>> expected = {
      {form().Label9, "ZNmContr", QStringLiteral("cod_empl,COD_EMPL;nro_cont,NRO_CONT;")},
      {form().Label1, "ZBiEmple", QStringLiteral("cod_empl,COD_EMPL;")},
      {form().Label7, "ZGnNivel", QStringLiteral("RMT_ANIV,RMT_NIVE;")}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& [label, program, keys] = expected[i];
    SCOPED_TRACE(program);
    EXPECT_EQ(links[i].ObjetoLabel.data(), label);
    // The expected path is read from GN_PROGR and not written here, so the test holds for whatever
    // path the installation has.
    EXPECT_EQ(links[i].Path,
              scalar(QStringLiteral("SELECT RUT_PROG FROM GN_PROGR WHERE COD_PROG = '%1'").arg(QLatin1String(program)))
                  .toString()
                  .trimmed());
    EXPECT_EQ(form().ZInfoAyuda1->ListaObjetosLLaves(label), keys);
  }
}

TEST_P(CardFormScreenTest, TheSessionUserStampsTheRequestsAnotherUserStarts) {
  // Starts the screen for a user given by the test, so the stamp checked below must come from the
  // session.
  startAs(QStringLiteral("CNOMINA"), QStringLiteral("C"));
  EXPECT_EQ(form().CodiUsua(), QStringLiteral("CNOMINA"));
  queryRequests();
  dtm().QryNmVorel.append();
  // The stamp is set as soon as the record is appended, before anything is posted.
  EXPECT_EQ(field(QStringLiteral("ACT_USUA")).asString(), QStringLiteral("CNOMINA"));
  // A new request begins as an employee's, which is item 0.
  EXPECT_EQ(form().DBRgrTipRegi->itemIndex(), 0);
  dtm().QryNmVorel.cancel();
  EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
}

// A plain TEST, as the folder is read from a local settings file and needs neither screen nor
// server.
TEST(CardFormInstallation, TheDefaultPhotoFolderComesFromTheSuiteSettings) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  // The variable belongs to the whole process, so its value is kept and put back for the tests
  // that run afterwards.
  const QByteArray saved = qgetenv("ZENTIO_ROOT");
  qputenv("ZENTIO_ROOT", root.path().toUtf8());
  // Opening a file for writing does not create missing folders, so the settings file's folder has
  // to exist first.
  QDir().mkpath(root.filePath(QStringLiteral("Version")));
  // No settings file exists yet, and that must give an empty folder, not an error.
  EXPECT_TRUE(TFrmNmVorel::installationPhotoFolder().isEmpty());
  // The path is asked for only after ZENTIO_ROOT points to the temporary folder, so the file is
  // written there and not into a real installation.
  QFile ini(util::SuitePaths::textosIni());
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  // The blanks around the folder are deliberate: the value read back must come without them.
  ini.write("[CARNE]\r\nTelefonoSeguridad=601 555 0100\r\nRutaFotos= /mnt/compartido/fotos \r\n");
  // Closing flushes the text to disk before it is read through another handle.
  ini.close();
  EXPECT_EQ(TFrmNmVorel::installationPhotoFolder(), QStringLiteral("/mnt/compartido/fotos"));
  // qgetenv() gives an empty array both for an unset variable and for an empty one; either way the
  // variable is removed again.
  if (saved.isEmpty()) {
    qunsetenv("ZENTIO_ROOT");
  } else {
    qputenv("ZENTIO_ROOT", saved);
  }
}

TEST(CardFormLookups, TheListStatementsNameTheCompany) {
  // The statement comes as a list of lines, compared with their indentation. Numbers 7 and 12 show
  // that the company passed in reaches the condition.
  const QStringList people = TFrmNmVorel::personListStatement(7);
  ASSERT_EQ(people.size(), 6);
  EXPECT_EQ(people[0], QStringLiteral("SELECT B.NRO_CONT, A.COD_EMPL, A.NOM_EMPL, A.APE_EMPL"));
  EXPECT_EQ(people[4], QStringLiteral("       A.COD_EMPR = 7 AND"));
  EXPECT_EQ(people[5], QStringLiteral("       B.IND_ACTI = 'A'"));
  const QStringList units = TFrmNmVorel::unitListStatement(12);
  ASSERT_EQ(units.size(), 8);
  EXPECT_EQ(units[1], QStringLiteral("  FROM GN_ANIVE A, GN_NIVEL B"));
  EXPECT_EQ(units.last(), QStringLiteral("       A.COD_EMPR = 12"));
}

// A criteria dialog whose user accepts without criteria: every candidate row is listed.
class AcceptAll : public qbe::QbeCriteriaDialog {
 public:
  // Returning true without touching the call means accepted, with no condition added to the list.
  bool FboGn_LlamarQBE(qbe::QbeDialogCall&) override { return true; }
};

TEST_P(CardFormScreenTest, ChoosingAPersonFromTheListFillsTheNewRequest) {
  queryRequests();
  const double person = 79100000;
  // Only the active contract counts, matching the IND_ACTI = 'A' condition of the person list.
  const QString contract = scalar(QStringLiteral("SELECT NRO_CONT FROM NM_CONTR WHERE COD_EMPR = 1 AND COD_EMPL = "
                                                 "79100000 AND IND_ACTI = 'A'"))
                               .toString()
                               .trimmed();
  ASSERT_FALSE(contract.isEmpty());
  // The new record must be open before the list is used, because the chosen person is written into
  // it.
  dtm().QryNmVorel.append();
  framework::TCaptura& list = lookupList();
  // The criteria hook set below has effect only if the fixture's list is the very object the
  // screen uses.
  ASSERT_EQ(&form().lookupList(), &list);
  list.ZSDBQbe1().CreateDialog = [](QWidget*) { return std::make_unique<AcceptAll>(); };
  QString caption;
  // Capturing by reference is valid here because the dialog opens and closes during the click
  // below, while the local variables still exist.
  dialogs().answerModal([&](QDialog& dialog) {
    // A cast to a reference throws when another kind of dialog opens, so a wrong dialog cannot
    // pass for the list.
    auto& shown = dynamic_cast<framework::TCaptura&>(dialog);
    caption = shown.windowTitle();
    // locate() makes the person's row the current one, and the accept button then takes that row.
    ASSERT_TRUE(shown.CdsTmp().locate(QStringLiteral("COD_EMPL"), db::Variant(person)));
    shown.findChild<QPushButton*>(QStringLiteral("BtnAceptar"))->click();
  });
  form().ZPFCodEmpl->click();
  EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
  EXPECT_EQ(caption, QStringLiteral(" Lista de Empleado"));
  EXPECT_EQ(field(QStringLiteral("COD_EMPL")).asFloat(), person);
  EXPECT_EQ(field(QStringLiteral("NRO_CONT")).asString(), contract);
  EXPECT_EQ(field(QStringLiteral("NOM_EMPL")).asString(),
            scalar(QStringLiteral("SELECT NOM_EMPL FROM BI_EMPLE WHERE COD_EMPR = 1 AND COD_EMPL = 79100000"))
                .toString()
                .trimmed());
  // The identification rule filled the rest from the master data.
  EXPECT_EQ(field(QStringLiteral("GRU_SANG")).asString(),
            scalar(QStringLiteral("SELECT GRU_SANG FROM BI_DATAD WHERE COD_EMPR = 1 AND COD_EMPL = 79100000"))
                .toString()
                .trimmed());
  // The unit's name must be filled as well, though the list itself returns only the contract, the
  // identification and the names.
  EXPECT_FALSE(field(QStringLiteral("DtfNmbNive")).asString().isEmpty());

  dtm().QryNmVorel.post();
  // Read back from the table after posting, which shows that the contract chosen in the list was
  // really saved and not just displayed.
  EXPECT_EQ(scalar(QStringLiteral("SELECT NRO_CONT FROM NM_VOREL WHERE COD_EMPR = 1 AND COD_EMPL = 79100000"))
                .toString()
                .trimmed(),
            contract);
  EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
}

}  // namespace

// Only the screen suite takes an engine parameter; the two plain TEST suites above run once,
// without one.
CARD_FORM_BOTH_ENGINES(CardFormScreenTest);

}  // namespace zentio::cardrequest::testing
