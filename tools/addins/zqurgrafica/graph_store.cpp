/*
 * Keeps a program's graphs in one client dataset that every operation closes and opens again
 * first, so lookups and new numbers start from the rows the server returns at that moment. Changes
 * are made on the dataset's current record, stamped and posted, and then sent by apply, which
 * turns a refusal into an exception. The text of a refusal passes from the reconcile handler to
 * apply through refusal_.
 */
#include "graph_store.h"

#include "addin_call.h"

#include "db/field.h"
#include "util/exceptions.h"

#include <algorithm>

namespace zentio::addins {

namespace {

const QString kStatement = QStringLiteral(
    " SELECT ACT_USUA, ACT_HORA, ACT_ESTA, FOR_DGRA, RMT_DGRA, NOM_DGRA, GRA_PLAN  FROM GN_DGRAF "
    " WHERE FOR_DGRA = :P_FOR_DGRA  ORDER BY RMT_DGRA ");

}  // namespace

GraphStore::GraphStore(data::AppServerDispatch* server, QString program, QString user)
    : server_(server), program_(std::move(program)), user_(std::move(user)) {
  graphs_.setProviderName(QStringLiteral("DtsPTemporal"));
  graphs_.setRemoteServer(&providerOf(server));
  graphs_.setCommandText(kStatement);
  // The handler holds a pointer to this store and only records the refusal. Raising is left to
  // apply, after applyUpdates has returned.
  graphs_.OnReconcileError = [this](db::ClientDataSet&, const db::EReconcileError& e, db::UpdateKind,
                                    db::ReconcileAction& action) {
    refusal_ = e.message();
    action = db::ReconcileAction::Abort;
  };
}

void GraphStore::openAll() {
  graphs_.close();
  graphs_.paramByName(QStringLiteral("P_FOR_DGRA")).setAsString(program_);
  graphs_.open();
}

std::vector<StoredGraph> GraphStore::list() {
  openAll();
  std::vector<StoredGraph> stored;
  stored.reserve(static_cast<std::size_t>(graphs_.recordCount()));
  for (graphs_.first(); !graphs_.eof(); graphs_.next()) {
    stored.push_back({graphs_.fieldByName(QStringLiteral("RMT_DGRA")).asInteger(),
                      graphs_.fieldByName(QStringLiteral("NOM_DGRA")).asString().trimmed()});
  }
  return stored;
}

std::optional<GraphPlan> GraphStore::load(int number) {
  openAll();
  for (graphs_.first(); !graphs_.eof(); graphs_.next()) {
    if (graphs_.fieldByName(QStringLiteral("RMT_DGRA")).asInteger() != number) continue;
    const db::Field& plan = graphs_.fieldByName(QStringLiteral("GRA_PLAN"));
    if (plan.isNull()) return std::nullopt;
    GraphPlan graph = GraphPlan::fromJson(plan.asBytes());
    // The name column wins over whatever name the JSON carries.
    graph.name = graphs_.fieldByName(QStringLiteral("NOM_DGRA")).asString().trimmed();
    return graph;
  }
  return std::nullopt;
}

// Writes to the current record, so it must run between append or edit and post. The time comes
// through the server connection, not from this machine's clock.
void GraphStore::stamp(const char* state) {
  graphs_.fieldByName(QStringLiteral("ACT_USUA")).setAsString(user_);
  graphs_.fieldByName(QStringLiteral("ACT_HORA")).setValue(serverTime(*server_));
  graphs_.fieldByName(QStringLiteral("ACT_ESTA")).setAsString(QString::fromLatin1(state));
}

void GraphStore::apply(const QString& failure) {
  // Cleared first so that the message of an earlier failure cannot end up in this one.
  refusal_.clear();
  if (graphs_.applyUpdates(0) == 0) return;
  // Drops the refused changes, which would otherwise stay pending in the dataset.
  graphs_.cancelUpdates();
  throw Exception(failure + refusal_);
}

int GraphStore::insert(const GraphPlan& plan) {
  openAll();
  // The highest number plus one: 1, 2 and 5 give 6, and a program without graphs starts at 1. Gaps
  // are not filled.
  int number = 0;
  for (graphs_.first(); !graphs_.eof(); graphs_.next()) {
    number = std::max(number, graphs_.fieldByName(QStringLiteral("RMT_DGRA")).asInteger());
  }
  ++number;
  graphs_.append();
  graphs_.fieldByName(QStringLiteral("FOR_DGRA")).setAsString(program_);
  graphs_.fieldByName(QStringLiteral("RMT_DGRA")).setAsInteger(number);
  graphs_.fieldByName(QStringLiteral("NOM_DGRA")).setAsString(plan.name.trimmed());
  graphs_.fieldByName(QStringLiteral("GRA_PLAN")).setAsBytes(plan.toJson());
  stamp("A");
  graphs_.post();
  apply(QStringLiteral("Error al guardar la gráfica: "));
  return number;
}

void GraphStore::update(int number, const GraphPlan& plan) {
  openAll();
  for (graphs_.first(); !graphs_.eof(); graphs_.next()) {
    if (graphs_.fieldByName(QStringLiteral("RMT_DGRA")).asInteger() != number) continue;
    graphs_.edit();
    graphs_.fieldByName(QStringLiteral("NOM_DGRA")).setAsString(plan.name.trimmed());
    graphs_.fieldByName(QStringLiteral("GRA_PLAN")).setAsBytes(plan.toJson());
    stamp("M");
    graphs_.post();
    apply(QStringLiteral("Error al guardar la gráfica: "));
    return;
  }
  // Reached when no row has the number, for instance because the graph was deleted while its form
  // was open.
  throw Exception(QStringLiteral("La gráfica %1 ya no existe.").arg(number));
}

void GraphStore::remove(const std::vector<int>& numbers) {
  openAll();
  graphs_.first();
  // Deleting makes the following row current, so the loop advances only past rows it keeps;
  // calling next after a deletion would skip a row. Numbers without a row are ignored, and all
  // deletions go to the server in one apply.
  while (!graphs_.eof()) {
    const int number = graphs_.fieldByName(QStringLiteral("RMT_DGRA")).asInteger();
    if (std::find(numbers.begin(), numbers.end(), number) != numbers.end()) {
      graphs_.deleteRecord();
    } else {
      graphs_.next();
    }
  }
  apply(QStringLiteral("Error al eliminar las gráficas: "));
}

}  // namespace zentio::addins
