#pragma once

// TFrmCliAncestro: the ancestor of the suite's client forms, an empty "Tahoma" 8 point form with the services
// every form uses: remote functions, the parameter dictionary, the language of the user or company, the
// unsaved-changes guard, the detail datasets for export (data/ancestor_services.h, which the form inherits), the
// option selection dialog and small control helpers.

#include "data/ancestor_services.h"
#include "db/client_dataset.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class QTabWidget;

namespace zentio::data {

// The platform's no-colour value (clNone): a colour argument that leaves the control's colour as it is.
inline const QColor clNone{};

class TFrmCliAncestro : public QWidget, public AncestorServices {
 public:
  explicit TFrmCliAncestro(QWidget* parent = nullptr);

  // Loads the language definitions of the user's (or the company's) language for the program from the translation
  // service named in GN_WEBSE ("EML") into the registered "ZLngDefiZentio" and every language definitions
  // component of this form. The work dataset runs the two reads, whose failures reach the caller; without a
  // language, an address or an answer of the service, nothing changes and nothing is raised.
  void InicLanguage(db::ClientDataSet& work, const QString& userCode, const QString& programName);
  void InicLanguage(db::ClientDataSet& work, std::int16_t companyCode, const QString& programName);
  // Applies the registered "ZLngDefiZentio", then every language definitions component of this form, to the form
  // or data module. Raises when the definitions are not a JSON document.
  void Traducir(QObject* formOrDataModule);
  // How long InicLanguage waits for the translation service.
  void setLanguageTimeoutMs(int timeoutMs) { languageTimeoutMs_ = timeoutMs; }

  // A modal choice among the options, centred on this form; the chosen index, or -1 when not closed with OK.
  int InputOptionSelect(const QString& caption, const QStringList& options, const QString& prompt, int defaultIndex);

  // Enables or disables the control and everything inside it, giving each the colour for its new state
  // (clNone keeps the colour).
  static void PropagateEnable(QWidget* control, bool enabled, const QColor& enabledColor, const QColor& disabledColor);
  static void PropagateEnable(const std::vector<QWidget*>& controls, bool enabled, const QColor& enabledColor,
                              const QColor& disabledColor);

  // Optionally hides every tab, makes the page active when it exists, then shows or hides the active page's tab.
  static void SetPageControlTab(QTabWidget* pageControl, int pageIndex, bool hideTabs, bool tabVisible);
  static void CenterControl(QWidget* control, const QWidget* parent, bool vertical);

 private:
  void loadLanguage(db::ClientDataSet& work, const QString& programName);

  int languageTimeoutMs_ = 30000;
};

}  // namespace zentio::data
