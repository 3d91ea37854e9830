/*
 * Checks one export request and writes it as a row of ZN_EXPOR, and reads those rows back for
 * listing. The method checks its arguments first, then settles the company, then tests the user's
 * access and rights there. The insert comes last, so a request refused with MethodError leaves no
 * row. The writer and the reader share only the table, where the time is kept as milliseconds
 * since the epoch.
 */
#include "methods/export_log.h"

#include "auth/rights.h"
#include "auth/user_directory.h"
#include "methods/method_support.h"

#include <QUuid>

namespace zentio::server {

namespace {

using methods::argument;
using methods::MethodError;

const QStringList& kinds() {
  static const QStringList all = {QStringLiteral("EXCEL"), QStringLiteral("TEXTO"), QStringLiteral("XML"),
                                  QStringLiteral("ACCESS"), QStringLiteral("CORREO")};
  return all;
}

// The kinds that write what the print right guards (the spreadsheet, the database file, a mailed selection).
bool needsPrintRight(const QString& kind) {
  // Written as a list of exceptions: a kind added to kinds() needs the print right unless it is
  // also named here.
  return kind != u"TEXTO" && kind != u"XML";
}

// RegistrarExportacion(kind, fields, rows, company) -> 1.
db::Variant registrarExportacion(CallContext& context, std::vector<db::Variant>& args) {
  const QString kind = argument(args, 0, "RegistrarExportacion").toDisplayString().trimmed().toUpper();
  const QString fields = argument(args, 1, "RegistrarExportacion").toDisplayString();
  const db::Variant& rowsArg = argument(args, 2, "RegistrarExportacion");
  const std::int16_t asked = methods::companyFrom(argument(args, 3, "RegistrarExportacion"));
  // The kind was trimmed and upper-cased above, so " excel" passes and is stored as EXCEL.
  if (!kinds().contains(kind)) throw MethodError(QStringLiteral("Tipo de exportación desconocido: %1").arg(kind));
  if (fields.size() > 20000) throw MethodError(QStringLiteral("La lista de campos exportados es demasiado larga"));
  // A count that is not numeric becomes -1 and falls into the same refusal as a negative one. Zero
  // passes, so an empty export is recorded too.
  const std::int64_t rows = rowsArg.isNumeric() ? rowsArg.toInt64() : -1;
  if (rows < 0) throw MethodError(QStringLiteral("Cantidad de registros exportados no válida"));
  const Session& session = context.session;
  if (session.program.isEmpty()) throw MethodError(QStringLiteral("La sesión no tiene un programa abierto"));
  // Company 0 means the session's own. With session company 3, an argument of 0 gives 3 and an
  // argument of 7 gives 7, and that result is used for the access check, the rights and the row.
  const std::int16_t company = asked != 0 ? asked : session.company;
  if (!userHasCompany(context.connection, session.user, company)) {
    throw MethodError(QStringLiteral("El usuario %1 no tiene acceso a la empresa %2").arg(session.user).arg(company));
  }
  // The rights are loaded for the settled company, not the session's, because a user may hold
  // different rights in each.
  const Rights rights = loadRights(context.connection, session.user, session.program, company);
  if (!rights.access || !rights.consult || (needsPrintRight(kind) && !rights.print)) {
    throw MethodError(QStringLiteral("El usuario %1 no tiene permiso para exportar los datos de %2")
                          .arg(session.user, session.program));
  }
  const QDateTime now = methods::serverNow();
  // Each call gets a fresh UUID, so repeating an export adds another row instead of replacing the
  // first.
  context.connection.execute(
      QStringLiteral("INSERT INTO ZN_EXPOR (IDE_EXPO, COD_USUA, COD_PROG, COD_EMPR, TIP_EXPO, CAM_EXPO, NUM_REGI, "
                     "NOM_COMP, MSE_EXPO) VALUES (:IDE, :USUA, :PROG, :EMPR, :TIPO, :CAMP, :REGI, :COMP, :MSE)"),
      {{QStringLiteral("IDE"), db::Variant(QUuid::createUuid().toString(QUuid::WithoutBraces)), db::FieldType::String},
       {QStringLiteral("USUA"), db::Variant(session.user), db::FieldType::String},
       {QStringLiteral("PROG"), db::Variant(session.program), db::FieldType::String},
       {QStringLiteral("EMPR"), db::Variant(company), db::FieldType::SmallInt},
       {QStringLiteral("TIPO"), db::Variant(kind), db::FieldType::String},
       {QStringLiteral("CAMP"), db::Variant(fields), db::FieldType::Memo},
       {QStringLiteral("REGI"), db::Variant(rows), db::FieldType::LargeInt},
       {QStringLiteral("COMP"), db::Variant(session.computer.left(100)), db::FieldType::String},
       {QStringLiteral("MSE"), db::Variant(static_cast<std::int64_t>(now.toMSecsSinceEpoch())),
        db::FieldType::LargeInt}});
  return db::Variant(static_cast<std::int32_t>(1));
}

}  // namespace

void registerExportLogMethods(MethodRegistry& registry) {
  registry.add(QStringLiteral("RegistrarExportacion"), registrarExportacion);
}

std::vector<ExportLogEntry> readExportLog(Connection& connection, const QDateTime& since, const QString& user) {
  const std::int64_t from = since.isValid() ? since.toMSecsSinceEpoch() : 0;
  // Both sides of the user comparison are upper-cased, so the case typed does not matter. IDE_EXPO
  // only makes the order repeatable for rows of the same millisecond; being random, it does not
  // tell which came first.
  const QueryResult result = connection.query(
      QStringLiteral("SELECT MSE_EXPO, COD_USUA, COD_PROG, COD_EMPR, TIP_EXPO, CAM_EXPO, NUM_REGI, NOM_COMP "
                     "FROM ZN_EXPOR WHERE MSE_EXPO >= :DESDE AND (:USUA = '' OR UPPER(COD_USUA) = :USUA) "
                     "ORDER BY MSE_EXPO, IDE_EXPO"),
      {{QStringLiteral("DESDE"), db::Variant(from), db::FieldType::LargeInt},
       {QStringLiteral("USUA"), db::Variant(user.trimmed().toUpper()), db::FieldType::String}});
  std::vector<ExportLogEntry> entries;
  entries.reserve(result.rows.size());
  for (const auto& row : result.rows) {
    ExportLogEntry entry;
    // Columns are read by position, so these indexes must change together with the SELECT list
    // above.
    entry.when = QDateTime::fromMSecsSinceEpoch(row.at(0).toInt64());
    entry.user = row.at(1).toDisplayString();
    entry.program = row.at(2).toDisplayString();
    entry.company = row.at(3).toInt16();
    entry.kind = row.at(4).toDisplayString();
    entry.fields = row.at(5).toDisplayString();
    entry.rows = row.at(6).toInt64();
    entry.computer = row.at(7).isEmptyOrNull() ? QString() : row.at(7).toDisplayString();
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace zentio::server
