#pragma once

// The card-request screen as the user gets it: a real zentio-appserver in-process on the demo installation (SQLite
// or PostgreSQL), the data module and the card form of the module for a demo user, shown offscreen so that the
// start-up logs in, takes the user's rights, selects company 1 and runs the initial query. Every question and
// dialog goes through ScriptedDialogs; whatever reaches the application's error handler is kept in errors().

#include "cardrequest/tdtmnmvorel.h"
#include "cardrequest/tfrmnmvorel.h"
#include "framework/tcaptura.h"
#include "support/test_databases.h"

#include "db/variant.h"
#include "rpc/app_server.h"
#include "ui/services/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

namespace zentio::cardrequest::testing {

using server::testing::TestEngine;

class CardFormTest : public ::testing::TestWithParam<TestEngine> {
 protected:
  // The demo maintenance user, with every right.
  static inline const QString kUser = QStringLiteral("DNOMINA");

  // Starts the server and the screen as kUser; a test that needs another user calls startAs.
  void SetUp() override;
  void TearDown() override;

  // Closes the screen (if any) and starts it anew for a demo user ("CNOMINA" "C", "AUDITOR" "A", "DNOMINA" "D").
  // The start-up must succeed: a failed one fails the test.
  void startAs(const QString& user, const QString& typeLetter);

  TFrmNmVorel& form() { return *form_; }
  TDtmNmVorel& dtm() { return *dtm_; }
  ui::ScriptedDialogs& dialogs() { return **dialogs_; }
  // The module's one lookup list, which the screen's lookup buttons open.
  framework::TCaptura& lookupList() { return *lookupList_; }
  // What reached the application's error handler since the screen started, as the user would read it.
  const QStringList& errors() const { return errors_; }
  void clearErrors() { errors_.clear(); }
  // Where the in-process server listens, for another program (zentioctl) to call it.
  QString serverTarget() const;
  // The server's data folder (the demo photo folder is its "fotos").
  const QString& dataDir() const { return dataDir_; }
  QString photoFolder() const;

  // The screen starts on an empty request list, as the user finds it; this lists the current company's requests
  // through the query-by-example button, with `criteria` (" AND ...") when given.
  void queryRequests(const QString& criteria = {});
  // Chooses the company in the screen's company selector, as the user does.
  void selectCompany(std::int16_t code);

  // Straight to the database, bypassing the module: the first column of the first row (null when none).
  db::Variant scalar(const QString& sql);
  void execute(const QString& sql);

  // The request dataset's field, and the request of a person; the latter fails the test when there is none.
  db::Field& field(const QString& name) { return dtm().QryNmVorel.fieldByName(name); }
  void gotoRequest(double identification);

 private:
  void closeScreen();

  QTemporaryDir dir_;
  QString dataDir_;
  std::unique_ptr<server::AppServer> server_;
  std::unique_ptr<ui::ScopedScriptedDialogs> dialogs_;
  std::unique_ptr<framework::TCaptura> lookupList_;
  std::unique_ptr<TDtmNmVorel> dtm_;
  std::unique_ptr<TFrmNmVorel> form_;
  QStringList errors_;
  std::int16_t savedTag_ = 0;
};

// Instantiates a card-form suite for both engines, named after them.
#define CARD_FORM_BOTH_ENGINES(Suite)                                     \
  INSTANTIATE_TEST_SUITE_P(                                               \
      Engines, Suite,                                                     \
      ::testing::Values(::zentio::server::testing::TestEngine::Sqlite,    \
                        ::zentio::server::testing::TestEngine::Postgres), \
      [](const auto& suiteParam) { return ::zentio::server::testing::engineName(suiteParam.param); })

}  // namespace zentio::cardrequest::testing
