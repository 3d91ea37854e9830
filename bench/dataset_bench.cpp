// Appending, scrolling and locating over 100,000 records, and the memory a record holds, against a plain
// std::vector of the same rows built in the same run. Prints the ratios at the end.

#include "db/client_dataset.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace zentio::db;

namespace {

// Times dataset operations beside loops that do the same work on PlainRow, with both sides fed by
// nameFor, unitFor and dateFor so that the values match. The dataset walks share walkRecords,
// which loads the records once and times only the reading. main runs the registered benchmarks
// through RatioReporter, which keeps their CPU times under the benchmark names, and then divides
// the times it looks up by those names. Memory is measured last, by loading one dataset and then
// one vector and reading the heap around each.
constexpr int kRows = 100000;

struct PlainRow {
  int id;
  QString name;
  QString unit;
  double amount;
  QDateTime date;
};

// Each call builds a new string, so rows made from it start with a text buffer of their own.
QString nameFor(int i) {
  return QStringLiteral("Person %1").arg(i);
}
// Repeats after 50 rows: rows 0 and 50 both get "U0", equal in value but built separately.
QString unitFor(int i) {
  return QStringLiteral("U%1").arg(i % 50);
}
// Cycles through 1,000 days, always at 08:00: row 1000 is back on 1 January 2020.
QDateTime dateFor(int i) {
  return QDateTime(QDate(2020, 1, 1).addDays(i % 1000), QTime(8, 0));
}

// The order is a contract with packetOf, which fills each row by position: a column added or moved
// here must change there too.
std::vector<FieldDef> defs() {
  return {{"ID", FieldType::Integer, 0, true, true},
          {"NAME", FieldType::String, 40},
          {"UNIT", FieldType::String, 10},
          {"AMOUNT", FieldType::Float},
          {"DATE", FieldType::DateTime}};
}

DataPacket packetOf(int rows) {
  DataPacket p{defs(), {}};
  p.rows.reserve(rows);
  for (int i = 0; i < rows; ++i)
    p.rows.push_back({Variant(i), Variant(nameFor(i)), Variant(unitFor(i)), Variant(i * 1.5), Variant(dateFor(i))});
  return p;
}

std::vector<PlainRow> plainOf(int rows) {
  std::vector<PlainRow> v;
  // Reserving the exact count matters for the memory figure: growth by doubling would end with
  // room for 131,072 rows, and the spare room would count as memory of the plain rows.
  v.reserve(rows);
  for (int i = 0; i < rows; ++i) v.push_back({i, nameFor(i), unitFor(i), i * 1.5, dateFor(i)});
  return v;
}

// Every iteration starts from an empty dataset, so creating and destroying it is part of the
// measured time, as it is for the vector in PlainAppend.
void DataSetAppend(benchmark::State& state) {
  for (auto _ : state) {
    ClientDataSet ds("Bench");
    ds.fieldDefs() = defs();
    ds.createDataSet();
    // The five fields are looked up once per dataset; inside the loop they would add 500,000
    // lookups by name to the time of the appends.
    Field& id = ds.fieldByName("ID");
    Field& name = ds.fieldByName("NAME");
    Field& unit = ds.fieldByName("UNIT");
    Field& amount = ds.fieldByName("AMOUNT");
    Field& date = ds.fieldByName("DATE");
    for (int i = 0; i < kRows; ++i) {
      ds.append();
      id.setAsInteger(i);
      name.setAsString(nameFor(i));
      unit.setAsString(unitFor(i));
      amount.setAsFloat(i * 1.5);
      date.setAsDateTime(dateFor(i));
      ds.post();
    }
    benchmark::DoNotOptimize(ds.recordCount());
  }
}

void PlainAppend(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<PlainRow> v;
    // Grows as the dataset does, which does not know the count either.
    for (int i = 0; i < kRows; ++i) v.push_back({i, nameFor(i), unitFor(i), i * 1.5, dateFor(i)});  // NOLINT
    benchmark::DoNotOptimize(v.data());
  }
}

// Collects what a walk reads, so that the reads have a use and cannot be dropped by the optimizer.
// The sum needs 64 bits: the ids 0 to 99,999 add up to 4,999,950,000.
struct WalkTotals {
  std::int64_t sum = 0;
  qsizetype chars = 0;
  double total = 0;
};

// Walks every record once per iteration; bindReader takes the loaded dataset and returns what reads one record.
template <typename BindReader>
void walkRecords(benchmark::State& state, BindReader bindReader) {
  ClientDataSet ds("Bench");
  ds.loadPacket(packetOf(kRows));
  // Bound after the load and outside the timed loop, so lookups made while binding are not
  // measured. The reader may hold references to the fields of ds and must not outlive it.
  auto readRecord = bindReader(ds);
  for (auto _ : state) {
    WalkTotals totals;
    // first() rewinds on every iteration, since the previous walk left the dataset at its end.
    for (ds.first(); !ds.eof(); ds.next()) readRecord(totals);
    benchmark::DoNotOptimize(totals.sum + totals.chars + static_cast<std::int64_t>(totals.total));
  }
}

// Reads the same three columns as PlainScroll and leaves the date out, so that their ratio
// compares equal work.
void DataSetScroll(benchmark::State& state) {
  walkRecords(state, [](ClientDataSet& ds) {
    return [&id = ds.fieldByName("ID"), &name = ds.fieldByName("NAME"),
            &amount = ds.fieldByName("AMOUNT")](WalkTotals& totals) {
      totals.sum += id.asInteger();
      totals.chars += name.asString().size();
      totals.total += amount.asFloat();
    };
  });
}

// The same walk reading every column by name on every record, as data-module code does, against the held fields
// of DataSetScrollHeld.
void DataSetScrollByName(benchmark::State& state) {
  walkRecords(state, [](ClientDataSet& ds) {
    // The names are built once, here, so the walk pays for the lookups and not for making the
    // strings.
    return [&ds, id = QStringLiteral("ID"), name = QStringLiteral("NAME"), amount = QStringLiteral("AMOUNT"),
            date = QStringLiteral("DATE")](WalkTotals& totals) {
      totals.sum += ds.fieldByName(id).asInteger();
      totals.chars += ds.fieldByName(name).asString().size();
      totals.total += ds.fieldByName(amount).asFloat();
      totals.sum += ds.fieldByName(date).isNull() ? 0 : 1;
    };
  });
}

// Must read the same four columns as DataSetScrollByName, date included; their ratio then shows
// only the cost of finding fields by name.
void DataSetScrollHeld(benchmark::State& state) {
  walkRecords(state, [](ClientDataSet& ds) {
    return [&id = ds.fieldByName("ID"), &name = ds.fieldByName("NAME"), &amount = ds.fieldByName("AMOUNT"),
            &date = ds.fieldByName("DATE")](WalkTotals& totals) {
      totals.sum += id.asInteger();
      totals.chars += name.asString().size();
      totals.total += amount.asFloat();
      totals.sum += date.isNull() ? 0 : 1;
    };
  });
}

void PlainScroll(benchmark::State& state) {
  const std::vector<PlainRow> v = plainOf(kRows);
  for (auto _ : state) {
    std::int64_t sum = 0;
    qsizetype chars = 0;
    double total = 0;
    for (const PlainRow& r : v) {
      sum += r.id;
      const QString name = r.name;  // the dataset hands out a copy too
      chars += name.size();
      total += r.amount;
    }
    benchmark::DoNotOptimize(sum + chars + static_cast<std::int64_t>(total));
  }
}

constexpr int kLocates = 20;

// Looks for ids from the far end in steps of 997: 99,999, then 99,002, down to 81,056 for the
// twentieth.
void DataSetLocate(benchmark::State& state) {
  ClientDataSet ds("Bench");
  ds.loadPacket(packetOf(kRows));
  for (auto _ : state) {
    for (int k = 0; k < kLocates; ++k) benchmark::DoNotOptimize(ds.locate("ID", Variant(kRows - 1 - k * 997)));
  }
}

// A linear search from the front for the same ids as DataSetLocate: 1,810,570 rows visited per
// iteration, about 90,500 for each id.
void PlainLocate(benchmark::State& state) {
  const std::vector<PlainRow> v = plainOf(kRows);
  for (auto _ : state) {
    for (int k = 0; k < kLocates; ++k) {
      const int wanted = kRows - 1 - k * 997;
      benchmark::DoNotOptimize(std::find_if(v.begin(), v.end(), [&](const PlainRow& r) { return r.id == wanted; }));
    }
  }
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Prints as usual, then stores the time by name; a later run with the same name replaces the
  // earlier one.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedCPUTime();
  }
  std::map<std::string, double> times;
};

// Counts bytes in allocated blocks, so memory the benchmarks have freed but malloc still keeps
// does not enter the reading.
std::size_t heapInUse() {
  return mallinfo2().uordblks;
}

}  // namespace

// The function names registered here are the keys main passes to ratio, so renaming one means
// changing both. All share one time unit, because the stored times are in the unit of their
// benchmark.
BENCHMARK(DataSetAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(DataSetScroll)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainScroll)->Unit(benchmark::kMillisecond);
BENCHMARK(DataSetScrollByName)->Unit(benchmark::kMillisecond);
BENCHMARK(DataSetScrollHeld)->Unit(benchmark::kMillisecond);
BENCHMARK(DataSetLocate)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLocate)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  const std::size_t before = heapInUse();
  std::size_t datasetBytes = 0;
  std::size_t plainBytes = 0;
  {
    ClientDataSet ds("Bench");
    // The temporary packet is gone when this statement ends, before the next reading, so only what
    // the dataset keeps is counted.
    ds.loadPacket(packetOf(kRows));
    datasetBytes = heapInUse() - before;
  }
  {
    // A new starting point, so that anything still allocated after the dataset's block is not
    // charged to the vector.
    const std::size_t base = heapInUse();
    const std::vector<PlainRow> v = plainOf(kRows);
    plainBytes = heapInUse() - base;
  }
  // A benchmark that did not run, for instance because of a filter on the command line, has no
  // entry; operator[] then gives 0 and the ratio prints as 0.00 instead of dividing by zero.
  auto ratio = [&](const char* a, const char* b) {
    const double x = reporter.times[a];
    const double y = reporter.times[b];
    return y > 0 ? x / y : 0.0;
  };
  std::printf("\nratios against a plain std::vector of the same %d rows (goal: navigation <= 3x, memory <= 2x)\n",
              kRows);
  std::printf("  append  %.2fx\n", ratio("DataSetAppend", "PlainAppend"));
  std::printf("  scroll  %.2fx\n", ratio("DataSetScroll", "PlainScroll"));
  std::printf("  locate  %.2fx\n", ratio("DataSetLocate", "PlainLocate"));
  std::printf("fields read by name against held fields (goal <= 1.5x): %.2fx\n",
              ratio("DataSetScrollByName", "DataSetScrollHeld"));
  std::printf("  memory  %.2fx (%.0f bytes a record against %.0f)\n",
              plainBytes ? static_cast<double>(datasetBytes) / static_cast<double>(plainBytes) : 0.0,
              static_cast<double>(datasetBytes) / kRows, static_cast<double>(plainBytes) / kRows);
  benchmark::Shutdown();
  return 0;
}
