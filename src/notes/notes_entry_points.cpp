/*
 * Gives host programs plain functions for working with notes, hiding the form and its datasets. A
 * call creates the form with its connection and user, selects notes through the form's data
 * object, and then either shows the dialog or just returns an answer. When the dialog is shown,
 * the context is stored beforehand, because notes inserted there take their form, field and
 * subject from it.
 */
#include "notes/notes_entry_points.h"

#include "notes/tfrmnotas.h"

#include <memory>

namespace zentio::notes {

namespace {

// The form is owned by the caller's form and freed here in every case.
std::unique_ptr<TFrmNotas> createForm(QWidget* owner, data::SDCOMConnection* connection, const QString& user) {
  // Deleting a Qt child takes it off its parent's list, so the unique_ptr and the owner do not
  // both free the form. prepare runs here so that callers can open datasets at once.
  auto form = std::make_unique<TFrmNotas>(owner);
  form->prepare(connection, user);
  return form;
}

void storeContext(NotesData& d, const QString& form, const QString& title, const QString& field, const QString& value) {
  d.FNombreForma = form;
  d.FTituloForma = title;
  d.FNombreCampo = field;
  d.FTemaCampo = value;
}

// With a field, title "Form", field title "Code" and value "A1" give "Form-Code-A1"; without one
// the title stands alone.
QString captionOf(const QString& formTitle, const QString& field, const QString& fieldTitle, const QString& value) {
  if (field.isEmpty()) return formTitle;
  return formTitle + QStringLiteral("-") + fieldTitle + QStringLiteral("-") + value;
}

}  // namespace

void PGenerarNotas(QWidget* pOwner, data::SDCOMConnection* pDCServidor, const QString& pCodigoUsuario,
                   const QString& pNombreForma, const QString& pTituloForma, const QString& pNombreCampo,
                   const QString& pTituloCampo, const QString& pTemaCampo) {
  auto form = createForm(pOwner, pDCServidor, pCodigoUsuario);
  storeContext(form->data(), pNombreForma, pTituloForma, pNombreCampo, pTemaCampo);
  form->data().openNotes(pCodigoUsuario, pNombreForma, pNombreCampo, pTemaCampo);
  form->showNotes(captionOf(pTituloForma, pNombreCampo, pTituloCampo, pTemaCampo));
}

bool PExistenNotas(QWidget* pOwner, data::SDCOMConnection* pDCServidor, const QString& pCodigoUsuario,
                   const QString& pNombreForma, const QString& pNombreCampo, const QString& pTemaCampo,
                   const QString& pAliasName) {
  auto form = createForm(pOwner, pDCServidor, pCodigoUsuario);
  form->data().FAliasName = pAliasName;
  // The form is never shown, so its show handler does not run and the user list is not loaded.
  return form->data().existenNotas(pCodigoUsuario, pNombreForma, pNombreCampo, pTemaCampo);
}

void PGenerarNotaUnica(QWidget* pOwner, data::SDCOMConnection* pDCServidor, const QString& pCodigoUsuario,
                       const QString& pNombreForma, const QString& pTituloForma, const QString& pNombreCampo,
                       const QString& pTituloCampo, const QString& pTemaCampo, int pRmtNota) {
  auto form = createForm(pOwner, pDCServidor, pCodigoUsuario);
  storeContext(form->data(), pNombreForma, pTituloForma, pNombreCampo, pTemaCampo);
  form->data().openOneNote(pCodigoUsuario, pNombreForma, pRmtNota);
  form->limitToOneNote();
  form->showNotes(captionOf(pTituloForma, pNombreCampo, pTituloCampo, pTemaCampo));
}

void PVerNota(QWidget* pOwner, data::SDCOMConnection* pDCServidor, const QString& pCodUsua, const QString& pStForNota,
              int pInRmtNota, QString& pModificado) {
  auto form = createForm(pOwner, pDCServidor, pCodUsua);
  storeContext(form->data(), pStForNota, QStringLiteral("Nota"), QString(), QString());
  form->data().openNoteByNumber(pStForNota, pInRmtNota);
  form->showNotes(QStringLiteral("Nota"));
  // Closing the datasets at the end of showNotes does not reset this flag, so it can still be read
  // here. If an exception leaves the function earlier, pModificado keeps the caller's value.
  pModificado = form->data().gBoModificado ? QStringLiteral("S") : QStringLiteral("N");
}

}  // namespace zentio::notes
