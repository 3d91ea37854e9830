/*
 * Holds an ini file in memory as a list of sections, each with a list of entries, both in file
 * order. Loading parses text into that list, the read and write methods work on it alone, and
 * nothing reaches the disk until save or saveAs. Names are compared with sameText, and lookups
 * take the first match. Reading never adds a section, while writing goes through sectionForWrite,
 * which creates a missing one. Lines without "=" are kept as entries that are not keys, so they
 * survive a save.
 */
#include "util/ini_file.h"

#include "util/delphi_format.h"
#include "util/exceptions.h"
#include "util/strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace zentio::util {

IniFile::IniFile(const QString& path) {
  loadFromFile(path);
}

// Replaces the whole content. Blank lines and lines starting with ";" are not stored, so a later
// save does not write them back.
void IniFile::loadFromText(const QString& text) {
  sections_.clear();
  // Points into sections_ and is set again at each heading, the only place in this loop that can
  // add a section.
  Section* current = nullptr;
  for (const QStringView rawLine : QStringView(text).tokenize(QLatin1Char('\n'))) {
    const QString line = trim(rawLine.toString());
    if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      // A section named twice in a file is one section.
      current = &sectionForWrite(trim(line.mid(1, line.size() - 2)));
      continue;
    }
    // Entries before the first heading belong to no section and are dropped.
    if (current == nullptr) continue;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) {
      // The whole line goes into key with isKey false, which hides it from lookups but lets toText
      // write it back.
      current->entries.push_back(Entry{line, QString(), false});
    } else {
      // Only the first "=" splits, so "a=b=c" has key "a" and value "b=c". A repeated key is
      // stored again, and lookups return the first.
      current->entries.push_back(Entry{trim(line.left(eq)), trim(line.mid(eq + 1)), true});
    }
  }
}

// Adds an empty line after each section, which loadFromText skips on the way back.
QString IniFile::toText() const {
  QString out;
  for (const Section& section : sections_) {
    out += QLatin1Char('[') + section.name + QStringLiteral("]\n");
    for (const Entry& entry : section.entries) {
      out += entry.isKey ? entry.key + QLatin1Char('=') + entry.value : entry.key;
      out += QLatin1Char('\n');
    }
    out += QLatin1Char('\n');
  }
  return out;
}

void IniFile::loadFromFile(const QString& path) {
  // Remembered even if the file cannot be opened, so an object started from a missing file is
  // empty and save creates the file.
  path_ = path;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    sections_.clear();
    return;
  }
  const QByteArray bytes = file.readAll();
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8(bytes);
  // Settings copied from the Windows installations are often in the old 8-bit code page.
  if (utf8.hasError()) text = QString::fromLatin1(bytes);
  loadFromText(text);
}

// Creates missing folders first. QSaveFile writes to a temporary file and replaces the target only
// in commit, so a failed write leaves the old file as it was.
void IniFile::save() const {
  const QFileInfo info(path_);
  if (path_.isEmpty() || !QDir().mkpath(info.absolutePath())) {
    throw Exception(QStringLiteral("Cannot create file \"%1\".").arg(QDir::toNativeSeparators(path_)));
  }
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly) || file.write(toText().toUtf8()) < 0 || !file.commit()) {
    throw Exception(
        QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path_), file.errorString()));
  }
}

void IniFile::saveAs(const QString& path) {
  // The new path stays in force even if save throws, and later saves go there too.
  path_ = path;
  save();
}

// The default stands in only for a missing section or key; a key with an empty value returns the
// empty text.
QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
  const Section* s = findSection(section);
  if (s == nullptr) return defaultValue;
  const Entry* e = findEntry(*s, key);
  return e != nullptr ? e->value : defaultValue;
}

// A value that is present but not an integer also gives the default. Hexadecimal is accepted, so
// "$10" reads as 16.
int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
  return tryStrToInt(readString(section, key)).value_or(defaultValue);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
  // Any integer other than 0 is true. A word such as "true" is no integer and gives the default.
  return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString& section, const QString& key, double defaultValue) const {
  return tryStrToFloat(readString(section, key)).value_or(defaultValue);
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
  Section& s = sectionForWrite(section);
  auto it =
      std::find_if(s.entries.begin(), s.entries.end(), [&](const Entry& e) { return e.isKey && sameText(e.key, key); });
  // An existing key keeps its position but takes the spelling of this call; a new one goes to the
  // end of the section.
  if (it != s.entries.end()) {
    it->key = key;
    it->value = value;
  } else {
    s.entries.push_back(Entry{key, value, true});
  }
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
  writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
  writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeFloat(const QString& section, const QString& key, double value) {
  // Written and read back without explicit settings, so readFloat understands the text only while
  // both defaults use the same decimal separator.
  writeString(section, key, floatToStr(value));
}

bool IniFile::sectionExists(const QString& section) const {
  return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
  const Section* s = findSection(section);
  return s != nullptr && findEntry(*s, key) != nullptr;
}

QStringList IniFile::readSections() const {
  QStringList names;
  for (const Section& s : sections_) names << s.name;
  return names;
}

QStringList IniFile::readSection(const QString& section) const {
  QStringList keys;
  if (const Section* s = findSection(section)) {
    // A line without "=" gives an empty name, so positions match those of readSectionValues.
    for (const Entry& e : s->entries) keys << (e.isKey ? e.key : QString());
  }
  return keys;
}

QStringList IniFile::readSectionValues(const QString& section) const {
  QStringList lines;
  if (const Section* s = findSection(section)) {
    for (const Entry& e : s->entries) lines << (e.isKey ? e.key + QLatin1Char('=') + e.value : e.key);
  }
  return lines;
}

std::vector<std::pair<QString, QString>> IniFile::readSectionPairs(const QString& section) const {
  std::vector<std::pair<QString, QString>> pairs;
  if (const Section* s = findSection(section)) {
    for (const Entry& e : s->entries) {
      // Leaves out lines without "=", so positions can differ from those of readSection. Repeated
      // keys all appear, in file order.
      if (e.isKey) pairs.emplace_back(e.key, e.value);
    }
  }
  return pairs;
}

void IniFile::eraseSection(const QString& section) {
  std::erase_if(sections_, [&](const Section& s) { return sameText(s.name, section); });
}

// Removes the first match only, so a key repeated in the file is still found afterwards through
// its next entry. A missing section or key is no error.
void IniFile::deleteKey(const QString& section, const QString& key) {
  Section* s = findSection(section);
  if (s == nullptr) return;
  auto it = std::find_if(s->entries.begin(), s->entries.end(),
                         [&](const Entry& e) { return e.isKey && sameText(e.key, key); });
  if (it != s->entries.end()) s->entries.erase(it);
}

void IniFile::clear() {
  sections_.clear();
}

void IniFile::merge(const IniFile& other) {
  // The loop walks the other object's sections while writing to this one, so the two must be
  // different objects.
  if (&other == this) return;
  for (const Section& section : other.sections_) {
    // Creates the section even if it has no keys to copy, so empty sections are carried over as
    // well. Lines without "=" are not copied.
    sectionForWrite(section.name);
    for (const Entry& e : section.entries) {
      if (e.isKey) writeString(section.name, e.key, e.value);
    }
  }
}

const IniFile::Section* IniFile::findSection(const QString& name) const {
  auto it = std::find_if(sections_.begin(), sections_.end(), [&](const Section& s) { return sameText(s.name, name); });
  return it != sections_.end() ? &*it : nullptr;
}

IniFile::Section* IniFile::findSection(const QString& name) {
  // Reuses the const search. Casting const away is valid because this object is itself not const
  // here.
  return const_cast<Section*>(std::as_const(*this).findSection(name));
}

// The reference points into sections_, so use it before sections are added or removed.
IniFile::Section& IniFile::sectionForWrite(const QString& name) {
  if (Section* s = findSection(name)) return *s;
  sections_.push_back(Section{name, {}});
  return sections_.back();
}

// Skips entries that are not keys; otherwise a bare line "debug" would be found as a key with an
// empty value.
const IniFile::Entry* IniFile::findEntry(const Section& section, const QString& key) {
  auto it = std::find_if(section.entries.begin(), section.entries.end(),
                         [&](const Entry& e) { return e.isKey && sameText(e.key, key); });
  return it != section.entries.end() ? &*it : nullptr;
}

}  // namespace zentio::util
