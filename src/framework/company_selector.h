#pragma once

// The company selector of the master form: filling it from the login, the change of company (the session
// company, the company record, the navigator's insert button, the empty main query, the status-bar colour, the
// server's company, the remembered base statement, the program's digital flags, the translation) and the
// initial query run once at start-up, with the preset-filter path.

#include "framework/session_values.h"

#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QWidget;

namespace zentio::db {
class ClientDataSet;
class DataSet;
}  // namespace zentio::db
namespace zentio::data {
class SDCOMConnection;
}
namespace zentio::qbe {
class TZSDBQbe;
}
namespace zentio::ui {
class TZentioDBgrid;
class TZNavegador;
class TZsCmbCodigo;
}  // namespace zentio::ui

namespace zentio::framework {

inline constexpr const char* kDigiflagsStatement =
    " SELECT COD_VARI FROM GN_DDIGI \r\n WHERE UPPER(LTRIM(RTRIM(COD_PROG))) = :P_COD_PROG ";

// The controls and datasets of the master form the company change touches; any may be missing except the
// selector and the connection.
struct CompanyScreen {
  ui::TZsCmbCodigo* selector = nullptr;  // cmbEmpresa
  data::SDCOMConnection* connection = nullptr;
  qbe::TZSDBQbe* qbe = nullptr;                 // DBQbe1
  db::ClientDataSet* companyDataSet = nullptr;  // CdsGnEmpre
  db::ClientDataSet* scratchDataSet = nullptr;  // CdsTemporal
  db::DataSet* mainDataSet = nullptr;           // the main query
  ui::TZNavegador* navigator = nullptr;         // ZNvgdrFrm
  ui::TZentioDBgrid* grid = nullptr;            // DBGFrm
  QWidget* statusBar = nullptr;                 // PnlStatus
  // Colours the status bar's panels for the default company (true) or another one.
  std::function<void(bool isDefaultCompany)> statusColors;
  QAction* digiflagsItem = nullptr;  // MnuIGnDigif
  // Translates the form and the data modules for the program; its errors are ignored.
  std::function<void()> translate;
  // The form's company-change handler, which a derived form extends; the initial query runs it instead of the
  // selector's own change when set (the handler calls the selector's change itself).
  std::function<void()> change;
};

// Codigos := codes, Items := names, and the session company selected (the first entry when it is not listed).
void fillCompanySelector(ui::TZsCmbCodigo& selector, const QStringList& codes, const QStringList& names,
                         const QString& sessionCompany);

// The grid's dataset opened when closed; for an auditor the columns act_usua, act_hora and act_esta appended
// (once).
void showAuditorColumns(ui::TZentioDBgrid& grid, bool auditor);

class CompanySelector {
 public:
  CompanySelector(SessionValues& session, CompanyScreen screen);

  bool presetFilterMark() const { return presetFilterMark_; }
  void setPresetFilterMark(bool on) { presetFilterMark_ = on; }

  // cmbEmpresaChange: errors of the company record, AsignaEmpresa and the digital flags reach the caller.
  void cmbEmpresaChange();
  // Once at start-up, after the session company was selected.
  void initialQuery(bool auditor);

  const QString& baseStatement() const { return baseStatement_; }
  const QStringList& digiflags() const { return digiflags_; }

 private:
  void reopenCompanyRecord(const QString& code);
  void emptyMainQuery(const QString& clause);
  void readDigiflags();
  void presetQuery();

  SessionValues& session_;
  CompanyScreen screen_;
  bool presetFilterMark_ = false;
  QString baseStatement_;
  QStringList digiflags_;
};

}  // namespace zentio::framework
