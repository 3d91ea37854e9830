/*
 * Builds a row of tool buttons that drive the dataset behind a data link and keeps their enabled
 * state in step with it. A click goes to btnClick, which checks the button, calls BeforeAction,
 * lets act run the dataset operation and then calls OnClick. Link notifications, a change of the
 * widget's own enabled state and the end of act all lead to updateButtons, which works out every
 * button afresh. Visibility is separate: the visible set decides the layout, the size hint and
 * whether a press counts.
 */
#include "ui/grid/tznavegador.h"

#include "db/client_dataset.h"
#include "dialogs/dialogs.h"
#include "ui/grid/navigator_glyphs.h"
#include "ui/services/application.h"

#include <QEvent>
#include <QIcon>
#include <QToolButton>

#include <algorithm>
#include <exception>

namespace zentio::ui {

namespace {

struct ButtonInfo {
  const char* name;
  const char* hint;
  const char* image;
  const char* baseHint;  // the base navigator's own hint
};

// Indexed by the numeric value of NavigateBtn, so each row must sit at its enumerator's position.
// A swapped row would give a button another one's name, hint and image, and a missing last row
// would still compile but leave null pointers.
const std::array<ButtonInfo, TZNavegador::kButtonCount> kButtons{{
    {"nbFirst", "Primer Registro", "PRIMERO", "First record"},
    {"nbPrior", "Anterior", "ANTERIOR", "Prior record"},
    {"nbNext", "Siguiente", "PROXIMO", "Next record"},
    {"nbLast", "Último Registro", "ULTIMO", "Last record"},
    {"nbInsert", "Insertar", "INSERTAR", "Insert record"},
    {"nbDelete", "Borrar", "BORRAR", "Delete record"},
    {"nbEdit", "Editar", "EDITAR", "Edit record"},
    {"nbPost", "Aplicar", "APLICAR", "Post edit"},
    {"nbCancel", "Cancelar", "CANCELAR", "Cancel edit"},
    {"nbRefresh", "Refrescar", "REFRESCAR", "Refresh data"},
    {"nbApplyUpdates", "Aplicar Cambios", "APLICAR CAMBIOS", "Apply updates"},
    {"nbCancelUpdates", "Cancelar Cambios", "CANCELAR CAMBIOS", "Cancel updates"},
}};

const ButtonInfo& info(NavigateBtn which) {
  return kButtons[static_cast<std::size_t>(which)];
}

// The strip holds two pictures of equal width, the left one for the normal state and the right one
// for the disabled state; a strip 32 pixels wide is cut at 16. A null strip gives an empty icon.
QIcon glyphIcon(const QString& imageName) {
  const QPixmap strip = navigatorGlyphs(QStringLiteral("dbn_") + imageName);
  if (strip.isNull()) return QIcon();
  const int w = strip.width() / 2;
  QIcon icon;
  icon.addPixmap(strip.copy(0, 0, w, strip.height()), QIcon::Normal);
  icon.addPixmap(strip.copy(w, 0, w, strip.height()), QIcon::Disabled);
  return icon;
}

bool isEditing(db::DataSetState state) {
  return state == db::DataSetState::Edit || state == db::DataSetState::Insert;
}

}  // namespace

TZNavegador::TZNavegador(QWidget* parent) : QWidget(parent), visible_(allButtons()) {
  for (int i = 0; i < kButtonCount; ++i) {
    const auto which = static_cast<NavigateBtn>(i);
    // Hints are read as UTF-8 because they hold accented text such as "Último"; names and images
    // are plain ASCII.
    hints_ << QString::fromUtf8(info(which).hint);
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(info(which).name));
    b->setProperty("imageName", QString::fromLatin1(info(which).image));
    b->setToolTip(hints_.last());
    b->setIcon(glyphIcon(QString::fromLatin1(info(which).image)));
    b->setIconSize(QSize(16, 16));
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(24 * i, 0, 24, 18);
    // The kind is captured by value, since the loop variable is gone by the time the button is
    // clicked.
    connect(b, &QToolButton::clicked, this, [this, which] { btnClick(which); });
    buttons_[static_cast<std::size_t>(i)] = b;
  }
  resize(24 * kButtonCount, 18);
  updateButtons();
}

TZNavegador::~TZNavegador() {
  // Detached while the buttons array is still alive: link_ is declared before buttons_ and so
  // destroyed after it, and a notification arriving in between would run updateButtons on members
  // already gone.
  link_.setDataSource(nullptr);
}

QToolButton* TZNavegador::button(NavigateBtn which) const {
  return buttons_[static_cast<std::size_t>(which)];
}

QString TZNavegador::buttonName(NavigateBtn which) {
  return QString::fromLatin1(info(which).name);
}

QString TZNavegador::defaultHint(NavigateBtn which) {
  return QString::fromUtf8(info(which).hint);
}

QString TZNavegador::imageName(NavigateBtn which) {
  return QString::fromLatin1(info(which).image);
}

ButtonSet TZNavegador::allButtons() {
  ButtonSet all;
  for (int i = 0; i < kButtonCount; ++i) all.insert(static_cast<NavigateBtn>(i));
  return all;
}

void TZNavegador::setVisibleButtons(const ButtonSet& buttons) {
  visible_ = buttons;
  for (int i = 0; i < kButtonCount; ++i)
    buttons_[static_cast<std::size_t>(i)]->setVisible(visible_.count(static_cast<NavigateBtn>(i)) > 0);
  layoutButtons();
  // sizeHint depends on the number of visible buttons, so an enclosing layout has to ask again:
  // going from twelve buttons to three changes the width from 288 to 72.
  updateGeometry();
}

void TZNavegador::setHints(const QStringList& hints) {
  hints_ = hints;
  for (int i = 0; i < kButtonCount; ++i) {
    // value() gives an empty string past the end, so a short list is accepted. hints_ keeps the
    // list as given, without the fallback texts.
    const QString given = hints_.value(i);
    buttons_[static_cast<std::size_t>(i)]->setToolTip(
        given.isEmpty() ? QString::fromLatin1(info(static_cast<NavigateBtn>(i)).baseHint) : given);
  }
}

QSize TZNavegador::sizeHint() const {
  // Counts at least one button, so an empty visible set still asks for a width of 24 rather than
  // 0.
  return {kButtonWidth * static_cast<int>(std::max<std::size_t>(visible_.size(), 1)), kButtonHeight};
}

void TZNavegador::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutButtons();
}

void TZNavegador::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // updateButtons takes isEnabled() into account, so the buttons must be worked out again when the
  // navigator itself is switched on or off.
  if (event->type() == QEvent::EnabledChange) updateButtons();
}

void TZNavegador::layoutButtons() {
  // The visible buttons share the navigator's width in their order; the remainder goes to the first ones.
  const int count = static_cast<int>(visible_.size());
  // Also guards the division below against zero.
  if (count == 0) return;
  const int width = this->width() / count;
  int extra = this->width() - width * count;
  int x = 0;
  for (int i = 0; i < kButtonCount; ++i) {
    if (!visible_.count(static_cast<NavigateBtn>(i))) continue;
    // Hands out the remainder one pixel at a time: 100 pixels over 12 buttons give 8 each with 4
    // left, so the first four are 9 wide and the last one ends exactly at 100.
    const int w = width + (extra > 0 ? 1 : 0);
    if (extra > 0) --extra;
    buttons_[static_cast<std::size_t>(i)]->setGeometry(x, 0, w, height());
    x += w;
  }
}

void TZNavegador::updateButtons() {
  db::DataSet* ds = link_.active() ? link_.dataSet() : nullptr;
  const bool on = isEnabled() && ds != nullptr;
  const bool canModify = on && ds->canModify();
  const bool editing = on && isEditing(ds->state());
  // Position rather than the BOF/EOF flags: the flags are set after the dataset told its sources it moved.
  const int count = on ? ds->recordCount() : 0;
  // A recNo() of 0 counts as standing after the last record: with 5 records the position is 6, so
  // up is on and down is off. With no records it is 1, which turns both off.
  const int position = on ? (ds->recNo() == 0 ? count + 1 : ds->recNo()) : 0;
  const bool up = on && position > 1;
  const bool down = on && position < count;
  // The cast gives null for a null pointer or another kind of dataset, and then both update
  // buttons stay off.
  const auto* client = dynamic_cast<const db::ClientDataSet*>(ds);
  const bool pending = canModify && client && client->changeCount() > 0;
  // The entries follow the enum's order. canModify is false without a dataset, so isEmpty() is
  // never reached through a null ds. Insert stays enabled during an edit, while edit and refresh
  // do not.
  const bool enabled[kButtonCount] = {up,
                                      up,
                                      down,
                                      down,
                                      canModify,
                                      canModify && !ds->isEmpty(),
                                      canModify && !editing,
                                      canModify && editing,
                                      canModify && editing,
                                      on && !editing,
                                      pending,
                                      pending};
  for (int i = 0; i < kButtonCount; ++i) buttons_[static_cast<std::size_t>(i)]->setEnabled(enabled[i]);
}

void TZNavegador::btnClick(NavigateBtn which) {
  QToolButton* b = button(which);
  // Code can call this directly as well as the mouse, so the state is checked here and not left to
  // the widget.
  if (!b->isEnabled() || !visible_.count(which)) return;
  // A std::exception from one of the three steps skips the rest: if BeforeAction throws, neither
  // act nor OnClick runs. The handler drops an EAbort without a message.
  try {
    if (BeforeAction) BeforeAction(*this, which);
    act(which);
    if (OnClick) OnClick(*this, which);
  } catch (const std::exception& error) {
    application().handleException(error);
  }
}

void TZNavegador::act(NavigateBtn which) {
  db::DataSet* ds = link_.dataSet();
  if (!ds) return;
  switch (which) {
    case NavigateBtn::nbFirst: ds->first(); break;
    case NavigateBtn::nbPrior: ds->prior(); break;
    case NavigateBtn::nbNext: ds->next(); break;
    case NavigateBtn::nbLast: ds->last(); break;
    case NavigateBtn::nbInsert: ds->insert(); break;
    case NavigateBtn::nbDelete: {
      MessageRequest question;
      question.text = QStringLiteral("Delete record?");
      question.icon = MessageIcon::Question;
      question.buttons = {Button::Ok, Button::Cancel};
      // With confirmation off the dialog is never shown; with it on, an answer other than Ok keeps
      // the record.
      if (!confirmDelete_ || dialogs().message(question) == Button::Ok) ds->deleteRecord();
      break;
    }
    case NavigateBtn::nbEdit: ds->edit(); break;
    case NavigateBtn::nbPost: ds->post(); break;
    case NavigateBtn::nbCancel: ds->cancel(); break;
    case NavigateBtn::nbRefresh: ds->refresh(); break;
    case NavigateBtn::nbApplyUpdates:
      if (auto* client = dynamic_cast<db::ClientDataSet*>(ds)) client->applyUpdates(-1);
      break;
    case NavigateBtn::nbCancelUpdates:
      if (auto* client = dynamic_cast<db::ClientDataSet*>(ds)) client->cancelUpdates();
      break;
  }
  // Link notifications can arrive while the operation is still running, so the buttons are worked
  // out once more from its final state.
  updateButtons();
}

}  // namespace zentio::ui
