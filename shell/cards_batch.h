#pragma once

// zentio-cards: prints the cards of a company's requests to one PDF without the screen, for personnel staff
// who issue hundreds of cards at once. It logs in as a user of the program "ZNmVorel" and works through the
// card-request data module and the card layouts the screen uses, so the same server calls decide the same
// rights and hand out the same numbers:
//
//   - the requests of the company, as the screen's filters select them: only those whose card has no number
//     yet (--pending), an audit date range (--from, --to, both days included) and a list of identifications;
//   - one face to one PDF: the front, the back (with its QR code when textos.ini asks for it) or the portrait
//     card, whose logo comes from the server as the print button fetches it; one card a page or on sheets
//     (--sheets letter|a4, with crop marks, the backs mirrored);
//   - on a portrait run the requests without a number are numbered through the numbering statement, after the
//     whole PDF was written: a print that fails numbers nothing. A number another run took meanwhile is given
//     up for the next free one, so two runs at once never share a number.
//
// Errors go to stderr with the screen's messages; any failure ends with a non-zero exit status.

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace zentio::shell {

struct CardsBatchOptions {
  enum class Face { Anverso, Reverso, Medida };

  QString server;  // host:port of the application server
  QString user;
  QString passwordFile;
  QString passwordEnv;
  std::int16_t company = 1;
  Face face = Face::Medida;
  bool pending = false;
  std::optional<QDate> from;
  std::optional<QDate> to;
  std::vector<qint64> identifications;
  std::optional<int> start;  // portrait: the first number of a company that has none (the dialog's "Inicializar")
  QString logo;              // portrait: the logo's path on the server; empty: the one the server keeps
  QString out;
  // Print-ready sheets (report/card_sheets.h) on Letter or A4, the backs mirrored; empty: one card a page.
  QString sheets;
  bool quiet = false;
};

// Raises OptionsError (shell_options.h) with the reason.
CardsBatchOptions parseCardsBatchOptions(const QStringList& arguments);
QString cardsBatchUsage();

// What a run did, for the caller's last line.
struct CardsBatchResult {
  int cards = 0;     // pages written
  int numbered = 0;  // requests given a number
};

// Raises zentio::Exception (or another std::exception) with the message for the user.
CardsBatchResult runCardsBatch(const CardsBatchOptions& options, const QString& password, std::FILE* progress);

}  // namespace zentio::shell
