// The main() of every test program: runs the tests, then stops the embedded
// Firebird engine if the program loaded it.
//
// The engine keeps threads of its own (cache writer, garbage collector,
// timers) that otherwise are still running, or dying, when the process exits.
// Under the sanitizer build the leak check runs at exit and stops every
// thread to scan it; a thread that is tearing itself down just then can crash
// that scan ("Tracer caught signal 11"), failing a test that passed. Shutting
// the engine down first leaves the check a process with only its own threads.
#include <dlfcn.h>

#include <gtest/gtest.h>

namespace {

void StopEmbeddedEngineIfLoaded() {
  // Looked up rather than linked: most test programs never load the client.
  using ShutdownFn = int (*)(unsigned int, int);
  constexpr int kReasonAppStopped = -3;  // fb_shutrsn_app_stopped
  if (auto fn = reinterpret_cast<ShutdownFn>(dlsym(RTLD_DEFAULT, "fb_shutdown"))) {
    fn(0, kReasonAppStopped);
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  StopEmbeddedEngineIfLoaded();
  return rc;
}
