#pragma once

// What a merge offers and proposes: the fields of the form's query a user may merge, the folder of the merge's
// documents and the default names of a new definition.

#include "db/dataset.h"
#include "db/field.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace zentio::merge {

// Every field of the query in field order, without CAS_CONT and, unless the user is an auditor, without the
// company and the audit columns.
std::vector<const db::Field*> offeredMergeFields(const db::DataSet& query, bool auditor);
// The fields of the stored names that the query has, in the stored order; a name it lacks is left out.
std::vector<const db::Field*> storedMergeFields(const db::DataSet& query, const QStringList& names);

// The merge folder ("Zentio Combinacion Word" on the desktop) with a trailing delimiter, made with any missing
// parents; empty when it cannot be made.
QString mergeFolder();
// The folder with a trailing delimiter (none added to an empty one).
QString withTrailingDelimiter(const QString& folder);
// A stored path as its folder (with a trailing delimiter) and its file name.
struct FolderAndName {
  QString folder;
  QString name;
};
FolderAndName splitPath(const QString& path);

QString defaultMergeName(int number);
// "CW_Data04_FrmNmVorel.txt" and "CW_Plan04_FrmNmVorel.docx": the number in two digits at least.
QString defaultDataFileName(int number, const QString& formName);
QString defaultTemplateFileName(int number, const QString& formName);

}  // namespace zentio::merge
