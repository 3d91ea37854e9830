#include "report/ui/report_component.h"

#include "report/ui/report_preview.h"
#include "ui/dialogs.h"

#include <QDialog>
#include <QVBoxLayout>

namespace zentio::report {

ReportComponent::ReportComponent(const QString& name, QObject* owner) : QObject(owner) {
  setObjectName(name);
}

void ReportComponent::showPreview(Document document, const QString& caption, QWidget* parent) {
  QDialog window(parent);
  window.setObjectName(QStringLiteral("frxPreviewForm"));
  window.setWindowTitle(caption);
  window.setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                        Qt::WindowMaximizeButtonHint);
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new ReportPreview(std::move(document), &window));
  window.resize(900, 700);
  if (OnPreview) OnPreview(window);
  ui::dialogs().showModal(window);
}

}  // namespace zentio::report
