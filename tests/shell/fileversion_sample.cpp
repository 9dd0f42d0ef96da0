// A small shared library that carries a version record and no plug-in entry.
extern "C" int FileVersionSampleAnswer() { return 42; }
