// The master form's quick filters on its main dataset: the saved queries of the criteria dialog, applied from the
// drop-down button, and the audit-date filter, which lists the records added or changed between two dates.

#include "framework/tfrmformamaestro.h"

#include "data/zentioexception.h"
#include "framework/company_preset_filter.h"
#include "framework/company_selector.h"
#include "framework/master_filters.h"
#include "qbe/tzsdbqbe.h"
#include "ui/grid/tzentiodbgrid.h"
#include "ui/services/application.h"
#include "util/delphi_format.h"
#include "util/ini_file.h"
#include "util/suite_paths.h"

#include <QDir>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <map>

namespace zentio::framework {

namespace {

// A date edit of the audit-date filter: keys other than the date's own are dropped, and leaving it checks the date.
class DateFilterEdit : public QLineEdit {
 public:
  DateFilterEdit(TfrmFormaMaestro& form, QWidget* parent) : QLineEdit(parent), form_(form) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const QString text = event->text();
    // Only keys that produce exactly one character are tested. Keys without text, such as the
    // arrows, go straight to the line edit.
    if (text.size() == 1 && !form_.EdtFecFiltKeyPress(text.at(0))) return;
    QLineEdit::keyPressEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    QLineEdit::focusOutEvent(event);
    // EdtFecFiltExit throws on a bad date, and an exception must not escape from a Qt event
    // handler, so the check runs inside guarded.
    ui::guarded([this] { form_.EdtFecFiltExit(*this); });
  }

 private:
  // Held by reference and used by both event handlers, so the form has to outlive the edit.
  TfrmFormaMaestro& form_;
};

// Reduces the dataset's types to the kinds savedQueryWhere is given; date and date-time count as
// the same kind, and whatever is neither date nor text becomes Other.
FilterFieldKind kindOf(const db::Field& field) {
  switch (field.dataType()) {
    case db::FieldType::Date:
    case db::FieldType::DateTime: return FilterFieldKind::Date;
    case db::FieldType::String:
    case db::FieldType::FixedChar:
    case db::FieldType::WideString: return FilterFieldKind::String;
    default: return FilterFieldKind::Other;
  }
}

// The application's tag as text, for building statements; the P_COD_EMPR parameter receives the
// same tag as a number.
QString companyNumber() {
  return QString::number(ui::application().tag());
}

}  // namespace

void TfrmFormaMaestro::buildDateFilter() {
  auto* row = new QHBoxLayout(PnlFecFilt);
  row->setContentsMargins(2, 0, 2, 0);
  EdtFecIfil = new DateFilterEdit(*this, PnlFecFilt);
  EdtFecIfil->setObjectName(QStringLiteral("EdtFecIfil"));
  EdtFecFfil = new DateFilterEdit(*this, PnlFecFilt);
  EdtFecFfil->setObjectName(QStringLiteral("EdtFecFfil"));
  for (QLineEdit* edit : {EdtFecIfil, EdtFecFfil}) {
    edit->setFixedSize(87, 22);
    // Ten characters hold two-digit day and month, a four-digit year and two separators.
    edit->setMaxLength(10);
    row->addWidget(edit);
  }
  SpFecFiltr = new QToolButton(PnlFecFilt);
  SpFecFiltr->setObjectName(QStringLiteral("SpFecFiltr"));
  SpFecFiltr->setFixedSize(23, 22);
  SpFecFiltr->setText(QStringLiteral("..."));
  SpFecFiltr->setToolTip(QStringLiteral("Filtrar por Fecha de Auditoría"));
  row->addWidget(SpFecFiltr);
  TBtnFiltro->setToolTip(QStringLiteral("Ejecutar Filtros"));
  SpFiltroFecha->setToolTip(QStringLiteral("Seleccionar X Fecha Auditoria"));
  connect(TBtnFiltro, &QToolButton::clicked, this, [this] { runHandler([this] { TBtnFiltroClick(); }); });
  connect(PpFiltro, &QMenu::aboutToShow, this, [this] { runHandler([this] { PpFiltroPopup(); }); });
  connect(SpFiltroFecha, &QToolButton::clicked, this, [this] { runHandler([this] { SpFiltroFechaClick(); }); });
  connect(SpFecFiltr, &QToolButton::clicked, this, [this] { runHandler([this] { SpFecFiltrClick(); }); });
}

// ---- saved queries ----

void TfrmFormaMaestro::TBtnFiltroClick() {
  checkPendingChanges();
  // Kept in the form because MyPopupHandler later reads the chosen query from the same folder.
  filterFolder_ = util::SuitePaths::queriesDir(QLatin1Char('T') + objectName());
  // Cleared before the folder is checked, so a form without a queries folder shows an empty menu
  // rather than the previous entries.
  PpFiltro->clear();
  const QDir folder(filterFolder_);
  if (!folder.exists()) return;
  const QStringList files = folder.entryList({QStringLiteral("*.zqb")}, QDir::Files, QDir::Name);
  for (const QString& file : files) {
    // Cuts the four characters of ".zqb": "Activos.zqb" is listed as "Activos", and MyPopupHandler
    // puts the extension back.
    QAction* item = PpFiltro->addAction(file.left(file.size() - 4));
    item->setObjectName(QStringLiteral("PpFiltroItem"));
  }
  PpFiltroPopup();
}

void TfrmFormaMaestro::PpFiltroPopup() {
  for (QAction* item : PpFiltro->actions()) {
    // This runs after each fill and again whenever the menu is about to show. Without the
    // disconnect the handlers would add up, and one click would apply the query several times.
    item->disconnect(this);
    connect(item, &QAction::triggered, this,
            [this, item] { runHandler([this, item] { MyPopupHandler(item->text()); }); });
  }
}

void TfrmFormaMaestro::MyPopupHandler(const QString& caption) {
  data::SClientDataSet* main = mainDataSet();
  if (!main) return;
  // Taken from the current statement, before the dataset is closed and its text replaced.
  const QString alias = mainTableAlias(main->sql().text(), main->sMainTable());
  // The fields as the open dataset has them: closing drops the fields it made from the server's columns.
  std::map<QString, FilterFieldKind> kinds;
  // Keys are in upper case and the lookup below is exact, so a name written otherwise in the query
  // file goes to the fallback on the dataset.
  for (int i = 0; i < main->fieldCount(); ++i) kinds[main->field(i).fieldName().toUpper()] = kindOf(main->field(i));
  main->close();
  QString name = caption;
  // A menu caption may carry an "&" as its shortcut mark, which is not part of the file name:
  // "&Activos" opens Activos.zqb. Only the first one is removed.
  if (const qsizetype amp = name.indexOf(QLatin1Char('&')); amp >= 0) name.remove(amp, 1);
  const util::IniFile query(util::SuitePaths::child(filterFolder_, name + QStringLiteral(".zqb")));
  const QString company = companyNumber();
  const QString where = savedQueryWhere(
      query.readSectionPairs(QStringLiteral("SQL")), alias, company, [main, &kinds](const QString& field) {
        const auto found = kinds.find(field);
        // A field the dataset lacks stops with the dataset's own error.
        return found != kinds.end() ? found->second : kindOf(main->fieldByName(field));
      });
  std::vector<QString> orderings;
  // Only the values count, in the order the section gives them; the keys are dropped.
  for (const auto& [key, value] : query.readSectionPairs(QStringLiteral("ORDER"))) orderings.push_back(value);
  // With a company selector the filter builds on the selector's base statement; without one, on
  // the statement the dataset holds at this moment.
  const QString base = companySelector_ ? companySelector_->baseStatement() : main->sql().text();
  main->setCommandText(filteredStatement(base, alias, company, where, savedQueryOrder(orderings)));
  // The new statement need not have this parameter, so it is looked up before being set.
  if (main->params().count() > 0 && main->params().findParam(QStringLiteral("P_COD_EMPR"))) {
    main->params().paramByName(QStringLiteral("P_COD_EMPR")).setAsSmallInt(ui::application().tag());
  }
  main->open();
  if (main->AfterScroll) main->AfterScroll(*main);
  DBGFrm->setFocus();
}

// ---- audit-date filter ----

void TfrmFormaMaestro::SpFiltroFechaClick() {
  checkPendingChanges();
  const QString today = util::dateToStr(QDate::currentDate());
  for (QLineEdit* edit : {EdtFecIfil, EdtFecFfil}) {
    edit->setEnabled(true);
    // Both ends start as today, so pressing the filter button straight away lists today's
    // additions and changes.
    edit->setText(today);
  }
  SpFecFiltr->setEnabled(true);
  PnlFecFilt->show();
  EdtFecIfil->setFocus();
}

bool TfrmFormaMaestro::EdtFecFiltKeyPress(QChar key) const {
  const char16_t code = key.unicode();
  // Besides digits and the configured date separator, the control codes pass: 8 is backspace, 9
  // tab and 13 return. Dropping them would leave the user unable to correct the text.
  return code == 7 || code == 8 || code == 9 || code == 13 || key.isDigit() ||
         key == util::formatSettings().dateSeparator;
}

void TfrmFormaMaestro::EdtFecFiltExit(QLineEdit& edit) {
  // Only an edit the user can return to is checked; one that is hidden or disabled could not take
  // the focus back.
  if (!edit.isVisible() || !edit.isEnabled()) return;
  if (util::tryStrToDate(edit.text())) return;
  // The focus goes back first, because the throw ends the method.
  edit.setFocus();
  throw data::ZentioException(QStringLiteral("Formato de Fecha no Válido"));
}

void TfrmFormaMaestro::SpFecFiltrClick() {
  data::SClientDataSet* main = mainDataSet();
  if (!main) return;
  const QString alias = mainTableAlias(main->sql().text(), main->sMainTable());
  // Both dates are read and compared before the dataset is closed, so a wrong date leaves the
  // current records open and unchanged.
  const std::optional<QDate> start = util::tryStrToDate(EdtFecIfil->text());
  if (!start) {
    EdtFecIfil->setFocus();
    throw data::ZentioException(QStringLiteral("Formato de Fecha no válido"));
  }
  const std::optional<QDate> end = util::tryStrToDate(EdtFecFfil->text());
  if (!end) {
    PnlFecFilt->setFocus();
    throw data::ZentioException(QStringLiteral("Formato de Fecha no válido"));
  }
  // Equal dates are accepted and select that single day.
  if (*end < *start) {
    throw data::ZentioException(
        QStringLiteral("Fechas de Auditoria inconsistentes: La fecha inicial no puede ser mayor a la final"));
  }
  // With alias "A" the columns read A.COD_EMPR and A.ACT_HORA; without an alias they stand bare.
  const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
  // The lower bound is inclusive and the upper one exclusive. Choosing the 1st to the 3rd binds
  // midnight of the 1st and midnight of the 4th, so a change at 23:59 on the 3rd is listed and one
  // at 00:00 on the 4th is not.
  const QString where = QStringLiteral("WHERE ") + a + QStringLiteral("COD_EMPR = :P_COD_EMPR AND ") + a +
                        QStringLiteral("ACT_HORA >= :PDT_ACT_HORA_INIC AND ") + a +
                        QStringLiteral("ACT_HORA < :PDT_ACT_HORA_FINA");
  const QString order = QStringLiteral("ORDER BY ") + a + QStringLiteral("ACT_HORA");
  const QString company = companyNumber();
  const QString base = companySelector_ ? companySelector_->baseStatement() : main->sql().text();
  // The parameters the statement had keep their values by name, with their types.
  std::map<QString, std::pair<db::Variant, db::FieldType>> remembered;
  // Collected before the statement is replaced, since the parameters are then those of the new
  // text.
  for (int i = 0; i < main->params().count(); ++i) {
    const db::Param& param = main->params()[i];
    remembered[param.name()] = {param.value(), param.dataType()};
  }
  main->close();
  main->setCommandText(filteredStatement(base, alias, company, where, order));
  for (int i = 0; i < main->params().count(); ++i) {
    db::Param& param = main->params()[i];
    const auto found = remembered.find(param.name());
    // A parameter that the earlier statement lacked has nothing to restore.
    if (found == remembered.end()) continue;
    param.setDataType(found->second.second);
    param.setValue(found->second.first);
  }
  // The dates and the company are set after the restore on purpose: when a date filter was already
  // applied, the remembered values include its old dates, which would otherwise replace the new
  // ones.
  main->params().paramByName(QStringLiteral("PDT_ACT_HORA_INIC")).setAsDateTime(QDateTime(*start, QTime(0, 0)));
  // The end date is included whole: the condition stops before the day after it.
  main->params()
      .paramByName(QStringLiteral("PDT_ACT_HORA_FINA"))
      .setAsDateTime(QDateTime(end->addDays(1), QTime(0, 0)));
  main->params().paramByName(QStringLiteral("P_COD_EMPR")).setAsSmallInt(ui::application().tag());
  main->open();
  // Called by hand once the new rows are open, as after a saved query; a dataset without the
  // handler is skipped.
  if (main->AfterScroll) main->AfterScroll(*main);
  // Reached only when the filter has opened; after an error the panel stays with the dates as
  // typed.
  PnlFecFilt->hide();
}

}  // namespace zentio::framework
