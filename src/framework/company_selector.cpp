/*
 * Keeps a screen in step with the company chosen in its selector. initialQuery prepares the query
 * object and runs the change, the screen's own or cmbEmpresaChange, which updates the session,
 * company record, insert button, colours, server and digiflags. A change normally leaves the main
 * query empty; while presetFilterMark_ is on that step is skipped, and presetQuery opens the main
 * dataset on the preset filter and then clears the mark. The parts of screen_ may be absent,
 * except selector and connection, which are used unchecked.
 */
#include "framework/company_selector.h"

#include "data/sclientdataset.h"
#include "data/sdcomconnection.h"
#include "db/client_dataset.h"
#include "db/data_source.h"
#include "db/field.h"
#include "framework/company_preset_filter.h"
#include "framework/master_form_rights.h"
#include "qbe/tzsdbqbe.h"
#include "ui/controls/tzscmbcodigo.h"
#include "ui/grid/tzentiodbgrid.h"
#include "ui/grid/tznavegador.h"
#include "ui/services/application.h"
#include "ui/services/suite_colors.h"
#include "util/scope_exit.h"

#include <QAction>
#include <QWidget>

namespace zentio::framework {

namespace {

const QStringList& auditorColumns() {
  static const QStringList columns = {QStringLiteral("act_usua"), QStringLiteral("act_hora"),
                                      QStringLiteral("act_esta")};
  return columns;
}

// Text that is not a number gives 0, the same as company "0".
std::int16_t companyNumber(const QString& code) {
  bool ok = false;
  const int value = code.trimmed().toInt(&ok);
  return ok ? static_cast<std::int16_t>(value) : std::int16_t{0};
}

}  // namespace

// The lists run in parallel: the index found for a code also selects its name, so both need the
// same order and length. An unknown session company selects the first entry.
void fillCompanySelector(ui::TZsCmbCodigo& selector, const QStringList& codes, const QStringList& names,
                         const QString& sessionCompany) {
  selector.clearCodigos();
  selector.addItems(names);
  selector.setCodigos(codes);
  const int at = selector.indexOfCodigo(sessionCompany);
  selector.setCurrentIndex(at >= 0 ? at : 0);
}

void showAuditorColumns(ui::TZentioDBgrid& grid, bool auditor) {
  db::DataSource* source = grid.dataSource();
  db::DataSet* dataSet = source ? source->dataSet() : nullptr;
  // Done before the auditor test, so the dataset is opened for other users as well.
  if (dataSet && !dataSet->active()) dataSet->open();
  if (!auditor) return;
  QStringList columns = grid.columns();
  // A grid without a column list starts from all the dataset's fields; otherwise it would end up
  // with the auditor columns alone.
  if (columns.isEmpty() && dataSet) columns = dataSet->fieldNames();
  for (const QString& column : auditorColumns()) {
    // Columns already there are not added again, so a repeated call changes nothing.
    if (!columns.contains(column, Qt::CaseInsensitive)) columns << column;
  }
  grid.setColumns(columns);
}

CompanySelector::CompanySelector(SessionValues& session, CompanyScreen screen)
    : session_(session), screen_(std::move(screen)) {}

void CompanySelector::reopenCompanyRecord(const QString& code) {
  db::ClientDataSet* company = screen_.companyDataSet;
  if (!company) return;
  company->close();
  db::Param* param = company->params().findParam(QStringLiteral("PSM_COD_EMPR"));
  // Added only when the dataset does not define the parameter; later calls find it and just set
  // the new value.
  if (!param) param = &company->params().add(QStringLiteral("PSM_COD_EMPR"), db::FieldType::SmallInt);
  param->setAsSmallInt(companyNumber(code));
  company->open();
}

void CompanySelector::emptyMainQuery(const QString& clause) {
  if (presetFilterMark_ || !screen_.qbe) return;
  screen_.qbe->Zquery(clause);
}

void CompanySelector::cmbEmpresaChange() {
  const QString code = screen_.selector->selectedCodigo();
  if (screen_.qbe) screen_.qbe->FCodEmpr = code;
  reopenCompanyRecord(code);

  std::int16_t number = 0;
  if (code != QLatin1String("0")) {
    // Not done for "0": the session then keeps its previous company, while the application tag and
    // the server receive 0.
    session_.companyCode = code;
    number = companyNumber(code);
    // Tag 1 means that the insert button was visible when company "0" removed it, so it is given
    // back here and the tag cleared.
    if (screen_.navigator && screen_.navigator->tag() == 1) {
      ui::ButtonSet buttons = screen_.navigator->visibleButtons();
      buttons.insert(ui::NavigateBtn::nbInsert);
      screen_.navigator->setVisibleButtons(buttons);
      screen_.navigator->setTag(0);
    }
    emptyMainQuery(QStringLiteral(" AND 1=0"));
    const bool isDefault = code == session_.defaultCompany;
    if (screen_.statusBar)
      ui::setControlColor(*screen_.statusBar, isDefault ? ui::colors::clBtnFace : ui::colors::clInfoBk);
    if (screen_.statusColors) screen_.statusColors(isDefault);
  } else {
    // Company "0" stands for no particular company: nothing can be inserted into it.
    if (screen_.navigator) {
      ui::ButtonSet buttons = screen_.navigator->visibleButtons();
      // Recorded only while the tag is 0. Choosing "0" twice in a row would otherwise find the
      // button already gone and forget that it has to come back.
      if (screen_.navigator->tag() == 0) screen_.navigator->setTag(buttons.count(ui::NavigateBtn::nbInsert) ? 1 : 0);
      buttons.erase(ui::NavigateBtn::nbInsert);
      screen_.navigator->setVisibleButtons(buttons);
    }
    // A non-zero tag stands for a statement with its own WHERE clause, which the clause then
    // continues with AND; presetQuery reads the tag the same way.
    const bool ownWhere = screen_.qbe && screen_.qbe->tag() != 0;
    emptyMainQuery(ownWhere ? QStringLiteral(" AND 1=0") : QStringLiteral(" WHERE 1=0"));
  }
  ui::application().setTag(number);

  std::vector<db::Variant> args{db::Variant::arrayOf({db::Variant(static_cast<std::int32_t>(number))})};
  screen_.connection->call(QStringLiteral("AsignaEmpresa"), args);

  // Read after emptyMainQuery, so it is the text the main dataset carries once the query object
  // has run. Any other kind of dataset leaves baseStatement_ as it was.
  if (auto* remote = dynamic_cast<data::SClientDataSet*>(screen_.mainDataSet)) baseStatement_ = remote->commandText();
  readDigiflags();

  if (screen_.translate) {
    try {
      screen_.translate();
    } catch (const std::exception&) {
      // A screen left untranslated still works.
    }
  }
}

void CompanySelector::readDigiflags() {
  // Cleared first, so that a failing query or an absent scratch dataset leaves no flags of the
  // previous company.
  digiflags_.clear();
  if (db::ClientDataSet* scratch = screen_.scratchDataSet) {
    scratch->close();
    scratch->setCommandText(QString());
    // Runs on an exception too, so the scratch dataset is handed back closed and without a
    // statement.
    const util::ScopeExit reset([scratch] {
      scratch->close();
      scratch->setCommandText(QString());
    });
    scratch->setCommandText(QString::fromLatin1(kDigiflagsStatement));
    // The parameters come from the statement text, so this has to precede the lookup of
    // P_COD_PROG.
    scratch->params().rebuildFrom(scratch->commandText());
    scratch->paramByName(QStringLiteral("P_COD_PROG")).setAsString(session_.programName.trimmed().toUpper());
    scratch->open();
    for (scratch->first(); !scratch->eof(); scratch->next()) {
      digiflags_ << scratch->fieldByName(QStringLiteral("COD_VARI")).asString().trimmed().toUpper();
    }
  }
  if (screen_.digiflagsItem) screen_.digiflagsItem->setEnabled(!digiflags_.isEmpty());
}

void CompanySelector::initialQuery(bool auditor) {
  if (screen_.qbe) screen_.qbe->Inicializar(auditor);
  if (screen_.change) {
    screen_.change();
  } else {
    cmbEmpresaChange();
  }
  if (!presetFilterMark_) {
    if (screen_.grid) showAuditorColumns(*screen_.grid, auditor);
    return;
  }
  // Comes after the change because it builds on session_.companyCode, which cmbEmpresaChange sets.
  presetQuery();
}

void CompanySelector::presetQuery() {
  auto* remote = dynamic_cast<db::ClientDataSet*>(screen_.mainDataSet);
  if (!remote) {
    presetFilterMark_ = false;
    return;
  }
  const auto* withTable = dynamic_cast<const data::SClientDataSet*>(remote);
  // Only an SClientDataSet knows its main table; for another client dataset the alias is empty and
  // the conditions go in without a prefix.
  const QString alias = mainTableAlias(remote->commandText(), withTable ? withTable->sMainTable() : QString());
  const bool ownWhere = screen_.qbe && screen_.qbe->tag() != 0;
  // With "SELECT * FROM EMPL A", company 5 and the filter "AND COD_EMPL = 123", the statement
  // becomes "SELECT * FROM EMPL A WHERE A.COD_EMPR = 5", followed by "AND A.COD_EMPL = 123".
  QString statement = remote->commandText().trimmed() + presetCompanyCondition(alias, session_.companyCode, ownWhere);
  statement += QLatin1Char(' ') + presetConditions(session_.presetFilter, alias);
  remote->close();
  remote->setCommandText(statement);
  remote->open();
  // The new record is offered only to a user who may insert into a dataset that can take it (an auditor
  // consults only, so his main dataset is read-only).
  if (remote->isEmpty() && remote->canModify() && MasterFormRights::allows(masterFormRights().insert)) {
    appendPresetRecord(*remote, session_.presetFilter);
  }
  // The preset serves one opening only; from here on a company change empties the main query
  // again.
  presetFilterMark_ = false;
}

}  // namespace zentio::framework
