// Brinly, the print server.
#include <csignal>

#include "printserver/print_server.h"

int main(int argc, char** argv) {
  // A file-size limit makes a write fail with EFBIG, which the writer reports, instead of
  // ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  return brinly::RunPrintServer(argc, argv);
}
