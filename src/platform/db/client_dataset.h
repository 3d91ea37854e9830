#pragma once

// A dataset filled from a named provider of the application server (or defined locally), with a change log of
// the records changed since the last apply: their original and current values. Apply sends the log as a delta;
// the records the server refuses go to the reconcile handler.

#include "db/data_packet.h"
#include "db/dataset.h"
#include "util/exceptions.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>

namespace zentio::db {

// What a count of the rows an open would give answered.
struct RowCount {
  enum class Outcome { Counted, TooSlow, Failed };
  Outcome outcome = Outcome::Failed;
  std::int64_t rows = 0;
  QString message;  // the server's refusal, when Failed
};
// Counts the rows of an open of one provider with the statement given. It may run on any thread, one call at a
// time, and never raises: a refusal comes back as Failed.
using RowCounter = std::function<RowCount(const QString& statement)>;

// The server side as a client dataset sees it; the connection implements it.
class Provider {
 public:
  virtual ~Provider() = default;
  virtual DataPacket open(const QString& providerName, const QString& commandText, const Params& params) = 0;
  // Applies the whole delta or nothing; answers the records that failed (none: all applied) and the values
  // the database gave the applied records.
  virtual ApplyResult applyUpdates(const QString& providerName, const QString& commandText, const Params& params,
                                   const Delta& delta) = 0;
  // A counter for the provider with these parameters, working apart from this object's own calls; empty when
  // this side cannot count.
  virtual RowCounter rowCounter(const QString& /*providerName*/, const Params& /*params*/) { return {}; }
};

// The error a reconcile handler receives for one record.
class EReconcileError : public Exception {
 public:
  using Exception::Exception;
};

class ClientDataSet : public DataSet {
 public:
  explicit ClientDataSet(QString name = {});

  const QString& providerName() const { return providerName_; }
  void setProviderName(const QString& name) { providerName_ = name; }
  Provider* remoteServer() const { return remoteServer_; }
  void setRemoteServer(Provider* provider) { remoteServer_ = provider; }
  const QString& commandText() const { return commandText_; }
  // Stores the text, rebuilds the parameters from its ":NAME" markers (keeping the values of names that
  // remain) and closes the dataset.
  virtual void setCommandText(const QString& text);

  // A local dataset from its field definitions, empty and open.
  void createDataSet();
  // Removes every record without logging changes.
  void emptyDataSet();
  // Loads a packet as the dataset's content (closing it first); the change log starts empty.
  void loadPacket(const DataPacket& packet);
  // The same, taking the packet's rows as the dataset's storage without copying them.
  void loadPacket(DataPacket&& packet);
  // The current content as a packet (what a provider would have answered).
  DataPacket packet() const;

  // Changed records since the last apply or merge.
  std::int64_t changeCount() const { return static_cast<std::int64_t>(log_.size() + deleted_.size()); }
  UpdateStatus updateStatus() const;
  Delta delta() const;
  // Accepts every change as applied.
  void mergeChangeLog();
  // Undoes every change since the last apply or merge.
  void cancelUpdates();
  // Sends the change log to the provider; answers the number of records that failed. maxErrors < 0: no limit.
  virtual int applyUpdates(int maxErrors);

  // "A;B": the key columns of the provider's metadata, upper-cased.
  QString primaryKeyFields() const;

  using ReconcileHandler = std::function<void(ClientDataSet&, const EReconcileError&, UpdateKind, ReconcileAction&)>;
  ReconcileHandler OnReconcileError;

 protected:
  void internalOpen() override;
  void internalClose() override;
  void recordInserted(const Record& record) override;
  void recordModified(const Record& record, const std::vector<Variant>& previous) override;
  void recordDeleted(Record&& record, int position) override;

 private:
  struct LogEntry {
    UpdateStatus status = UpdateStatus::Modified;
    std::vector<Variant> original;  // empty for inserted records
  };
  struct DeltaSource {
    Bookmark id = 0;  // 0 for deleted records
    int deletedIndex = -1;
  };
  Delta buildDelta(std::vector<DeltaSource>* sources) const;
  void takeRefreshedValues(const std::vector<RefreshedRecord>& refreshed, const std::vector<DeltaSource>& sources);
  void revertRecord(Bookmark id);
  void revertDeleted(int deletedIndex);

  QString providerName_;
  Provider* remoteServer_ = nullptr;
  QString commandText_;
  std::vector<std::vector<Variant>> localRows_;  // content kept for a local dataset across close and open
  bool hasLocalRows_ = false;
  std::map<Bookmark, LogEntry> log_;
  struct DeletedEntry {
    std::vector<Variant> original;
    int position = 0;  // where the record stood, for undoing
  };
  std::vector<DeletedEntry> deleted_;  // in deletion order
};

}  // namespace zentio::db
