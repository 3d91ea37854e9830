// The criteria dialog's saved queries: one ".zqb" settings file per query in the owner form class's folder,
// section "SQL" with the expressions by field reference and section "ORDER" with the ordering list.

#include "dialogs/dialogs.h"
#include "qbe/core/criteria_text.h"
#include "qbe/tzqbe.h"
#include "util/delphi_format.h"
#include "util/exceptions.h"
#include "util/ini_file.h"
#include "util/strings.h"
#include "util/suite_paths.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QTableWidget>

#include <functional>

namespace zentio::qbe {

namespace {

const QString kSql = QStringLiteral("SQL");
const QString kOrder = QStringLiteral("ORDER");
const QString kExtension = QStringLiteral(".zqb");

// A saved expression is kept on one line.
QString oneLine(const QString& text) {
  static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
  QString line = text;
  return line.replace(breaks, QStringLiteral(" "));
}

// A date mask not filled in: the separator next to one of the mask letters.
bool looksLikeDateMask(const QString& text, QChar separator) {
  const QString upper = text.toUpper();
  for (qsizetype i = 0; i < upper.size(); ++i) {
    if (upper.at(i) != separator) continue;
    for (const qsizetype k : {i - 1, i + 1}) {
      if (k >= 0 && k < upper.size() && (upper.at(k) == u'Y' || upper.at(k) == u'M' || upper.at(k) == u'D'))
        return true;
    }
  }
  return false;
}

// The first number of a query that names neither a listed query nor a file in the folder: a new query never
// writes into a saved one (after a deletion the count names one that is still there; a renamed query may have
// left its file under a name the list does not show).
QString firstFreeQueryName(const QListWidget& listed, const std::function<QString(const QString&)>& fileOf) {
  for (int number = 1;; ++number) {
    QString name = kSql + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
    if (listed.findItems(name, Qt::MatchFixedString).isEmpty() && !QFile::exists(fileOf(name))) return name;
  }
}

}  // namespace

QString TZQBE::queryFile(const QString& name) const {
  return util::SuitePaths::queryFile(FNameOwner, name);
}

void TZQBE::SetupConsultas() {
  LvwConsultas->clear();
  FConsultas = 0;
  QString folder;
  try {
    folder = util::SuitePaths::queriesDir(FNameOwner);
  } catch (const Exception&) {
    return;  // an owner without a usable class name keeps no queries
  }
  const QDir dir(folder);
  if (!dir.exists()) return;
  const QStringList files =
      dir.entryList({QStringLiteral("*") + kExtension}, QDir::Files, QDir::Name | QDir::IgnoreCase);
  for (const QString& file : files) {
    if (LvwConsultas->count() >= kMaxConsultas) break;
    LvwConsultas->addItem(new QListWidgetItem(queryImage(false), file.left(file.size() - kExtension.size())));
  }
  FConsultas = static_cast<std::int16_t>(LvwConsultas->count());
}

void TZQBE::GuardarExpresion(const QString& pStFileName) {
  commitEditors();
  util::IniFile ini(queryFile(pStFileName));
  for (int row = 0; row < GrdQbe->rowCount(); ++row) {
    const QString value = oneLine(util::trim(expression(row)));
    if (!value.isEmpty()) ini.writeString(kSql, GrdQbe->item(row, 3)->text(), value);
  }
  ini.save();
}

void TZQBE::GuardarOrdenamiento(const QString& pStFileName) {
  util::IniFile ini(queryFile(pStFileName));
  for (int i = 0; i < LstOrden->count(); ++i) ini.writeString(kOrder, QString::number(i), LstOrden->item(i)->text());
  ini.save();
}

void TZQBE::VisualizaConsulta(const QString& pStFileName) {
  commitEditors();
  const util::IniFile ini(queryFile(pStFileName));
  LstOrden->clear();
  const QChar separator = util::formatSettings().dateSeparator;
  for (int row = 0; row < GrdQbe->rowCount(); ++row) {
    QString value = oneLine(ini.readString(kSql, GrdQbe->item(row, 3)->text()));
    // A mask saved under another date format is today's mask: the row still holds no date.
    if (isDateRow(row) && looksLikeDateMask(value, separator) && value != FStFormatoSesion) value = FStFormatoSesion;
    if (isDateRow(row) && value.isEmpty()) value = FStFormatoSesion;
    setExpression(row, value);
  }
  for (const auto& [key, value] : ini.readSectionPairs(kOrder)) LstOrden->addItem(value);
}

bool TZQBE::BorraConsulta(const QString& pStFileName) {
  return QFile::remove(queryFile(pStFileName));
}

void TZQBE::markShown(QListWidgetItem* shown) {
  for (int i = 0; i < LvwConsultas->count(); ++i) {
    QListWidgetItem* item = LvwConsultas->item(i);
    item->setIcon(queryImage(item == shown));
  }
}

void TZQBE::loadItem(QListWidgetItem* item) {
  if (item == nullptr) return;
  VisualizaConsulta(item->text());
  markShown(item);
}

void TZQBE::nuevaConsulta() {
  if (FConsultas >= kMaxConsultas) {
    ui::dialogs().warning(QStringLiteral("No es posible guardar mas de %1 consultas").arg(kMaxConsultas));
    return;
  }
  const QString name = firstFreeQueryName(*LvwConsultas, [this](const QString& query) { return queryFile(query); });
  ++FConsultas;
  QDir().mkpath(util::SuitePaths::queriesDir(FNameOwner));
  auto* item = new QListWidgetItem(queryImage(false), name, LvwConsultas);
  GuardarExpresion(name);
  GuardarOrdenamiento(name);
  LvwConsultas->setCurrentItem(item);
  markShown(item);
}

void TZQBE::moveToQuery(int step) {
  if (LvwConsultas->count() == 0) return;
  const int row = LvwConsultas->currentRow();
  const int last = std::min<int>(FConsultas, LvwConsultas->count()) - 1;
  const int to = row < 0 ? 0 : std::clamp(row + step, 0, std::max(last, 0));
  LvwConsultas->setFocus();
  LvwConsultas->setCurrentRow(to);
  loadItem(LvwConsultas->item(to));
}

void TZQBE::consultaAnterior() {
  moveToQuery(-1);
}

void TZQBE::consultaSiguiente() {
  moveToQuery(1);
}

void TZQBE::borrarConsulta() {
  QListWidgetItem* item = LvwConsultas->currentItem();
  if (item == nullptr) return;
  if (!ui::dialogs().confirm(QStringLiteral("Borrar Consulta %1 ?").arg(item->text()))) return;
  if (!BorraConsulta(item->text())) return;
  --FConsultas;
  delete item;
}

void TZQBE::renombrarConsulta() {
  QListWidgetItem* item = LvwConsultas->currentItem();
  if (item == nullptr) return;
  const std::optional<QString> typed =
      ui::dialogs().inputBox(QStringLiteral("Renombrar"), QStringLiteral("Nombre de la consulta :"), item->text());
  if (!typed) return;
  const QString name = util::trim(*typed);
  if (name == item->text()) return;
  // The name comes from the user: it must name a file inside the folder.
  const QString from = queryFile(item->text());
  const QString to = queryFile(name);
  if (QFile::exists(to) || !QFile::rename(from, to)) {
    throw Exception(QStringLiteral("Error de entrada/salida: no es posible renombrar la consulta %1 como %2")
                        .arg(item->text(), name));
  }
  item->setText(name);
}

}  // namespace zentio::qbe
