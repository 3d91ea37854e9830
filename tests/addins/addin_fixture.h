#pragma once

// The add-in libraries as the screen meets them: a master form over the requests of a real in-process server on
// both engines, its tools menu loading the real libZQuCorreo.so, libZQurGrafica.so and libZQuManRepo.so that
// stand next to this binary, every dialog of theirs answered through the scripted dialogs service.

#include "framework/tfrmformamaestro.h"

#include "data/sclientdataset.h"
#include "support/demo_server.h"
#include "support/test_databases.h"
#include "ui/services/scripted_dialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zentio::addins::testing {

class AddinTest : public ::testing::TestWithParam<server::testing::TestEngine> {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Rows of a statement run straight on the database.
  std::vector<std::vector<db::Variant>> rows(const QString& sql);
  void execute(const QString& sql, const std::vector<std::pair<QString, db::Variant>>& params = {});
  // The errors the application's handler showed through the error library.
  QString shownErrors() const;

  QTemporaryDir dir_;
  QString errorLog_;
  QByteArray savedErrorLog_, savedRoot_;
  std::unique_ptr<server::AppServer> server_;
  ui::ScopedScriptedDialogs dialogs_;
  data::SClientDataSet main_{QStringLiteral("QryNmVorel")};
  std::unique_ptr<framework::TfrmFormaMaestro> form_;
};

// A control of a library's form, by name; fails the test when missing.
template <typename Control>
Control* control(QDialog& dialog, const char* name) {
  auto* found = dialog.findChild<Control*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

inline std::string engineParamName(const ::testing::TestParamInfo<server::testing::TestEngine>& row) {
  return server::testing::engineName(row.param);
}
#define ZENTIO_ADDIN_ENGINES(Suite)                                                                                  \
  INSTANTIATE_TEST_SUITE_P(                                                                                          \
      Engines, Suite, ::testing::Values(server::testing::TestEngine::Sqlite, server::testing::TestEngine::Postgres), \
      engineParamName)

// Chooses the entry whose data (a field name or code) is given.
void choose(QDialog& dialog, const char* combo, const QVariant& data);

}  // namespace zentio::addins::testing
