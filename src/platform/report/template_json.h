#pragma once

// Templates as JSON: the whole report (pages, bands, objects, declared variables, shared pictures as base64)
// is written and read back exactly; what a stored report keeps. Values equal to the defaults are left out.
// Hooks are C++ and are not part of a template.

#include "report/report_template.h"

#include <QByteArray>
#include <QJsonObject>

namespace zentio::report {

QJsonObject reportToJson(const Report& report);
// Raises ReportError for a document that is not a report template.
Report reportFromJson(const QJsonObject& json);

QByteArray saveReport(const Report& report);
Report loadReport(const QByteArray& json);

}  // namespace zentio::report
