#pragma once
// The parsed report definition (inside the report layer).

#include "platform/report/Report.h"

#include <QHash>
#include <QVector>

namespace platform::report {

enum class TBandKind { ReportTitle, PageHeader, MasterData, DetailData, Other };

struct TTextObject {
  QRectF Rect;  // pixels within the band (96 per inch)
  QString Text;
  QFont Font;
  Qt::Alignment Align = Qt::AlignLeft | Qt::AlignVCenter;
  bool Frame = false;
};

struct TBand {
  TBandKind Kind = TBandKind::Other;
  double Top = 0, Height = 0;  // pixels
  QString DataSetName;          // user name of the bound dataset
  QVector<TTextObject> Objects;
};

struct TPageDef {
  double WidthMm = 210, HeightMm = 297;
  double LeftMm = 10, TopMm = 10, RightMm = 10, BottomMm = 10;
  bool Landscape = false;
  QVector<TBand> Bands;  // ordered by Top
};

struct TDefinition {
  QVector<TPageDef> Pages;
};

// Parses definition text; platform::Exception with a reason when it cannot.
TDefinition ParseDefinition(const QByteArray& data);

constexpr double kPixelsPerMm = 96.0 / 25.4;

}  // namespace platform::report
