// dtdload: adds one message to a message set from a DTD.
#include "console/console.h"
#include "run_driver.h"

int main(int argc, char** argv) {
  console::Console con(stdout, true);
  dtd::DtdRun run(con);
  return dtd::runDtdload(run, argc, argv);
}
