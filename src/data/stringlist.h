#pragma once

// A list of text lines whose text is its lines each followed by CR LF, with one change notification after a
// block of changes (BeginUpdate/EndUpdate), as statement editors and their datasets expect.

#include <QString>
#include <QStringList>

#include <functional>

namespace zentio::data {

class StringList {
 public:
  StringList() = default;
  explicit StringList(const QStringList& lines) : lines_(lines) {}
  // Copies the lines only: the notification belongs to the list that owns it.
  StringList(const StringList& other) : lines_(other.lines_) {}
  StringList& operator=(const StringList& other);

  int count() const { return static_cast<int>(lines_.size()); }
  const QString& operator[](int index) const { return lines_.at(index); }
  const QStringList& lines() const { return lines_; }

  // Every line followed by CR LF.
  QString text() const;
  // Splits at CR LF, LF or CR; a final line break does not start another line.
  void setText(const QString& text);
  void add(const QString& line);
  void setLine(int index, const QString& line);
  void clear();
  // Takes the other list's lines (one change).
  void assign(const StringList& other);

  void beginUpdate() { ++updateCount_; }
  void endUpdate();

  // Fires after each change, or once at the end of an update block in which something changed.
  std::function<void(StringList&)> OnChange;

 private:
  void changed();

  QStringList lines_;
  int updateCount_ = 0;
  bool pending_ = false;
};

}  // namespace zentio::data
