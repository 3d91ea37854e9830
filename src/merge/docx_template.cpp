/*
 * Builds the parts of a minimal WordprocessingML package in memory and writes them as a zip
 * through libzip. writeEmptyDocx opens a ZipWriter, adds the parts and closes it; the file is
 * produced only by that close. The parts refer to one another by path, so renaming one means
 * changing its entry name, the content types and the relationship that targets it together.
 */
#include "merge/docx_template.h"

#include "util/exceptions.h"

#include <QFile>

#include <zip.h>

#include <cmath>
#include <utility>
#include <vector>

namespace zentio::merge {

namespace {

constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

QByteArray part(const char* body) {
  return QByteArray(kXmlHead) + body;
}

// The defaults go by file extension and the overrides by part name. A new XML part without an
// override would count as plain application/xml.
QByteArray contentTypes() {
  return part(
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/word/document.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
      "<Override PartName=\"/word/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
      "</Types>");
}

// The package's entry point: a reader follows this relationship to find the main document. Its
// target is relative to the package root.
QByteArray packageRelations() {
  return part(
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
      "Target=\"word/document.xml\"/>"
      "</Relationships>");
}

// Targets here are relative to the folder of the document part, so "styles.xml" means
// word/styles.xml.
QByteArray documentRelations() {
  return part(
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
      "</Relationships>");
}

// Font sizes are in half-points, so 22 is 11 pt.
QByteArray styles() {
  return part(
      "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:docDefaults><w:rPrDefault><w:rPr>"
      "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/><w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/>"
      "<w:lang w:val=\"es-CO\"/></w:rPr></w:rPrDefault><w:pPrDefault/></w:docDefaults>"
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
      "</w:styles>");
}

// A zip being written; discarded unless closed, so a failure leaves no half-written file.
class ZipWriter {
 public:
  explicit ZipWriter(const QString& path) {
    int error = 0;
    // ZIP_EXCL makes the open fail when the file already exists, which keeps an existing document
    // from being altered.
    archive_ = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!archive_) {
      zip_error_t reason;
      zip_error_init_with_code(&reason, error);
      // Copied into a QString before zip_error_fini, which releases the text that
      // zip_error_strerror returned.
      const QString message = QString::fromLocal8Bit(zip_error_strerror(&reason));
      zip_error_fini(&reason);
      throw Exception(message);
    }
  }
  ~ZipWriter() {
    // After a successful close the pointer is null and nothing is discarded; on any earlier exit
    // the pending archive is dropped unwritten.
    if (archive_) zip_discard(archive_);
  }
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  void add(const char* name, QByteArray bytes) {
    parts_.push_back(std::move(bytes));
    const QByteArray& data = parts_.back();
    // The last argument 0 leaves the buffer's ownership with parts_. When the vector grows, its
    // QByteArray objects move but their character data stays where it is, so pointers given to
    // earlier sources remain good.
    zip_source_t* source = zip_source_buffer(archive_, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
    if (!source) fail();
    if (zip_file_add(archive_, name, source, ZIP_FL_ENC_UTF_8) < 0) {
      // libzip takes over the source only when the add succeeds; after a failure it is still ours
      // to free.
      zip_source_free(source);
      fail();
    }
  }
  void close() {
    // A failed zip_close leaves the archive open, so fail can still read its error and the
    // destructor then discards it.
    if (zip_close(archive_) < 0) fail();
    archive_ = nullptr;
  }

 private:
  [[noreturn]] void fail() { throw Exception(QString::fromLocal8Bit(zip_strerror(archive_))); }

  zip_t* archive_ = nullptr;
  // The sources read their bytes only when the archive closes.
  std::vector<QByteArray> parts_;
};

}  // namespace

// An inch is 25.4 mm or 1440 twips: 215.9 mm is 8.5 inches and gives 12240, while 30 mm gives
// 1700.79, rounded to 1701.
int twipsOfMm(double mm) {
  return static_cast<int>(std::lround(mm * 1440.0 / 25.4));
}

QByteArray docxDocumentXml(const PageSetup& page) {
  const QString section = QStringLiteral(
                              "<w:sectPr><w:pgSz w:w=\"%1\" w:h=\"%2\"/>"
                              "<w:pgMar w:top=\"%3\" w:right=\"%4\" w:bottom=\"%5\" w:left=\"%6\" w:header=\"708\" "
                              "w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>")
                              .arg(twipsOfMm(page.widthMm))
                              .arg(twipsOfMm(page.heightMm))
                              .arg(twipsOfMm(page.topMm))
                              .arg(twipsOfMm(page.rightMm))
                              .arg(twipsOfMm(page.bottomMm))
                              .arg(twipsOfMm(page.leftMm));
  // The body holds one empty paragraph, and the section properties must stay its last child.
  return part("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p/>") +
         section.toUtf8() + "</w:body></w:document>";
}

void writeEmptyDocx(const QString& path, const PageSetup& page) {
  ZipWriter zip(path);
  // The content types come first, where readers of the package look for them.
  zip.add("[Content_Types].xml", contentTypes());
  zip.add("_rels/.rels", packageRelations());
  zip.add("word/document.xml", docxDocumentXml(page));
  zip.add("word/_rels/document.xml.rels", documentRelations());
  zip.add("word/styles.xml", styles());
  // Without this call the destructor would discard everything that was added.
  zip.close();
}

}  // namespace zentio::merge
