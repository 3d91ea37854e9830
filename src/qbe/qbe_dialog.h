#pragma once

// The contract between the query-by-example button and its criteria dialog: what the button hands over when it
// is pressed and what the dialog hands back.

#include "db/client_dataset.h"
#include "qbe/core/criteria_sentence.h"
#include "qbe/core/tarcampos.h"

#include <QString>

#include <functional>

namespace zentio::qbe {

struct QbeDialogCall {
  // In.
  bool FBoBiEmple = false;  // the base FROM list mentions BI_EMPLE
  bool FBoNmContr = false;  // the base FROM list mentions NM_CONTR
  QString FormatoFecha;
  bool PregTodo = false;
  bool Restingir = false;
  int clauswhere = 0;  // 1: the criteria open the WHERE clause (" where "), 0: they continue it (" and ")
  QString FStTabla;    // the first table's name or alias (at most 255 characters)
  bool PermiteFiltro = false;
  // In and out. The dialog writes each row's expression into lStValoCampo; gSiCantCampos is campos.size().
  TArCamposList campos;
  // In and out, copied back to the button whatever the dialog returns.
  TQbeFiltros filtros;
  // Out: the dialog appends the criteria text (see asignarSQL) when the user accepts.
  QString criterios;

  // The preview's sources, when the button has them. statementFor answers the statement the button would open
  // for criteria text and filters (it may raise zentio::Exception with the reason it would refuse them);
  // countRows counts that statement's rows on a worker thread.
  std::function<QString(const QString& criterios, const TQbeFiltros& filtros)> statementFor;
  db::RowCounter countRows;
  QbeSubject subject;
  QString companyCode;  // empty: no company condition
};

// The criteria dialog as the button sees it: created for one press, called once, freed afterwards.
class QbeCriteriaDialog {
 public:
  virtual ~QbeCriteriaDialog() = default;
  // True when the user accepted.
  virtual bool FboGn_LlamarQBE(QbeDialogCall& call) = 0;
};

}  // namespace zentio::qbe
