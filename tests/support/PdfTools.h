#pragma once
// What poppler-utils read from a PDF file: pdfinfo's report and pdftotext's
// text (with the layout kept). An empty text when the tool did not run.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

inline QString RunPdfTool(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(tool, arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return QString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString PdfInfo(const QString& file) { return RunPdfTool(QStringLiteral("pdfinfo"), {file}); }

inline QString PdfText(const QString& file) {
  return RunPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

}  // namespace testsupport
