#pragma once

// Settings files in INI form, read whole into memory (the suite's memory INI file): sections and keys keep their
// file order, names are compared without regard to case, and nothing reaches the disk until save().

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace zentio::util {

class IniFile {
 public:
  // A file that lives only in memory: the per-company settings text the server keeps, or one being built to send.
  IniFile() = default;
  // Reads the file at `path` (UTF-8; a file that is not valid UTF-8 is read as Latin-1). A missing file gives an
  // empty one; save() writes back to the same path.
  explicit IniFile(const QString& path);

  const QString& fileName() const { return path_; }

  // Replaces the whole content. Blank lines and lines starting with ';' are dropped, names and values are trimmed,
  // values keep any quotes they have, lines before the first section are dropped, and a line without '=' inside a
  // section is kept as it is (it is written back, but it is not a key).
  void loadFromText(const QString& text);
  // Every section as "[Name]", its lines, and a blank line.
  QString toText() const;

  void loadFromFile(const QString& path);
  // Writes toText() to fileName() in UTF-8, creating missing folders; raises zentio::Exception when it cannot.
  void save() const;
  void saveAs(const QString& path);

  QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
  // An integer in decimal or hexadecimal ("$1F", "0x1F"); anything else gives the default.
  int readInteger(const QString& section, const QString& key, int defaultValue) const;
  // Read as an integer: 0 is false, any other number true, text that is no number the default.
  bool readBool(const QString& section, const QString& key, bool defaultValue) const;
  // Read with the process-wide decimal separator; an empty or unreadable value gives the default.
  double readFloat(const QString& section, const QString& key, double defaultValue) const;

  // Replaces the first entry of that key (the key is then spelt as given) or appends one; creates the section.
  void writeString(const QString& section, const QString& key, const QString& value);
  void writeInteger(const QString& section, const QString& key, int value);
  // "1" or "0".
  void writeBool(const QString& section, const QString& key, bool value);
  void writeFloat(const QString& section, const QString& key, double value);

  bool sectionExists(const QString& section) const;
  bool valueExists(const QString& section, const QString& key) const;
  // Section names in file order.
  QStringList readSections() const;
  // Key names of a section in file order; a line without '=' gives an empty name.
  QStringList readSection(const QString& section) const;
  // The section's lines as "key=value" in file order, lines without '=' as they are.
  QStringList readSectionValues(const QString& section) const;
  // The section's keys and values in file order, lines without '=' left out.
  std::vector<std::pair<QString, QString>> readSectionPairs(const QString& section) const;

  void eraseSection(const QString& section);
  void deleteKey(const QString& section, const QString& key);
  void clear();

  // Writes every key of `other` into this file; sections and keys that `other` lacks stay as they are.
  void merge(const IniFile& other);

 private:
  struct Entry {
    QString key;  // for a line without '=', the whole line
    QString value;
    bool isKey = true;
  };
  struct Section {
    QString name;
    std::vector<Entry> entries;
  };

  const Section* findSection(const QString& name) const;
  Section* findSection(const QString& name);
  Section& sectionForWrite(const QString& name);
  static const Entry* findEntry(const Section& section, const QString& key);

  QString path_;
  std::vector<Section> sections_;
};

}  // namespace zentio::util
