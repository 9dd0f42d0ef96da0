// The main() of every test program: runs the tests, then stops the embedded
// Firebird engine if the program loaded it, so that its threads (cache
// writer, garbage collector, timers) have ended, and its plug-ins are
// unloaded, before the process exits and the sanitizer build's leak check
// scans what is left.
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
