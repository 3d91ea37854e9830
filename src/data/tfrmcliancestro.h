#pragma once

// TFrmCliAncestro: the ancestor of the suite's client forms, an empty "Tahoma" 8 point form with the services
// every form uses: remote functions, the parameter dictionary, the language of the user or company, the
// unsaved-changes guard, the detail datasets for export, the option selection dialog and small control helpers.

#include "data/appserverdispatch.h"
#include "data/tzdatasettoexportlist.h"
#include "data/tzparams.h"
#include "data/zentioexception.h"
#include "db/client_dataset.h"
#include "db/variant.h"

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

class TFrmCliAncestro : public QWidget {
 public:
  explicit TFrmCliAncestro(QWidget* parent = nullptr);

  // Calls the server's Generic method with [function name, inputs...]; status 0 is success. Never raises: a
  // failure answers 1 with the reason in errorText. inputs: a variant array or empty. outputs: the answer's
  // elements after the first (an empty array when there are none).
  static int ExecRemoteFunctionTS(AppServerDispatch* connection, const QString& functionName, const db::Variant& inputs,
                                  db::Variant& outputs, QString& errorText);
  int ExecRemoteFunction(AppServerDispatch* connection, const QString& functionName, const db::Variant& inputs,
                         db::Variant& outputs, QString& errorText) const;

  // Snapshot of the dataset's parameters by name; a dataset without parameters leaves no dictionary.
  static void ObtenerDiccParams(const db::DataSet& dataSet, std::unique_ptr<TZDiccParams>& dictionary);
  // The variant type code a parameter of the field type is sent as.
  static std::int16_t TipDatoOf(db::FieldType type);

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

  // Raises ZentioException while the dataset holds an edit or insert.
  static void ValidarDtsState(const db::DataSet& dataSet);

  static void ExportarConDetalle_Agregar(db::ClientDataSet* dataSet, const QString& title,
                                         TZBeforeExportEvent beforeExport = {});
  static void ExportarConDetalle_Eliminar(db::ClientDataSet* dataSet);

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
  // The text between the first A and the first B ("[BOF]": the start, "[EOF]": the end), with or without the
  // markers; empty when a marker does not occur.
  static QString CopyFromTo(const QString& s, const QString& a, const QString& b, bool includeMarkers);
  // The element at the index when the array has one there that is neither empty nor null; else the default when
  // it is neither; else null.
  static db::Variant ValOfVarArray(const db::Variant& array, int index, const db::Variant& defaultValue = {});

 private:
  void loadLanguage(db::ClientDataSet& work, const QString& programName);

  int languageTimeoutMs_ = 30000;
};

}  // namespace zentio::data
