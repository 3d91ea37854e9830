// The report manager through "Generar Reportes": the stored dynamic reports of every program the session reads,
// filtered by program, one of the calling screen's run over its records into the preview, another program's
// refused, and the chosen ones deleted after the question.

#include "addin_fixture.h"

#include "report/report_objects.h"
#include "report/report_template.h"
#include "report/template_json.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>

namespace zentio::addins::testing {
namespace {

// Builds the smallest report that shows data: one page, one master band that repeats for each
// record of QryDatos, and one memo with the name. The bytes returned are what the stored rows keep
// as their template.
QByteArray listTemplate() {
  report::Report r;
  r.name = QStringLiteral("Lista");
  report::ReportPage& page = r.addPage();
  report::Band& data = page.addBand(report::BandKind::MasterData, QStringLiteral("MasterData1"), 6);
  // Must be the same dataset name the memo's expression uses.
  data.dataSetName = QStringLiteral("QryDatos");
  data.add<report::MemoObject>(QStringLiteral("Memo1"), 0, 0, 80, 6).text = QStringLiteral("[QryDatos.\"NOM_EMPL\"]");
  return report::saveReport(r);
}

class ReportManagerTest : public AddinTest {
 protected:
  void SetUp() override {
    AddinTest::SetUp();
    // The base SetUp may have skipped or failed, and the inserts below need the session it
    // prepares.
    if (IsSkipped() || HasFatalFailure()) return;
    const QString insert = QStringLiteral(
        "INSERT INTO GN_DREPO (ACT_USUA, ACT_HORA, ACT_ESTA, FOR_DREP, RMT_DREP, NOM_DREP, RUT_DREP, REP_PLAN) "
        "VALUES ('CNOMINA', CURRENT_TIMESTAMP, 'A', :P, :N, :M, 'PLANTILLA DINAMICA FASTREPORTS', :R)");
    // Two reports of the calling program and one of another. Number 1 appears under both programs,
    // so a report is identified by program and number together.
    const std::tuple<const char*, int, const char*> stored[] = {
        {"ZNmVorel", 1, "Lista de solicitudes"}, {"ZNmVorel", 2, "Otra lista"}, {"ZNmOtro", 1, "Reporte ajeno"}};
    for (const auto& [program, number, name] : stored) {
      // The template is bound as a parameter because it is a block of bytes and not text for the
      // statement.
      execute(insert, {{QStringLiteral("P"), db::Variant(QString::fromLatin1(program))},
                       {QStringLiteral("N"), db::Variant(number)},
                       {QStringLiteral("M"), db::Variant(QString::fromLatin1(name))},
                       {QStringLiteral("R"), db::Variant(listTemplate())}});
    }
  }
  // Joins the program and the name of each row in the grid's order, so one comparison checks the
  // filter and the sorting.
  static QStringList names(QTableWidget& grid) {
    QStringList texts;
    for (int row = 0; row < grid.rowCount(); ++row)
      texts << grid.item(row, 0)->text() + " " + grid.item(row, 2)->text();
    return texts;
  }
};

TEST_P(ReportManagerTest, ListsByProgramRunsTheScreensOwnReportsAndDeletesAfterTheQuestion) {
  // Everything in this handler runs while the manager is open, and the further boxes and the
  // preview are answered from inside it.
  dialogs_->answerModal([this](QDialog& form) {
    EXPECT_EQ(form.objectName(), QStringLiteral("FrmManRepo"));
    auto* grid = control<QTableWidget>(form, "GrdReportes");
    auto* program = control<QComboBox>(form, "CmbPrograma");
    EXPECT_EQ(program->currentText(), QStringLiteral("ZNmVorel")) << "the calling program comes first";
    EXPECT_EQ(names(*grid), (QStringList{"ZNmVorel Lista de solicitudes", "ZNmVorel Otra lista"}));
    // Showing all programs puts the foreign report in row 0 and the screen's own in rows 1 and 2.
    // The row numbers used from here on depend on this order.
    program->setCurrentIndex(0);  // (Todos)
    EXPECT_EQ(names(*grid),
              (QStringList{"ZNmOtro Reporte ajeno", "ZNmVorel Lista de solicitudes", "ZNmVorel Otra lista"}));

    // The screen's own report runs over its records into the preview.
    grid->selectRow(1);
    QString previewed;
    // The preview opens on top of the manager during the click. Rejecting it hands control back,
    // and the recorded name proves that it was shown; it would stay empty otherwise.
    dialogs_->answerModal([&previewed](QDialog& preview) {
      previewed = preview.objectName();
      preview.reject();
    });
    control<QPushButton>(form, "BtnEjecutar")->click();
    EXPECT_EQ(previewed, QStringLiteral("frxPreviewForm"));

    // Another program's report is run from its own screen.
    grid->selectRow(0);
    // Running a foreign report raises a message instead of a preview, so a button is queued and
    // not a form handler.
    dialogs_->answerButton(ui::Button::Ok);
    control<QPushButton>(form, "BtnEjecutar")->click();
    EXPECT_EQ(dialogs_->requests().back().text,
              QStringLiteral("El reporte es del programa ZNmOtro: ejecútelo desde su pantalla."));

    // Deleting asks first; No keeps the reports, Yes deletes the chosen ones.
    grid->selectRow(0);
    // Selecting a row replaces the selection, so the second one is added through the selection
    // model. Rows 0 and 2 are chosen, the foreign report and the screen's second, with row 1 left
    // out between them.
    grid->selectionModel()->select(grid->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dialogs_->answerButton(ui::Button::No);
    control<QPushButton>(form, "BtnEliminar")->click();
    // All three rows are still there after the No, and the selection is reused for the Yes below.
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(dialogs_->requests().back().text,
              QStringLiteral("Esta Seguro Desea Eliminar los Reportes Dinámicos Seleccionados?"));
    dialogs_->answerButton(ui::Button::Yes);
    control<QPushButton>(form, "BtnEliminar")->click();
    // The grid is refreshed in place, without reopening the form.
    EXPECT_EQ(names(*grid), (QStringList{"ZNmVorel Lista de solicitudes"}));
    control<QPushButton>(form, "BtnCerrar")->click();
  });
  form_->GenerarReportes1->trigger();
  EXPECT_EQ(dialogs_->pendingAnswers(), 0u) << shownErrors().toStdString();
  // Number 1 of ZNmVorel must survive although number 1 of ZNmOtro was deleted, which shows that
  // the deletion matches on program and number and not on the number alone.
  const auto left = rows(QStringLiteral("SELECT FOR_DREP, RMT_DREP FROM GN_DREPO"));
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0][0].toString().trimmed(), QStringLiteral("ZNmVorel"));
  EXPECT_EQ(left[0][1].toInt(), 1);
}

ZENTIO_ADDIN_ENGINES(ReportManagerTest);

}  // namespace
}  // namespace zentio::addins::testing
