#include "data/program_digiflags.h"

#include "data/sclientdataset.h"

namespace zentio::data {

namespace {

// The scratch dataset is shared by the whole form: whatever happens it is left closed and without statement.
class ScratchReset {
 public:
  explicit ScratchReset(SClientDataSet& dataSet) : dataSet_(dataSet) {}
  ~ScratchReset() {
    try {
      dataSet_.close();
      dataSet_.setCommandText(QString());
    } catch (...) {
      // A close that fails while another error is on its way must not hide that error.
    }
  }
  ScratchReset(const ScratchReset&) = delete;
  ScratchReset& operator=(const ScratchReset&) = delete;

 private:
  SClientDataSet& dataSet_;
};

}  // namespace

QStringList programDigiflags(SClientDataSet& cdsTemporal, const QString& programName) {
  QStringList codes;
  cdsTemporal.close();
  cdsTemporal.setCommandText(QString());
  ScratchReset reset(cdsTemporal);
  cdsTemporal.setCommandText(
      QStringLiteral(" SELECT COD_VARI FROM GN_DDIGI \r\n WHERE UPPER(LTRIM(RTRIM(COD_PROG))) = :P_COD_PROG "));
  cdsTemporal.paramByName(QStringLiteral("P_COD_PROG")).setAsString(programName.trimmed().toUpper());
  cdsTemporal.open();
  for (cdsTemporal.first(); !cdsTemporal.eof(); cdsTemporal.next()) {
    codes.append(cdsTemporal.fieldByName(QStringLiteral("COD_VARI")).asString().trimmed().toUpper());
  }
  return codes;
}

}  // namespace zentio::data
