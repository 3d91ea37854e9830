/*
 * Answers the calls that clients make by function name and turns each outcome into a status and an
 * answer array. callRemoteFunction picks a handler by name; the handler takes its inputs from the
 * same request array, with the name still in front, and puts an empty error text before its
 * outputs. Two handlers read or replace the settings text kept in ZN_CONFI, and two pass a path on
 * to the data file functions. Handlers report refusals by throwing, and the dispatcher turns those
 * exceptions into answers with status 1.
 */
#include "methods/remote_functions.h"

#include "auth/user_directory.h"
#include "methods/data_files.h"
#include "methods/method_support.h"
#include "methods/settings_text.h"

#include <vector>

namespace zentio::server::methods {

namespace {

// Settings texts are a handful of sections; anything far larger is not one.
constexpr qsizetype kMaxSettingsText = qsizetype{64} * 1024;

ServedFiles servedFiles(const CallContext& context) {
  return {context.settings.filesDir, context.settings.databaseFiles};
}

// Element 0 of the request is the function name, so input 0 is element 1 and input 1 is element 2.
db::Variant input(const db::Variant& request, int index) {
  return element(request, index + 1);
}

// The session's own company passes without a query; another one must belong to the user according
// to the database.
std::int16_t checkedCompany(CallContext& context, const db::Variant& value) {
  const std::int16_t company = companyFrom(value);
  if (company != context.session.company && !userHasCompany(context.connection, context.session.user, company)) {
    throw MethodError(QStringLiteral("El usuario no tiene acceso a la empresa %1").arg(company));
  }
  return company;
}

// Read, delete and insert share this key, so they address the same row. The program is upper-cased
// here, so the session may hold it in either case.
std::vector<Param> settingsKey(CallContext& context, std::int16_t company) {
  return {{QStringLiteral("COD_EMPR"), db::Variant(company), db::FieldType::SmallInt},
          {QStringLiteral("COD_PROG"), db::Variant(context.session.program.toUpper()), db::FieldType::String}};
}

// A company without a row yields an empty text, which the merge in guardarArchivoIni takes as its
// starting point.
QString storedSettings(CallContext& context, std::int16_t company) {
  const QueryResult result = context.connection.query(
      QStringLiteral("SELECT TXT_CONF FROM ZN_CONFI WHERE COD_EMPR = :COD_EMPR AND COD_PROG = :COD_PROG"),
      settingsKey(context, company));
  return result.rows.empty() ? QString() : result.rows.front().front().toDisplayString();
}

db::Variant leerArchivoIni(CallContext& context, const db::Variant& request) {
  const std::int16_t company = checkedCompany(context, input(request, 0));
  return db::Variant::arrayOf({db::Variant(QString()), db::Variant(storedSettings(context, company))});
}

db::Variant guardarArchivoIni(CallContext& context, const db::Variant& request) {
  if (!sessionRights(context).print) {
    throw MethodError(QStringLiteral("Usuario No Tiene Permiso De Impresión: no puede guardar la configuración"));
  }
  // The length is checked before the company lookup and the merge. It counts UTF-16 units, so
  // 65536 pass and 65537 are refused.
  const QString incoming = input(request, 0).toDisplayString();
  if (incoming.size() > kMaxSettingsText)
    throw MethodError(QStringLiteral("El texto de configuración es demasiado largo"));
  const std::int16_t company = checkedCompany(context, input(request, 1));

  // The merge reads the old text inside the same transaction that replaces the row, and the commit
  // follows both statements, so the deletion is not committed without its replacement.
  Transaction transaction(context.connection);
  const QString merged = mergeSettingsText(storedSettings(context, company), incoming);
  std::vector<Param> key = settingsKey(context, company);
  context.connection.execute(QStringLiteral("DELETE FROM ZN_CONFI WHERE COD_EMPR = :COD_EMPR AND COD_PROG = :COD_PROG"),
                             key);
  // The key grows only after the delete has run: that statement takes two parameters, the insert
  // takes these three.
  key.push_back({QStringLiteral("TXT_CONF"), db::Variant(merged), db::FieldType::Memo});
  context.connection.execute(QStringLiteral("INSERT INTO ZN_CONFI (COD_EMPR, COD_PROG, TXT_CONF, FEC_CAMB) "
                                            "VALUES (:COD_EMPR, :COD_PROG, :TXT_CONF, CURRENT_TIMESTAMP)"),
                             key);
  transaction.commit();
  return db::Variant::arrayOf({db::Variant(QString())});
}

db::Variant validarImagen(CallContext& context, const db::Variant& request) {
  validateLogoImage(servedFiles(context), input(request, 0).toDisplayString());
  return db::Variant::arrayOf({db::Variant(QString())});
}

db::Variant getFile(CallContext& context, const db::Variant& request) {
  const QByteArray bytes = readServedFile(servedFiles(context), input(request, 0).toDisplayString());
  return db::Variant::arrayOf({db::Variant(QString()), db::Variant(bytes)});
}

}  // namespace

RemoteOutcome callRemoteFunction(CallContext& context, const db::Variant& request) {
  // A request that is not an array is taken as the bare function name.
  const QString name = (request.isArray() ? element(request, 0) : request).toDisplayString().trimmed();
  try {
    if (name.compare(QLatin1String("LeerArchivoIni"), Qt::CaseInsensitive) == 0) {
      return {0, leerArchivoIni(context, request)};
    }
    if (name.compare(QLatin1String("GuardarArchivoIni"), Qt::CaseInsensitive) == 0) {
      return {0, guardarArchivoIni(context, request)};
    }
    if (name.compare(QLatin1String("ValidarImagen"), Qt::CaseInsensitive) == 0) {
      return {0, validarImagen(context, request)};
    }
    if (name.compare(QLatin1String("GetFile"), Qt::CaseInsensitive) == 0) return {0, getFile(context, request)};
    // An unknown name is answered like any refusal: status 1 and the text in element 0, where a
    // successful call has an empty string.
    return {1, db::Variant::arrayOf({db::Variant(QStringLiteral("La función remota '%1' no existe").arg(name))})};
  } catch (const MethodError& error) {
    return {1, db::Variant::arrayOf({db::Variant(error.message())})};
  } catch (const SqlError& error) {
    return {1, db::Variant::arrayOf({db::Variant(error.message())})};
  }
}

}  // namespace zentio::server::methods
