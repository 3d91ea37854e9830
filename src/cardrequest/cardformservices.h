#pragma once

// What the card-request data module needs of the card form TFrmNmVorel: the session user, the entry modes, the
// "Tipo Registro" selector, the photo control, the photo file mode, the connection and the master's company
// record. The data module is created before the form, so the form hands itself over with
// TDtmNmVorel::setCardForm; tests fill this interface with a form of their own.

#include "cardrequest/photopicture.h"

#include "db/dataset.h"
#include "db/field.h"

#include <QString>

namespace zentio::data {
class SDCOMConnection;
}

namespace zentio::cardrequest {

class CardFormServices {
 public:
  virtual ~CardFormServices() = default;

  // The session user.
  virtual QString CodiUsua() const = 0;
  // Entry mode by pInTipRegi: 0 employee, 1 external; any other value does nothing.
  virtual void HabilitarCampos(int pInTipRegi) = 0;
  // The item index the selector DBRgrTipRegi shows: 0 "&Empleado", 1 "&Externo", -1 none.
  virtual int DBRgrTipRegiItemIndex() const = 0;
  // The photo control Foto.
  virtual PhotoPicture& Foto() = 0;
  // Shows a blob field's picture in Foto.
  virtual void LoadPictureFromField(const db::Field& field) { Foto().loadFromBytes(field.asBytes()); }
  // Photo file mode: each request's photo is also written as a file into the shared photo folder.
  virtual bool photoFileMode() const = 0;
  // The form's connection to the application server (its DCOMCnction).
  virtual data::SDCOMConnection& connection() = 0;
  // The master form's company record CdsGnEmpre (it holds the selected company); nullptr while there is none.
  virtual db::DataSet* companyRecord() = 0;
  // The state of the form's data source dtsFrm over the request dataset.
  virtual db::DataSetState dtsFrmState() const = 0;
};

}  // namespace zentio::cardrequest
