/*
 * Queries the server each time the dialog is shown and copies the resulting rows into a read-only
 * table. The constructor prepares the fields and the grid but reads nothing; showEvent then runs
 * FormShow, which reads the country, the flags and fills the grid in that order. The order matters
 * because readFlags binds the country that readCountry leaves in fSmPaiEmpr. Both datasets use the
 * caller's connection, which is held as a plain pointer and must outlive the dialog.
 */
#include "data/forms/tdlgdigiflags.h"

#include "data/sdcomconnection.h"
#include "ui/services/application.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zentio::data {

namespace {

const QString kTemporal = QStringLiteral("DtsPTemporal");

// The text stops inside the WHERE clause so that readFlags can append the condition on the codes.
// Rows with company 0 or country 0 match whatever is current, so one code can give several rows:
// for company 3, its own row and the one of company 0 are both listed.
const QString kFlagsStatement = QStringLiteral(
    " SELECT COD_VARI, DES_VARI, VAL_VARI  FROM GN_DIGIF  WHERE ((EMP_VARI = :EMPVARI) OR (EMP_VARI = 0)) AND      "
    "  ((PAI_VARI = :PAIVARI) OR (PAI_VARI = 0))");

struct Column {
  const char* field;
  int width;
};
// The order here is the order of the grid's columns, and each name must be a field added in
// buildForm. The widths add up to 584 pixels, within the dialog's 620.
constexpr Column kColumns[] = {{"COD_VARI", 76}, {"DtfDesVari", 412}, {"VAL_VARI", 96}};

// Statements are set on a dataset that starts from nothing: closed, no statement, no parameters left over.
void resetStatement(SClientDataSet& dataSet, SDCOMConnection* connection) {
  dataSet.close();
  dataSet.setRemoteServer(connection);
  dataSet.setProviderName(kTemporal);
  dataSet.setCommandText(QString());
}

}  // namespace

TDlgDigiflags::TDlgDigiflags(QWidget* owner, const QStringList& codVari, SDCOMConnection* connection)
    : QDialog(owner), fArCodVari(codVari), fDcomConnection(connection) {
  buildForm();
}

TDlgDigiflags::TDlgDigiflags(QWidget* owner, const std::vector<QString>& codVari, SDCOMConnection* connection)
    : TDlgDigiflags(owner, QStringList(codVari.begin(), codVari.end()), connection) {}

void TDlgDigiflags::buildForm() {
  setObjectName(QStringLiteral("DlgDigiflags"));
  setWindowTitle(QStringLiteral("Digiflags asociados al proceso"));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);

  QryGnDigif.setReadOnly(true);
  QryGnDigif.addField(QStringLiteral("COD_VARI"), db::FieldType::FixedChar, 8)
      .setDisplayLabel(QStringLiteral("Código"));
  // The memo stays in the dataset, hidden, because the calculated description is taken from it.
  QryGnDigif.addField(QStringLiteral("DES_VARI"), db::FieldType::Memo).setVisible(false);
  QryGnDigif.addField(QStringLiteral("VAL_VARI"), db::FieldType::FixedChar, 20)
      .setDisplayLabel(QStringLiteral("Valor"));
  QryGnDigif.addField(QStringLiteral("DtfDesVari"), db::FieldType::String, 4000, db::FieldKind::Calculated)
      .setDisplayLabel(QStringLiteral("Descripción"));
  // The grid shows text, not memos: the description travels as plain text in a calculated field.
  QryGnDigif.OnCalcFields = [](db::DataSet& dataSet) {
    dataSet.fieldByName(QStringLiteral("DtfDesVari"))
        .setAsString(dataSet.fieldByName(QStringLiteral("DES_VARI")).asString());
  };

  grid_ = new QTableWidget(0, static_cast<int>(std::size(kColumns)), this);
  grid_->setObjectName(QStringLiteral("DBGrid1"));
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->verticalHeader()->setVisible(false);
  for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
    const QString name = QString::fromLatin1(kColumns[c].field);
    // The titles come from the fields' display labels, so the fields must be added before this
    // loop.
    auto* title = new QTableWidgetItem(QryGnDigif.fieldByName(name).displayLabel());
    title->setTextAlignment(Qt::AlignCenter);
    grid_->setHorizontalHeaderItem(c, title);
    grid_->setColumnWidth(c, kColumns[c].width);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(grid_);
  resize(620, 300);
}

// For the codes A1 and O'B the result is (COD_VARI = 'A1') OR (COD_VARI = 'O''B'). An empty list
// gives an empty string.
QString TDlgDigiflags::codeCondition(const QStringList& codes) {
  QStringList parts;
  for (const QString& code : codes) {
    QString quoted = code;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    parts.append(QStringLiteral("(COD_VARI = '%1')").arg(quoted));
  }
  return parts.join(QStringLiteral(" OR "));
}

void TDlgDigiflags::readCountry() {
  resetStatement(QryTemporal, fDcomConnection);
  QryTemporal.setCommandText(QStringLiteral("SELECT * FROM GN_EMPRE WHERE COD_EMPR = :CODEMPR"));
  QryTemporal.paramByName(QStringLiteral("CODEMPR")).setAsSmallInt(ui::application().tag());
  QryTemporal.open();
  // A company without a row in GN_EMPRE counts as country 1, the same value the member starts
  // with.
  fSmPaiEmpr = QryTemporal.isEmpty()
                   ? std::int16_t{1}
                   : static_cast<std::int16_t>(QryTemporal.fieldByName(QStringLiteral("PAI_EMPR")).asInteger());
  QryTemporal.close();
}

void TDlgDigiflags::readFlags() {
  resetStatement(QryGnDigif, fDcomConnection);
  // The brackets keep the ORs together. AND binds tighter than OR in SQL, so without them the
  // second and later codes would match for every company and country.
  QryGnDigif.setCommandText(kFlagsStatement + QStringLiteral(" AND (") + codeCondition(fArCodVari) +
                            QStringLiteral(")"));
  QryGnDigif.paramByName(QStringLiteral("EMPVARI")).setAsSmallInt(ui::application().tag());
  QryGnDigif.paramByName(QStringLiteral("PAIVARI")).setAsSmallInt(fSmPaiEmpr);
  QryGnDigif.open();
}

void TDlgDigiflags::fillGrid() {
  grid_->setRowCount(0);
  if (!QryGnDigif.active()) return;
  db::BookmarkKeeper keep(QryGnDigif);
  // The rows must exist before the cells are set, as QTableWidget takes items only inside its row
  // count.
  grid_->setRowCount(QryGnDigif.recordCount());
  int row = 0;
  for (QryGnDigif.first(); !QryGnDigif.eof(); QryGnDigif.next(), ++row) {
    for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
      const QString text = QryGnDigif.fieldByName(QString::fromLatin1(kColumns[c].field)).displayText();
      // The table takes ownership of the item, so nothing here deletes it.
      grid_->setItem(row, c, new QTableWidgetItem(text));
    }
  }
}

// Old rows go before the first read, so a failing statement leaves an empty grid instead of values
// from an earlier show.
void TDlgDigiflags::FormShow() {
  grid_->setRowCount(0);
  QryGnDigif.close();
  readCountry();
  readFlags();
  fillGrid();
}

void TDlgDigiflags::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // On an available area of 1920 by 1040 at the origin, a 620 by 300 dialog moves to 959 - 309 =
    // 650 and 519 - 149 = 370.
    move(screen->availableGeometry().center() - rect().center());
  }
  // Errors are reported here because an exception must not travel through Qt's event handling.
  try {
    FormShow();
  } catch (const std::exception& error) {
    ui::application().handleException(error);
  }
}

}  // namespace zentio::data
