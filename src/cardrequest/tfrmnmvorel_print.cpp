// The card print button. (In progress: replaced by the print dialog's flow.)

#include "cardrequest/tfrmnmvorel.h"

#include "util/exceptions.h"

namespace zentio::cardrequest {

void TFrmNmVorel::BitBtnImprimirClick() {
  throw Exception(QStringLiteral("Card printing is not available in this build"));
}

}  // namespace zentio::cardrequest
