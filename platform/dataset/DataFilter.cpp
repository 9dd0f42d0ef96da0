#include "platform/dataset/DataFilter.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"
#include "platform/dataset/FieldValue.h"

namespace platform::dataset {

enum class TCmpOp { Eq, Ne, Lt, Gt, Le, Ge };

// And and Or hold all the operands of a chain (a AND b AND c is one node),
// so only brackets and NOT make the tree deeper, and those are bounded by
// TFilter::MaxNesting: matching and destroying a tree never run deep.
struct TFilterNode {
  enum TKind { And, Or, Not, CmpLit, CmpField, IsNull, Const } Kind = Const;
  std::vector<std::unique_ptr<TFilterNode>> Operands;  // And, Or; Not has one
  TCmpOp Op = TCmpOp::Eq;
  int Field = -1;        // CmpLit, CmpField (left), IsNull
  int Field2 = -1;       // CmpField (right)
  int Slot = -1;         // CmpLit: the literal's place in the filter's values
  bool Negated = false;  // IsNull: IS NOT NULL
  bool Result = false;   // Const
};

// A parsed filter text, shared by the texts that differ from it only in
// their literals.
struct TFilterShape {
  struct TSlot {
    TFieldType Type = TFieldType::Unknown;  // of the field the literal is compared with
    bool Number = false;                    // written as a number, not as 'text'
    QString Sign;                           // "-" before a number
  };
  std::unique_ptr<TFilterNode> Root;
  std::vector<TFieldType> Types;
  std::vector<TSlot> Slots;  // one per literal of the text, in order
};

namespace {

bool Holds(TCmpOp op, int c) {
  switch (op) {
    case TCmpOp::Eq: return c == 0;
    case TCmpOp::Ne: return c != 0;
    case TCmpOp::Lt: return c < 0;
    case TCmpOp::Gt: return c > 0;
    case TCmpOp::Le: return c <= 0;
    case TCmpOp::Ge: return c >= 0;
  }
  return false;
}

TCmpOp Flipped(TCmpOp op) {
  switch (op) {
    case TCmpOp::Lt: return TCmpOp::Gt;
    case TCmpOp::Gt: return TCmpOp::Lt;
    case TCmpOp::Le: return TCmpOp::Ge;
    case TCmpOp::Ge: return TCmpOp::Le;
    default: return op;
  }
}

struct TToken {
  enum TKind { End, Ident, Text, Number, Op, LParen, RParen } Kind = End;
  QString Str;
  int Pos = 0;
};

struct TOperand {
  enum TKind { Field, Text, Number, Null } Kind = Null;
  int FieldIndex = -1;
  QString Str;    // Text: the text; Number: the number as written
  int Slot = -1;  // Text, Number: which literal of the text
};

// A literal in the stored form of a field's type; a null QVariant for NULL
// and for a blank text compared with a field that is not a text. Throws the
// conversion's error.
QVariant LiteralValue(TFieldType type, TOperand::TKind kind, const QString& str) {
  if (kind == TOperand::Null) return VarNull();
  if (type == TFieldType::String || type == TFieldType::Unknown) return str;
  if (kind == TOperand::Text && str.trimmed().isEmpty()) return VarNull();
  return ConvertToType(type, str);
}

std::unique_ptr<TFilterNode> MakeConst(bool value) {
  auto n = std::make_unique<TFilterNode>();
  n->Kind = TFilterNode::Const;
  n->Result = value;
  return n;
}

class TParser {
 public:
  TParser(const QString& text, const TDataStore& store) : fText(text), fStore(store) {}

  // After Parse: the literals (values of the comparisons that use them, in
  // the fields' stored forms) and how each was read; Reusable when the parsed
  // form holds for any other literals of the same kinds (no literal was
  // folded into a constant or read as NULL).
  TFilter::TValues& Values() { return fValues; }
  std::vector<TFilterShape::TSlot>& Slots() { return fSlots; }
  bool Reusable() const { return fReusable; }

  std::unique_ptr<TFilterNode> Parse() {
    Advance();
    auto node = ParseOr();
    if (fTok.Kind != TToken::End) Fail(QStringLiteral("unexpected '%1'").arg(fTok.Str));
    return node;
  }

 private:
  [[noreturn]] void Fail(const QString& what) const {
    throw EDatabaseError(QStringLiteral("Invalid filter \"%1\": %2 at position %3").arg(fText, what, QString::number(fTok.Pos + 1)));
  }

  bool IsKeyword(const char* word) const {
    return fTok.Kind == TToken::Ident && !fTokBracketed && fTok.Str.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
  }

  void Advance() {
    const int n = fText.size();
    while (fPos < n && fText.at(fPos).isSpace()) ++fPos;
    fTok = TToken();
    fTok.Pos = fPos;
    fTokBracketed = false;
    if (fPos >= n) return;
    const QChar c = fText.at(fPos);
    if (c == QLatin1Char('\'')) {
      // Most texts hold no doubled quote: taken whole, not char by char.
      const int close = fText.indexOf(QLatin1Char('\''), fPos + 1);
      if (close >= 0 && (close + 1 >= n || fText.at(close + 1) != QLatin1Char('\''))) {
        fTok.Kind = TToken::Text;
        fTok.Str = fText.mid(fPos + 1, close - fPos - 1);
        fPos = close + 1;
        return;
      }
      QString s;
      ++fPos;
      for (;;) {
        if (fPos >= n) Fail(QStringLiteral("unterminated text"));
        const QChar ch = fText.at(fPos++);
        if (ch == QLatin1Char('\'')) {
          if (fPos < n && fText.at(fPos) == QLatin1Char('\'')) {
            s += ch;
            ++fPos;
            continue;
          }
          break;
        }
        s += ch;
      }
      fTok.Kind = TToken::Text;
      fTok.Str = s;
    } else if (c == QLatin1Char('[')) {
      const int close = fText.indexOf(QLatin1Char(']'), fPos + 1);
      if (close < 0) Fail(QStringLiteral("unterminated field name"));
      fTok.Kind = TToken::Ident;
      fTok.Str = fText.mid(fPos + 1, close - fPos - 1).trimmed();
      fTokBracketed = true;
      fPos = close + 1;
    } else if (c.isDigit() || (c == QLatin1Char('.') && fPos + 1 < n && fText.at(fPos + 1).isDigit())) {
      const int start = fPos;
      while (fPos < n && fText.at(fPos).isDigit()) ++fPos;
      if (fPos < n && fText.at(fPos) == QLatin1Char('.')) {
        ++fPos;
        while (fPos < n && fText.at(fPos).isDigit()) ++fPos;
      }
      if (fPos < n && (fText.at(fPos).isLetter() || fText.at(fPos) == QLatin1Char('_'))) Fail(QStringLiteral("bad number"));
      fTok.Kind = TToken::Number;
      fTok.Str = fText.mid(start, fPos - start);
    } else if (c.isLetter() || c == QLatin1Char('_')) {
      const int start = fPos;
      while (fPos < n && (fText.at(fPos).isLetterOrNumber() || fText.at(fPos) == QLatin1Char('_'))) ++fPos;
      fTok.Kind = TToken::Ident;
      fTok.Str = fText.mid(start, fPos - start);
    } else if (c == QLatin1Char('(')) {
      static const QString kOpen = QStringLiteral("(");
      fTok.Kind = TToken::LParen;
      fTok.Str = kOpen;
      ++fPos;
    } else if (c == QLatin1Char(')')) {
      static const QString kClose = QStringLiteral(")");
      fTok.Kind = TToken::RParen;
      fTok.Str = kClose;
      ++fPos;
    } else {
      // Longer operators first; the texts are shared, not made per token.
      static const QString ops[] = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                    QStringLiteral("!="), QStringLiteral("="),  QStringLiteral("<"),
                                    QStringLiteral(">"),  QStringLiteral("+"),  QStringLiteral("-")};
      for (const QString& o : ops) {
        if (QStringView(fText).mid(fPos).startsWith(o)) {
          fTok.Kind = TToken::Op;
          fTok.Str = o;
          fPos += int(o.size());
          return;
        }
      }
      fTok.Str = c;
      Fail(QStringLiteral("unexpected '%1'").arg(c));
    }
  }

  // Adds an operand to a chain of kind; an operand that is itself such a
  // chain (a bracketed one) gives its operands instead.
  static void Append(TFilterNode& chain, std::unique_ptr<TFilterNode> operand) {
    if (operand->Kind == chain.Kind) {
      for (auto& o : operand->Operands) chain.Operands.push_back(std::move(o));
    } else {
      chain.Operands.push_back(std::move(operand));
    }
  }

  // operand { keyword operand }: one node for the whole chain.
  template <typename TParseOperand>
  std::unique_ptr<TFilterNode> ParseChain(TFilterNode::TKind kind, const char* keyword, TParseOperand parseOperand) {
    auto first = parseOperand();
    if (!IsKeyword(keyword)) return first;
    auto chain = std::make_unique<TFilterNode>();
    chain->Kind = kind;
    Append(*chain, std::move(first));
    while (IsKeyword(keyword)) {
      Advance();
      Append(*chain, parseOperand());
    }
    return chain;
  }

  std::unique_ptr<TFilterNode> ParseOr() {
    return ParseChain(TFilterNode::Or, "OR", [this] { return ParseAnd(); });
  }

  std::unique_ptr<TFilterNode> ParseAnd() {
    return ParseChain(TFilterNode::And, "AND", [this] { return ParseFactor(); });
  }

  // Brackets and NOT nest; past MaxNesting levels the text is refused before
  // the recursion can exhaust the stack.
  void Enter() {
    if (++fDepth > TFilter::MaxNesting)
      Fail(QStringLiteral("brackets and NOT nested deeper than %1 levels").arg(TFilter::MaxNesting));
  }

  std::unique_ptr<TFilterNode> ParseFactor() {
    if (IsKeyword("NOT")) {
      Enter();
      Advance();
      auto n = std::make_unique<TFilterNode>();
      n->Kind = TFilterNode::Not;
      n->Operands.push_back(ParseFactor());
      --fDepth;
      return n;
    }
    if (fTok.Kind == TToken::LParen) {
      Enter();
      Advance();
      auto inner = ParseOr();
      if (fTok.Kind != TToken::RParen) Fail(QStringLiteral("')' expected"));
      Advance();
      --fDepth;
      return inner;
    }
    const TOperand left = ParseOperand();
    if (IsKeyword("IS")) {
      Advance();
      bool negated = false;
      if (IsKeyword("NOT")) {
        negated = true;
        Advance();
      }
      if (!IsKeyword("NULL")) Fail(QStringLiteral("NULL expected"));
      Advance();
      return MakeIsNull(left, negated);
    }
    if (fTok.Kind != TToken::Op || fTok.Str == QLatin1String("+") || fTok.Str == QLatin1String("-"))
      Fail(fTok.Kind == TToken::End ? QStringLiteral("comparison expected at the end") : QStringLiteral("comparison expected"));
    const QString opText = fTok.Str;
    TCmpOp op = TCmpOp::Eq;
    if (opText == QLatin1String("<>") || opText == QLatin1String("!=")) op = TCmpOp::Ne;
    else if (opText == QLatin1String("<")) op = TCmpOp::Lt;
    else if (opText == QLatin1String(">")) op = TCmpOp::Gt;
    else if (opText == QLatin1String("<=")) op = TCmpOp::Le;
    else if (opText == QLatin1String(">=")) op = TCmpOp::Ge;
    Advance();
    const TOperand right = ParseOperand();
    return MakeComparison(left, op, right);
  }

  TOperand ParseOperand() {
    TOperand o;
    QString sign;
    if (fTok.Kind == TToken::Op && (fTok.Str == QLatin1String("+") || fTok.Str == QLatin1String("-"))) {
      sign = fTok.Str == QLatin1String("-") ? fTok.Str : QString();
      Advance();
      if (fTok.Kind != TToken::Number) Fail(QStringLiteral("number expected"));
    }
    switch (fTok.Kind) {
      case TToken::Text:
        o.Kind = TOperand::Text;
        o.Str = fTok.Str;
        o.Slot = AddSlot(false, QString());
        break;
      case TToken::Number:
        o.Kind = TOperand::Number;
        o.Str = sign + fTok.Str;
        o.Slot = AddSlot(true, sign);
        break;
      case TToken::Ident:
        if (IsKeyword("NULL")) {
          o.Kind = TOperand::Null;
        } else if (IsKeyword("AND") || IsKeyword("OR") || IsKeyword("NOT") || IsKeyword("IS")) {
          Fail(QStringLiteral("unexpected '%1'").arg(fTok.Str));
        } else {
          o.Kind = TOperand::Field;
          o.FieldIndex = fStore.FindField(fTok.Str);
          if (o.FieldIndex < 0)
            throw EDatabaseError(QStringLiteral("Field '%1' not found in filter \"%2\"").arg(fTok.Str, fText));
        }
        break;
      case TToken::End:
        Fail(QStringLiteral("operand expected at the end"));
      default:
        Fail(QStringLiteral("operand expected"));
    }
    Advance();
    return o;
  }

  int AddSlot(bool number, const QString& sign) {
    TFilterShape::TSlot slot;
    slot.Number = number;
    slot.Sign = sign;
    fSlots.push_back(slot);
    fValues.emplace_back();
    return int(fSlots.size()) - 1;
  }

  // A literal in the stored form of a field's type; a null QVariant for NULL.
  QVariant Literal(const TOperand& o, TFieldType type) const {
    try {
      return LiteralValue(type, o.Kind, o.Str);
    } catch (const Exception& e) {
      throw EDatabaseError(QStringLiteral("Invalid filter \"%1\": %2").arg(fText, e.Message()));
    }
  }

  std::unique_ptr<TFilterNode> MakeIsNull(const TOperand& o, bool negated) {
    if (o.Kind != TOperand::Field) {
      if (o.Slot >= 0) fReusable = false;
      const bool isNull = o.Kind == TOperand::Null;
      return MakeConst(isNull != negated);
    }
    auto n = std::make_unique<TFilterNode>();
    n->Kind = TFilterNode::IsNull;
    n->Field = o.FieldIndex;
    n->Negated = negated;
    return n;
  }

  std::unique_ptr<TFilterNode> MakeComparison(TOperand left, TCmpOp op, TOperand right) {
    if (left.Kind != TOperand::Field && right.Kind == TOperand::Field) {
      std::swap(left, right);
      op = Flipped(op);
    }
    if (left.Kind == TOperand::Field && right.Kind == TOperand::Field) {
      auto n = std::make_unique<TFilterNode>();
      n->Kind = TFilterNode::CmpField;
      n->Op = op;
      n->Field = left.FieldIndex;
      n->Field2 = right.FieldIndex;
      return n;
    }
    if (left.Kind == TOperand::Field) {
      const TFieldType type = fStore.FieldType(left.FieldIndex);
      const QVariant lit = Literal(right, type);
      int slot = right.Slot;
      if (VarIsNull(lit)) {
        // What NULL makes of the comparison depends on the literal.
        fReusable = false;
        if (op == TCmpOp::Eq || op == TCmpOp::Ne) return MakeIsNull(left, op == TCmpOp::Ne);
        if (type != TFieldType::String) return MakeConst(false);
        if (slot < 0) slot = AddSlot(false, QString());
      }
      auto n = std::make_unique<TFilterNode>();
      n->Kind = TFilterNode::CmpLit;
      n->Op = op;
      n->Field = left.FieldIndex;
      n->Slot = slot;
      fSlots[slot].Type = type;
      fValues[slot] = VarIsNull(lit) ? QVariant(QString()) : lit;
      return n;
    }
    // Two literals: numbers as numbers when both are numbers, else texts.
    if (left.Slot >= 0 || right.Slot >= 0) fReusable = false;
    if (left.Kind == TOperand::Null || right.Kind == TOperand::Null) {
      const bool both = left.Kind == right.Kind;
      return MakeConst(op == TCmpOp::Eq ? both : (op == TCmpOp::Ne ? !both : false));
    }
    int c;
    if (left.Kind == TOperand::Number && right.Kind == TOperand::Number)
      c = CompareValues(TFieldType::Float, ConvertToType(TFieldType::Float, left.Str), ConvertToType(TFieldType::Float, right.Str));
    else
      c = QString::compare(left.Str, right.Str, Qt::CaseSensitive);
    return MakeConst(Holds(op, c));
  }

  const QString& fText;
  const TDataStore& fStore;
  int fPos = 0;
  int fDepth = 0;
  TToken fTok;
  bool fTokBracketed = false;
  TFilter::TValues fValues;
  std::vector<TFilterShape::TSlot> fSlots;
  bool fReusable = true;
};

// A literal of a filter text: a piece of the text, or, for a text holding a
// doubled quote, the literal with the quotes made single.
struct TLiteral {
  QStringView View;
  QString Owned;
  bool IsOwned = false;
  QString Text() const { return IsOwned ? Owned : View.toString(); }
};

// The shape of a filter text: the text with each literal replaced by a
// stand-in of its kind ('' for a text, 0 for a number), read as the parser
// reads it; and the literals, in order (texts without their quotes, numbers
// as written). False for a text the parser would refuse.
bool ScanShape(const QString& text, QString& shape, std::vector<TLiteral>& literals) {
  const QChar* const p = text.constData();
  const int n = int(text.size());
  auto isDigit = [](QChar c) { return c.unicode() < 128 ? (c >= u'0' && c <= u'9') : c.isDigit(); };
  auto isWordStart = [](QChar c) {
    const char16_t u = c.unicode();
    return u < 128 ? ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_') : c.isLetter();
  };
  auto isWordChar = [&](QChar c) {
    const char16_t u = c.unicode();
    return u < 128 ? ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_')
                   : c.isLetterOrNumber();
  };
  shape.reserve(n);
  int run = 0;  // start of the text not yet copied into the shape
  int i = 0;
  while (i < n) {
    const QChar c = p[i];
    if (c == u'\'') {
      shape.append(p + run, i - run);
      TLiteral literal;
      const int start = ++i;
      for (;;) {
        int close = i;
        while (close < n && p[close] != u'\'') ++close;
        if (close >= n) return false;
        if (close + 1 < n && p[close + 1] == u'\'') {
          // A doubled quote: the literal is put together.
          if (!literal.IsOwned) literal.Owned = QString(p + start, i - start);
          literal.IsOwned = true;
          literal.Owned.append(p + i, close - i).append(QLatin1Char('\''));
          i = close + 2;
          continue;
        }
        if (literal.IsOwned)
          literal.Owned.append(p + i, close - i);
        else
          literal.View = QStringView(p + start, close - start);
        i = close + 1;
        break;
      }
      shape.append(QLatin1String("''"));
      literals.push_back(std::move(literal));
      run = i;
    } else if (c == u'[') {
      ++i;
      while (i < n && p[i] != u']') ++i;
      if (i >= n) return false;
      ++i;
    } else if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(p[i + 1]))) {
      shape.append(p + run, i - run);
      const int start = i;
      while (i < n && isDigit(p[i])) ++i;
      if (i < n && p[i] == u'.') {
        ++i;
        while (i < n && isDigit(p[i])) ++i;
      }
      if (i < n && (p[i].isLetter() || p[i] == u'_')) return false;
      shape.append(QLatin1Char('0'));
      TLiteral literal;
      literal.View = QStringView(p + start, i - start);
      literals.push_back(std::move(literal));
      run = i;
    } else if (isWordStart(c)) {
      ++i;
      while (i < n && isWordChar(p[i])) ++i;
    } else {
      ++i;
    }
  }
  shape.append(p + run, n - run);
  return true;
}

// The values of a known shape's literals, converted as the parser converts
// them; false when one of them would change the parsed form (a blank text
// reads as NULL) or does not convert (the parser then gives the error).
bool ShapeValues(const TFilterShape& shape, const std::vector<TLiteral>& literals, TFilter::TValues& values) {
  values.resize(literals.size());
  for (size_t i = 0; i < literals.size(); ++i) {
    const TFilterShape::TSlot& slot = shape.Slots[i];
    const QString str = slot.Sign.isEmpty() ? literals[i].Text() : slot.Sign + literals[i].Text();
    if (str.isEmpty() || (str.front().isSpace() && str.trimmed().isEmpty())) return false;
    try {
      values[i] = LiteralValue(slot.Type, slot.Number ? TOperand::Number : TOperand::Text, str);
    } catch (const Exception&) {
      return false;
    }
    if (VarIsNull(values[i])) return false;
  }
  return true;
}

void CollectTerms(const TFilterNode* n, const std::vector<TFieldType>& types, const TFilter::TValues& values,
                  QVarLengthArray<TFilter::TEqualTerm, 4>& out) {
  if (n->Kind == TFilterNode::And) {
    for (const auto& o : n->Operands) CollectTerms(o.get(), types, values, out);
  } else if (n->Kind == TFilterNode::CmpLit && n->Op == TCmpOp::Eq && types[n->Field] != TFieldType::Unknown) {
    const QVariant& value = values[n->Slot];
    out.push_back({n->Field, value, HashKey(types[n->Field], value)});
  } else if (n->Kind == TFilterNode::IsNull && !n->Negated && types[n->Field] != TFieldType::Unknown) {
    out.push_back({n->Field, VarNull(), HashKey(types[n->Field], VarNull())});
  }
}

bool Eval(const TFilterNode* n, const TRow& row, const std::vector<TFieldType>& types,
          const TFilter::TValues& values) {
  switch (n->Kind) {
    case TFilterNode::And:
      for (const auto& o : n->Operands)
        if (!Eval(o.get(), row, types, values)) return false;
      return true;
    case TFilterNode::Or:
      for (const auto& o : n->Operands)
        if (Eval(o.get(), row, types, values)) return true;
      return false;
    case TFilterNode::Not:
      return !Eval(n->Operands.front().get(), row, types, values);
    case TFilterNode::Const:
      return n->Result;
    case TFilterNode::IsNull:
      return IsNullFor(types[n->Field], row.Values[n->Field]) != n->Negated;
    case TFilterNode::CmpLit: {
      const TFieldType t = types[n->Field];
      const QVariant& v = row.Values[n->Field];
      if (t != TFieldType::String && IsNullFor(t, v)) return false;
      return Holds(n->Op, CompareValues(t, v, values[n->Slot]));
    }
    case TFilterNode::CmpField: {
      const TFieldType t = types[n->Field];
      const QVariant& a = row.Values[n->Field];
      QVariant b;
      try {
        b = ConvertToType(t, row.Values[n->Field2]);
      } catch (const Exception&) {
        return false;
      }
      if (t != TFieldType::String && (IsNullFor(t, a) || IsNullFor(t, b))) return false;
      return Holds(n->Op, CompareValues(t, a, b));
    }
  }
  return false;
}

}  // namespace

std::shared_ptr<const TFilter> TFilter::Compile(const QString& text, const TDataStore& store) {
  struct TMade : TFilter {};  // the filter and its count in one allocation
  std::shared_ptr<TFilter> f = std::make_shared<TMade>();
  f->fText = text;
  // Scratch space kept from call to call: a filter set again and again
  // costs no allocation for its shape.
  thread_local QString shapeText;
  thread_local std::vector<TLiteral> literals;
  shapeText.resize(0);
  literals.clear();
  const bool scanned = ScanShape(text, shapeText, literals);
  if (scanned) {
    auto known = store.FilterShape(shapeText);
    if (known && known->Slots.size() == literals.size() && ShapeValues(*known, literals, f->fValues))
      f->fShape = std::move(known);
  }
  if (!f->fShape) {
    auto shape = std::make_shared<TFilterShape>();
    shape->Types.reserve(store.Fields().size());
    for (const auto& def : store.Fields()) shape->Types.push_back(def.DataType);
    TParser parser(f->fText, store);
    shape->Root = parser.Parse();
    shape->Slots = std::move(parser.Slots());
    // A known shape whose values would not do may have left them on the
    // heap; Qt 6.4's move assignment would lose that buffer, not free it.
    f->fValues.clear();
    f->fValues.squeeze();
    f->fValues = std::move(parser.Values());
    if (scanned && parser.Reusable() && shape->Slots.size() == literals.size())
      store.RememberFilterShape(shapeText, shape);
    f->fShape = std::move(shape);
  }
  CollectTerms(f->fShape->Root.get(), f->fShape->Types, f->fValues, f->fTerms);
  return f;
}

TFilter::~TFilter() = default;

bool TFilter::Matches(const TRow& row) const { return Eval(fShape->Root.get(), row, fShape->Types, fValues); }

}  // namespace platform::dataset
