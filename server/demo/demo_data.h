#pragma once

#include "engines/database.h"

#include <QString>

namespace zentio::server {

struct DemoPasswords {
  // Passwords of the demo users, taken from the command line or environment, never built in.
  QString forAll;
};

// A realistic installation: companies, employees with photos, contracts, units, flags, users and grants,
// settings text, a few card requests and notes. Files (photos, logo) go under filesDir, the folder the server
// serves (see core/data_layout.h).
void loadDemoData(Connection& connection, EngineKind engine, const QString& filesDir, const DemoPasswords& passwords);

}  // namespace zentio::server
