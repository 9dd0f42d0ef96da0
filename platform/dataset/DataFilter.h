#pragma once
// Filter texts of the client dataset: parsed once against a row store's
// fields, then evaluated per row.
//
//   expr      := term { OR term }
//   term      := factor { AND factor }
//   factor    := NOT factor | '(' expr ')' | operand ( cmp operand | IS [NOT] NULL )
//   cmp       := = | <> | != | < | > | <= | >=
//   operand   := field | 'text' ('' for a quote) | [+|-]number | NULL
//   field     := name | [name with blanks or a keyword]
//
// Keywords and field names are read without regard to case. A literal
// compared with a field is converted to the field's type when the filter is
// compiled. For text fields the empty text and null are one value; for other
// fields a comparison with a null value is false (only IS NULL and = NULL
// hold), and the literal '' stands for null. Brackets and NOT nest at most
// MaxNesting levels deep; chains of AND and OR may be of any length.
//
// A program sets the same filters again and again with other values
// ("ID = '12'", then "ID = '13'"): the parsed form of a text is kept by its
// shape (the text with its literals left out) in the row store, and a text
// of a known shape only has its literals converted.

#include "platform/dataset/DataStore.h"

#include <QString>
#include <QVarLengthArray>
#include <QVariant>
#include <memory>
#include <vector>

namespace platform::dataset {

struct TFilterNode;
struct TFilterShape;

class TFilter {
 public:
  // A filter is made again for every text set, so its few parts are kept
  // inline instead of in allocations of their own.
  using TValues = QVarLengthArray<QVariant, 4>;

  struct TEqualTerm {
    int Field;
    QVariant Value;  // stored form of the field's type
    QString Key;     // the value's key in the field's hash index
  };

  static constexpr int MaxNesting = 100;

  // EDatabaseError naming the text when it cannot be read, nests too deep, names a field the
  // store does not have, or holds a literal that does not convert.
  static std::shared_ptr<const TFilter> Compile(const QString& text, const TDataStore& store);
  ~TFilter();

  bool Matches(const TRow& row) const;
  // field = literal conditions that every matching row satisfies (the
  // top-level AND conjuncts), for answering the filter from hash indexes.
  const QVarLengthArray<TEqualTerm, 4>& EqualTerms() const { return fTerms; }
  const QString& Text() const { return fText; }

 private:
  TFilter() = default;
  QString fText;
  std::shared_ptr<const TFilterShape> fShape;  // the parsed text, shared by texts of one shape
  TValues fValues;                             // its literals, in the fields' stored forms
  QVarLengthArray<TEqualTerm, 4> fTerms;
};

}  // namespace platform::dataset
