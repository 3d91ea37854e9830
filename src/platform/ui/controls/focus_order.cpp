/*
 * Computes a tab order from layout positions and walks the focus chain past locked controls.
 * orderTabsByLayout gives the widgets paths of numbers, sorts the paths and links the tab stops in
 * that order; focusNextUnlocked follows whatever chain is in force, filtering as it goes. Both
 * rely on takesTab, so a widget without Tab focus is a stop for neither.
 */
#include "ui/controls/focus_order.h"

#include "ui/controls/tdbcheckbox.h"
#include "ui/controls/tdbcmbcodigobox.h"
#include "ui/controls/tdbcombobox.h"
#include "ui/controls/tdbedit.h"
#include "ui/controls/tdbmemo.h"
#include "ui/controls/tdbradiogroup.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace zentio::ui {

namespace {

using Place = std::vector<int>;

struct Placed {
  Place place;
  QWidget* widget;
};

// Builds a widget's path by adding to the path of the layout around it. The second widget of a box
// layout in grid cell (1, 0) gets {1, 0, 1}, which sorts after {0, 3} and before {1, 1}. Spacers
// have neither widget nor layout and are passed over.
void collect(QLayout& layout, const Place& at, std::vector<Placed>& out) {
  auto* grid = qobject_cast<QGridLayout*>(&layout);
  for (int i = 0; i < layout.count(); ++i) {
    QLayoutItem* item = layout.itemAt(i);
    Place place = at;
    if (grid) {
      int row = 0, column = 0, rows = 0, columns = 0;
      grid->getItemPosition(i, &row, &column, &rows, &columns);
      place.push_back(row);
      place.push_back(column);
    } else {
      place.push_back(i);
    }
    if (QWidget* widget = item->widget()) {
      out.push_back({std::move(place), widget});
    } else if (QLayout* inner = item->layout()) {
      collect(*inner, place, out);
    }
  }
}

// Hidden controls are ordered too: the screen shows some of them only for some requests.
bool takesTab(const QWidget& w) {
  return (w.focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// The widget and the controls inside it that take Tab, in the order the window's chain has them now.
std::vector<QWidget*> tabStopsOf(QWidget& widget) {
  std::vector<QWidget*> stops;
  if (takesTab(widget)) stops.push_back(&widget);
  const QList<QWidget*> inside = widget.findChildren<QWidget*>();
  if (inside.isEmpty()) return stops;
  // Walk the focus chain once from the widget, keeping those inside it.
  QWidget* w = widget.nextInFocusChain();
  // The chain is a ring, so the walk ends back at the widget; guard caps it at 10000 steps.
  for (int guard = 0; w && w != &widget && guard < 10000; ++guard, w = w->nextInFocusChain()) {
    if (inside.contains(w) && takesTab(*w)) stops.push_back(w);
  }
  return stops;
}

}  // namespace

bool isLockedControl(const QWidget& control) {
  if (!control.isEnabled()) return true;
  // Climbs because the focus may sit on an inner part, such as the line edit of a combo box. The
  // nearest enclosing control of these types decides, even when its answer is false.
  for (const QWidget* w = &control; w; w = w->parentWidget()) {
    if (const auto* e = dynamic_cast<const TDBEdit*>(w)) return e->isReadOnly();
    if (const auto* m = dynamic_cast<const TDBMemo*>(w)) return m->isReadOnly();
    if (const auto* c = dynamic_cast<const TDBCheckBox*>(w)) return c->isReadOnly();
    if (const auto* b = dynamic_cast<const TDBCmbCodigoBox*>(w)) return b->readOnly();
    if (const auto* b = dynamic_cast<const TDBComboBox*>(w)) return b->isReadOnly();
    if (const auto* g = dynamic_cast<const TDBRadioGroup*>(w)) return g->isReadOnly();
    if (w->isWindow()) break;
  }
  // Other widgets answer through a readOnly property, as QLineEdit has; without one they count as
  // unlocked.
  const QVariant readOnly = control.property("readOnly");
  return readOnly.isValid() && readOnly.toBool();
}

void orderTabsByLayout(QWidget& container) {
  QLayout* layout = container.layout();
  if (!layout) return;
  std::vector<Placed> placed;
  collect(*layout, {}, placed);
  // Vectors compare number by number, so the row weighs before the column. Equal places keep the
  // order in which collect met them.
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.place < b.place; });
  std::vector<QWidget*> chain;
  for (const Placed& p : placed) {
    for (QWidget* stop : tabStopsOf(*p.widget)) chain.push_back(stop);
  }
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

bool focusNextUnlocked(QWidget& window, bool forward) {
  QWidget* start = QApplication::focusWidget();
  // With the focus elsewhere or nowhere, the search starts from the window passed in.
  if (!start || start->window() != window.window()) start = &window;
  QWidget* w = start;
  for (int guard = 0; guard < 10000; ++guard) {
    w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    // Back at the start means a full round found nothing.
    if (!w || w == start) return false;
    if (w->window() != window.window() || !takesTab(*w) || !w->isVisible() || isLockedControl(*w)) continue;
    // Of a group of exclusive radio buttons only the checked one takes Tab.
    if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->autoExclusive() && !button->isChecked()) {
      bool groupHasChecked = false;
      for (auto* sibling : button->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        if (sibling->autoExclusive() && sibling->isChecked()) groupHasChecked = true;
      // With none checked, the button found takes the focus, so the group can still be reached by
      // keyboard.
      if (groupHasChecked) continue;
    }
    w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  return false;
}

}  // namespace zentio::ui
