#pragma once

// The report's small expression language: what stands between brackets in a memo's text.
//
//   [QryNmVorel."NOM_EMPL"]          a field of a report data set
//   [gStTitulo]                      a report variable (answered by the value handler or declared)
//   [PAGE#] [TOTALPAGES#] [LINE#]    engine values; [DATE] [TIME] [Date] [Time] the run's date and time
//   [Trim(A) + ' ' + Trim(B)]        text concatenation, arithmetic, comparisons, and/or/not
//   [ValorEscrito(1234.5)]           built-in and registered functions; [COUNT(MasterData1)] band counts
//
// An expression is parsed once and evaluated per record against a context that answers names and calls.

#include "db/variant.h"

#include <QString>

#include <memory>
#include <vector>

namespace zentio::report {

class ExpressionContext {
 public:
  virtual ~ExpressionContext() = default;
  virtual db::Variant field(const QString& dataSet, const QString& fieldName) = 0;
  // Raises ReportError for a name nobody answers.
  virtual db::Variant variable(const QString& name) = 0;
  // Registered and engine functions; built-ins are served by the evaluator first.
  virtual db::Variant call(const QString& name, const std::vector<db::Variant>& arguments) = 0;
};

struct ExpressionNode;

class Expression {
 public:
  Expression() = default;
  // Raises ReportError naming the expression when it does not parse.
  static Expression parse(const QString& source);
  db::Variant evaluate(ExpressionContext& context) const;
  const QString& source() const { return source_; }
  bool isValid() const { return root_ != nullptr; }
  bool mentions(const QString& name) const;

 private:
  QString source_;
  std::shared_ptr<const ExpressionNode> root_;
};

// A memo's text: literal runs and bracketed expressions, parsed once.
class MemoText {
 public:
  static MemoText parse(const QString& text);
  QString evaluate(ExpressionContext& context) const;
  bool hasExpressions() const;
  // Whether a bare name (such as TOTALPAGES#) appears in the text's expressions.
  bool mentions(const QString& name) const;

 private:
  struct Part {
    QString literal;
    Expression expression;  // invalid for a literal run
  };
  std::vector<Part> parts_;
};

// How a value reads in a memo: dates with the short date format (and the time when there is one), numbers
// as the suite writes them, null as nothing.
QString displayText(const db::Variant& value);

}  // namespace zentio::report
