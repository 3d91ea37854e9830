// libZQurGrafica.so: the graphs of the tools menu. A new graph of the selection, the program's stored graphs to
// edit or delete, and a stored graph opened over the records the screen holds now.

#include "addin_call.h"
#include "graph_store.h"
#include "tfrmgrafica.h"
#include "tfrmgraficas.h"

#include "db/dataset.h"
#include "dialogs/dialogs.h"
#include "framework/addin_entry_points.h"
#include "util/exceptions.h"

// C linkage keeps the names unmangled and default visibility keeps them exported, so the entry
// points can be looked up by name in the shared library.
#define ZENTIO_ADDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace zentio::addins;

const QString kCaption = QStringLiteral("ZentiO - Gráficas");

bool hasRecords(zentio::db::DataSet* dataSet) {
  // The order matters: the pointer is tested before it is used, and a closed dataset is never
  // asked whether it is empty.
  return dataSet && dataSet->active() && !dataSet->isEmpty();
}

// The records the screen holds, when the call came from the screen of that program.
zentio::db::DataSet* hostData(const AddinCall& call, const QString& program) {
  const zentio::framework::AddinHost& host = call.host();
  if (host.program.compare(program, Qt::CaseInsensitive) != 0) return nullptr;
  // A null answer makes the form show the definition without a chart.
  return hasRecords(host.dataSet) ? host.dataSet : nullptr;
}

}  // namespace

// Starts a new graph from an empty plan; number 0 makes its first save an insert. The user comes
// as an argument here, while the other entry points take it from the host. The store is declared
// before the form because the form keeps a reference to it.
ZENTIO_ADDIN_EXPORT void FGenerarGrafica(std::uintptr_t window, zentio::data::AppServerDispatch* server,
                                         zentio::db::DataSet* dataSet, const char16_t* user, int userLength,
                                         const char16_t* program, int programLength) {
  AddinCall call(window);
  if (!hasRecords(dataSet)) throw zentio::Exception(QStringLiteral("No ha seleccionado registros para Graficar."));
  GraphStore store(server, textArgument(program, programLength), textArgument(user, userLength));
  TFrmGrafica form(call.parent(), store, dataSet, GraphPlan{}, 0);
  zentio::ui::dialogs().showModal(form);
}

// Lists the graphs, lets the user pick one and opens it for editing. It receives no dataset, so
// the chart is drawn only when hostData finds records on the screen of the same program.
ZENTIO_ADDIN_EXPORT void FEditarGraficaDinamica(std::uintptr_t window, zentio::data::AppServerDispatch* server,
                                                const char16_t* program, int programLength) {
  AddinCall call(window);
  const QString name = textArgument(program, programLength);
  GraphStore store(server, name, call.host().user);
  const std::vector<StoredGraph> graphs = store.list();
  if (graphs.empty()) {
    zentio::ui::dialogs().information(QStringLiteral("No hay Gráficas guardadas para este programa."), kCaption);
    return;
  }
  TFrmGraficas choose(call.parent(), TFrmGraficas::Mode::Edit, graphs);
  // The selection is checked even after Accepted, because front on an empty vector is undefined.
  if (zentio::ui::dialogs().showModal(choose) != QDialog::Accepted || choose.chosen().empty()) return;
  const int number = choose.chosen().front();
  const std::optional<GraphPlan> plan = store.load(number);
  // load queries the table again, so a graph deleted since the list was shown, or one without a
  // definition, ends the call silently.
  if (!plan) return;
  TFrmGrafica form(call.parent(), store, hostData(call, name), *plan, number);
  zentio::ui::dialogs().showModal(form);
}

// Deletes the chosen graphs. Cancelling the list, choosing nothing or declining the confirmation
// each return before the store is changed.
ZENTIO_ADDIN_EXPORT void FEliminarGraficaDinamica(std::uintptr_t window, zentio::data::AppServerDispatch* server,
                                                  const char16_t* program, int programLength) {
  AddinCall call(window);
  GraphStore store(server, textArgument(program, programLength), call.host().user);
  const std::vector<StoredGraph> graphs = store.list();
  if (graphs.empty()) {
    zentio::ui::dialogs().information(QStringLiteral("No hay Gráficas guardadas para este programa."), kCaption);
    return;
  }
  TFrmGraficas choose(call.parent(), TFrmGraficas::Mode::Delete, graphs);
  if (zentio::ui::dialogs().showModal(choose) != QDialog::Accepted) return;
  const std::vector<int> numbers = choose.chosen();
  if (numbers.empty()) return;
  if (!zentio::ui::dialogs().confirm(QStringLiteral("Esta Seguro Desea Eliminar las Gráficas Seleccionadas?"),
                                     kCaption)) {
    return;
  }
  store.remove(numbers);
}

// Opens a stored graph whose number the caller already knows, with no list in between. The records
// are those of the dataset passed in, not the host's. A dataset that is null, closed or empty goes
// on as null, so the form shows the definition only, and a number that load does not find ends the
// call silently.
ZENTIO_ADDIN_EXPORT void FAbrirGraficaDinamica(std::uintptr_t window, zentio::data::AppServerDispatch* server,
                                               std::int16_t graph, zentio::db::DataSet* dataSet,
                                               const char16_t* program, int programLength) {
  AddinCall call(window);
  GraphStore store(server, textArgument(program, programLength), call.host().user);
  const std::optional<GraphPlan> plan = store.load(graph);
  if (!plan) return;
  TFrmGrafica form(call.parent(), store, hasRecords(dataSet) ? dataSet : nullptr, *plan, graph);
  zentio::ui::dialogs().showModal(form);
}
