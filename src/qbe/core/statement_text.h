#pragma once

// The statement texts of the query-by-example button, as plain functions of their inputs: the analysis of the
// base statement, the company condition, the contract and biodata filter conditions and the join statement.

#include "qbe/core/tarcampos.h"

#include <QString>
#include <QStringList>

namespace zentio::qbe {

// What the analysis of the base statement finds.
struct QbeAnalysis {
  QString GStTabEmpr;     // the first table of the FROM list, or its alias
  bool FExJoin = false;   // the FROM list has more than one table
  bool FExAlias = false;  // the first table has an alias
  bool FBoNmContr = false;
  bool FBoBiEmple = false;
  QStringList FCampos;  // the select-list items (last word of each), only when FExJoin
};

// Analyses the statement into `state`. FExJoin and FExAlias are only ever set here (Inicializar clears them);
// FCampos is rebuilt when FExJoin is set and left alone otherwise.
void analizarSentencia(const QString& statement, QbeAnalysis& state);

// The base statement from its first FROM to its end (empty when it has no FROM).
QString fromPart(const QString& statement);

// The company condition of the plain rebuild, upper case: " WHERE COD_EMPR = 5", " AND A.COD_EMPR = 5"...
QString companyCondition(const QString& table, const QString& code, bool tagSet, bool qualified);

// One contract or biodata condition on column `column` of `table` for the value as entered; empty when the value
// is empty, or when it would put text into the statement that does not stay inside its condition.
QString filterCondition(const QString& table, const QString& column, const QString& value);

// " AND NM_CONTR.IND_ACTI in ('A','J')" for the letters of `indicator` among A, I, P, J, B; empty when none.
QString indicatorCondition(const QString& indicator);

// What the join rebuild starts from.
struct QbeJoinInput {
  QString baseStatement;         // FSQLOrig
  QString table;                 // GStTabEmpr (M)
  QString companyCode;           // empty when no company condition applies
  bool tagSet = false;           // the base statement carries its own WHERE clause
  bool hasNroCont = false;       // some field reference contains NRO_CONT
  bool hasCodEmprField = false;  // the dataset has a COD_EMPR field
  TQbeFiltros filtros;
};

struct QbeJoinStatement {
  bool joins = false;  // false: no contract, biodata or status condition applies
  QString inner;       // S1, the statement set before OnSetupParametros
  QString outerHead;   // without NRO_CONT: the outer statement up to its IN list
  bool hasNroCont = false;
  // The final statement for the dialog's criteria (a leading " where " is read as " and ").
  QString withCriteria(const QString& criteria) const;
};

QbeJoinStatement joinStatement(const QbeJoinInput& input);

// The dialog's criteria when the statement already has its WHERE clause: a leading " where " becomes " and ".
QString criteriaAfterWhere(const QString& criteria);

}  // namespace zentio::qbe
