/*
 * Rebuilds a dataset's SELECT from a kept base statement, a company condition and the criteria
 * accepted in a dialog, then opens the dataset. A press runs Click, which saves the base statement
 * if Inicializar has not, builds the field list, shows the dialog and goes on to Zquery, or to
 * ZqueryJoin when an additional filter is set. Rebuilds start from FSQLOrig_ and not from the
 * current text, so criteria do not pile up from press to press. statementFor repeats both rebuilds
 * for the preview without touching the dataset; a change to either has to be made there too.
 */
#include "qbe/tzsdbqbe.h"

#include "db/client_dataset.h"
#include "db/db_errors.h"
#include "qbe/core/criterion_guard.h"
#include "ui/services/application.h"
#include "util/delphi_format.h"
#include "util/exceptions.h"
#include "util/messages.h"
#include "util/strings.h"

#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace zentio::qbe {

namespace {

TZSDBQbe::DialogFactory& defaultFactory() {
  static TZSDBQbe::DialogFactory factory;
  return factory;
}

// The two-image glyph (normal and disabled): a magnifying glass over a form.
QIcon qbeGlyph() {
  QIcon icon;
  for (const bool enabled : {true, false}) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = enabled ? QColor(0, 0, 128) : QColor(128, 128, 128);
    p.setPen(QPen(ink, 1));
    p.drawRect(1, 1, 9, 11);
    p.setPen(QPen(ink, 2));
    p.drawEllipse(QPointF(9, 8), 3.5, 3.5);
    p.drawLine(QPointF(11.5, 10.5), QPointF(15, 14));
    p.end();
    icon.addPixmap(pixmap, enabled ? QIcon::Normal : QIcon::Disabled);
  }
  return icon;
}

QString typeCode(db::FieldType type) {
  switch (type) {
    case db::FieldType::String:
    case db::FieldType::FixedChar: return QStringLiteral("S");
    case db::FieldType::Date:
    case db::FieldType::DateTime: return QStringLiteral("D");
    case db::FieldType::Memo:
    case db::FieldType::FmtMemo: return QStringLiteral("M");
    default: return QStringLiteral("I");
  }
}

bool listed(const QStringList& list, const QString& name) {
  return list.contains(name, Qt::CaseInsensitive);
}

// Criteria reach the statement as SQL; they may never end it or open a second one.
void checkCriteria(const QString& criteria) {
  if (!criterionStaysInside(criteria)) {
    throw Exception(QStringLiteral("Criterio de Busqueda no permitido :") + u'\r' + criteria);
  }
}

QString noMainTableMessage() {
  return QStringLiteral(
      "No se encontro la tabla principal de la consulta: no es posible filtrar por contratos o biodata");
}

}  // namespace

TZSDBQbe::TZSDBQbe(QWidget* parent) : QToolButton(parent) {
  setFixedSize(28, 28);
  setAutoRaise(true);
  setIcon(qbeGlyph());
  setToolTip(QStringLiteral("Query By Example"));
  // Connected to pressed and not to Click: Click raises its errors to the caller, and an exception
  // must not leave a slot into Qt's event loop.
  connect(this, &QToolButton::clicked, this, [this] { pressed(); });
}

void TZSDBQbe::setDefaultDialogFactory(DialogFactory factory) {
  defaultFactory() = std::move(factory);
}

// A press from the toolbar: errors go to the application's error handler, as every user action's do.
void TZSDBQbe::pressed() {
  try {
    Click();
  } catch (const std::exception& e) {
    ui::application().handleException(e);
  }
}

db::DataSet& TZSDBQbe::requireDataset() const {
  if (!dataset_) throw Exception(QStringLiteral("%1: Dataset no asignado").arg(objectName()));
  return *dataset_;
}

QString TZSDBQbe::currentStatement() const {
  const auto* cds = dynamic_cast<const db::ClientDataSet*>(dataset_);
  return cds ? cds->commandText() : QString();
}

void TZSDBQbe::analyse(const QString& statement) {
  analizarSentencia(statement, analysis_);
}

void TZSDBQbe::saveBaseStatement() {
  if (dynamic_cast<const db::ClientDataSet*>(dataset_)) FSQLOrig_ = currentStatement();
}

// The dataset's text has to be the base statement at this moment. Called after a rebuild, it would
// save company condition and criteria as part of the base, and the next press would add them
// again. Clearing gArCampos_ forgets the criteria typed so far. With refrescar_ the analysis is
// left to each rebuild.
void TZSDBQbe::Inicializar(bool Auditor) {
  gArCampos_.clear();
  FAuditor_ = Auditor;
  analysis_.FExJoin = false;
  analysis_.FExAlias = false;
  if (!refrescar_) analyse(currentStatement());
  saveBaseStatement();
  FInicializo_ = true;
}

// The company code as it goes into the statement; empty when no company condition applies.
QString TZSDBQbe::companyCode() const {
  // " 12 " gives "12", " 0 " gives no company, and "7a" raises before it can reach a statement.
  QString code = util::trim(FCodEmpr);
  if (code.isEmpty() || code == u"0") return {};
  // The code is written into the statement as digits; anything else is not a company.
  if (!util::tryStrToInt(code)) throw Exception(messages::invalidInteger(code));
  return code;
}

void TZSDBQbe::construirCampos() {
  const db::DataSet& ds = requireDataset();
  const QString casCont = QStringLiteral("CAS_CONT");
  const db::Field* cas = ds.findField(casCont);
  // CAS_CONT follows the field on each call: hidden or absent, it is added to the exclusions once;
  // visible, it is taken out of them, even if the host had listed it.
  if (cas && cas->visible()) {
    FCamposExcluir_.removeIf([&](const QString& name) { return util::sameText(name, casCont); });
  } else if (!listed(FCamposExcluir_, casCont)) {
    FCamposExcluir_.append(casCont);
  }

  // What the user typed is saved under the bare upper-case column name, because the qualifier may
  // differ in the new list: NM_VOREL.COD_EMPL is kept as COD_EMPL and found again by the field's
  // own name. This has to happen before the list is cleared.
  QHash<QString, QString> remembered;
  for (const TArCampos& campo : gArCampos_) {
    const QString value = util::trim(campo.lStValoCampo);
    if (value.isEmpty()) continue;
    QString name = campo.lStNombCampo;
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0) name = name.mid(dot + 1, 8);
    remembered.insert(util::trim(name).toUpper(), value);
  }
  gArCampos_.clear();

  for (int i = 0; i < ds.fieldCount(); ++i) {
    const db::Field& field = ds.field(i);
    const QString name = field.fieldName();
    const QString upper = name.toUpper();
    if (upper == u"COD_EMPR" && !refrescar_) continue;
    if (field.isCalculatedOrLookup()) continue;
    if (field.dataType() == db::FieldType::Blob || field.dataType() == db::FieldType::Graphic) continue;
    if (!field.visible()) continue;
    if (upper == u"ADJ_GUID") continue;
    if (listed(FCamposExcluir_, util::trim(name))) continue;
    if (!FAuditor_ && (upper == u"ACT_USUA" || upper == u"ACT_HORA" || upper == u"ACT_ESTA")) continue;
    TArCampos campo;
    // FCampos is matched by position, so i counts every dataset field, skipped ones too: with
    // field 0 hidden, field 1 still reads entry 1. A field beyond the list falls back to the alias
    // form, such as NM_VOREL.COD_EMPL, or to its plain name.
    if (analysis_.FExJoin && i < analysis_.FCampos.size()) {
      campo.lStNombCampo = analysis_.FCampos.at(i);
    } else if (analysis_.FExAlias) {
      campo.lStNombCampo = analysis_.GStTabEmpr + u'.' + name;
    } else {
      campo.lStNombCampo = name;
    }
    campo.lStTipoCampo = typeCode(field.dataType());
    campo.lStValoCampo = remembered.value(upper);
    campo.lStDescCampo = field.displayLabel();
    gArCampos_.push_back(std::move(campo));
  }
}

void TZSDBQbe::Click() {
  // Runs before the dataset is asked for, so the handler can still assign it, the company code or
  // the tag for this press.
  if (OnClick) OnClick(*this);
  requireDataset();
  if (!FInicializo_) {
    if (!refrescar_) analyse(currentStatement());
    saveBaseStatement();
    FInicializo_ = true;
  }
  const QString code = util::trim(FCodEmpr);
  QbeDialogCall call;
  // 1 only when nothing before the criteria has opened a WHERE: no company and tag_ zero. Code 12
  // with tag_ 0 gives 0, as the company condition comes first; an empty code with tag_ 5 gives 0
  // too.
  call.clauswhere = ((code.isEmpty() || code == u"0") && tag_ == 0) ? 1 : 0;
  call.FStTabla = analysis_.GStTabEmpr.left(255);

  const DialogFactory& factory = CreateDialog ? CreateDialog : defaultFactory();
  if (!factory) throw Exception(QStringLiteral("%1: no hay dialogo de consulta").arg(objectName()));
  // The dialog lives until the rebuild is done, and is freed also when the rebuild fails.
  const std::unique_ptr<QbeCriteriaDialog> dialog = factory(parentWidget() ? window() : nullptr);
  construirCampos();
  call.FBoBiEmple = analysis_.FBoBiEmple;
  call.FBoNmContr = analysis_.FBoNmContr;
  call.FormatoFecha = formatoFecha_;
  call.PregTodo = pregTodo_;
  call.Restingir = restingir_;
  call.PermiteFiltro = permiteFiltro_;
  call.campos = gArCampos_;
  call.filtros = filtros_;
  // The statement callback keeps this button's address and reads gArCampos_, so the list was
  // copied into the call and not moved, and the button has to outlive the dialog.
  offerPreview(call);
  const bool accepted = dialog->FboGn_LlamarQBE(call);
  // Taken back before the answer is looked at, so what the dialog left in the call is offered
  // again on the next press even after a cancel.
  gArCampos_ = std::move(call.campos);
  filtros_ = std::move(call.filtros);
  filtros_.FStValorIndicador.truncate(kIndicatorCapacity);
  if (!accepted) return;
  // The same test stands in statementFor; if they differ, the preview shows another statement than
  // the one opened.
  if (filtros_.FBoFiltroAdicionalContr || filtros_.FBoFiltroAdicionalEmple || !filtros_.FStValorIndicador.isEmpty()) {
    ZqueryJoin(call.criterios);
  } else {
    Zquery(call.criterios);
  }
}

// The preview's sources. A preview that cannot count (no server, a company code that is not one) still shows
// the statement; the press goes on as it always does.
void TZSDBQbe::offerPreview(QbeDialogCall& call) {
  call.subject = previewSubject;
  call.statementFor = [this](const QString& criterios, const TQbeFiltros& filtros) {
    return statementFor(criterios, filtros);
  };
  try {
    call.companyCode = companyCode();
  } catch (const Exception&) {
    call.companyCode.clear();
  }
  auto* cds = dynamic_cast<db::ClientDataSet*>(dataset_);
  if (cds == nullptr || cds->remoteServer() == nullptr) return;
  try {
    call.countRows = cds->remoteServer()->rowCounter(cds->providerName(), cds->params());
  } catch (const std::exception&) {
    call.countRows = nullptr;
  }
}

QbeJoinInput TZSDBQbe::joinInput(const QbeAnalysis& analysis, const QString& code, bool hasCodEmprField,
                                 const TQbeFiltros& filtros) const {
  QbeJoinInput input;
  input.baseStatement = FSQLOrig_;
  input.table = analysis.GStTabEmpr;
  input.companyCode = code;
  input.tagSet = tag_ != 0;
  // A substring match, so a qualified NM_VOREL.NRO_CONT counts too. It sees only the offered
  // fields, so construirCampos has to have run.
  input.hasNroCont = std::any_of(gArCampos_.begin(), gArCampos_.end(), [](const TArCampos& c) {
    return c.lStNombCampo.toUpper().contains(QLatin1String("NRO_CONT"));
  });
  input.hasCodEmprField = hasCodEmprField;
  input.filtros = filtros;
  return input;
}

QString TZSDBQbe::statementFor(const QString& pStConsulta, const TQbeFiltros& filtros) const {
  checkCriteria(pStConsulta);
  const QString code = companyCode();
  // A copy, since the preview may ask many times while the dialog is open and the rebuild has to
  // find analysis_ as the press left it.
  QbeAnalysis analysis = analysis_;
  if (refrescar_) analizarSentencia(FSQLOrig_, analysis);
  if (filtros.FBoFiltroAdicionalContr || filtros.FBoFiltroAdicionalEmple || !filtros.FStValorIndicador.isEmpty()) {
    const QbeJoinInput input =
        joinInput(analysis, code, requireDataset().findField(QStringLiteral("COD_EMPR")) != nullptr, filtros);
    const QbeJoinStatement join = joinStatement(input);
    if (join.joins) {
      if (input.table.isEmpty()) throw Exception(noMainTableMessage());
      return join.withCriteria(pStConsulta);
    }
  }
  QString statement = util::trim(FSQLOrig_);
  if (!code.isEmpty()) {
    statement += companyCondition(analysis.GStTabEmpr, code, tag_ != 0, analysis.FExJoin || analysis.FExAlias);
  }
  // The criteria are added with nothing between, so they have to bring their own leading space.
  return util::trim(statement) + pStConsulta;
}

void TZSDBQbe::openRebuilt() {
  auto& cds = dynamic_cast<db::ClientDataSet&>(*dataset_);
  try {
    cds.open();
  } catch (const db::EDatabaseError& e) {
    FMensajeError_ = e.message() + u'\r' + QStringLiteral("Criterio de Busqueda :") + u'\r' + cds.commandText();
    throw Exception(FMensajeError_);
  }
}

// Whatever can be refused here (no dataset, the criteria, the company code) is checked before the
// close, so a refusal leaves the dataset as it was. A dataset that is not a client one has no
// statement to rebuild and is just reopened, without the criteria.
void TZSDBQbe::Zquery(const QString& pStConsulta) {
  db::DataSet& ds = requireDataset();
  checkCriteria(pStConsulta);
  const QString code = companyCode();
  ds.close();
  auto* cds = dynamic_cast<db::ClientDataSet*>(&ds);
  if (!cds) {
    ds.open();
    return;
  }
  cds->setCommandText(QString());
  cds->setCommandText(FSQLOrig_);
  if (refrescar_) analyse(FSQLOrig_);
  QString statement = util::trim(FSQLOrig_);
  if (!code.isEmpty()) {
    statement += companyCondition(analysis_.GStTabEmpr, code, tag_ != 0, analysis_.FExJoin || analysis_.FExAlias);
    cds->setCommandText(statement);
  }
  // The handler runs with the company condition in place but not yet the criteria. Text it sets
  // itself is lost, as the next line builds from statement.
  if (OnSetupParametros) OnSetupParametros();
  cds->setCommandText(util::trim(statement) + pStConsulta);
  openRebuilt();
}

void TZSDBQbe::ZqueryJoin(const QString& pStConsulta) {
  db::DataSet& ds = requireDataset();
  checkCriteria(pStConsulta);
  const QString code = companyCode();
  // Asked before closing: the fields made from the provider's columns go with the close.
  const bool hasCodEmprField = ds.findField(QStringLiteral("COD_EMPR")) != nullptr;
  ds.close();
  auto* cds = dynamic_cast<db::ClientDataSet*>(&ds);
  if (!cds) {
    ds.open();
    return;
  }
  cds->setCommandText(QString());
  if (refrescar_) analyse(FSQLOrig_);

  const QbeJoinInput input = joinInput(analysis_, code, hasCodEmprField, filtros_);
  const QbeJoinStatement join = joinStatement(input);
  // Nothing to join: the plain form gives the same rows.
  if (!join.joins) {
    Zquery(pStConsulta);
    return;
  }
  if (input.table.isEmpty()) {
    // The text was blanked above; the base statement is put back so that the dataset is not left
    // without one. It stays closed.
    cds->setCommandText(FSQLOrig_);
    throw Exception(noMainTableMessage());
  }
  // Set for the handler's sake: it finds join.inner in the dataset, and the text with the criteria
  // replaces it once it returns.
  cds->setCommandText(join.inner);
  if (OnSetupParametros) OnSetupParametros();
  cds->setCommandText(join.withCriteria(pStConsulta));
  openRebuilt();
}

}  // namespace zentio::qbe
