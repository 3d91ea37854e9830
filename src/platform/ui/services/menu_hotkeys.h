#pragma once

// The platform's menus give every item a hot key of its own when its caption names none: the first letter or
// digit of the caption that no other item of the same menu uses is underlined, and typing it chooses the item.

class QMenu;

namespace zentio::ui {

// Gives the menu's items their hot keys each time the menu is about to show (so items added later get theirs),
// submenus included.
void giveMenuHotkeys(QMenu& menu);

}  // namespace zentio::ui
