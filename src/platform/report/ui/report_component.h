#pragma once

// ReportComponent: a named report of a data module or form. Its preview window is built first and handed to
// OnPreview before it is shown, so that the screen that owns the report can give the window its border and
// caption (the master form's DwRptPreview does).

#include "report/page_model.h"

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace zentio::report {

class ReportComponent : public QObject {
 public:
  explicit ReportComponent(const QString& name, QObject* owner = nullptr);

  // The preview event; a single slot, empty by default.
  std::function<void(QWidget& previewWindow)> OnPreview;

  // Opens the document in a modal preview window through the dialogs service; OnPreview runs on the window
  // before it is shown. `caption` is the window's caption unless OnPreview gives it another.
  void showPreview(Document document, const QString& caption, QWidget* parent = nullptr);
};

}  // namespace zentio::report
