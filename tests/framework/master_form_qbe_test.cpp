// The master form's query-by-example button as the user presses it: the form's
// handler runs, and the criteria dialog opens once, listing the main dataset's
// fields, with no dialog of the button's own set.

#include "framework/tfrmformamaestro.h"
#include "local_master_form.h"

#include "data/sclientdataset.h"
#include "framework/master_form_rights.h"
#include "qbe/tzsdbqbe.h"
#include "ui/services/application.h"
#include "ui/services/scripted_dialogs.h"

#include <QDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zentio::framework {
namespace {

// Runs without a server: the form works on a dataset defined in memory, and the errors of its
// handlers are collected in errors_.
class MasterFormQbeTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    suiteRoot_ = std::make_unique<local_form::ScopedSuiteRoot>(root_.path());
    // Set before the form starts, so that the user has the right to consult from the beginning.
    masterFormRights().consult = QStringLiteral("S");
    main_.setAutoApply(false);
    main_.setCommandText(QStringLiteral("SELECT COD_EMPL, NOM_EMPL FROM BI_EMPLE"));
    main_.fieldDefs() = {{QStringLiteral("COD_EMPL"), db::FieldType::Integer},
                         {QStringLiteral("NOM_EMPL"), db::FieldType::String, 40}};
    main_.createDataSet();
    form_ = local_form::startMasterForm(main_);
    // Installed after the start so that it replaces the handler the form may have set for itself.
    ui::application().OnException = [this](const std::exception& e) { errors_ << ui::exceptionMessage(e); };
  }
  void TearDown() override {
    // The form is destroyed before the rights, the handler and the folder are put back, so it
    // never runs with them half restored.
    form_.reset();
    masterFormRights() = MasterFormRights();
    ui::application().OnException = nullptr;
    suiteRoot_.reset();
  }

  QTemporaryDir root_;
  std::unique_ptr<local_form::ScopedSuiteRoot> suiteRoot_;
  data::SClientDataSet main_{QStringLiteral("QryPrueba")};
  std::unique_ptr<TfrmFormaMaestro> form_;
  ui::ScopedScriptedDialogs dialogs_;
  QStringList errors_;
};

TEST_F(MasterFormQbeTest, APressOpensTheCriteriaDialogOnce) {
  QStringList offered;
  // This function runs later, while the dialog is open inside the click below, so what it reads
  // has to be kept in offered.
  dialogs_->answerModal([&](QDialog& criteria) {
    auto* grid = criteria.findChild<QTableWidget*>(QStringLiteral("GrdQbe"));
    ASSERT_NE(grid, nullptr);
    // Column 3 of the grid holds the field name in each row.
    for (int row = 0; row < grid->rowCount(); ++row) offered << grid->item(row, 3)->text();
    // Cancelling closes the dialog. Without it the press would not come back.
    criteria.findChild<QPushButton*>(QStringLiteral("BtnCancelar"))->click();
  });
  form_->DBQbe1->click();
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
  // Exactly one request, so the press is not handled twice.
  ASSERT_EQ(dialogs_->requests().size(), 1u);
  EXPECT_EQ(dialogs_->requests()[0].kind, ui::RequestKind::ShowModal);
  EXPECT_EQ(dialogs_->requests()[0].text, QStringLiteral("ZQBE"));
  EXPECT_EQ(offered, (QStringList{QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL")}));
  // The queued answer was used, so the dialog really opened.
  EXPECT_EQ(dialogs_->pendingAnswers(), 0u);
}

}  // namespace
}  // namespace zentio::framework
