/*
 * Helpers for the shell tests. They make the QApplication once, and run objcopy to copy a library
 * with its .fileversion section replaced or removed. They also poll for modal dialogs from timers
 * and join window grabs into one picture. The timers of WhileModal and WhenReady fire only while
 * the caller runs a Qt event loop, such as a modal dialog's exec.
 */
#include "ShellTestSupport.h"

#include "platform/fileversion/FileVersion.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace shelltest {

void EnsureApplication() {
  if (QApplication::instance()) return;
  // QApplication needs argc and argv to stay valid while it lives, and it is never deleted.
  static int argc = 1;
  static char name[] = "shelltest";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

QString RunObjcopy(const QStringList& args) {
  QProcess process;
  process.start(QStringLiteral(DPU_OBJCOPY), args);
  // The message is not empty, so a caller's isEmpty check fails on a 30-second timeout.
  if (!process.waitForFinished(30000)) return QStringLiteral("objcopy did not finish");
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return QString::fromLocal8Bit(process.readAllStandardError()) + QStringLiteral(" (objcopy failed)");
  return {};
}

void CopyWithVersion(const QString& library, const QString& target, int major, int minor, int release,
                     int build) {
  // The casts wrap values over 65535; for example, 65536 becomes 0.
  platform::TFileVersion version{uint16_t(major), uint16_t(minor), uint16_t(release), uint16_t(build)};
  QTemporaryFile block;
  ASSERT_TRUE(block.open());
  block.write(version.ToFixedInfo().ToBytes());
  // Flushed so that objcopy, another process, sees the bytes while the temporary file still
  // exists.
  block.flush();
  const QString error = RunObjcopy({QStringLiteral("--update-section"),
                                    QStringLiteral(".fileversion=") + block.fileName(), library, target});
  // ASSERT returns only from this helper; the calling test continues.
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
}

void CopyWithoutVersion(const QString& library, const QString& target) {
  const QString error = RunObjcopy({QStringLiteral("--remove-section"), QStringLiteral(".fileversion"), library, target});
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
}

bool WhileModal(const char* className, const std::function<void(QWidget*)>& onFound,
                const std::function<void()>& body) {
  bool found = false;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    // Ticks after the first find do nothing, so onFound runs at most once.
    if (found) return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && w->isModal() && w->inherits(className)) {
        found = true;
        onFound(w);
        return;
      }
    }
  });
  timer.start();
  // Ticks arrive only if body spins an event loop.
  body();
  timer.stop();
  return found;
}

QWidget* VisibleModal(const char* className) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->isModal() && w->inherits(className)) return w;
  return nullptr;
}

void WhenReady(const std::function<bool()>& condition, const std::function<void()>& action) {
  // Both objects outlive this call and are freed in the callback.
  auto* timer = new QTimer;
  auto* waited = new int(0);
  QObject::connect(timer, &QTimer::timeout, [=] {
    if (condition()) {
      timer->stop();
      timer->deleteLater();
      delete waited;
      // The cleanup runs first, so action may block or call WhenReady again.
      action();
      return;
    }
    // 3000 ticks of 20 ms give up after one minute.
    if (++*waited > 3000) {
      timer->stop();
      timer->deleteLater();
      delete waited;
      ADD_FAILURE() << "the awaited state never came";
      while (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    }
  });
  timer->start(20);
}

void SaveWithPopup(QWidget* window, QWidget* popup, const QString& file) {
  const QRect frame(window->mapToGlobal(QPoint(0, 0)), window->size());
  const QRect drop(popup->mapToGlobal(QPoint(0, 0)), popup->size());
  // Both rectangles are in screen coordinates; the union also covers a popup that hangs below the
  // window.
  const QRect all = frame.united(drop);
  QImage image(all.size(), QImage::Format_ARGB32);
  image.fill(Qt::darkGray);
  QPainter painter(&image);
  painter.drawPixmap(frame.topLeft() - all.topLeft(), window->grab());
  // Painted second, so the popup lies over the window.
  painter.drawPixmap(drop.topLeft() - all.topLeft(), popup->grab());
  painter.end();
  EXPECT_TRUE(image.save(file));
}

}  // namespace shelltest
