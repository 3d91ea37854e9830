#pragma once

// The empty word-processor document a merge starts from: an Office Open XML text document (".docx") of one
// empty page, written by us (the zip through libzip) so that the word processor of the workstation, whichever it
// is, opens it as a new letter.

#include <QString>

namespace zentio::merge {

struct PageSetup {
  double widthMm = 215.9;  // Letter
  double heightMm = 279.4;
  double leftMm = 30;
  double rightMm = 30;
  double topMm = 25;
  double bottomMm = 25;
};

// Millimetres as the document's twentieths of a point, rounded.
int twipsOfMm(double mm);

// The document's main part (word/document.xml) for the page.
QByteArray docxDocumentXml(const PageSetup& page);

// Writes the document at `path`, which must not exist yet; raises zentio::Exception with the reason when the file
// cannot be made (nothing is left behind then).
void writeEmptyDocx(const QString& path, const PageSetup& page = {});

}  // namespace zentio::merge
