/*
 * Keeps a coded list and a dataset field in step through a private link whose notifications come
 * back as dataChange, editingChange and updateData. Typing, clicks and opening the list ask
 * editField for edit state before the base class acts, because editingChange keeps the edit part
 * read-only until then. The choice stays in the control until the dataset asks for it or the focus
 * moves to another control.
 */
#include "ui/controls/tdbcmbcodigobox.h"

#include "db/dataset.h"
#include "ui/services/application.h"
#include "util/delphi_format.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace zentio::ui {

class TDBCmbCodigoBox::Link : public db::DataLink {
 public:
  explicit Link(TDBCmbCodigoBox& box) : box_(box) {}

 protected:
  void activeChanged() override {
    box_.dataChange();
    box_.editingChange();
  }
  void stateChanged() override { box_.editingChange(); }
  void dataSetChanged() override { box_.dataChange(); }
  void recordChanged(db::Field* field) override {
    // A null field means the record as a whole changed.
    if (field == nullptr || field == box_.field()) box_.dataChange();
  }
  void updateData() override { box_.updateData(); }

 private:
  TDBCmbCodigoBox& box_;
};

namespace {

// The characters a field can hold as typed text: numbers take digits and signs (and the decimal separator and
// exponent when they have a fraction); every other field takes any character.
bool fieldAcceptsChar(const db::Field& field, QChar c) {
  using db::FieldType;
  // Judges one character, not the whole text, so a sign is let through at any position.
  switch (field.dataType()) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-');
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
      return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') ||
             c == util::formatSettings().decimalSeparator || c == QLatin1Char('e') || c == QLatin1Char('E');
    default: return true;
  }
}

// Screen redrawing stays off while the selection changes, error or not.
class UpdatesSuspended {
 public:
  // The earlier setting is kept and restored, so use on a widget whose updates are already off
  // does not turn them on early.
  explicit UpdatesSuspended(QWidget& widget) : widget_(widget), was_(widget.updatesEnabled()) {
    widget_.setUpdatesEnabled(false);
  }
  ~UpdatesSuspended() { widget_.setUpdatesEnabled(was_); }
  UpdatesSuspended(const UpdatesSuspended&) = delete;
  UpdatesSuspended& operator=(const UpdatesSuspended&) = delete;

 private:
  QWidget& widget_;
  bool was_;
};

}  // namespace

TDBCmbCodigoBox::TDBCmbCodigoBox(QWidget* parent) : TZsCmbCodigo(parent), link_(std::make_unique<Link>(*this)) {
  // Creates the line edit that editingChange below works on.
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  // activated comes from user choices, not from setCurrentIndex, so dataChange does not end up in
  // userSelected.
  connect(this, &QComboBox::activated, this, [this](int) { userSelected(); });
  editingChange();
}

TDBCmbCodigoBox::~TDBCmbCodigoBox() = default;

db::DataSource* TDBCmbCodigoBox::dataSource() const {
  return link_->dataSource();
}

void TDBCmbCodigoBox::setDataSource(db::DataSource* source) {
  link_->setDataSource(source);
}

void TDBCmbCodigoBox::setDataField(const QString& name) {
  dataField_ = name;
  dataChange();
  editingChange();
}

void TDBCmbCodigoBox::setReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  editingChange();
}

db::Field* TDBCmbCodigoBox::field() const {
  db::DataSet* dataSet = link_->dataSet();
  if (dataSet == nullptr || !link_->active() || dataField_.isEmpty()) return nullptr;
  // Looked up on each call, so no field pointer is held after the dataset closes.
  return dataSet->findField(dataField_);
}

int TDBCmbCodigoBox::selectedIndex() const {
  const QString shown = currentText();
  // The current item is tried first so that, of two entries with the same text, the chosen one is
  // kept. Typed text that differs from it goes to findText, which ignores case with this flag.
  if (currentIndex() >= 0 && itemText(currentIndex()) == shown) return currentIndex();
  if (shown.isEmpty()) return -1;
  return findText(shown, Qt::MatchFixedString);
}

void TDBCmbCodigoBox::dataChange() {
  UpdatesSuspended suspended(*this);
  const db::Field* bound = field();
  const QString code = bound != nullptr ? bound->text() : QString();
  const int index = code.isEmpty() ? -1 : indexOfCodigo(code);
  // An index at or beyond count() is treated as no entry. The edit text is then cleared
  // separately, as it may still hold typed text that names no item.
  setCurrentIndex(index < count() ? index : -1);
  if (currentIndex() < 0) setEditText(QString());
}

void TDBCmbCodigoBox::updateData() {
  db::Field* bound = field();
  // Outside edit state nothing is written, so merely passing through the control leaves the record
  // alone.
  if (bound == nullptr || readOnly_ || bound->readOnly() || !link_->editing()) return;
  bound->setText(codigo(selectedIndex()));
}

void TDBCmbCodigoBox::editingChange() {
  if (QLineEdit* edit = lineEdit()) edit->setReadOnly(!link_->editing() || readOnly_);
}

bool TDBCmbCodigoBox::canModify() const {
  const db::Field* bound = field();
  return !readOnly_ && bound != nullptr && !bound->readOnly() && bound->dataSet().canModify();
}

bool TDBCmbCodigoBox::editField() {
  // The state is read afterwards instead of trusting this call, since the dataset may refuse or
  // may already be editing.
  if (canModify()) link_->edit();
  return link_->editing() && canModify();
}

void TDBCmbCodigoBox::userSelected() {
  if (!editField()) {
    // The list offered a choice the record cannot take: put the field's entry back and close the list.
    dataChange();
    hidePopup();
  }
}

void TDBCmbCodigoBox::selectAllText() {
  if (QLineEdit* edit = lineEdit()) edit->selectAll();
}

void TDBCmbCodigoBox::showPopup() {
  // The answer is ignored: the list opens even when editing is refused, and userSelected or
  // hidePopup puts the field's entry back.
  editField();
  TZsCmbCodigo::showPopup();
}

void TDBCmbCodigoBox::hidePopup() {
  TZsCmbCodigo::hidePopup();
  if (!link_->editing()) dataChange();
}

void TDBCmbCodigoBox::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Up || key == Qt::Key_Down) {
    if (!editField()) {
      event->accept();
      return;
    }
    TZsCmbCodigo::keyPressEvent(event);
    return;
  }
  if (key == Qt::Key_Escape) {
    // Escape restores the field's entry without taking the dataset out of edit state, and the key
    // goes no further.
    dataChange();
    selectAllText();
    event->accept();
    return;
  }
  const QString text = event->text();
  // Control characters and shortcuts do not count, so Ctrl+C neither beeps nor starts an edit.
  const bool character = !text.isEmpty() && text.at(0) >= QLatin1Char(' ') &&
                         !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (character) {
    if (const db::Field* bound = field(); bound != nullptr && !fieldAcceptsChar(*bound, text.at(0))) {
      QApplication::beep();
      event->accept();
      return;
    }
  }
  if (character || key == Qt::Key_Backspace || event->matches(QKeySequence::Paste) ||
      event->matches(QKeySequence::Cut)) {
    // Must run before the base class gets the key, or the line edit would still be read-only and
    // ignore it.
    editField();
  }
  TZsCmbCodigo::keyPressEvent(event);
}

void TDBCmbCodigoBox::mousePressEvent(QMouseEvent* event) {
  editField();
  TZsCmbCodigo::mousePressEvent(event);
}

void TDBCmbCodigoBox::focusOutEvent(QFocusEvent* event) {
  TZsCmbCodigo::focusOutEvent(event);
  // Only focus moving to another control leaves the control; another window or the list taking it does not.
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
  try {
    updateData();
  } catch (const std::exception& error) {
    // The focus comes back once the move that is under way has finished, so the two do not chase each other.
    QTimer::singleShot(0, this, [this] {
      setFocus(Qt::OtherFocusReason);
      selectAllText();
    });
    application().handleException(error);
  }
}

}  // namespace zentio::ui
