#pragma once
// Helpers of the shell and host tests: library copies with a changed version
// record (objcopy), the QApplication of the test process, finding the modal
// dialog that a command opens, and pictures of windows with their drop-downs.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace shelltest {

// The QApplication of the test process (made on first use).
void EnsureApplication();

// Runs objcopy with args; returns its error output (empty on success).
QString RunObjcopy(const QStringList& args);
// Writes a copy of library to target with its version record replaced by
// the given version (four numbers).
void CopyWithVersion(const QString& library, const QString& target, int major, int minor, int release, int build);
// Writes a copy of library to target without the version record section.
void CopyWithoutVersion(const QString& library, const QString& target);

// While body runs, polls the top-level widgets every 20 ms; when one whose
// class name is className is visible and modal, hands it to onFound once
// (which should close it). Returns true when such a widget was found.
bool WhileModal(const char* className, const std::function<void(QWidget*)>& onFound, const std::function<void()>& body);

// The visible modal top-level widget whose class is (or inherits) className;
// null when there is none.
QWidget* VisibleModal(const char* className);

// Calls action once condition holds, polling every 20 ms; gives up after a
// minute (a test failure, and every modal window is closed so that the test
// ends).
void WhenReady(const std::function<bool()>& condition, const std::function<void()>& action);

// Saves a picture of a window with an open drop-down (a popup) over it.
void SaveWithPopup(QWidget* window, QWidget* popup, const QString& file);

}  // namespace shelltest
