/*
 * Selects the query columns a merge can use and works out the folder and the default names of its
 * files. The field lists hold pointers to the query's own fields, so they must not outlive them.
 * Folders carry a trailing '/', which lets a path be made by plain concatenation.
 */
#include "merge/merge_fields.h"

#include "util/suite_paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace zentio::merge {

namespace {

// The comparison is exact, so the caller must pass the name trimmed and upper-cased.
bool isAuditColumn(const QString& name) {
  static const char* const kHidden[] = {"COD_EMPR", "ACT_USUA", "ACT_HORA", "ACT_ESTA"};
  return std::any_of(std::begin(kHidden), std::end(kHidden),
                     [&name](const char* hidden) { return name == QLatin1String(hidden); });
}

QString twoDigits(int number) {
  return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

}  // namespace

std::vector<const db::Field*> offeredMergeFields(const db::DataSet& query, bool auditor) {
  std::vector<const db::Field*> offered;
  offered.reserve(static_cast<std::size_t>(query.fieldCount()));
  for (int i = 0; i < query.fieldCount(); ++i) {
    const db::Field& field = query.field(i);
    const QString name = field.fieldName().trimmed().toUpper();
    if (name == QLatin1String("CAS_CONT")) continue;
    if (!auditor && isAuditColumn(name)) continue;
    offered.push_back(&field);
  }
  return offered;
}

// A name stored twice gives its field twice.
std::vector<const db::Field*> storedMergeFields(const db::DataSet& query, const QStringList& names) {
  std::vector<const db::Field*> fields;
  fields.reserve(static_cast<std::size_t>(names.size()));
  for (const QString& name : names) {
    if (const db::Field* field = query.findField(name.trimmed())) fields.push_back(field);
  }
  return fields;
}

// Only '/' counts as a delimiter: "/home/a" becomes "/home/a/", and "/home/a/" is returned
// unchanged.
QString withTrailingDelimiter(const QString& folder) {
  if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) return folder;
  return folder + QLatin1Char('/');
}

QString mergeFolder() {
  const QString folder = util::SuitePaths::wordMergeDir();
  // mkpath also succeeds when the folder is already there, so this fails only if it cannot be
  // made.
  if (!QDir().mkpath(folder)) return {};
  return withTrailingDelimiter(folder);
}

// The two pieces joined give the path again: "/a/b.txt" splits into "/a/" and "b.txt". Without a
// slash the folder is empty; after a final slash the name is.
FolderAndName splitPath(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return {QString(), path};
  return {path.left(slash + 1), path.mid(slash + 1)};
}

QString defaultMergeName(int number) {
  return QStringLiteral("Combinación Word %1").arg(number);
}

QString defaultDataFileName(int number, const QString& formName) {
  return QStringLiteral("CW_Data") + twoDigits(number) + QLatin1Char('_') + formName + QStringLiteral(".txt");
}

QString defaultTemplateFileName(int number, const QString& formName) {
  return QStringLiteral("CW_Plan") + twoDigits(number) + QLatin1Char('_') + formName + QStringLiteral(".docx");
}

}  // namespace zentio::merge
