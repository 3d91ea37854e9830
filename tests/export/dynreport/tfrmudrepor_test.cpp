// The generation dialog's field lists on local records: moving entries by button and double-click in list order,
// the employee-name display fields that leave the selection for good, and the layout's limits as the user sees
// them.

#include "export/dynreport/ui/tfrmudrepor.h"

#include "db/client_dataset.h"
#include "export/dynreport/dynamic_report.h"
#include "ui/controls/tzslistcodigo.h"
#include "ui/services/scripted_dialogs.h"
#include "util/exceptions.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zentio::dynreport {
namespace {

// Checks how field codes travel between the available list ZLCDisp and the chosen list ZLCSele,
// and what generating does with the chosen ones. The fixture builds a local data set of six string
// fields without rows and opens the dialog on it, so a test starts with the fields loaded. Moves
// act on the marked rows, which is why selectCodes runs before a button click or an emitted
// double-click. Later expectations depend on the order that earlier moves left behind.
void selectCodes(ui::TZsListCodigo& list, const QStringList& codes) {
  // Sets every row one way or the other, so marks left by an earlier call are cleared as well.
  for (int i = 0; i < list.count(); ++i) list.item(i)->setSelected(codes.contains(list.codigo(i)));
}

class TFrmUDReporTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"COD_EMPL", "NOM_EMPL", "APE_EMPL", "DtfNmbEmpleado", "DtfApeEmpleado", "MOT_SOLI"})
      records_.fieldDefs().push_back({QString::fromLatin1(name), db::FieldType::String, 30});
    records_.createDataSet();
    dialog_.IniciarReporteDinamico(nullptr, 0, &records_, false, QStringLiteral("Solicitudes"),
                                   QStringLiteral("FrmNmVorel"), QStringLiteral("CNOMINA"), QStringLiteral("ZNmVorel"));
    dialog_.CargarCampos(records_);
  }
  // Declared before the dialog, which is handed its address in SetUp: members are destroyed in
  // reverse order, so the records outlive it.
  db::ClientDataSet records_{QStringLiteral("QryNmVorel")};
  TFrmUDRepor dialog_;
  ui::ScopedScriptedDialogs dialogs_;
};

TEST_F(TFrmUDReporTest, EntriesMoveInListOrderAndTheNameDisplayFieldsLeaveForGood) {
  selectCodes(*dialog_.ZLCDisp, {"MOT_SOLI", "NOM_EMPL", "DtfNmbEmpleado"});
  dialog_.SpBtnAgregar->click();
  EXPECT_EQ(dialog_.ZLCSele->codigos(), QStringList({"NOM_EMPL", "DtfNmbEmpleado", "MOT_SOLI"}));
  EXPECT_EQ(dialog_.ZLCDisp->codigos(), QStringList({"COD_EMPL", "APE_EMPL", "DtfApeEmpleado"}));
  dialog_.SpBtnAgregarTodos->click();
  EXPECT_EQ(dialog_.ZLCSele->count(), 6);
  EXPECT_EQ(dialog_.ZLCDisp->count(), 0);
  // Back: the display fields of the employee's name are dropped from both lists.
  dialog_.SpBtnQuitarTodos->click();
  // The chosen list held NOM_EMPL, DtfNmbEmpleado, MOT_SOLI, COD_EMPL, APE_EMPL, DtfApeEmpleado,
  // as the second move appended to the first. Without the two Dtf fields four remain, in that
  // order and not in the data set's.
  EXPECT_EQ(dialog_.ZLCDisp->codigos(), QStringList({"NOM_EMPL", "MOT_SOLI", "COD_EMPL", "APE_EMPL"}));
  EXPECT_EQ(dialog_.ZLCSele->count(), 0);
  // A double-click moves the marked entries as the buttons do.
  selectCodes(*dialog_.ZLCDisp, {"APE_EMPL"});
  // Row 3 is APE_EMPL only because of the order checked above.
  emit dialog_.ZLCDisp->itemDoubleClicked(dialog_.ZLCDisp->item(3));
  EXPECT_EQ(dialog_.ZLCSele->codigos(), QStringList({"APE_EMPL"}));
  selectCodes(*dialog_.ZLCSele, {"APE_EMPL"});
  emit dialog_.ZLCSele->itemDoubleClicked(dialog_.ZLCSele->item(0));
  EXPECT_EQ(dialog_.ZLCDisp->codigos().last(), QStringLiteral("APE_EMPL"));
}

TEST_F(TFrmUDReporTest, GeneratingWithoutFieldsIsRefusedAndLeavesTheDesignButtonsOff) {
  EXPECT_FALSE(dialog_.BtnPreview->isEnabled());
  EXPECT_FALSE(dialog_.BtnDiseno->isEnabled());
  EXPECT_FALSE(dialog_.BtnGuardar->isEnabled());
  EXPECT_TRUE(dialog_.BtnGenerar->isEnabled());
  EXPECT_EQ(dialog_.EdtNomRepo->text(), QStringLiteral("Reporte Dinámico 1"));
  try {
    // Called directly, so the exception reaches the catch below without passing through Qt's
    // signal delivery.
    dialog_.BtnGenerarClick();
    ADD_FAILURE() << "generated without fields";
  } catch (const Exception& e) {
    EXPECT_EQ(e.message(), QStringLiteral("No Ha Seleccionado ningún Campo."));
  }
  EXPECT_FALSE(dialog_.GeneroReporte());
  EXPECT_FALSE(dialog_.BtnPreview->isEnabled());
  dialog_.SpBtnAgregarTodos->click();
  dialog_.BtnGenerarClick();
  EXPECT_TRUE(dialog_.GeneroReporte());
  EXPECT_TRUE(dialog_.BtnPreview->isDefault());
  // One object for each of the six chosen fields, the two display fields included.
  EXPECT_EQ(dialog_.FrxReport.pages.front().findBand(QStringLiteral("MasterData1"))->objects.size(), 6u);
  // The variables the dialog answers.
  EXPECT_EQ(dialog_.reportValue(QStringLiteral("gStTitulo"))->toString(),
            QStringLiteral("Reporte Dinámico Solicitudes"));
  EXPECT_EQ(dialog_.windowTitle(), QStringLiteral("ZentiO - Solicitudes"));
  EXPECT_EQ(dialog_.reportValue(QStringLiteral("gStDefinicion"))->toString(), QString());
  EXPECT_FALSE(dialog_.reportValue(QStringLiteral("gStDateFormat")).has_value());
}

}  // namespace
}  // namespace zentio::dynreport
