/*
 * Reads a base SELECT as plain text and builds the statements that narrow it. analizarSentencia
 * takes the FROM part and the select list apart into a QbeAnalysis. joinStatement adds the
 * contract and biodata tables to the FROM list when their filters are used, collects the join and
 * filter conditions, and returns the pieces as a QbeJoinStatement, whose withCriteria puts them
 * together with the user's criteria. The pieces are joined as strings, so each helper has a fixed
 * rule on whether its text starts with a connector.
 */
#include "qbe/core/statement_text.h"

#include "qbe/core/criterion_guard.h"
#include "util/strings.h"

namespace zentio::qbe {

namespace {

bool isSeparator(QChar c) {
  return c == u' ' || c == u'\r' || c == u'\n' || c == QChar(u'\0');
}

// The last word of the first FROM item, and whether a second word followed the first.
void scanFirstTable(const QString& from, QbeAnalysis& state) {
  bool started = false;   // past the separator that ends the word FROM
  bool afterGap = false;  // a separator followed a collected word
  for (const QChar c : from) {
    // A comma ends the first item: "FROM NM_VOREL V, NM_CONTR C" leaves "V" in GStTabEmpr.
    if (c == u',') break;
    if (isSeparator(c)) {
      if (!started) {
        started = true;
      } else if (!state.GStTabEmpr.isEmpty()) {
        afterGap = true;
      }
      continue;
    }
    if (!started) continue;
    // A new word replaces the collected one, so an alias wins over the table name, and FExAlias
    // records that it happened.
    if (afterGap) {
      state.GStTabEmpr = c;
      state.FExAlias = true;
      afterGap = false;
    } else {
      state.GStTabEmpr += c;
    }
  }
}

void addSelectItem(const QString& item, QStringList& campos) {
  if (!item.isEmpty() && !item.toUpper().contains(QLatin1String("DISTINCT"))) campos.append(item);
}

// The last word of each comma-separated item of the select list.
QStringList selectItems(const QString& select) {
  // Works like scanFirstTable, but starts over at each comma: "SELECT DISTINCT A.X, B.Y N" gives
  // "A.X" and "N", as the alias replaces the column before it.
  QStringList campos;
  QString item;
  bool started = false;
  bool afterGap = false;
  for (const QChar c : select) {
    if (isSeparator(c)) {
      if (!started) {
        started = true;
      } else if (!item.isEmpty()) {
        afterGap = true;
      }
      continue;
    }
    if (!started) continue;
    if (c == u',') {
      addSelectItem(item, campos);
      item.clear();
      afterGap = false;
      continue;
    }
    if (afterGap) {
      item = c;
      afterGap = false;
    } else {
      item += c;
    }
  }
  // No comma closes the last item, so it is added here.
  addSelectItem(item, campos);
  return campos;
}

bool isOneOf(const QString& column, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (column == QLatin1String(name)) return true;
  }
  return false;
}

bool anyNotBlank(const auto& values) {
  for (const QString& v : values) {
    if (!util::trim(v).isEmpty()) return true;
  }
  return false;
}

// Adds a table to the FROM list: at its end, or before the WHERE clause of a base statement that has one.
void addTable(QString& from, const QString& table) {
  // For example, adding NM_CONTR to "FROM A X WHERE X.N = 1" gives "FROM A X, NM_CONTR WHERE X.N =
  // 1".
  const qsizetype where = util::indexOfText(from, QStringLiteral("WHERE"));
  if (where < 0) {
    from += QStringLiteral(", ") + table;
  } else {
    from = util::trimRight(from.left(where)) + QStringLiteral(", ") + table + u' ' + from.mid(where);
  }
}

// The first word of the FROM list: the base table's name.
QString firstTableName(const QString& from) {
  // Skips the word FROM and stops at the next separator or comma. Unlike scanFirstTable it returns
  // the table's name and not its alias: NM_VOREL for "FROM NM_VOREL V".
  const QString rest = util::trimLeft(from.mid(from.indexOf(u' ') + 1));
  qsizetype end = 0;
  while (end < rest.size() && !isSeparator(rest.at(end)) && rest.at(end) != u',') ++end;
  return rest.left(end);
}

}  // namespace

QString fromPart(const QString& statement) {
  const qsizetype at = util::indexOfText(statement, QStringLiteral("FROM"));
  return at < 0 ? QString() : statement.mid(at);
}

// FExJoin and FExAlias are raised here but not lowered, so a true value passed in stays. FCampos
// is filled only when FExJoin holds, and otherwise keeps what it had.
void analizarSentencia(const QString& statement, QbeAnalysis& state) {
  state.GStTabEmpr.clear();
  QString from = fromPart(statement);
  // The WHERE clause must be cut off before the comma test, or the commas of a list such as IN
  // (1,2) would be taken for a join.
  const qsizetype where = util::indexOfText(from, QStringLiteral("WHERE"));
  if (where >= 0) from.truncate(where);
  state.FBoBiEmple = util::containsText(from, QStringLiteral("BI_EMPLE"));
  state.FBoNmContr = util::containsText(from, QStringLiteral("NM_CONTR"));
  if (from.contains(u',')) state.FExJoin = true;
  scanFirstTable(from, state);
  if (state.FExJoin) {
    const qsizetype at = util::indexOfText(statement, QStringLiteral("FROM"));
    state.FCampos = selectItems(at < 0 ? statement : statement.left(at));
  }
}

// tagSet chooses the connector: with it the condition starts with " AND " and must follow an
// existing WHERE, without it the condition opens the clause. Table V and code 1 give " AND
// V.COD_EMPR = 1" or " WHERE V.COD_EMPR = 1".
QString companyCondition(const QString& table, const QString& code, bool tagSet, bool qualified) {
  const QString column = qualified ? table + QStringLiteral(".COD_EMPR = ") : QStringLiteral("COD_EMPR = ");
  return ((tagSet ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + column + code).toUpper();
}

// A condition starts with " AND ", so something must stand before it; an empty value, or one the
// guard refuses, adds nothing.
QString filterCondition(const QString& table, const QString& column, const QString& value) {
  if (value.isEmpty()) return {};
  const QString target = table + u'.' + column;
  // These columns are compared as text patterns even when the value starts with a digit: "12%" on
  // COD_CARG gives LIKE UPPER ('12%').
  if (isOneOf(column, {"COD_CARG", "TIP_CONT", "TIP_SALA", "FOR_PAGO", "IDE_ARBO", "NOM_EMPL", "APE_EMPL", "TIP_DOCU",
                       "COD_INTE", "SEX_EMPL", "NAC_IONA", "EST_CIVI"})) {
    return QStringLiteral(" AND (UPPER (") + target + QStringLiteral(") LIKE UPPER (") + util::quotedStr(value) +
           QStringLiteral("))");
  }
  if (!value.at(0).isDigit()) {
    // The value carries its own operator and goes into the statement as SQL.
    if (!criterionStaysInside(value)) return {};
    return QStringLiteral(" AND (") + target + u' ' + value + u')';
  }
  // Dates that start with a digit are quoted and need no guard; the values of the remaining
  // columns go in bare, so they are checked first.
  if (isOneOf(column, {"FEC_INGR", "FEC_NACI"})) {
    return QStringLiteral(" AND (") + target + u'=' + util::quotedStr(value) + u')';
  }
  if (!criterionStaysInside(value)) return {};
  return QStringLiteral(" AND (") + target + u'=' + value + u')';
}

// Walks the known letters and not the indicator, so the list follows the order of
// kIndicatorLetters and other characters are passed over. With no known letter the condition is
// left out, since "in ()" would not be valid SQL.
QString indicatorCondition(const QString& indicator) {
  QStringList letters;
  for (const char* l = kIndicatorLetters; *l != '\0'; ++l) {
    if (indicator.contains(QLatin1Char(*l))) letters.append(QStringLiteral("'%1'").arg(QLatin1Char(*l)));
  }
  if (letters.isEmpty()) return {};
  return QStringLiteral(" AND NM_CONTR.IND_ACTI in (") + letters.join(u',') + u')';
}

// Used where the statement already has its WHERE: " where  (A=1)" becomes " and  (A=1)". Text that
// starts otherwise, such as an ORDER BY alone, is returned unchanged.
QString criteriaAfterWhere(const QString& criteria) {
  static const QString kWhere = QStringLiteral(" where ");
  if (util::startsWithText(criteria, kWhere)) return QStringLiteral(" and ") + criteria.mid(kWhere.size());
  return criteria;
}

QbeJoinStatement joinStatement(const QbeJoinInput& in) {
  const QString& m = in.table;
  const bool company = !in.companyCode.isEmpty();
  const QString baseFrom = util::trim(fromPart(in.baseStatement));
  QString from = baseFrom;

  QString w;
  if (company) {
    w = (in.tagSet ? QStringLiteral(" AND ") + m + QStringLiteral(".COD_EMPR = ") + in.companyCode
                   : QStringLiteral(" WHERE ") + m + QStringLiteral(".COD_EMPR =") + in.companyCode)
            .toUpper();
  } else {
    // Without a company this is a bare connector, and the first join condition must follow it
    // directly. That is why " AND " is put before the joins only when a condition already stands
    // there, and why inner needs joins to be true to be complete in this case.
    w = in.tagSet ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
  }

  QString j;
  const TQbeFiltros& f = in.filtros;
  const bool contracts = f.FBoFiltroAdicionalContr && anyNotBlank(f.contrato);
  // Either a contract filter or an indicator brings in NM_CONTR, because indicatorCondition refers
  // to that table too.
  if (contracts || !f.FStValorIndicador.isEmpty()) {
    if (!from.toUpper().contains(QLatin1String("NM_CONTR"))) addTable(from, QStringLiteral("NM_CONTR"));
    if (company) j += QStringLiteral(" AND ");
    j += u' ' + m + QStringLiteral(".COD_EMPR = NM_CONTR.COD_EMPR AND");
    // With a contract number each row meets its own contract. Without one the join is by employee,
    // who may match several contracts, so inner then selects DISTINCT employees.
    if (in.hasNroCont) {
      j += u' ' + m + QStringLiteral(".COD_EMPL = NM_CONTR.COD_EMPL AND");
      j += u' ' + m + QStringLiteral(".NRO_CONT = NM_CONTR.NRO_CONT");
    } else {
      j += u' ' + m + QStringLiteral(".COD_EMPL = NM_CONTR.COD_EMPL");
    }
    // Values of a filter that is off are not conditions, whatever was left in them.
    if (f.FBoFiltroAdicionalContr) {
      for (int i = 0; i < kContractFilterCount; ++i) {
        j += filterCondition(QStringLiteral("NM_CONTR"), QLatin1String(kContractFilterColumns.at(i)),
                             f.contrato.at(static_cast<std::size_t>(i)));
      }
    }
    j += indicatorCondition(f.FStValorIndicador);
  }
  if (f.FBoFiltroAdicionalEmple && anyNotBlank(f.biodata)) {
    if (!from.contains(QLatin1String("BI_EMPLE"))) addTable(from, QStringLiteral("BI_EMPLE"));
    // Here the contract joins may already have used up the bare connector, so a non-empty j needs
    // the " AND " as well.
    if (company || !j.isEmpty()) j += QStringLiteral(" AND ");
    if (in.hasCodEmprField && company) j += u' ' + m + QStringLiteral(".COD_EMPR = BI_EMPLE.COD_EMPR AND");
    j += u' ' + m + QStringLiteral(".COD_EMPL = BI_EMPLE.COD_EMPL");
    for (int i = 0; i < kBiodataFilterCount; ++i) {
      j += filterCondition(QStringLiteral("BI_EMPLE"), QLatin1String(kBiodataFilterColumns.at(i)),
                           f.biodata.at(static_cast<std::size_t>(i)));
    }
  }

  QbeJoinStatement out;
  out.joins = !j.isEmpty();
  out.hasNroCont = in.hasNroCont;
  out.inner = (in.hasNroCont ? QStringLiteral("SELECT ") + m + QStringLiteral(".*")
                             : QStringLiteral("SELECT DISTINCT ") + m + QStringLiteral(".COD_EMPL")) +
              u' ' + from + u' ' + w + u' ' + j;
  // Without a contract number, inner yields employee codes and an outer SELECT fetches their rows.
  // It uses baseFrom, without the added tables, which are needed inside only. A bare connector in
  // w is skipped because " AND " follows anyway.
  if (!in.hasNroCont && in.tagSet) {
    // The base statement's own conditions hold for the outer rows too.
    out.outerHead = QStringLiteral("SELECT ") + m + QStringLiteral(".* ") + u' ' + baseFrom + u' ' +
                    (company ? w : QString()) + QStringLiteral(" AND ") + m + QStringLiteral(".COD_EMPL IN ");
  } else if (!in.hasNroCont) {
    // The base has no WHERE, so w opens it: either " WHERE V.COD_EMPR =1" followed by " AND ", or
    // a bare " WHERE " that COD_EMPL follows directly. The first table is listed alone, with
    // in.table as its alias.
    out.outerHead = QStringLiteral("SELECT ") + m + QStringLiteral(".* ") + u' ' + QStringLiteral("FROM ") +
                    firstTableName(from) + u' ' + m + u' ' + w + u' ' +
                    (company ? QStringLiteral(" AND ") : QString()) + m + QStringLiteral(".COD_EMPL IN ");
  }
  return out;
}

// In the nested form the criteria go after the closing parenthesis, so they and their ordering
// apply to the outer rows and not to the employee list.
QString QbeJoinStatement::withCriteria(const QString& criteria) const {
  const QString tail = u' ' + criteriaAfterWhere(criteria);
  if (hasNroCont) return inner + tail;
  return outerHead + QStringLiteral("( ") + inner + u')' + tail;
}

}  // namespace zentio::qbe
