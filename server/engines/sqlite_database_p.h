/*
 * Declares one opener and one probe for each of the two engines; an opener's result belongs to its
 * caller.
 */
#pragma once

#include "engines/database.h"

namespace zentio::server {

std::unique_ptr<Database> openSqliteDatabase(const QString& path);
std::unique_ptr<Database> openPostgresDatabase(const QString& url);
bool probeSqliteDatabase(const QString& path, const QString& serverTable);
bool probePostgresDatabase(const QString& url, const QString& serverTable);

}  // namespace zentio::server
