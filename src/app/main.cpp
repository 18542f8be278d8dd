/*
 * Enters vexo::run, which ends the process itself instead of returning.
 */
#include "app/run.hpp"

int main() {
  vexo::run();
}
