// Memo texts and expressions from a template: any text parses or is refused with a ReportError, and a parsed one
// evaluates or is refused the same way, whatever the values its names stand for.

#include "fuzz_support.h"

#include "report/expression.h"
#include "report/report_error.h"

#include <QDateTime>

#include <limits>

using zentio::db::Variant;

namespace {

// Names answer with values chosen by their length, so the fuzzer reaches every kind of operand.
Variant valueFor(const QString& name) {
  switch (name.size() % 9) {
    case 0: return Variant(std::numeric_limits<std::int64_t>::min());
    case 1: return Variant(std::int64_t{-1});
    case 2: return Variant(std::numeric_limits<std::int32_t>::max());
    case 3: return Variant(1e300);
    case 4: return Variant(name);
    case 5: return Variant::null();
    case 6: return Variant(QDateTime(QDate(2024, 2, 29), QTime(12, 30)));
    case 7: return Variant(std::int16_t{0});
    default: return Variant(true);
  }
}

class Context : public zentio::report::ExpressionContext {
 public:
  Variant field(const QString&, const QString& fieldName) override { return valueFor(fieldName); }
  Variant variable(const QString& name) override { return valueFor(name); }
  Variant call(const QString& name, const std::vector<Variant>& arguments) override {
    return arguments.empty() ? valueFor(name) : arguments.front();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString text = zentio::fuzz::textOf(data, size);
  Context context;
  try {
    const zentio::report::MemoText memo = zentio::report::MemoText::parse(text);
    memo.mentions(QStringLiteral("TOTALPAGES#"));
    memo.evaluate(context);
  } catch (const zentio::Exception&) {
  }
  try {
    const zentio::report::Expression expression = zentio::report::Expression::parse(text);
    expression.mentions(QStringLiteral("PAGE#"));
    expression.evaluate(context);
  } catch (const zentio::Exception&) {
  }
  return 0;
}
