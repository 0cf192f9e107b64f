// unixODBC's configuration cache (libodbcinst) is never freed by design;
// leak checks of this binary ignore it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libodbcinst.so\n"; }
