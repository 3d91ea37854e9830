/*
 * Hooks a menu's about-to-show signal and writes the missing "&" marks into its captions at that
 * moment. Marks already in the captions are collected first, so the letters chosen afterwards
 * avoid them. Submenus are hooked while their parent is about to show.
 */
#include "ui/services/menu_hotkeys.h"

#include <QAction>
#include <QMenu>
#include <QSet>

namespace zentio::ui {

namespace {

constexpr char kHotkeysGiven[] = "zentioHotkeysGiven";

// The hot key a caption names ("&A" gives 'a'); none for a caption without one ("&&" is a plain "&").
QChar namedHotkey(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption.at(i) != u'&') continue;
    if (caption.at(i + 1) == u'&') {
      ++i;
      continue;
    }
    return caption.at(i + 1).toLower();
  }
  return {};
}

bool hotkeyCandidate(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

void assignHotkeys(QMenu& menu) {
  const QList<QAction*> actions = menu.actions();
  QSet<QChar> used;
  for (const QAction* action : actions) {
    if (const QChar named = namedHotkey(action->text()); !named.isNull()) used.insert(named);
  }
  // "Abrir" and "Archivo" become "&Abrir" and "A&rchivo"; on the next show both count as named and
  // stay as they are.
  for (QAction* action : actions) {
    if (action->isSeparator() || !action->isVisible()) continue;
    if (QMenu* sub = action->menu()) giveMenuHotkeys(*sub);
    const QString caption = action->text();
    if (!namedHotkey(caption).isNull()) continue;
    for (qsizetype i = 0; i < caption.size(); ++i) {
      const QChar c = caption.at(i).toLower();
      if (caption.at(i) == u'&' || !hotkeyCandidate(c) || used.contains(c)) continue;
      used.insert(c);
      action->setText(caption.left(i) + u'&' + caption.mid(i));
      break;
    }
  }
}

}  // namespace

void giveMenuHotkeys(QMenu& menu) {
  // A submenu comes here again on each show of its parent; the property keeps the signal connected
  // once.
  if (menu.property(kHotkeysGiven).toBool()) return;
  menu.setProperty(kHotkeysGiven, true);
  QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu] { assignHotkeys(menu); });
}

}  // namespace zentio::ui
