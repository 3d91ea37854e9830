#pragma once

// The record navigator: twelve buttons in the base order (first, prior, next, last, insert, delete, edit, post,
// cancel, refresh, apply updates, cancel updates) acting on the data source's dataset, with Spanish hints and
// the suite's images. Buttons are enabled by the dataset's state and position; the visible-button set hides
// some without touching the others' hints.

#include "db/data_source.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <set>

class QToolButton;

namespace zentio::ui {

enum class NavigateBtn {
  nbFirst,
  nbPrior,
  nbNext,
  nbLast,
  nbInsert,
  nbDelete,
  nbEdit,
  nbPost,
  nbCancel,
  nbRefresh,
  nbApplyUpdates,
  nbCancelUpdates
};
using ButtonSet = std::set<NavigateBtn>;

class TZNavegador : public QWidget {
 public:
  static constexpr int kButtonCount = 12;

  explicit TZNavegador(QWidget* parent = nullptr);
  ~TZNavegador() override;

  db::DataSource* dataSource() const { return link_.dataSource(); }
  void setDataSource(db::DataSource* source) { link_.setDataSource(source); }

  // The button of a kind; its objectName is the kind's name ("nbFirst") and its "imageName" property the
  // suite's image name ("PRIMERO").
  QToolButton* button(NavigateBtn which) const;
  static QString buttonName(NavigateBtn which);
  static QString defaultHint(NavigateBtn which);
  static QString imageName(NavigateBtn which);

  const ButtonSet& visibleButtons() const { return visible_; }
  void setVisibleButtons(const ButtonSet& buttons);
  static ButtonSet allButtons();

  // One hint per button in order; a missing or empty entry gives that button the base navigator's own hint.
  const QStringList& hints() const { return hints_; }
  void setHints(const QStringList& hints);

  // Ask before deleting (through the dialogs service); on by default.
  bool confirmDelete() const { return confirmDelete_; }
  void setConfirmDelete(bool confirm) { confirmDelete_ = confirm; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  // The visible buttons side by side at the suite's button width: a layout never squeezes them away.
  static constexpr int kButtonWidth = 24;
  static constexpr int kButtonHeight = 25;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // Presses a button as a click does: nothing when it is disabled or hidden.
  void btnClick(NavigateBtn which);

  // Before the button acts (raising EAbort stops it) and after it acted; single slots.
  std::function<void(TZNavegador&, NavigateBtn)> BeforeAction;
  std::function<void(TZNavegador&, NavigateBtn)> OnClick;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  class Link : public db::DataLink {
   public:
    explicit Link(TZNavegador& navigator) : navigator_(navigator) {}

   protected:
    void activeChanged() override { navigator_.updateButtons(); }
    void stateChanged() override { navigator_.updateButtons(); }
    void dataSetChanged() override { navigator_.updateButtons(); }
    void recordChanged(db::Field*) override {}

   private:
    TZNavegador& navigator_;
  };

  void updateButtons();
  void layoutButtons();
  void act(NavigateBtn which);

  Link link_{*this};
  std::array<QToolButton*, kButtonCount> buttons_{};
  ButtonSet visible_;
  QStringList hints_;
  bool confirmDelete_ = true;
  int tag_ = 0;
};

}  // namespace zentio::ui
