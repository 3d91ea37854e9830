#pragma once

// What the card layouts read from the card-request data module: its report data sets, under the names the
// layouts know them by, and its value handler. The data module fills this in; tests fill it with local data
// sets of the same shape. The layouts never see the data module itself.

#include "db/dataset.h"
#include "db/variant.h"

#include <QString>

#include <functional>
#include <optional>

namespace zentio::cardrequest {

// The names the layouts bind their data sets to.
namespace card_data {
inline const QString kQryNmVorel = QStringLiteral("QryNmVorel");
inline const QString kQryBiFoemp = QStringLiteral("QryBiFoemp");
inline const QString kQryGnEmpre = QStringLiteral("QryGnEmpre");
inline const QString kQryBiCargo = QStringLiteral("QryBiCargo");
inline const QString kCdsLogoEmpr = QStringLiteral("CdsLogoEmpr");
}  // namespace card_data

struct CardReportData {
  // The requests; every layout prints one card per record.
  db::DataSet* requests = nullptr;
  // The photo of the person of the current request (`fot_empl`).
  db::DataSet* photos = nullptr;
  // The current company (`NOM_EMPR`, `BMP_REPO`): the front of the standard template.
  db::DataSet* company = nullptr;
  // The position of the current request (`NOM_CARG`): the measured card.
  db::DataSet* position = nullptr;
  // The one-row logo data set (`IMG_LOGO`): the measured card.
  db::DataSet* logo = nullptr;

  // The request data set's first and next events: the data module positions the contract, the position and the
  // photo of the request the cursor moved to, and hands out card numbers on a measured-card run.
  std::function<void(db::DataSet&)> OnFirst;
  std::function<void(db::DataSet&)> OnNext;

  // The signed code of the current request's card, empty when it has none (the back's QR code).
  std::function<QString()> OnCardCode;

  // The data module's answer to a report variable (`gStCodEmpl` of the measured card); nullopt: not answered.
  std::function<std::optional<db::Variant>(const QString& name)> OnGetValue;
};

}  // namespace zentio::cardrequest
