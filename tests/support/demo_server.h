#pragma once

// A real server on the demo installation for the client's tests: SQLite in a temporary folder, or a fresh
// PostgreSQL database when one can be had.

#include "demo/demo_data.h"
#include "engines/log.h"
#include "ops/data_layout.h"
#include "rpc/app_server.h"
#include "support/test_databases.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace zentio::server::testing {

// The password of the demo users in this program's test installations: made per run, so that a test database
// never carries a known password.
const QString& demoPassword();

// Null, with the reason in why, when the engine cannot be had; the caller skips then.
std::unique_ptr<AppServer> startDemoServer(TestEngine engine, const QTemporaryDir& dir, const QString& demoPassword,
                                           QString* why);

}  // namespace zentio::server::testing
