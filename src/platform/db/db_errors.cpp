/*
 * Throws the error type shared by datasets, fields and parameters.
 */
#include "db/db_errors.h"

namespace zentio::db {

void databaseError(const QString& message) {
  throw EDatabaseError(message);
}

}  // namespace zentio::db
