#pragma once

// The public entry points of the notes: each creates the notes form owned by pOwner on the host's connection,
// does its work and frees the form, also on error.

#include <QString>

class QWidget;

namespace zentio::data {
class SDCOMConnection;
}

namespace zentio::notes {

// Shows the notes of the form, or of the field value when pNombreCampo is given, modally.
void PGenerarNotas(QWidget* pOwner, data::SDCOMConnection* pDCServidor, const QString& pCodigoUsuario,
                   const QString& pNombreForma, const QString& pTituloForma, const QString& pNombreCampo,
                   const QString& pTituloCampo, const QString& pTemaCampo);
// Whether such notes exist, without showing anything.
bool PExistenNotas(QWidget* pOwner, data::SDCOMConnection* pDCServidor, const QString& pCodigoUsuario,
                   const QString& pNombreForma, const QString& pNombreCampo, const QString& pTemaCampo,
                   const QString& pAliasName);
// One note of the user on that form.
void PGenerarNotaUnica(QWidget* pOwner, data::SDCOMConnection* pDCServidor, const QString& pCodigoUsuario,
                       const QString& pNombreForma, const QString& pTituloForma, const QString& pNombreCampo,
                       const QString& pTituloCampo, const QString& pTemaCampo, int pRmtNota);
// One note by form and number; pModificado becomes "S" when a note was saved or deleted meanwhile, else "N".
void PVerNota(QWidget* pOwner, data::SDCOMConnection* pDCServidor, const QString& pCodUsua, const QString& pStForNota,
              int pInRmtNota, QString& pModificado);

}  // namespace zentio::notes
