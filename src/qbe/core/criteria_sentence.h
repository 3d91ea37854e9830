#pragma once

// The criteria of the criteria dialog told as one plain Spanish sentence, for the dialog's preview: "Solicitudes
// de la empresa 1 cuyo Nombres empieza por «LUI» y Tipo Registro es «E», ordenadas por Identificación". Only the
// criteria that go into the statement are told; the sentence never decides anything the statement does.

#include "qbe/core/criteria_text.h"
#include "qbe/core/tarcampos.h"

#include <QString>
#include <QStringList>

namespace zentio::qbe {

// What the records are called: a plural noun ("Solicitudes") and its gender, for "ordenadas" / "ordenados".
struct QbeSubject {
  QString plural = QStringLiteral("Registros");
  bool feminine = false;
};

// expressions[i] is the criterion of campos[i], as asignarSQL takes them; companyCode empty: no company.
QString criteriaSentence(const TArCamposList& campos, const QStringList& expressions, const QbeCriteriaInput& input,
                         const QbeSubject& subject, const QString& companyCode);

// One criterion as the sentence tells it after the field's label: "empieza por «LUI»", "es mayor que 5".
QString criterionPhrase(const TArCampos& campo, const QString& expression);

}  // namespace zentio::qbe
