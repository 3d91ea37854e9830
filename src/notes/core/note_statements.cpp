/*
 * Builds the SQL text for notes, their files, mail details and users; nothing is run here. The
 * note queries share one column list, and the callers bind the named parameters. Where a column is
 * wrapped in UPPER and its parameter is not, the caller must bind an upper-case value or nothing
 * matches.
 */
#include "notes/core/note_statements.h"

#include <QStringList>

namespace zentio::notes::statements {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The caller supplies the end of the last column line because the statements differ in the blanks
// before that CR LF.
QString columns(const char* lastLineEnd) {
  return QStringLiteral(
             " SELECT FOR_NOTA, RMT_NOTA, CAM_NOTA, CON_CAMP, \r\n ALE_NOTA, TIP_ALER, FEC_ALER, CUM_ALER, \r\n"
             " TEM_NOTA, PRI_ALER, COR_ALER, USU_NOTA, \r\n USU_ALTE, FEC_NOTA, DES_NOT1, DES_NOT2, \r\n"
             " DES_NOT3, DES_NOT4, DES_NOT5, MOS_NOTA, \r\n LIT_NOTA, ACT_USUA, ACT_HORA, ACT_ESTA") +
         QString::fromLatin1(lastLineEnd) + QStringLiteral(" FROM GN_NOTAS \r\n");
}

}  // namespace

// Two alternatives joined by OR: the user's notes on the form, or notes of the given alert type
// whoever wrote them. The head opens the first parenthesis and each branch closes it, so head and
// branches must be changed together.
QString notesOfForm(bool withField) {
  const QString head = columns("  \r\n") + QStringLiteral(
                                               " WHERE (UPPER(FOR_NOTA) LIKE :PST_FOR_NOTA \r\n"
                                               "   AND  UPPER(USU_NOTA) LIKE :PST_USU_NOTA ");
  if (withField) {
    return QStringList{head,
                       QStringLiteral("  AND  UPPER(CAM_NOTA) LIKE :PST_CAM_NOTA "),
                       QStringLiteral("  AND  UPPER(CON_CAMP) LIKE :PST_CON_CAMP) "),
                       QStringLiteral("  OR (UPPER(TIP_ALER) = :PST_TIP_ALER "),
                       QStringLiteral("      AND UPPER(FOR_NOTA) LIKE :PST_FOR_NOTA "),
                       QStringLiteral("      AND UPPER(CAM_NOTA) LIKE :PST_CAM_NOTA "),
                       QStringLiteral("      AND UPPER(CON_CAMP) LIKE :PST_CON_CAMP) ")}
        .join(kCrLf);
  }
  // Whole-form notes are those with a null field name, so both alternatives test for null and
  // CAM_NOTA and CON_CAMP have no parameters.
  return QStringList{head, QStringLiteral(" AND CAM_NOTA IS NULL) "),
                     QStringLiteral(" OR (UPPER(TIP_ALER) = :PST_TIP_ALER "),
                     QStringLiteral("     AND UPPER(FOR_NOTA) LIKE :PST_FOR_NOTA "),
                     QStringLiteral("     AND UPPER(CAM_NOTA) IS NULL) ")}
      .join(kCrLf);
}

// Same two alternatives as notesOfForm, but the generic type is fixed as 'G' and needs no
// parameter. COUNT without grouping gives one row even when nothing matches, so the answer lies in
// its value, not in the row count.
QString notesExist(bool withField) {
  const QString head = QStringLiteral(
      " SELECT COUNT(FOR_NOTA) AS EXISTE \r\n FROM GN_NOTAS \r\n WHERE (UPPER(FOR_NOTA) LIKE :P_FOR_NOTA \r\n"
      "   AND  UPPER(USU_NOTA) LIKE :P_USU_NOTA \r\n");
  if (withField) {
    return QStringList{head,
                       QStringLiteral(" AND UPPER(CAM_NOTA) LIKE UPPER(:P_CAM_NOTA)  "),
                       QStringLiteral(" AND UPPER(CON_CAMP) LIKE :P_CON_CAMP) "),
                       QStringLiteral(" OR (TIP_ALER LIKE 'G'        "),
                       QStringLiteral("     AND UPPER(FOR_NOTA) LIKE :P_FOR_NOTA "),
                       QStringLiteral("     AND UPPER(CAM_NOTA) LIKE :P_CAM_NOTA "),
                       QStringLiteral("     AND UPPER(CON_CAMP) LIKE :P_CON_CAMP) ")}
        .join(kCrLf);
  }
  return QStringList{head, QStringLiteral("  AND CAM_NOTA IS NULL) "), QStringLiteral("  OR (TIP_ALER LIKE 'G' "),
                     QStringLiteral("      AND UPPER(FOR_NOTA) LIKE :P_FOR_NOTA "),
                     QStringLiteral("      AND CAM_NOTA IS NULL) ")}
      .join(kCrLf);
}

// Has no generic alternative: another user's note is not found here, even if notesOfForm lists it.
QString oneNoteOfUser() {
  return columns(" \r\n") +
         QStringLiteral(
             " WHERE UPPER(FOR_NOTA) LIKE :P_FOR_NOTA  \r\n   AND UPPER(USU_NOTA) LIKE :P_USU_NOTA \r\n"
             "   AND RMT_NOTA = :P_RMT_NOTA ");
}

// Leaves the user out, so it also finds notes written by others.
QString noteByNumber() {
  return columns(" \r\n") + QStringLiteral(" WHERE UPPER(FOR_NOTA) = :FOR_NOTA \r\n   AND RMT_NOTA = :RMT_NOTA ");
}

// MAX over no rows still returns one row, holding null: a form without notes has to be recognised
// by that null. FOR_NOTA is compared without UPPER.
QString highestNumber() {
  return QStringLiteral(
      " SELECT MAX(RMT_NOTA) AS RMT_NOTA FROM GN_NOTAS  WHERE (FOR_NOTA = :P_FOR_NOTA or FOR_NOTA like :P_FOR_NOTA) ");
}

// RTRIM takes off padding blanks, so the form name must be bound without trailing blanks as well
// as in upper case.
QString attachedFiles() {
  return QStringLiteral(
      " SELECT ACT_USUA, ACT_HORA, ACT_ESTA, \r\n FOR_NOTA, RMT_NOTA, RUT_FILE, \r\n DES_FILE \r\n FROM GN_NFILE \r\n"
      " WHERE UPPER(RTRIM(FOR_NOTA)) = :PST_FOR_NOTA \r\n   AND RMT_NOTA = :PIN_RMT_NOTA ");
}

QString mailDetails() {
  return QStringLiteral(" SELECT  * FROM GN_CONOT  WHERE  FOR_NOTA  = :FOR_NOTA  AND      RMT_NOTA = :RMT_NOTA ");
}

// The join lets through only employees with a row in nm_contr; several such rows repeat the name,
// and the company is not restricted by a parameter.
QString employeeNames() {
  return QStringLiteral(
      " select   a.cod_empr,a.cod_empl,a.nom_empl,a.ape_empl,ind_acti  from      bi_emple a , nm_contr b  where   "
      "a.cod_empr =  b.cod_empr  and       a.cod_empl =  b.cod_empl  and       a.cod_empl = :P_COD_EMPL ");
}

QString users() {
  return QStringLiteral("select cod_usua,nom_usua from gn_usuar");
}

// Both sides are upper-cased, so the case of the user code does not matter, unlike in
// recipientMailbox.
QString sender() {
  return QStringLiteral(
      " SELECT NOM_USUA, USU_MBOX, PAS_MBOX  FROM GN_USUAR  WHERE (UPPER (COD_USUA) = UPPER (:P_COD_USUA)) ");
}

QString recipientMailbox() {
  return QStringLiteral(" select usu_mbox  from gn_usuar  where (cod_usua = :P_COD_USUA) ");
}

}  // namespace zentio::notes::statements
