/*
 * Entry points through which a form creates, deletes, edits and runs its Word merges. The three
 * dialog functions build a store for the form's program, fill a dialog from it, show it modally
 * and, for creation and deletion, report what it changed. runWordMerge() needs no dialog: it
 * checks the definition's files, rewrites the data file and opens the template. All four work
 * inside withPrefix(), so a failure at any step carries the prefix of its operation.
 */
#include "merge/ui/word_merge.h"

#include "data/sdcomconnection.h"
#include "dialogs/dialogs.h"
#include "merge/merge_fields.h"
#include "merge/ui/tfrmcrearword.h"
#include "merge/ui/tfrmeditarword.h"
#include "merge/ui/tfrmeliminarword.h"
#include "merge/ui/word_processor.h"
#include "merge/word_merge_store.h"
#include "util/exceptions.h"

#include <QFileInfo>

namespace zentio::merge {

namespace {

// Runs the step; an error of ours reaches the caller with the prefix, a silent stop stays silent.
template <typename F>
auto withPrefix(const char* prefix, F step) {
  // The step's result is passed through, and a step that returns nothing works too, since the
  // return type is deduced.
  try {
    return step();
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& e) {
    throw Exception(QString::fromUtf8(prefix) + e.message());
  } catch (const std::exception& e) {
    // what() is read in the local 8-bit encoding, unlike the prefix, which is UTF-8 source text.
    throw Exception(QString::fromUtf8(prefix) + QString::fromLocal8Bit(e.what()));
  }
}

// Called inside the steps, so that a missing connection is reported with the operation's prefix.
data::SDCOMConnection& connectionOf(const WordMergeContext& context) {
  if (!context.connection) throw Exception(QStringLiteral("No hay conexión con el servidor de aplicaciones."));
  return *context.connection;
}

}  // namespace

bool insertWordMerge(const WordMergeContext& context) {
  return withPrefix(kCreateErrorPrefix, [&context] {
    // The store is declared before the dialog and so destroyed after it; the dialog works on this
    // object.
    WordMergeStore store(connectionOf(context), context.program);
    TFrmCrearWord dialog(context, store);
    dialog.prepare();
    ui::dialogs().showModal(dialog);
    return dialog.stored();
  });
}

bool deleteWordMerges(const WordMergeContext& context) {
  return withPrefix(kDeleteErrorPrefix, [&context] {
    WordMergeStore store(connectionOf(context), context.program);
    TFrmEliminarWord dialog(store, context.parent);
    dialog.prepare();
    ui::dialogs().showModal(dialog);
    // Read whichever way the dialog was closed, since rows may have been deleted before an error
    // and a cancel.
    return dialog.deleted();
  });
}

void editWordMerges(const WordMergeContext& context) {
  withPrefix(kOpenErrorPrefix, [&context] {
    WordMergeStore store(connectionOf(context), context.program);
    TFrmEditarWord dialog(store, context.parent);
    dialog.prepare();
    ui::dialogs().showModal(dialog);
  });
}

void runWordMerge(const WordMergeContext& context, int number) {
  withPrefix(kOpenErrorPrefix, [&context, number] {
    WordMergeStore store(connectionOf(context), context.program);
    const std::optional<WordMergeDefinition> definition = store.find(number);
    if (!definition) return;
    // Both files are checked before anything is written, so a missing template leaves the data
    // file untouched.
    if (!QFileInfo::exists(definition->templatePath)) {
      throw Exception(QStringLiteral("Archivo de Plantilla de Word ") + definition->templatePath +
                      QStringLiteral(" no Encontrato."));
    }
    if (!QFileInfo::exists(definition->dataPath)) {
      throw Exception(QStringLiteral("Archivo de Datos para Combinación ") + definition->dataPath +
                      QStringLiteral(" no Encontrato."));
    }
    // Without a query there is nothing to make the data file from, and the template is not opened
    // either.
    if (!context.query) return;
    const std::vector<const db::Field*> fields = storedMergeFields(*context.query, definition->fields);
    // The data file must be complete before the word processor starts on the template that merges
    // it.
    writeMergeDataFile(*context.query, fields, definition->dataPath,
                       context.progress ? context.progress() : MergeProgress{});
    openWordProcessor(definition->templatePath);
  });
}

}  // namespace zentio::merge
