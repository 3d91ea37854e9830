#pragma once

// TDtmNmVorel: the card-request data module. It holds every dataset of the card screen (the requests of
// NM_VOREL and the master data read around them), keeps a request consistent with the company's master data
// while it is edited, hands out the next card number, reads digital flags, and publishes the report data sets
// the card layouts and the request list walk. It is created first when the module loads; the card form gives
// it the connection, the session user and its controls through CardFormServices.

#include "cardrequest/cardformservices.h"
#include "cardrequest/layouts/card_report_data.h"
#include "cardrequest/notifyingclientdataset.h"

#include "data/sclientdataset.h"
#include "data/sdatasource.h"
#include "db/client_dataset.h"
#include "db/variant.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zentio::report {
class ReportComponent;
class ReportEngine;
}  // namespace zentio::report

namespace zentio::cardrequest {

class TDtmNmVorel : public QObject {
 public:
  explicit TDtmNmVorel(QObject* parent = nullptr);
  ~TDtmNmVorel() override;
  TDtmNmVorel(const TDtmNmVorel&) = delete;
  TDtmNmVorel& operator=(const TDtmNmVorel&) = delete;

  // The card form: its connection serves every remote dataset, its company record the lookup field
  // DtfNmbEmpresa. nullptr detaches the form (the form does so when it goes away).
  void setCardForm(CardFormServices* form);
  CardFormServices* cardForm() const { return form_; }

  // ---- datasets ----
  data::SClientDataSet QryNmVorel{QStringLiteral("QryNmVorel")};
  data::SClientDataSet QryGnNivel{QStringLiteral("QryGnNivel")};
  data::SClientDataSet QryBiEmple{QStringLiteral("QryBiEmple")};
  data::SClientDataSet QryBiDatad{QStringLiteral("QryBiDatad")};
  data::SClientDataSet QryNmContr{QStringLiteral("QryNmContr")};
  NotifyingClientDataSet QryBiFoemp{QStringLiteral("QryBiFoemp")};
  data::SClientDataSet QryConsulNMVOREL{QStringLiteral("QryConsulNMVOREL")};
  data::SClientDataSet QryGnEmpre{QStringLiteral("QryGnEmpre")};
  data::SClientDataSet QryBiCargo{QStringLiteral("QryBiCargo")};
  data::SClientDataSet QryNroCarnMax{QStringLiteral("QryNroCarnMax")};
  data::SClientDataSet QryGnDigif{QStringLiteral("QryGnDigif")};
  // In memory only: the company logo for one portrait-card run.
  db::ClientDataSet CdsLogoEmpr{QStringLiteral("CdsLogoEmpr")};
  // Declared after the dataset it shows, so it lets go of it first.
  data::SDataSource DtsFoto;

  // Card numbers are 16-bit, counted from 1; past the last one a company has none left to give.
  static constexpr std::int16_t kLastCardNumber = 32767;
  static constexpr const char* kNoCardNumberLeft = "La empresa ya agotó los números de carné (máximo 32767)";

  // ---- state ----
  std::int16_t gSmNroCarn = 0;  // next card number to hand out while cards print; 0: none left
  bool gBoMedida = false;       // the running print hands out card numbers (portrait card)
  bool gBoInicializa = false;   // the running print started from a number the user typed
  bool gBoSavefoto = false;     // the request being posted needs its photo file written
  QString lStRutFotDian;        // folder of photo files
  QString lStExtfoto;           // extension of photo files, with its dot

  // The highest card number of the current company; 0 when none of its requests has one.
  std::int16_t ObtenerNroCarne();
  // The portrait numbering of the current request, as a portrait-card run numbers it (the next number is
  // gSmNroCarn); true when this call gave it its number. Raises the numbering's errors.
  bool NumerarSolicitud() { return numberCard() == 1; }
  // The signed code of the current request's card as the server keeps it (signed now on its first print when
  // its number came with the request); empty when it has no number or the user may not have it signed.
  QString CodigoCarne();
  // The digital flag's value for the current company, trimmed; "0" when it has none.
  QString VerDigiFlags(const QString& pStCodVari);

  // ---- report components: the request list and the three card layouts, by name, each with the preview
  // settings the card form gives them at start-up ----
  report::ReportComponent* frxRNmVorel = nullptr;
  report::ReportComponent* frxCarAnve = nullptr;
  report::ReportComponent* frxReverso = nullptr;
  report::ReportComponent* frxReport1 = nullptr;

  // ---- report data sets ----
  struct ReportDataSet {
    QString name;      // the component, frxDBQryNmVorel...
    QString userName;  // the name the layouts use
    db::DataSet* dataSet = nullptr;
    std::function<void(db::DataSet&)> OnFirst;
    std::function<void(db::DataSet&)> OnNext;
  };
  const std::vector<ReportDataSet>& reportDataSets() const { return reportDataSets_; }
  const ReportDataSet* findReportDataSet(const QString& userName) const;
  // Makes every report data set known to the engine under its name, with its first and next events.
  void publishReportDataSets(report::ReportEngine& engine) const;
  // The same data sets and events as the card layouts take them, with the portrait card's value handler.
  CardReportData cardReportData();

  // ---- handlers ----
  void QryNmVorelNewRecord(db::DataSet& dataSet);
  void QryNmVorelAfterEdit(db::DataSet& dataSet);
  void QryNmVorelCOD_EMPLValidate(db::Field& field);
  void QryNmVorelRMT_NIVEValidate(db::Field& field);
  void QryNmVorelCalcFields(db::DataSet& dataSet);
  void QryNmVorelAfterScroll(db::DataSet& dataSet);
  void QryNmVorelBeforePost(db::DataSet& dataSet);
  void QryNmVorelReconcileError(db::ClientDataSet& dataSet, const db::EReconcileError& e, db::UpdateKind updateKind,
                                db::ReconcileAction& action);
  void QryNmVorelAfterCancel(db::DataSet& dataSet);
  void QryNmVorelAfterClose(db::DataSet& dataSet);
  void QryBiFoempNewRecord(db::DataSet& dataSet);
  void QryBiFoempAfterEdit(db::DataSet& dataSet);
  void QryBiFoempAfterApplyUpdates(db::ClientDataSet& dataSet);
  void DtsFotoDataChange(db::DataSource& source, db::Field* field);
  // Per request while a layout walks the requests: the contract and position data of the request, and in a
  // portrait-card run its card number.
  void frxDBQryNmVorelFirst(db::DataSet& dataSet);
  void frxDBQryNmVorelNext(db::DataSet& dataSet);
  // The portrait card's variables: only gStCodEmpl, the identification line, is answered.
  std::optional<db::Variant> frxReport1GetValue(const QString& varName);
  // The request list's variables: gStDateFormat, gSmCodEmpr, gStCodUsua and gStNomProg.
  std::optional<db::Variant> frxRNmVorelGetValue(const QString& varName);

 private:
  void defineDataSets();
  void defineRequestDataSet();
  void definePersonDataSets();
  void definePhotoDataSet();
  void defineReferenceDataSets();
  void defineCardDataSets();
  void defineRequestFields();
  void bindHandlers();
  void unbindHandlers();

  CardFormServices& form() const;
  std::int16_t company() const;
  QDateTime serverTime() const;
  bool isEmployeeRequest() const;
  void photoPathStep(const QString& identification);
  void compareWithMasterData();
  void fillEmployee(const db::Variant& identification);
  void fillFromEarlierRequest(const QString& identification);
  void clearEmployeeData();
  db::Variant unitName(const db::Variant& codArbo, const db::Variant& ideArbo, const db::Variant& rmtNive);
  void reopenPhoto(const db::Variant& identification);
  void positionPrintData();
  // The request's card is numbered when it has no number; answers the rows the statement changed (0: another
  // session numbered it first).
  std::int64_t numberCard();

  CardFormServices* form_ = nullptr;
  std::vector<ReportDataSet> reportDataSets_;
  // The unit names read while a report or an export walks the requests, by company and unit key: thousands of
  // requests share a few units.
  QHash<QString, db::Variant> walkUnitNames_;
  std::uint64_t walkUnitNamesSerial_ = 0;
};

// The data module of the loaded module; nullptr while there is none.
TDtmNmVorel* DtmNmVorel();

}  // namespace zentio::cardrequest
