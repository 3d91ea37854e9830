/*
 * Names the report object and passes its documents, with the OnPreview slot, to the free preview
 * function.
 */
#include "report/ui/report_component.h"

#include "report/ui/report_preview.h"

namespace zentio::report {

ReportComponent::ReportComponent(const QString& name, QObject* owner) : QObject(owner) {
  setObjectName(name);
}

void ReportComponent::showPreview(Document document, const QString& caption, QWidget* parent) {
  // The qualification is needed: the member of the same name hides the free function here.
  report::showPreview(std::move(document), caption, parent, OnPreview);
}

}  // namespace zentio::report
