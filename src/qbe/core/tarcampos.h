#pragma once

// The field list the query-by-example button hands its criteria dialog, and the additional filters (contracts,
// biodata, active status) both keep between presses.

#include <QString>

#include <array>
#include <vector>

namespace zentio::qbe {

// One queryable field.
struct TArCampos {
  QString lStNombCampo;  // the field reference used in SQL, possibly qualified ("NM_VOREL.NOM_EMPL")
  QString lStDescCampo;  // the display label
  QString lStTipoCampo;  // "S" string, "D" date, "M" memo, "I" anything else
  QString lStValoCampo;  // the criterion last entered for the field
};

using TArCamposList = std::vector<TArCampos>;

// The contract filter columns of NM_CONTR in the order of the dialog's "Contratos" rows (FCodCarg ... FFecCont).
inline constexpr int kContractFilterCount = 20;
inline constexpr std::array<const char*, kContractFilterCount> kContractFilterColumns = {
    "COD_CARG", "COD_CCOS", "COD_CENP", "COD_AREA", "COD_GPRO", "COD_TNOM", "TIP_CONT",
    "TIP_SALA", "FOR_PAGO", "COD_ARBO", "IDE_ARBO", "COD_NIV1", "COD_NIV2", "COD_NIV3",
    "COD_NIV4", "COD_NIV5", "COD_NIV6", "COD_NIV7", "RMT_NIVE", "FEC_INGR"};

// The biodata filter columns of BI_EMPLE in the order of the dialog's "Biodata" rows (FNomEmpl ... FEstCivi).
inline constexpr int kBiodataFilterCount = 8;
inline constexpr std::array<const char*, kBiodataFilterCount> kBiodataFilterColumns = {
    "NOM_EMPL", "APE_EMPL", "TIP_DOCU", "COD_INTE", "SEX_EMPL", "NAC_IONA", "FEC_NACI", "EST_CIVI"};

// Active-status letters, in the order conditions list them: Activos, Inactivos, Pensionados, Jubilados,
// Beneficiarios.
inline constexpr const char* kIndicatorLetters = "AIPJB";
inline constexpr int kIndicatorCapacity = 255;

struct TQbeFiltros {
  bool FBoFiltroAdicionalContr = false;
  bool FBoFiltroAdicionalEmple = false;
  QString FStValorIndicador;  // letters among A, I, P, J, B; at most kIndicatorCapacity characters
  std::array<QString, kContractFilterCount> contrato;  // FCodCarg, FCodCcos, ... FRmtNive, FFecCont
  std::array<QString, kBiodataFilterCount> biodata;    // FNomEmpl, FApeEmpl, ... FEstCivi
};

}  // namespace zentio::qbe
