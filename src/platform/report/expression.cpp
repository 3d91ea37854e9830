/*
 * Turns expression text into a tree of nodes and evaluates that tree against a context which
 * supplies fields, variables and further functions. Parser reads one token at a time and builds
 * the nodes from the loosest operator down to single values; evaluateNode then walks them, trying
 * the built-in functions before the context's. MemoText cuts a memo at its brackets and keeps
 * literal runs and parsed expressions in order, so evaluating it only joins their texts. Errors in
 * syntax, nesting, division and overflow are raised as ReportError.
 */
#include "report/expression.h"

#include "report/report_error.h"
#include "util/delphi_format.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace zentio::report {

using db::Variant;

enum class NodeKind { Constant, Field, Name, Call, Unary, Binary };

// Built by the parser and read-only afterwards, so copies of an Expression share one tree.
struct ExpressionNode {
  NodeKind kind = NodeKind::Constant;
  Variant value;  // Constant
  QString name;   // Field: data set; Name: the name; Call: the function; Unary/Binary: the operator
  QString fieldName;
  // The arguments of a Call in order, the operand of a Unary, or the left and right sides of a
  // Binary; empty for the other kinds.
  std::vector<std::shared_ptr<const ExpressionNode>> children;
  int depth = 1;  // levels below and including this node
};

namespace {

using NodePtr = std::shared_ptr<const ExpressionNode>;

// QuotedName is text in double quotes and String text in single ones. They differ only after a
// dot, where a field name may be a QuotedName but not a String; elsewhere both are text constants.
enum class TokenKind { End, Number, String, QuotedName, Identifier, Operator };

struct Token {
  TokenKind kind = TokenKind::End;
  QString text;
  double number = 0;
  bool integer = false;  // a whole number that fits in 64 bits, held in `whole`
  std::int64_t whole = 0;
};

// The # lets names such as PAGE# be one token. A name cannot begin with a digit, since advance
// tries numbers first.
bool isNameChar(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c == u'#';
}

// Parsing and evaluating recurse once per level of parentheses, calls, signs and operators; a template's
// expressions stay far below this, and the stack stays far from its end.
constexpr int kMaxNesting = 256;

[[noreturn]] void tooDeep(const QString& source) {
  throw ReportError(
      QStringLiteral("La expresión anida más de %1 niveles: '%2…'").arg(kMaxNesting).arg(source.left(40)));
}

// Recursive descent with one token of lookahead: each parse method starts at token_ and leaves it
// on the first token it did not use. From loosest to tightest the levels are or, and, comparison,
// + and -, then * / div mod, then sign and not. Hence A + B * 2 > 5 and C groups as ((A + (B * 2))
// > 5) and C, while not A = B means (not A) = B.
class Parser {
 public:
  // Reads the first token, as the parse methods expect one to be loaded. The source is held by
  // reference and must outlive the parser.
  explicit Parser(const QString& source) : source_(source) { advance(); }

  // One level of the parser's recursion.
  class Level {
   public:
    // Counts a level for as long as the object lives, so every way out of a parse method gives it
    // back. When the limit is passed the exception ends the whole parse, and the count no longer
    // matters.
    explicit Level(Parser& parser) : parser_(parser) {
      if (++parser_.nesting_ > kMaxNesting) tooDeep(parser_.source_);
    }
    ~Level() { --parser_.nesting_; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

   private:
    Parser& parser_;
  };

  NodePtr parseAll() {
    NodePtr node = parseOr();
    // Anything left after a complete expression is an error, as in A B or A = B = C.
    if (token_.kind != TokenKind::End) fail(QStringLiteral("unexpected '%1'").arg(token_.text));
    return node;
  }

 private:
  [[noreturn]] void fail(const QString& why) const {
    throw ReportError(QStringLiteral("Expression error in '%1': %2").arg(source_, why));
  }

  void advance() {
    while (pos_ < source_.size() && source_[pos_].isSpace()) ++pos_;
    // Starting from a blank token makes the end of the source come out as End.
    token_ = Token{};
    if (pos_ >= source_.size()) return;
    const QChar c = source_[pos_];
    if (c.isDigit()) {
      const qsizetype start = pos_;
      while (pos_ < source_.size() && (source_[pos_].isDigit() || source_[pos_] == u'.')) ++pos_;
      token_.kind = TokenKind::Number;
      token_.text = source_.mid(start, pos_ - start);
      bool ok = false;
      token_.number = token_.text.toDouble(&ok);
      if (!ok) fail(QStringLiteral("bad number '%1'").arg(token_.text));
      // A whole number beyond 64 bits is read as a floating-point one.
      token_.integer = !token_.text.contains(u'.');
      // toLongLong clears the flag when the value does not fit: 9223372036854775808 is one too
      // large, so parsePrimary uses the double read above.
      if (token_.integer) token_.whole = token_.text.toLongLong(&token_.integer);
      return;
    }
    if (c == u'\'' || c == u'"') {
      // Pascal-style quoting: a doubled quote stands for itself.
      QString text;
      ++pos_;
      for (;;) {
        if (pos_ >= source_.size()) fail(QStringLiteral("unterminated text"));
        // In 'It''s' the second and third quotes add one quote to the text, and the last one, with
        // no quote after it, ends the token.
        if (source_[pos_] == c) {
          if (pos_ + 1 < source_.size() && source_[pos_ + 1] == c) {
            text += c;
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        text += source_[pos_++];
      }
      token_.kind = c == u'"' ? TokenKind::QuotedName : TokenKind::String;
      token_.text = text;
      return;
    }
    if (isNameChar(c)) {
      const qsizetype start = pos_;
      while (pos_ < source_.size() && isNameChar(source_[pos_])) ++pos_;
      token_.kind = TokenKind::Identifier;
      token_.text = source_.mid(start, pos_ - start);
      return;
    }
    // Tried before the single characters, or <= would be read as < followed by =.
    static const QStringList twoChar{QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
    const QString two = source_.mid(pos_, 2);
    token_.kind = TokenKind::Operator;
    if (twoChar.contains(two)) {
      token_.text = two;
      pos_ += 2;
      return;
    }
    if (QStringLiteral("+-*/=<>(),.").contains(c)) {
      token_.text = c;
      ++pos_;
      return;
    }
    fail(QStringLiteral("unexpected '%1'").arg(c));
  }

  bool isOperator(const char* op) const {
    return token_.kind == TokenKind::Operator && token_.text == QLatin1String(op);
  }
  // The token's kind is checked as well, so the quoted text 'and' is not taken for an operator.
  bool isWord(const char* word) const {
    return token_.kind == TokenKind::Identifier && token_.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
  }

  // A chain such as "A + B + C ..." grows the tree without recursing in the parser; evaluating it does recurse.
  NodePtr withDepth(std::shared_ptr<ExpressionNode> node) const {
    // In A + B + C the names have depth 1, the inner sum 2 and the outer one 3. A chain of 256
    // terms just passes and one of 257 is refused, though the parser itself never went deep.
    for (const NodePtr& child : node->children) node->depth = std::max(node->depth, child->depth + 1);
    if (node->depth > kMaxNesting) tooDeep(source_);
    return node;
  }

  NodePtr binary(const QString& op, NodePtr left, NodePtr right) const {
    auto node = std::make_shared<ExpressionNode>();
    node->kind = NodeKind::Binary;
    node->name = op;
    node->children = {std::move(left), std::move(right)};
    return withDepth(std::move(node));
  }

  NodePtr parseOr() {
    // Parentheses and call arguments come back in through here, so counting a level at this point
    // bounds the recursion they cause.
    const Level level(*this);
    NodePtr left = parseAnd();
    while (isWord("or")) {
      advance();
      left = binary(QStringLiteral("or"), left, parseAnd());
    }
    return left;
  }

  NodePtr parseAnd() {
    NodePtr left = parseComparison();
    while (isWord("and")) {
      advance();
      left = binary(QStringLiteral("and"), left, parseComparison());
    }
    return left;
  }

  // Takes one comparison at most and does not loop; comparing a comparison's result needs
  // parentheses.
  NodePtr parseComparison() {
    NodePtr left = parseAdditive();
    for (const char* op : {"=", "<>", "<", ">", "<=", ">="}) {
      if (isOperator(op)) {
        advance();
        return binary(QString::fromLatin1(op), left, parseAdditive());
      }
    }
    return left;
  }

  NodePtr parseAdditive() {
    NodePtr left = parseMultiplicative();
    while (isOperator("+") || isOperator("-")) {
      const QString op = token_.text;
      advance();
      // The tree so far becomes the left operand, which groups from the left: 10 - 4 - 3 is (10 -
      // 4) - 3 = 3.
      left = binary(op, left, parseMultiplicative());
    }
    return left;
  }

  NodePtr parseMultiplicative() {
    NodePtr left = parseUnary();
    while (isOperator("*") || isOperator("/") || isWord("div") || isWord("mod")) {
      // Lower case, because the arithmetic functions compare the operator with div and mod
      // exactly.
      const QString op = token_.text.toLower();
      advance();
      left = binary(op, left, parseUnary());
    }
    return left;
  }

  NodePtr parseUnary() {
    if (isOperator("-") || isWord("not")) {
      // Repeated signs such as - - 5 recurse here without passing through parseOr, so they need a
      // level of their own.
      const Level level(*this);
      auto node = std::make_shared<ExpressionNode>();
      node->kind = NodeKind::Unary;
      node->name = token_.text.toLower();
      advance();
      node->children = {parseUnary()};
      return withDepth(std::move(node));
    }
    return parsePrimary();
  }

  NodePtr parsePrimary() {
    auto node = std::make_shared<ExpressionNode>();
    switch (token_.kind) {
      case TokenKind::Number:
        node->value = token_.integer ? Variant(token_.whole) : Variant(token_.number);
        advance();
        return node;
      case TokenKind::String:
      case TokenKind::QuotedName:
        node->value = Variant(token_.text);
        advance();
        return node;
      case TokenKind::Identifier: {
        const QString name = token_.text;
        advance();
        // A dot after a name makes it a data set and the next token its field; spaces around the
        // dot do no harm, as advance skips them.
        if (isOperator(".")) {
          advance();
          if (token_.kind != TokenKind::QuotedName && token_.kind != TokenKind::Identifier)
            fail(QStringLiteral("field name expected after '%1.'").arg(name));
          node->kind = NodeKind::Field;
          node->name = name;
          node->fieldName = token_.text;
          advance();
          return node;
        }
        if (isOperator("(")) {
          advance();
          node->kind = NodeKind::Call;
          node->name = name;
          // An empty argument list is allowed, but a comma must be followed by a value: F(A,)
          // fails in parseOr at the closing parenthesis.
          if (!isOperator(")")) {
            for (;;) {
              node->children.push_back(parseOr());
              if (!isOperator(",")) break;
              advance();
            }
          }
          if (!isOperator(")")) fail(QStringLiteral("')' expected"));
          advance();
          return withDepth(std::move(node));
        }
        node->kind = NodeKind::Name;
        node->name = name;
        return node;
      }
      case TokenKind::Operator:
        if (isOperator("(")) {
          advance();
          NodePtr inner = parseOr();
          if (!isOperator(")")) fail(QStringLiteral("')' expected"));
          advance();
          // Parentheses leave no node behind; they only decide the grouping.
          return inner;
        }
        fail(QStringLiteral("unexpected '%1'").arg(token_.text));
      // Reached when the source ends where a value is due, which includes an empty expression.
      case TokenKind::End: break;
    }
    fail(QStringLiteral("value expected"));
  }

  const QString& source_;
  qsizetype pos_ = 0;
  Token token_;
  int nesting_ = 0;
};

// Bool counts as whole, so two such operands take the 64-bit path in arithmetic.
bool isIntegral(const Variant& v) {
  using K = Variant::Kind;
  return v.kind() == K::Int16 || v.kind() == K::Int32 || v.kind() == K::Int64 || v.kind() == K::Bool;
}

// Two numbers compare by value, any other pair by the text a memo would show. So 10 > 9 holds for
// numbers, but the text '10' sorts before '9'.
int compare(const Variant& a, const Variant& b) {
  if (a.isNumeric() && b.isNumeric()) {
    const double x = a.toDouble();
    const double y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  return displayText(a).compare(displayText(b));
}

[[noreturn]] void overflow(const QString& operation) {
  throw ReportError(QStringLiteral("Desbordamiento de entero en '%1'").arg(operation));
}
[[noreturn]] void overflow(const QString& op, const Variant& a, const Variant& b) {
  overflow(displayText(a) + u' ' + op + u' ' + displayText(b));
}

// Whole-number arithmetic in 64 bits; a result that does not fit is an error, never a wrapped number.
Variant integerArithmetic(const QString& op, const Variant& a, const Variant& b) {
  const std::int64_t x = a.toInt64();
  const std::int64_t y = b.toInt64();
  std::int64_t result = 0;
  if (op == u'+') {
    if (__builtin_add_overflow(x, y, &result)) overflow(op, a, b);
  } else if (op == u'-') {
    if (__builtin_sub_overflow(x, y, &result)) overflow(op, a, b);
  } else if (op == u'*') {
    if (__builtin_mul_overflow(x, y, &result)) overflow(op, a, b);
  } else {
    if (y == 0) throw ReportError(QStringLiteral("Division by zero"));
    // The remainder by -1 is zero for any x and is given directly, because computing it for the
    // lowest 64-bit number overflows in C++.
    if (op == QLatin1String("mod")) return Variant(y == -1 ? std::int64_t{0} : x % y);
    // The lowest number divided by -1 is the only quotient that does not fit.
    if (x == std::numeric_limits<std::int64_t>::min() && y == -1) overflow(op, a, b);
    // Rounds towards zero: -7 div 2 is -3, and the matching mod is -1.
    result = x / y;
  }
  return Variant(result);
}

// The order of the tests decides the result. A + with a text or empty operand joins texts unless
// both sides are numeric, so 'A' + 1 gives A1. Whole numbers then stay in 64 bits except under /,
// so 7 div 2 is 3 while 7 / 2 goes on to the doubles and gives 3.5.
Variant arithmetic(const QString& op, const Variant& a, const Variant& b) {
  if (op == u'+' && (a.isText() || b.isText() || a.isEmptyOrNull() || b.isEmptyOrNull()) &&
      !(a.isNumeric() && b.isNumeric()))
    return Variant(displayText(a) + displayText(b));
  if (isIntegral(a) && isIntegral(b) && op != u'/') return integerArithmetic(op, a, b);
  const double x = a.toDouble();
  const double y = b.toDouble();
  if (op == u'+') return Variant(x + y);
  if (op == u'-') return Variant(x - y);
  if (op == u'*') return Variant(x * y);
  // Stands before all three remaining operators, /, div and mod, as each of them divides by y.
  if (y == 0) throw ReportError(QStringLiteral("Division by zero"));
  if (op == u'/') return Variant(x / y);
  if (op == QLatin1String("div")) {
    // The fraction is dropped before the range test: 7.9 div 2 is 3.95, thus 3. The test is
    // written as a negated range so that a NaN, which fails every comparison, is refused too.
    const double quotient = std::trunc(x / y);
    // 2^63 is the first double past the 64-bit range; -2^63 itself still fits.
    if (!(quotient >= -9223372036854775808.0 && quotient < 9223372036854775808.0)) overflow(op, a, b);
    return Variant(static_cast<std::int64_t>(quotient));
  }
  // The remainder takes the sign of the left operand: -7.5 mod 2 is -1.5.
  return Variant(std::fmod(x, y));
}

// The functions every report has; nullopt when the name is not one of them.
std::optional<Variant> builtin(const QString& name, const std::vector<Variant>& args) {
  const QString n = name.toUpper();
  // Checks the count only when an argument is used, so missing ones raise an error and surplus
  // ones are ignored.
  auto arg = [&](std::size_t i) -> const Variant& {
    if (i >= args.size()) throw ReportError(QStringLiteral("Not enough arguments for %1").arg(name));
    return args[i];
  };
  if (n == QLatin1String("TRIM")) return Variant(displayText(arg(0)).trimmed());
  if (n == QLatin1String("UPPERCASE")) return Variant(displayText(arg(0)).toUpper());
  if (n == QLatin1String("LOWERCASE")) return Variant(displayText(arg(0)).toLower());
  if (n == QLatin1String("LENGTH")) return Variant(static_cast<std::int64_t>(displayText(arg(0)).size()));
  if (n == QLatin1String("COPY")) {
    // Copy(S, Index, Count): 1-based, as the script language counts.
    const QString s = displayText(arg(0));
    const std::int64_t index = arg(1).toInt64();
    // Copy('REPORT', 3, 2) becomes mid(2, 2) and gives PO. An index below 1 starts at the first
    // character and keeps the full count.
    return Variant(s.mid(index < 1 ? 0 : static_cast<qsizetype>(index - 1), arg(2).toInt64()));
  }
  // The caller has evaluated all three arguments by now, so an error in the branch not chosen is
  // raised as well.
  if (n == QLatin1String("IIF")) return arg(0).toBool() ? arg(1) : arg(2);
  if (n == QLatin1String("INTTOSTR")) return Variant(QString::number(arg(0).toInt64()));
  if (n == QLatin1String("FLOATTOSTR")) return Variant(util::floatToStr(arg(0).toDouble()));
  if (n == QLatin1String("FORMATFLOAT")) return Variant(util::formatFloat(displayText(arg(0)), arg(1).toDouble()));
  return std::nullopt;
}

// Recurses once per tree level, which withDepth has limited to kMaxNesting at parse time.
Variant evaluateNode(const ExpressionNode& node, ExpressionContext& context) {
  switch (node.kind) {
    case NodeKind::Constant: return node.value;
    case NodeKind::Field: return context.field(node.name, node.fieldName);
    case NodeKind::Name: return context.variable(node.name);
    case NodeKind::Call: {
      std::vector<Variant> args;
      args.reserve(node.children.size());
      const bool countOfBand = node.name.compare(QLatin1String("COUNT"), Qt::CaseInsensitive) == 0;
      for (const NodePtr& child : node.children) {
        // COUNT(MasterData1) names a band, not a variable.
        if (countOfBand && child->kind == NodeKind::Name)
          args.emplace_back(child->name);
        else
          args.push_back(evaluateNode(*child, context));
      }
      // Built-ins win: a context function of the same name, in whatever case, is not reached.
      if (auto value = builtin(node.name, args)) return *value;
      return context.call(node.name, args);
    }
    case NodeKind::Unary: {
      const Variant v = evaluateNode(*node.children[0], context);
      if (node.name == QLatin1String("not")) return Variant(!v.toBool());
      if (isIntegral(v)) {
        const std::int64_t x = v.toInt64();
        // The lowest 64-bit number has no positive counterpart in 64 bits, so negating it is an
        // error.
        if (x == std::numeric_limits<std::int64_t>::min()) overflow(u'-' + displayText(v));
        return Variant(-x);
      }
      return Variant(-v.toDouble());
    }
    case NodeKind::Binary: {
      const Variant a = evaluateNode(*node.children[0], context);
      const QString& op = node.name;
      // The right side is evaluated only when the left leaves the answer open: with N at 0, N <> 0
      // and 10 / N > 1 is false and never divides. For or, a true left side settles it.
      if (op == QLatin1String("and")) return Variant(a.toBool() && evaluateNode(*node.children[1], context).toBool());
      if (op == QLatin1String("or")) return Variant(a.toBool() || evaluateNode(*node.children[1], context).toBool());
      const Variant b = evaluateNode(*node.children[1], context);
      if (op == u'=') return Variant(compare(a, b) == 0);
      if (op == QLatin1String("<>")) return Variant(compare(a, b) != 0);
      if (op == u'<') return Variant(compare(a, b) < 0);
      if (op == u'>') return Variant(compare(a, b) > 0);
      if (op == QLatin1String("<=")) return Variant(compare(a, b) <= 0);
      if (op == QLatin1String(">=")) return Variant(compare(a, b) >= 0);
      return arithmetic(op, a, b);
    }
  }
  return {};
}

// Only bare names count; a field, a function or a quoted text spelled the same does not, though a
// function's arguments are searched.
bool nodeMentions(const ExpressionNode& node, const QString& name) {
  if (node.kind == NodeKind::Name && node.name.compare(name, Qt::CaseInsensitive) == 0) return true;
  for (const NodePtr& child : node.children)
    if (nodeMentions(*child, name)) return true;
  return false;
}

// The position of the ']' that closes the '[' at start, skipping quoted texts and nested brackets.
qsizetype closingBracket(const QString& text, qsizetype start) {
  // For [Trim(']')] the bracket at 7 is inside quotes and skipped, and the result is 10. A doubled
  // quote needs no special case: it closes the text and opens it again at once. With no closing
  // bracket the result is -1.
  int depth = 0;
  QChar quote;
  for (qsizetype i = start; i < text.size(); ++i) {
    const QChar c = text[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == u'\'' || c == u'"')
      quote = c;
    else if (c == u'[')
      ++depth;
    else if (c == u']' && --depth == 0)
      return i;
  }
  return -1;
}

}  // namespace

Expression Expression::parse(const QString& source) {
  Expression expression;
  expression.source_ = source;
  // The parser lives for this statement only; the tree it returns holds its own copies of the
  // names and values.
  expression.root_ = Parser(source).parseAll();
  return expression;
}

Variant Expression::evaluate(ExpressionContext& context) const {
  // A default-constructed Expression has no tree and yields a default Variant instead of an error.
  if (!root_) return {};
  return evaluateNode(*root_, context);
}

// Total: [A] kg becomes three parts: the literal before the bracket, the expression A, and the
// literal after it. A bracket that is never closed stays in the text as it is, while a closed one
// must hold a valid expression, or parsing the memo fails.
MemoText MemoText::parse(const QString& text) {
  MemoText memo;
  QString literal;
  qsizetype i = 0;
  while (i < text.size()) {
    if (text[i] == u'[') {
      const qsizetype end = closingBracket(text, i);
      if (end > i) {
        // The exchange hands over the pending literal and leaves it empty for the next run; text
        // before a bracket must be stored first to keep the parts in order.
        if (!literal.isEmpty()) memo.parts_.push_back({std::exchange(literal, {}), {}});
        memo.parts_.push_back({{}, Expression::parse(text.mid(i + 1, end - i - 1))});
        i = end + 1;
        continue;
      }
    }
    literal += text[i++];
  }
  if (!literal.isEmpty()) memo.parts_.push_back({literal, {}});
  return memo;
}

QString MemoText::evaluate(ExpressionContext& context) const {
  QString out;
  for (const Part& part : parts_)
    out += part.expression.isValid() ? displayText(part.expression.evaluate(context)) : part.literal;
  return out;
}

bool MemoText::hasExpressions() const {
  for (const Part& part : parts_)
    if (part.expression.isValid()) return true;
  return false;
}

bool MemoText::mentions(const QString& name) const {
  for (const Part& part : parts_)
    if (part.expression.isValid() && part.expression.mentions(name)) return true;
  return false;
}

bool Expression::mentions(const QString& name) const {
  return root_ && nodeMentions(*root_, name);
}

// Memo output, joining with + and comparing as text all come through here, so a change of format
// alters the results of comparisons too.
QString displayText(const Variant& value) {
  if (value.kind() == Variant::Kind::DateTime) {
    const QDateTime dt = value.toDateTime();
    // A time of exactly midnight is taken to mean a date alone.
    if (dt.time() == QTime(0, 0)) return util::dateToStr(dt.date());
  }
  return value.toDisplayString();
}

}  // namespace zentio::report
