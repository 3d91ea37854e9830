#pragma once

// The dynamic reports' rules that need no widget: the fields a user may put into a report, the default name and
// the stored number, the starting template and the automatic layout, the report function ValorEscrito, and the
// template as GN_DREPO.REP_PLAN keeps it.

#include "db/dataset.h"
#include "db/variant.h"
#include "report/report_template.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace zentio::report {
class ReportEngine;
}

namespace zentio::dynreport {

inline constexpr const char* kOrigin = "PLANTILLA DINAMICA FASTREPORTS";
inline constexpr const char* kDataSetName = "QryDatos";
inline constexpr const char* kCompanyDataSetName = "QryGnEmpre";
inline constexpr const char* kDefaultNamePrefix = "Reporte Dinámico ";
inline constexpr const char* kTitlePrefix = "Reporte Dinámico ";
inline constexpr int kMaxFields = 13;
inline constexpr int kPortraitFields = 9;

inline constexpr const char* kNoFieldSelected = "No Ha Seleccionado ningún Campo.";
inline constexpr const char* kTooManyFields =
    "Para un correcto diseño automático del reporte, solo se permite seleccionar un máximo de 13 campos. Durante el "
    "diseño del mismo podrá modificar la presentación y cantidad de campos.";
inline constexpr const char* kStoreQuestion = "Desea Guardar Este Diseño de Reporte?";
inline constexpr const char* kStoreFailed = "Error al guardar el Reporte Dinámico: ";
inline constexpr const char* kDeleteQuestion = "Esta Seguro Desea Eliminar los Reportes Dinámicos Seleccionados?";
inline constexpr const char* kInvalidName = "Nuevo Nombre del Reporte Inválido.";
inline constexpr const char* kEditQuestion =
    "Está Seguro que Desea Cambiar la Información del Reporte Dinámico?.\rLos cambios realizados al diseño serán "
    "irreversibles y solo podrán modificarse mediante la opción de Edición.";
inline constexpr const char* kEditFailed = "Error durante la edición de reportes dinámicos: ";
inline constexpr const char* kCancelQuestion =
    "Ésto realizará la cancelación de todos las actualizaciones realizadas e incluso las modificaciones realizadas a "
    "los diseños se perderán.\rDesea continuar?.";

// The statements on GN_DREPO, with the program name in FORDREP.
QString programReportsStatement();  // the generation and deletion dialogs' form, with line breaks
QString editReportsStatement();     // the editing dialog's form, on one line
QString nextNumberStatement();
// The default company's header data, when the session's company is 0.
QString defaultCompanyStatement();

// A field as the lists show it: its display label, and its name as the hidden code.
struct ReportField {
  QString label;
  QString name;
  bool operator==(const ReportField&) const = default;
};

// The fields offered in "Campos Disponibles", in dataset order: never CAS_CONT nor a hidden field, and the company
// and audit fields only to an auditor.
std::vector<ReportField> availableFields(const db::DataSet& dataSet, bool auditor);
// The employee-name display fields leave "Campos Seleccionados" without going back to "Campos Disponibles".
bool isNameDisplayField(const QString& code);

// The default name's number: from the count of stored reports + 1, the first number no stored report has.
int defaultReportNumber(const std::vector<int>& storedNumbers);
QString defaultReportName(const std::vector<int>& storedNumbers);
// The number a new report is stored under: the stored maximum + 1 (a null maximum counts as 0).
int nextReportNumber(const db::Variant& maximum);

// The generation dialog's starting template: Letter portrait, margins of 10 mm, the company header, the footer,
// "Header1" and "MasterData1"; geometry in the designer's pixels.
report::Report startingTemplate();
// The width the automatic layout gives the bands: the paper's width as oriented less both margins, in pixels.
double bandWidth(const report::ReportPage& page);
// The automatic layout: a copy of the starting template with one column per selected field, landscape above nine
// fields. Raises zentio::Exception with the dialog's messages for no field and for more than 13.
report::Report generateReport(const report::Report& starting, const std::vector<ReportField>& selected);

// ValorEscrito as the template declares it, and the engine's handler for it.
report::ReportFunctionDecl valorEscritoDeclaration();
void declareReportFunctions(report::Report& report);
void registerReportFunctions(report::ReportEngine& engine);

// REP_PLAN: the whole template as our JSON, compressed. Reading raises zentio::Exception with a message for the
// user when the stored bytes are damaged or come from a later version.
QByteArray storedTemplate(const report::Report& report);
report::Report templateFromStored(const QByteArray& bytes);

}  // namespace zentio::dynreport
