#pragma once

// A real zentio-appserver in-process over a new database with the demo installation loaded, on SQLite or
// PostgreSQL, and a card-request data module logged in to it as the demo maintenance user through a card form
// the test plays: it records the entry modes asked for and holds the photo shown.

#include "cardrequest/cardformservices.h"
#include "cardrequest/tdtmnmvorel.h"
#include "support/test_databases.h"

#include "data/sdcomconnection.h"
#include "engines/database.h"
#include "rpc/app_server.h"
#include "ui/services/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace zentio::cardrequest::testing {

using server::testing::TestEngine;

class TestCardForm : public CardFormServices {
 public:
  explicit TestCardForm(std::unique_ptr<data::SDCOMConnection> connection) : connection_(std::move(connection)) {}

  QString CodiUsua() const override { return user; }
  void HabilitarCampos(int pInTipRegi) override { modes.push_back(pInTipRegi); }
  // The selector shows the request's TIP_REGI, as the data-aware radio group does.
  int DBRgrTipRegiItemIndex() const override {
    const QString tipRegi =
        requests && requests->active() ? requests->fieldByName(QStringLiteral("TIP_REGI")).asString() : QString();
    return tipRegi == QLatin1String("E") ? 0 : tipRegi == QLatin1String("X") ? 1 : -1;
  }
  PhotoPicture& Foto() override { return foto; }
  bool photoFileMode() const override { return fileMode; }
  data::SDCOMConnection& connection() override { return *connection_; }
  db::DataSet* companyRecord() override { return companies; }
  // dtsFrm shows the request dataset, so it is in the dataset's state.
  db::DataSetState dtsFrmState() const override { return requests ? requests->state() : db::DataSetState::Inactive; }

  QString user;
  std::vector<int> modes;
  PhotoPicture foto;
  bool fileMode = false;
  db::DataSet* companies = nullptr;
  db::DataSet* requests = nullptr;

 private:
  std::unique_ptr<data::SDCOMConnection> connection_;
};

class CardRequestTest : public ::testing::TestWithParam<TestEngine> {
 protected:
  static inline const QString kUser = QStringLiteral("DNOMINA");

  void SetUp() override;
  void TearDown() override;

  // A card form of its own, logged in on a connection of its own, and a data module bound to it.
  struct Session {
    std::unique_ptr<TestCardForm> form;
    std::unique_ptr<TDtmNmVorel> dtm;
  };
  Session openSession();
  // Makes `company` the current one, for the application and on the session's server side.
  void selectCompany(Session& session, std::int16_t company);

  // Straight to the database, bypassing the module.
  std::shared_ptr<server::Connection> direct() { return server_->database().acquire(); }
  db::Variant scalar(const QString& sql);
  void execute(const QString& sql);

  // The request dataset opened on the requests of the current company.
  void openRequests(TDtmNmVorel& dtm, const QString& order = {});
  // Moves to the request of that person; fails the test when there is none.
  void gotoRequest(TDtmNmVorel& dtm, double identification);

  db::Field& field(const QString& name) { return dtm().QryNmVorel.fieldByName(name); }
  TDtmNmVorel& dtm() { return *session_.dtm; }
  TestCardForm& form() { return *session_.form; }
  ui::ScriptedDialogs& dialogs() { return **dialogs_; }
  const QString& dataDir() const { return dataDir_; }

  QTemporaryDir dir_;
  QString dataDir_;
  std::unique_ptr<server::AppServer> server_;
  std::unique_ptr<ui::ScopedScriptedDialogs> dialogs_;
  Session session_;
  std::int16_t savedTag_ = 0;
};

// A picture of the given format, encoded.
QByteArray encodedPicture(const char* format, QColor colour);

// Instantiates a suite for both engines, named after them.
#define CARDREQUEST_BOTH_ENGINES(Suite)                                   \
  INSTANTIATE_TEST_SUITE_P(                                               \
      Engines, Suite,                                                     \
      ::testing::Values(::zentio::server::testing::TestEngine::Sqlite,    \
                        ::zentio::server::testing::TestEngine::Postgres), \
      [](const auto& suiteParam) { return ::zentio::server::testing::engineName(suiteParam.param); })

}  // namespace zentio::cardrequest::testing
