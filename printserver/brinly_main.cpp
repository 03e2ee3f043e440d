// Brinly, the print server.
#include "printserver/print_server.h"

int main(int argc, char** argv) { return brinly::RunPrintServer(argc, argv); }
