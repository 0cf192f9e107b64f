// xsdload: imports an XML schema as one message into a message set.
#include <cstdio>

#include "run_driver.h"

int main(int argc, char** argv) {
  console::Console con(stdout, true);
  xsd::XsdRun run(con);
  return xsd::runXsdload(run, argc, argv);
}
