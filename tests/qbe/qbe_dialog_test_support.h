#pragma once

// Driving the criteria dialog through its named controls: keys typed into the grids and the search box, cells
// double-clicked, buttons pressed.

#include "qstring_print.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace zentio::qbe::testing {

template <typename W>
W& control(const QWidget& form, const char* name) {
  W* widget = form.findChild<W*>(QLatin1String(name));
  if (widget == nullptr) throw std::logic_error(std::string("no control ") + name);
  return *widget;
}

inline void pressKey(QWidget& target, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(&target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(&target, &release);
}

inline void typeKeys(QWidget& target, const QString& text) {
  for (const QChar c : text) pressKey(target, c.toUpper().unicode(), QString(c));
}

// The cell editor open now; editors closed before wait for their deletion but no longer show.
inline QLineEdit* openEditor(const QTableWidget& grid) {
  for (QLineEdit* editor : grid.findChildren<QLineEdit*>(QStringLiteral("InplaceEditor"))) {
    if (editor->isVisible()) return editor;
  }
  return nullptr;
}

// The row whose `column` reads `text`: the description (0) or the field reference (3).
inline int rowOf(const QTableWidget& grid, const QString& text, int column = 0) {
  for (int row = 0; row < grid.rowCount(); ++row) {
    if (grid.item(row, column)->text() == text) return row;
  }
  throw std::logic_error("no row " + text.toStdString());
}

// Selects the row's expression cell and types the text as the user does: the first key opens the cell editor
// over the old text, the rest go to the editor. The editor stays open.
inline void typeInRow(QTableWidget& grid, const QString& description, const QString& text, int byColumn = 0) {
  grid.setCurrentCell(rowOf(grid, description, byColumn), 1);
  if (text.isEmpty()) return;
  typeKeys(grid, text.left(1));
  QLineEdit* editor = openEditor(grid);
  if (editor == nullptr) throw std::logic_error("typing did not open the cell editor");
  typeKeys(*editor, text.mid(1));
}

inline QString cell(const QTableWidget& grid, const QString& description, int column = 1) {
  return grid.item(rowOf(grid, description), column)->text();
}

inline void click(const QWidget& form, const char* button) {
  control<QAbstractButton>(form, button).click();
}

}  // namespace zentio::qbe::testing

namespace zentio::qbe::testing {

// A double-click of the mouse on a cell, as the view receives it.
inline void doubleClickCell(QTableWidget& grid, int row, int column) {
  grid.scrollToItem(grid.item(row, column));
  const QPoint at = grid.visualItemRect(grid.item(row, column)).center();
  QWidget* viewport = grid.viewport();
  const QPointF local(at);
  const QPointF global(viewport->mapToGlobal(at));
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, global, Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  }
}

}  // namespace zentio::qbe::testing
