#include "lib/run.hpp"

int main() {
  vexo::run();
}
