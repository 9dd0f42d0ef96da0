/*
 * Implements the host's application server over one Firebird attachment, connecting lazily:
 * ExecSQL and GetRecords call Open first, which attaches once and turns engine errors into
 * messages for the user. GetRecords accepts only the dspQuery provider and fills the packet
 * through the attachment's Select. Invoke dispatches two method names regardless of case.
 * GetReportFile reads a report file's bytes from the report folder.
 */
#include "platform/hostserver/HostServer.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

THostServer::THostServer(const QString& database) : fDatabase(database) {}

THostServer::~THostServer() = default;

bool THostServer::IsRemote() const { return IsServerAddress(fDatabase); }

bool THostServer::IsServerAddress(const QString& database) {
  // A path ("/...", "./...", "C:\...") is a file for the embedded engine;
  // otherwise a colon separates a server ("host" or "host/port") from its path.
  if (database.startsWith(QLatin1Char('/')) || database.startsWith(QLatin1Char('.'))) return false;
  const int colon = database.indexOf(QLatin1Char(':'));
  if (colon < 0) return false;
  // Examples: "srv:/data/h.fdb" and "srv/3050:h.fdb" are servers; "C:\h.fdb" (colon after one
  // letter), "h.fdb" (no colon) and ":h" (colon first) are files.
  if (colon == 1 && database.at(0).isLetter()) return false;
  return colon > 0;
}

void THostServer::Open() {
  if (fAttachment.Attached()) return;
  if (fDatabase.trimmed().isEmpty()) throw Exception(QStringLiteral("Не задана база данных хоста"));
  // A relative file path is taken from the current folder (the engine would
  // look it up among its own aliases first).
  const bool driveLetter = fDatabase.size() > 1 && fDatabase.at(1) == QLatin1Char(':');
  // Server addresses and drive-letter paths pass unchanged; every other path becomes absolute.
  const QString target = IsRemote() || driveLetter ? fDatabase : QFileInfo(fDatabase).absoluteFilePath();
  try {
    fAttachment.Attach(target, fLogin);
  } catch (const fb::TFbError& e) {
    // Another process has the file open: a second host on the same data, most
    // likely, which the user ends before starting this one again.
    if (e.Has(fb::kFbAlreadyOpened))
      throw Exception(QStringLiteral("База данных хоста \"%1\" уже открыта другим хостом (или другой программой). "
                                     "Закройте его и запустите хост снова.\n%2")
                          .arg(fDatabase, e.Message()));
    throw Exception(QStringLiteral("Не удалось подключиться к базе данных хоста \"%1\":\n%2").arg(fDatabase, e.Message()));
  }
}

void THostServer::Close() { fAttachment.Detach(); }

void THostServer::ExecSQL(const QString& sql) {
  Open();
  fAttachment.Execute(sql);
}

void THostServer::ResetCounters() {
  fGetRecordsCount = 0;
  fCommandLog.clear();
}

void THostServer::GetRecords(const QString& providerName, const QString& commandText, TDataPacket& packet) {
  // Counted and logged before the provider check, so rejected calls appear too.
  ++fGetRecordsCount;
  fCommandLog << commandText;
  if (providerName.compare(QLatin1String("dspQuery"), Qt::CaseInsensitive) != 0)
    throw Exception(QStringLiteral("Провайдер не найден: \"%1\"").arg(providerName));
  Open();
  fAttachment.Select(commandText, packet);
}

QVariant THostServer::Invoke(const QString& methodName, QVariantList& args) {
  if (methodName.compare(QLatin1String("GetServerVersion"), Qt::CaseInsensitive) == 0) {
    // A missing first argument is appended so the version has a slot to land in.
    if (args.isEmpty()) args.append(QVariant());
    args[0] = fServerVersion;
    return QVariant();
  }
  if (methodName.compare(QLatin1String("GetReportFile"), Qt::CaseInsensitive) == 0) {
    GetReportFile(args);
    return QVariant();
  }
  throw Exception(QStringLiteral("Метод не найден: \"%1\"").arg(methodName));
}

void THostServer::GetReportFile(QVariantList& args) const {
  if (args.isEmpty()) throw Exception(QStringLiteral("GetReportFile: не задано имя файла"));
  while (args.size() < 2) args.append(QVariant());
  const QString name = VarToStr(args[0]);
  // Only a bare name passes: any separator, colon, a lone "." or text containing ".." is refused
  // before the folder is touched.
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
      name.contains(QLatin1Char(':')) || name == QLatin1String(".") || name.contains(QLatin1String("..")))
    throw Exception(QStringLiteral("GetReportFile: недопустимое имя файла отчёта \"%1\"").arg(name));
  // Set to null first, so a missing folder or file returns null rather than the caller's earlier
  // value.
  args[1] = VarNull();
  if (fReportFolder.isEmpty()) return;
  const QString path = QDir(fReportFolder).filePath(name);
  if (!QFileInfo(path).isFile()) return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("GetReportFile: не удалось прочитать \"%1\": %2").arg(path, file.errorString()));
  args[1] = file.readAll();
}

}  // namespace platform
