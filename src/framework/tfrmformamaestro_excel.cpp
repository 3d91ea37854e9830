// "Exportar Excel": which dataset the spreadsheet export takes. The main dataset, or a detail dataset registered
// for export and opened with the main dataset's conditions and order; and, when a derived form gives an export
// statement of its own (gStSqlExcel), that statement run on the export dataset with the main dataset's
// conditions, with level-name columns when it carries the organisation levels.

#include "framework/tfrmformamaestro.h"

#include "data/tzdatasettoexportlist.h"
#include "export/export_fields.h"
#include "export/statement_parts.h"
#include "ui/services/application.h"
#include "util/exceptions.h"
#include "util/scope_exit.h"

namespace zentio::framework {

namespace {

const QString kNoDataSet = QStringLiteral("Debe establecer un dataset válido para exportar.");
const QString kNoDetail = QStringLiteral("Debe establecer un dataset de detalle válido para exportar.");
const QString kNoRecords = QStringLiteral("No ha seleccionado registros para Exportar.");
const QString kBinaryFields = QStringLiteral(
    "La consulta tiene campos Binarios los cuales no pueden ser exportados a MS Excel.\rValide por favor.");
const QString kNotSameStructure =
    QStringLiteral("La estructura de Dataset de exportación no es igual al Dataset principal. Valide por favor.");
const QString kNothingFound = QStringLiteral("No se han encontrado registros para exportar.");
const QString kNoTree = QStringLiteral("El DataModule del Árbol de Nómina no ha sido asignado. Valide por favor.");
const QString kFailed = QStringLiteral("Error al Exportar a Excel: ");
// Goes after conditions that already exist; withConditions uses a WHERE of its own when there are
// none.
const QString kNoRows = QStringLiteral(" AND 1=0 ");
constexpr int kLevels = 7;

QString levelCode(int level) {
  return QStringLiteral("COD_NIV%1").arg(level);
}

// The parameters of `to` take the type and value of those of `from`, by position.
void copyParamsByPosition(const db::DataSet& from, db::DataSet& to) {
  // The shorter list sets the limit, so surplus parameters on either side stay as they are.
  // Pairing by position ignores names: the override's parameters must come in the same order as
  // those of the dataset it stands for.
  const int count = std::min(from.params().count(), to.params().count());
  for (int i = 0; i < count; ++i) {
    to.params()[i].setDataType(from.params()[i].dataType());
    to.params()[i].setValue(from.params()[i].value());
  }
}

// The override's statement with the conditions and order of the dataset it stands for.
QString withConditions(const QString& statement, const QString& conditions, const QString& order, bool probe) {
  QString where = exporting::conditionsFor(statement, conditions);
  // A probe must bring back columns without rows. With no conditions the text gains " WHERE 1=0 ";
  // with "WHERE X = 1" it becomes "WHERE X = 1", a line break and " AND 1=0 ".
  if (probe) where += QStringLiteral("\r\n") + (where.trimmed().isEmpty() ? QStringLiteral(" WHERE 1=0 ") : kNoRows);
  // The probe text already ends in a space, so the order can follow it directly; without a probe
  // the line break keeps the conditions and the order apart.
  return statement + QLatin1Char(' ') + where + (probe ? QString() : QStringLiteral("\r\n")) + order;
}

// Calculated fields for the level names, and the level codes' summary after the seventh; answers whether all
// seven levels are there.
bool addLevelFields(db::DataSet& exported) {
  int found = 0;
  for (int level = 1; level <= kLevels; ++level) {
    // A missing level is skipped rather than ending the loop, so a gap in the levels still gives
    // name columns for the others.
    if (!exported.findField(levelCode(level))) continue;
    ++found;
    const QString name = QStringLiteral("DtfNmbNiv%1").arg(level);
    if (!exported.findField(name)) {
      db::Field& field = exported.addField(name, db::FieldType::String, 90, db::FieldKind::Calculated);
      field.setDisplayLabel(QStringLiteral("Nombre Nivel %1").arg(level));
      field.setDisplayWidth(90);
    }
    // This depends on COD_NIV7 alone, not on the six levels before it.
    if (level == kLevels && !exported.findField(QStringLiteral("DtfCodNiveles"))) {
      db::Field& codes =
          exported.addField(QStringLiteral("DtfCodNiveles"), db::FieldType::String, 20, db::FieldKind::Calculated);
      codes.setDisplayLabel(QStringLiteral("Códigos de Nivel"));
      codes.setDisplayWidth(20);
    }
  }
  // With COD_NIV1 to COD_NIV5 only, five name columns are added, there is no DtfCodNiveles and the
  // answer is false, so the caller attaches no calculation handler.
  return found == kLevels;
}

}  // namespace

// Prefers a dataset among the form's own controls whose name equals programName_, ignoring case,
// and falls back on CdsTmpExpExcel. The caller empties and rebuilds the fields of whichever it
// gets.
data::SClientDataSet& TfrmFormaMaestro::exportDataSet() {
  for (auto* own : controlsOf<data::SClientDataSet>(*this)) {
    if (own->name().compare(programName_, Qt::CaseInsensitive) == 0) return *own;
  }
  return CdsTmpExpExcel;
}

// Attached to the export dataset when all seven level codes are present. It fills in no names: a
// calculation that reaches it ends in the kNoTree error.
void TfrmFormaMaestro::ExpExcelOnCalcFields(db::DataSet&) {
  throw Exception(kNoTree);
}

void TfrmFormaMaestro::SpBExcelClick() {
  checkPendingChanges();
  // Exporting a detail clears gStSqlExcel further down. The saved copy is put back on every way
  // out, exceptions included, so the next export finds the override again.
  const QString savedStatement = gStSqlExcel;
  util::ScopeExit restore([this, savedStatement] { gStSqlExcel = savedStatement; });
  db::ClientDataSet* exported = mainDataSet();

  data::TZDatasetToExportList* details = data::TZDatasetToExportList::instance();
  if (details && details->Count() > 0) {
    const int choice = InputOptionSelect(QStringLiteral("Exportar a Excel"),
                                         details->Titulos({QStringLiteral("Exportación estándar")}), QString(), 0);
    // A negative choice leaves without exporting. Choice 0 is the standard export and the details
    // follow it, so choice 3 means Items(2).
    if (choice < 0) return;
    if (choice > 0) {
      data::TZDatasetToExportItem& item = details->Items(choice - 1);
      exported = item.DataSet();
      if (!exported) throw Exception(kNoDetail);
      exported->close();
      // Each export starts again from SQLInicial; otherwise the conditions appended below would
      // pile up on those of the previous run.
      exported->setCommandText(item.SQLInicial);
      // Runs before the command text is read below, so a statement changed by this handler is the
      // one that receives the conditions.
      if (item.OnBeforeExport) item.OnBeforeExport(*exported);
      // An empty override sends the detail through the direct export further down instead of the
      // rebuilt export dataset.
      gStSqlExcel.clear();
      const data::SClientDataSet* main = mainDataSet();
      const QString mainStatement = main ? main->commandText() : QString();
      const QString conditions = exporting::conditionPart(mainStatement);
      const QString order = exporting::orderPart(mainStatement);
      const QString statement = exported->commandText();
      exported->setCommandText(statement + QLatin1Char('\n') + exporting::conditionsFor(statement, conditions) +
                               QLatin1Char('\n') + order);
      if (main) {
        for (db::Param& param : exported->params()) {
          // Matches by name, unlike copyParamsByPosition, because the detail's statement may have
          // parameters of its own; those without a namesake in the main dataset are not touched.
          if (const db::Param* same = main->params().findParam(param.name())) {
            param.setDataType(same->dataType());
            param.setValue(same->value());
          }
        }
      }
      exported->open();
    }
  }

  if (!exported) throw Exception(kNoDataSet);
  // Also catches a detail that was opened just above and found no rows under the main dataset's
  // conditions.
  if (!exported->active() || exported->isEmpty()) throw Exception(kNoRecords);
  if (gStSqlExcel.isEmpty()) {
    exporting::PStGn_CamposExp(*exported, session_.userTypeLetter, exportContext());
    return;
  }

  ui::BusyCursor busy;
  try {
    data::SClientDataSet& target = exportDataSet();
    target.close();
    // The handler comes off before the probe opens, so one left by an earlier export cannot run
    // against columns that are being rebuilt.
    target.OnCalcFields = nullptr;
    while (target.fieldCount() > 0) target.removeField(target.field(0).fieldName());
    target.fieldDefs().clear();
    const QString statement = exported->commandText();
    const QString conditions = exporting::conditionPart(statement);
    const QString order = exporting::orderPart(statement);

    // The probe: the columns of the override, no rows.
    target.setCommandText(withConditions(gStSqlExcel, conditions, order, true));
    copyParamsByPosition(*exported, target);
    target.open();
    for (int i = 0; i < target.fieldCount(); ++i) {
      // Checked on the probe, so a binary column stops the export before the statement is run for
      // its rows.
      if (exporting::isBinaryField(target.field(i))) throw Exception(kBinaryFields);
    }
    target.close();

    // The definitions learned from the probe become fields of the dataset itself, so that labels,
    // visibility and formats can be set before the rows are opened.
    for (const db::FieldDef& def : target.fieldDefs()) target.addField(def.name, def.type, def.size);
    if (addLevelFields(target)) target.OnCalcFields = &TfrmFormaMaestro::ExpExcelOnCalcFields;
    for (int i = 0; i < target.fieldCount(); ++i) {
      db::Field& field = target.field(i);
      // The level-name columns exist only in the export dataset; looking them up in the source
      // would raise kNotSameStructure.
      if (field.isCalculatedOrLookup()) continue;
      const db::Field* source = exported->findField(field.fieldName());
      // Each data column of the override needs a namesake in the source dataset. The reverse is
      // not required: the override may leave source columns out.
      if (!source) throw Exception(kNotSameStructure);
      field.setDisplayLabel(source->displayLabel());
      field.setVisible(source->visible());
      if (field.isNumeric() || field.isDateTime()) field.setDisplayFormat(source->displayFormat().trimmed());
    }

    QString rowsConditions = conditions;
    // A main dataset's conditions may themselves carry "AND 1=0", which would leave the export
    // without rows. Every occurrence goes, in upper or lower case, but only when written with
    // exactly one space.
    rowsConditions.remove(QStringLiteral("AND 1=0"), Qt::CaseInsensitive);
    target.setCommandText(withConditions(gStSqlExcel, rowsConditions, order, false));
    copyParamsByPosition(*exported, target);
    target.open();
    // Runs on the normal end and on an exception alike, and before the handlers below build their
    // message.
    util::ScopeExit closeTarget([&target] { target.close(); });
    if (target.isEmpty()) throw Exception(kNothingFound);
    exporting::PStGn_CamposExp(target, session_.userTypeLetter, exportContext());
  } catch (const EAbort&) {
    // Passed on unchanged, so an abort does not become a kFailed error.
    throw;
  } catch (const Exception& e) {
    // The errors raised inside the block get the prefix too: an empty result reads "Error al
    // Exportar a Excel: No se han encontrado registros para exportar."
    throw Exception(kFailed + e.message());
  } catch (const std::exception& e) {
    throw Exception(kFailed + QString::fromUtf8(e.what()));
  }
}

}  // namespace zentio::framework
