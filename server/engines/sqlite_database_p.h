#pragma once

#include "engines/database.h"

namespace zentio::server {

std::unique_ptr<Database> openSqliteDatabase(const QString& path);
std::unique_ptr<Database> openPostgresDatabase(const QString& url);

}  // namespace zentio::server
