/*
 * Parses both texts, merges the incoming one into the stored one, and writes the result back as
 * text.
 */
#include "methods/settings_text.h"

#include "util/ini_file.h"

namespace zentio::server::methods {

QString mergeSettingsText(const QString& stored, const QString& incoming) {
  util::IniFile current;
  current.loadFromText(stored);
  util::IniFile update;
  update.loadFromText(incoming);
  current.merge(update);
  return current.toText();
}

}  // namespace zentio::server::methods
