/*
 * Builds, without running them, the PostgreSQL statements that give each number type its own
 * upper, ltrim, rtrim, LIKE and NOT LIKE. version1 of the migrations runs them in list order, so
 * the functions come before the operators that name them.
 */
#include "schema/pg_compat.h"

namespace zentio::server::schema {

namespace {

// PostgreSQL picks a function by its argument types, so each type here gets its own overloads.
const char* const kNumberTypes[] = {"smallint", "integer", "bigint", "double precision", "numeric"};

// CREATE OPERATOR has no OR REPLACE: the block creates it only when missing.
QString likeOperator(const QString& op, const QString& function, const QString& type) {
  // PostgreSQL turns LIKE into the operator ~~ and NOT LIKE into !~~. The test compares the
  // operand types as well as the name, since the built-in ~~ over text would otherwise count as
  // found.
  return QStringLiteral(
             "DO $$ BEGIN "
             "IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprname = '%1' "
             "AND oprleft = to_regtype('%3') AND oprright = to_regtype('text')) THEN "
             "CREATE OPERATOR %1 (LEFTARG = %3, RIGHTARG = text, FUNCTION = %2); "
             "END IF; END $$")
      .arg(op, function, type);
}

}  // namespace

QStringList postgresCompatibilityStatements() {
  QStringList statements;
  for (const char* rawType : kNumberTypes) {
    const QString type = QString::fromLatin1(rawType);
    // Upper case of a number is the number itself, of the same type, so comparisons with typed parameters hold.
    statements << QStringLiteral(
                      "CREATE OR REPLACE FUNCTION upper(%1) RETURNS %1 LANGUAGE sql IMMUTABLE AS "
                      "'SELECT $1'")
                      .arg(type);
    // Unlike upper, trimming returns text, so its result compares with texts and not with numbers.
    statements << QStringLiteral(
                      "CREATE OR REPLACE FUNCTION ltrim(%1) RETURNS text LANGUAGE sql IMMUTABLE AS "
                      "'SELECT ltrim(CAST($1 AS text))'")
                      .arg(type);
    statements << QStringLiteral(
                      "CREATE OR REPLACE FUNCTION rtrim(%1) RETURNS text LANGUAGE sql IMMUTABLE AS "
                      "'SELECT rtrim(CAST($1 AS text))'")
                      .arg(type);
    // The pattern is matched against the number's decimal text: 125 matches '12%', and so does 12.
    statements << QStringLiteral(
                      "CREATE OR REPLACE FUNCTION zn_like(%1, text) RETURNS boolean LANGUAGE sql "
                      "IMMUTABLE AS 'SELECT CAST($1 AS text) LIKE $2'")
                      .arg(type);
    statements << QStringLiteral(
                      "CREATE OR REPLACE FUNCTION zn_not_like(%1, text) RETURNS boolean LANGUAGE sql "
                      "IMMUTABLE AS 'SELECT CAST($1 AS text) NOT LIKE $2'")
                      .arg(type);
    // Must follow zn_like and zn_not_like for the same type: CREATE OPERATOR fails when its
    // function does not exist.
    statements << likeOperator(QStringLiteral("~~"), QStringLiteral("zn_like"), type);
    statements << likeOperator(QStringLiteral("!~~"), QStringLiteral("zn_not_like"), type);
  }
  return statements;
}

}  // namespace zentio::server::schema
