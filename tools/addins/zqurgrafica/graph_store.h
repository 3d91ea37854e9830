#pragma once

// The program's stored graphs in GN_DGRAF, read and written through the server's general provider with the
// caller's session: the server decides who may, as for any other table of the program.

#include "graph_plan.h"

#include "db/client_dataset.h"

#include <QString>

#include <optional>
#include <vector>

namespace zentio::data {
class AppServerDispatch;
}

namespace zentio::addins {

struct StoredGraph {
  int number = 0;
  QString name;
};

class GraphStore {
 public:
  GraphStore(data::AppServerDispatch* server, QString program, QString user);

  // In the order of their numbers.
  std::vector<StoredGraph> list();
  // Nothing when the program has no graph of that number or it has no definition.
  std::optional<GraphPlan> load(int number);
  // Stores a new graph under the next number of the program, which it answers.
  int insert(const GraphPlan& plan);
  void update(int number, const GraphPlan& plan);
  void remove(const std::vector<int>& numbers);

 private:
  void openAll();
  void stamp(const char* state);
  void apply(const QString& failure);

  data::AppServerDispatch* server_;
  QString program_;
  QString user_;
  db::ClientDataSet graphs_{QStringLiteral("QryGnDgraf")};
  QString refusal_;
};

}  // namespace zentio::addins
