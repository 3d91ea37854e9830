#include "methods/group_statement.h"

#include "auth/client_limits.h"
#include "auth/rights.h"
#include "auth/table_access.h"
#include "engines/log.h"
#include "engines/sql_text.h"
#include "methods/card_methods.h"
#include "methods/group_changes.h"
#include "methods/method_support.h"
#include "util/scope_exit.h"

#include <QRegularExpression>

#include <csignal>

#include <limits>
#include <map>

namespace zentio::server::methods {

namespace {

// The statement with everything that is not code (quoted text, quoted identifiers, comments) blanked out, same
// length, so that patterns can be searched on it and edits made at the same offsets in the statement.
QString codeOnly(const QString& statement) {
  QString mask = statement;
  for (const sql::Segment& segment : sql::split(statement)) {
    if (segment.kind == sql::SegmentKind::Code) continue;
    for (qsizetype i = segment.begin; i < segment.end; ++i) mask[i] = QLatin1Char('#');
  }
  return mask;
}

void insertAt(QString& statement, QString& mask, qsizetype position, const QString& text) {
  statement.insert(position, text);
  mask.insert(position, text);
}

const QRegularExpression& pattern(const char* text) {
  // Patterns are few and fixed; each is compiled once.
  static thread_local std::map<const char*, QRegularExpression> cache;
  auto it = cache.find(text);
  if (it == cache.end()) {
    it = cache.emplace(text, QRegularExpression(QString::fromLatin1(text), QRegularExpression::CaseInsensitiveOption))
             .first;
  }
  return it->second;
}

// "UPDATE NM_VOREL SET NRO_CARN = n WHERE COD_EMPR = e AND COD_EMPL = c AND RMT_SOLI = r AND NRO_CARN IS NULL".
const char* const kCardNumbering =
    "^\\s*UPDATE\\s+NM_VOREL\\s+SET\\s+NRO_CARN\\s*=\\s*(-?\\d+)\\s+WHERE\\s+COD_EMPR\\s*=\\s*(-?\\d+)\\s+AND\\s+"
    "COD_EMPL\\s*=\\s*(-?\\d+(?:\\.\\d+)?(?:[eE][+-]?\\d+)?)\\s+AND\\s+RMT_SOLI\\s*=\\s*(-?\\d+)\\s+AND\\s+"
    "NRO_CARN\\s+IS\\s+NULL\\s*;?\\s*$";

// Where a test has the server end itself as a crash would: after the group statement ran, before its commit.
void faultPoint(const ServerSettings& settings, const char* point) {
  if (settings.faultPoint == QLatin1String(point)) {
    logEvent("fault-point", {{"point", QString::fromLatin1(point)}});
    std::raise(SIGKILL);
  }
}

StatementOutcome refused(const QString& message) {
  return {false, 0, message};
}

// The card numbering is run as a statement of the server's own with typed values, stamped with the session's
// user and the server's time, and only on requests of the session's company.
StatementOutcome runCardNumbering(CallContext& context, const QRegularExpressionMatch& match) {
  if (!sessionRights(context).print) return refused(QStringLiteral("Usuario No Tiene Permiso De Impresión"));
  bool ok = true;
  const int number = match.captured(1).toInt(&ok);
  if (!ok || number < 1 || number > 32767) {
    return refused(
        QStringLiteral("El número de carné %1 está fuera del rango permitido (1 a 32767)").arg(match.captured(1)));
  }
  const int company = match.captured(2).toInt(&ok);
  if (!ok || company != context.session.company) {
    return refused(
        QStringLiteral("La solicitud no pertenece a la empresa de la sesión (%1)").arg(context.session.company));
  }
  const double employee = match.captured(3).toDouble(&ok);
  const qlonglong sequence = match.captured(4).toLongLong(&ok);
  if (!ok || sequence < std::numeric_limits<std::int32_t>::min() ||
      sequence > std::numeric_limits<std::int32_t>::max()) {
    return refused(QStringLiteral("Secuencial de solicitud no válido: %1").arg(match.captured(4)));
  }
  const std::vector<Param> params = {
      {QStringLiteral("NRO_CARN"), db::Variant(static_cast<std::int16_t>(number)), db::FieldType::SmallInt},
      {QStringLiteral("ACT_USUA"), db::Variant(context.session.user), db::FieldType::String},
      {QStringLiteral("ACT_HORA"), db::Variant(serverNow()), db::FieldType::DateTime},
      {QStringLiteral("COD_EMPR"), db::Variant(static_cast<std::int16_t>(company)), db::FieldType::SmallInt},
      {QStringLiteral("COD_EMPL"), db::Variant(employee), db::FieldType::Float},
      {QStringLiteral("RMT_SOLI"), db::Variant(static_cast<std::int32_t>(sequence)), db::FieldType::Integer},
  };
  Transaction transaction(context.connection);
  const std::int64_t rows = context.connection.execute(
      QStringLiteral("UPDATE NM_VOREL SET NRO_CARN = :NRO_CARN, ACT_USUA = :ACT_USUA, ACT_HORA = :ACT_HORA, "
                     "ACT_ESTA = 'M' WHERE COD_EMPR = :COD_EMPR AND COD_EMPL = :COD_EMPL AND RMT_SOLI = :RMT_SOLI "
                     "AND NRO_CARN IS NULL"),
      params);
  // The card's signed record commits with its number, or neither does.
  if (rows == 1) {
    cards::issueCardRecord(context, static_cast<std::int16_t>(company), static_cast<std::int16_t>(number), employee,
                           static_cast<std::int32_t>(sequence));
  }
  transaction.commit();
  return {true, rows, QString()};
}

// Parameter values arrive by position; the audit values of a group update are the server's own.
std::vector<Param> bindByPosition(CallContext& context, const QStringList& names, const db::Variant& request) {
  std::vector<Param> params;
  const int supplied = request.count() - 1;
  if (supplied < names.size()) {
    throw MethodError(QStringLiteral("Faltan valores para los parámetros de la sentencia (%1 de %2)")
                          .arg(supplied)
                          .arg(names.size()));
  }
  for (int i = 0; i < names.size(); ++i) {
    const QString& name = names[i];
    if (name == QLatin1String("PST_COD_USUA")) {
      params.push_back({name, db::Variant(context.session.user), db::FieldType::String});
    } else if (name == QLatin1String("PDT_ACT_HORA")) {
      params.push_back({name, db::Variant(serverNow()), db::FieldType::DateTime});
    } else if (name == QLatin1String("PST_ACT_ESTA")) {
      params.push_back({name, db::Variant(QStringLiteral("M")), db::FieldType::String});
    } else {
      params.push_back({name, element(request, i + 1), db::FieldType::Unknown});
    }
  }
  return params;
}

}  // namespace

QString normaliseGroupStatement(const QString& statement, EngineKind engine) {
  QString sql = statement;
  QString mask = codeOnly(sql);
  const bool aliasNeedsAs = dialectOf(engine).aliasNeedsAs();

  QRegularExpressionMatch m = pattern("^\\s*DELETE\\s++(?!FROM\\b)").match(mask);
  if (m.hasMatch()) insertAt(sql, mask, m.capturedEnd(0), QStringLiteral("FROM "));

  m = pattern("^\\s*DELETE\\s++FROM\\s++\\w++\\s++(?!WHERE\\b|AS\\b)(\\w++)\\b").match(mask);
  if (m.hasMatch() && aliasNeedsAs) insertAt(sql, mask, m.capturedStart(1), QStringLiteral("AS "));

  m = pattern("^\\s*UPDATE\\s++\\w++\\s++(?:AS\\s++)?(?!SET\\b)(\\w++)\\s++SET\\b").match(mask);
  if (m.hasMatch()) {
    const QString alias = m.captured(1);
    const qsizetype aliasStart = m.capturedStart(1);
    const bool hasAs = pattern("\\bAS\\s+$").match(mask.left(aliasStart)).hasMatch();
    if (aliasNeedsAs && !hasAs) insertAt(sql, mask, aliasStart, QStringLiteral("AS "));
    // Both engines want plain column names on the left of SET: drop "ALIAS." up to the condition.
    const qsizetype setEnd = mask.indexOf(pattern("\\bSET\\b"), aliasStart) + 3;
    QRegularExpressionMatch where = pattern("\\bWHERE\\b").match(mask, setEnd);
    qsizetype end = where.hasMatch() ? where.capturedStart(0) : mask.size();
    const QRegularExpression qualified(QStringLiteral("\\b%1\\.").arg(QRegularExpression::escape(alias)),
                                       QRegularExpression::CaseInsensitiveOption);
    for (qsizetype at = mask.indexOf(qualified, setEnd); at >= 0 && at < end; at = mask.indexOf(qualified, at)) {
      sql.remove(at, alias.size() + 1);
      mask.remove(at, alias.size() + 1);
      end -= alias.size() + 1;
    }
  }
  return sql;
}

namespace {

// A group statement changes rows of the program's tables, with the group rights the user holds, in the
// companies the user holds a grant for. The engine decides what the statement is and does.
ClientPolicy groupPolicy(CallContext& context, const Rights& rights) {
  ClientPolicy policy;
  policy.use = StatementUse::Write;
  policy.mustChange = true;
  policy.readTables = clientReadTables();
  policy.writeTables = programWriteTables(context.session.program);
  policy.writeKinds = (rights.edit && rights.groupUpdate ? kWriteUpdate : 0u) |
                      (rights.remove && rights.groupDelete ? kWriteDelete : 0u);
  policy.companies = grantedCompanies(sessionGrants(context));
  policy.deadline = context.settings.statementDeadline;
  policy.user = context.session.user;
  policy.program = context.session.program;
  return policy;
}

QString groupRefusal(const StatementDenied& denied) {
  if (denied.reason() != StatementDenied::Reason::WriteKind) return denied.message();
  switch (denied.kind()) {
    case kWriteDelete: return QStringLiteral("Usuario No Tiene Permiso De Borrado");
    case kWriteUpdate: return QStringLiteral("Usuario No Tiene Permiso De Actualización en Grupo");
    default: return QStringLiteral("Solo se ejecutan sentencias UPDATE o DELETE en grupo");
  }
}

}  // namespace

namespace {

// Runs the group statement under its policy in one transaction; `keep` false rolls it back, so that the rows it
// changed are only counted.
StatementOutcome runGroup(CallContext& context, const db::Variant& request, bool keep) {
  try {
    const db::Variant first = request.isArray() ? element(request, 0) : request;
    const QString original = first.toDisplayString().trimmed();
    if (original.isEmpty()) return refused(QStringLiteral("No se recibió la sentencia a ejecutar"));
    checkStatementSize(original, request.isArray() ? static_cast<std::size_t>(request.count()) : 0);

    const QString resolved = sql::resolveSections(original, context.database.kind());
    // The card numbering is recognised by its exact form and run as the server's own statement.
    const QRegularExpressionMatch card = pattern(kCardNumbering).match(resolved);
    if (card.hasMatch()) {
      if (!keep) return refused(QStringLiteral("La numeración de carnés no se cuenta por adelantado"));
      return runCardNumbering(context, card);
    }

    const Rights rights = sessionRights(context);
    const ClientPolicy policy = groupPolicy(context, rights);
    const QString statement = normaliseGroupStatement(resolved, context.database.kind());
    const sql::Placeholders bound = sql::placeholders(statement, context.database.kind());
    const std::vector<Param> params = bindByPosition(context, bound.names, request);
    Transaction transaction(context.connection);
    std::int64_t rows = 0;
    // A kept change keeps the before-images of its rows, to be undone; a count keeps nothing.
    const QString change = keep ? newGroupChangeId() : QString();
    bool imagesOpen = keep;
    if (keep) context.connection.beginRowImages(change, policy.writeTables);
    const util::ScopeExit endImages([&] {
      if (!imagesOpen) return;
      try {
        context.connection.endRowImages();
      } catch (...) {
      }
    });
    {
      ClientStatementScope client(context.connection, policy);
      rows = context.connection.execute(statement, params);
    }
    if (keep) {
      imagesOpen = false;
      if (context.connection.endRowImages() < rows) {
        return refused(
            QStringLiteral("No se pudo guardar la imagen previa de todos los registros: no se cambió "
                           "ninguno"));
      }
      // A statement that changed no row is no change: nothing to log or undo, the last change stays the last.
      if (rows > 0) recordGroupChange(context, change, original, rows);
      faultPoint(context.settings, "group-before-commit");
      transaction.commit();
    }
    return {true, rows, QString()};
  } catch (const StatementDenied& error) {
    return refused(groupRefusal(error));
  } catch (const StatementTimedOut& error) {
    return refused(error.message());
  } catch (const sql::StatementRefused& error) {
    return refused(error.message());
  } catch (const SqlError& error) {
    return refused(error.message());
  } catch (const MethodError& error) {
    return refused(error.message());
  }
}

}  // namespace

StatementOutcome runGroupStatement(CallContext& context, const db::Variant& request) {
  return runGroup(context, request, true);
}

StatementOutcome countGroupStatement(CallContext& context, const db::Variant& request) {
  return runGroup(context, request, false);
}

}  // namespace zentio::server::methods
