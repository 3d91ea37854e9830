#pragma once

// A real application server in-process for the notes tests, on SQLite or PostgreSQL, with a secret key for the
// mailbox passwords; users ANA and LUIS with mailboxes, and connections logged in as them. The suite root is a
// temporary folder, so the mail settings are this test's.

#include "support/test_databases.h"

#include "data/sdcomconnection.h"
#include "rpc/app_server.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace zentio::notes::testing {

class NotesServerTest : public ::testing::TestWithParam<server::testing::TestEngine> {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A user of company 1 with a mailbox; the password is stored sealed through GuardarClaveBuzon.
  void makeUser(const QString& user, const QString& name, const QString& mailbox, const QString& mailPassword);
  std::unique_ptr<data::SDCOMConnection> login(const QString& user);
  // Writes section "CORREO" of the suite's textos.ini.
  void writeMailSettings(const QString& text);
  int count(const QString& sql);

  QTemporaryDir dir_;
  QByteArray key_;
  QString password_ = QStringLiteral("clave-de-prueba");
  std::unique_ptr<server::AppServer> server_;
  QByteArray previousRoot_;
};

}  // namespace zentio::notes::testing
