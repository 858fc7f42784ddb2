// Program entry of ZOR. Fatal errors end the run with exit status 1.
#include "run/program.h"

int main(int argc, char** argv) { return zor::zor_main(argc, argv); }
