// Finding the DPU program's uninstall keys in a large Wine system.reg, as the
// export dialog does when no saved folder is usable: the first product code
// is missing and the second one sits near the end of the file, so the file is
// read twice. The floor is reading the same file's bytes in blocks; both
// report the peak resident memory during their run.
//
//   bench_registry
//
// Argument: the size of the generated system.reg in MB.

#include "platform/registry/Registry.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

const QString kUninstall = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%1");
const QString kProducts[] = {QStringLiteral("{888B9802-4FDC-48C9-AB3C-3706F3D0700E}"),
                             QStringLiteral("{70A72FDE-33F3-4B6D-B4ED-32BA66E01511}")};

// One key of a used 64-bit prefix: a class registration with a text, a
// number and a binary value written over several lines.
void WriteKey(std::ofstream& out, long i) {
  out << "[Software\\\\Wow6432Node\\\\Classes\\\\CLSID\\\\{" << i << "-4FDC-48C9-AB3C-3706F3D0700E}\\\\InprocServer32] 1700000000\n"
      << "#time=1d9e5c3a2b4f6e0\n"
      << "@=\"C:\\\\windows\\\\system32\\\\library" << i << ".dll\"\n"
      << "\"ThreadingModel\"=\"Both\"\n"
      << "\"Flags\"=dword:0000000" << (i % 10) << "\n"
      << "\"Data\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,\\\n"
      << "  18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,2f,30,\\\n"
      << "  31,32,33\n\n";
}

// A system.reg of about mb megabytes, made once per size.
QString SystemReg(int mb) {
  static QTemporaryDir dir;
  static std::map<int, QString> made;
  QString& path = made[mb];
  if (!path.isEmpty()) return path;
  path = dir.filePath(QStringLiteral("system%1.reg").arg(mb));
  std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::binary);
  out << "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n";
  const std::streamoff size = std::streamoff(mb) << 20;
  long i = 0;
  while (out.tellp() < size * 95 / 100) WriteKey(out, i++);
  out << "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\"
      << kProducts[1].toStdString() << "] 1700000000\n"
      << "\"DisplayName\"=\"\\x0414\\x041f\\x0423\"\n"
      << "\"InstallLocation\"=\"C:\\\\vvod\\\\\"\n\n";
  while (out.tellp() < size) WriteKey(out, i++);
  return path;
}

// The peak resident memory is measured from here on.
void ResetPeakMemory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

double StatusMB(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field))) / 1024.0;
  return 0;
}

void Report(benchmark::State& state, const QString& path, double baseMB) {
  const qint64 bytes = QFile(path).size();
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
  state.counters["file_MB"] = double(bytes) / (1 << 20);
  state.counters["peak_rss_MB"] = StatusMB("VmHWM:");
  state.counters["rss_before_MB"] = baseMB;
}

// The floor: the file's bytes read in blocks of the reader's size.
void BM_ReadFileBytes(benchmark::State& state) {
  const QString path = SystemReg(int(state.range(0)));
  const double base = StatusMB("VmRSS:");
  ResetPeakMemory();
  QByteArray block(1 << 20, Qt::Uninitialized);
  for (auto _ : state) {
    QFile f(path);
    f.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    qint64 total = 0;
    for (qint64 n; (n = f.read(block.data(), block.size())) > 0;) total += n;
    benchmark::DoNotOptimize(total);
  }
  Report(state, path, base);
}
BENCHMARK(BM_ReadFileBytes)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both product codes tried in order, as the dialog's discovery does, and the
// installation folder read.
void BM_FindDpuInstallation(benchmark::State& state) {
  const QString path = SystemReg(int(state.range(0)));
  const double base = StatusMB("VmRSS:");
  ResetPeakMemory();
  for (auto _ : state) {
    platform::TRegistry registry(path);
    QString location;
    for (const QString& code : kProducts) {
      if (registry.OpenKeyReadOnly(kUninstall.arg(code))) {
        location = registry.ReadString(QStringLiteral("InstallLocation"));
        break;
      }
    }
    if (location != QStringLiteral("C:\\vvod\\")) state.SkipWithError("installation not found");
    benchmark::DoNotOptimize(location);
  }
  // Two passes over the file per iteration.
  Report(state, path, base);
  state.SetBytesProcessed(2 * int64_t(state.iterations()) * QFile(path).size());
}
BENCHMARK(BM_FindDpuInstallation)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
