// Program entry of ZOR. Fatal errors arrive here as zor::FatalStop: exit status 1.
#include <exception>
#include <iostream>

#include "base/fatal.h"

int main(int /*argc*/, char** /*argv*/) {
  try {
    return 0;
  } catch (const zor::FatalStop&) {
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "ERROR: " << e.what() << '\n';
    return 1;
  }
}
